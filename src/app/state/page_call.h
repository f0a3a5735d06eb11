#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

/// What an awaited call left for the page that started it: nothing when the page closed
/// meanwhile, else the call's value or what it threw.
template<typename T> class PageResult
{
public:
    PageResult(bool pageGone, std::optional<T> value, std::exception_ptr failure)
        : m_pageGone(pageGone), m_value(std::move(value)), m_failure(std::move(failure))
    {}

    /// The page closed while the call ran: the result is dropped, and nothing may touch the
    /// page any more.
    bool pageGone() const { return m_pageGone; }
    /// The call threw; `failure()` is kept for the page to word (`FailureText`) and show.
    bool failed() const { return bool(m_failure); }
    std::exception_ptr failure() const { return m_failure; }
    /// The call's value; only when it did not fail.
    const T &value() const { return *m_value; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }

private:
    bool m_pageGone;
    std::optional<T> m_value;
    std::exception_ptr m_failure;
};

template<typename T> using PageValue = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

/// Awaits `call` for `page` (usually `this`, taken before the call suspends): whatever it threw
/// is kept rather than passed on, and the result says whether the page is still there. The
/// one shape of a page's AI call:
///     const auto result = co_await awaitForPage(this, m_codingAi->recommendLanguage(...));
///     if (result.pageGone())
///         co_return;
///     if (result.failed()) ... else ... *result ...
template<typename T>
QCoro::Task<PageResult<PageValue<T>>> awaitForPage(QPointer<QObject> page, QCoro::Task<T> call)
{
    std::optional<PageValue<T>> value;
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(call);
            value.emplace();
        } else {
            value = co_await std::move(call);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_return PageResult<PageValue<T>>(!page, std::move(value), failure);
}
