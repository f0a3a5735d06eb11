/*
 * Bridges QCoro tasks to plain blocking test code with a local event loop. Each overload of run
 * starts a helper coroutine that awaits the task, stores the outcome in run's locals through
 * references and quits the loop. After that, run rethrows the exception, reports a timeout or
 * returns.
 */
#pragma once

// Runs a coroutine to completion inside a test, passing its exception on to the caller.

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>
#include <exception>
#include <optional>
#include <stdexcept>

namespace detail {

template<typename T>
QCoro::Task<void> capture(QCoro::Task<T> task, std::optional<T> &value, std::exception_ptr &error,
                          bool &done, QEventLoop &loop)
{
    try {
        value = co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<void> captureVoid(QCoro::Task<void> task, std::exception_ptr &error, bool &done,
                                     QEventLoop &loop)
{
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

template<typename T> T run(QCoro::Task<T> &&task, int timeoutMs = 60000)
{
    QEventLoop loop;
    // Optional, so that T needs no default constructor.
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::capture<T>(std::move(task), value, error, done, loop);
    // A task that never suspends has finished by now, and its quit() came before exec() and had no
    // effect. Entering the loop then would wait for the whole timeout.
    if (!done) {
        // With the loop as context, the timer goes away with it when the task ends early.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw std::runtime_error("task did not finish in time");
    return std::move(*value);
}

// Separate because there is no std::optional of void; overload resolution prefers this
// non-template for a void task.
inline void run(QCoro::Task<void> &&task, int timeoutMs = 60000)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner = detail::captureVoid(std::move(task), error, done, loop);
    if (!done) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (error)
        std::rethrow_exception(error);
    if (!done)
        throw std::runtime_error("task did not finish in time");
}
