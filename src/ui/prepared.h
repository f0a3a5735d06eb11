#pragma once

#include <QThreadPool>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>

/// A value made once: by a worker ahead of time, or by the first thread that needs it before a
/// worker got to it. Anyone else who needs it waits for it.
template<typename T> class Prepared
{
public:
    explicit Prepared(std::function<T()> make) : m_make(std::move(make)) {}

    /// Makes the value on a worker of the global thread pool.
    static void startOnWorker(const std::shared_ptr<Prepared> &prepared)
    {
        QThreadPool::globalInstance()->start([prepared] { prepared->makeIfUnclaimed(); });
    }

    /// The value; made here when nobody has started on it yet.
    const T &get()
    {
        makeIfUnclaimed();
        return m_value.get();
    }

private:
    void makeIfUnclaimed()
    {
        if (m_claimed.exchange(true))
            return;
        // Whoever waits gets what making it threw, instead of waiting for good.
        try {
            m_promise.set_value(m_make());
        } catch (...) {
            m_promise.set_exception(std::current_exception());
        }
    }

    std::function<T()> m_make;
    std::atomic<bool> m_claimed = false;
    std::promise<T> m_promise;
    std::shared_future<T> m_value = m_promise.get_future().share();
};
