#pragma once

#include <QEventLoop>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <type_traits>

namespace lorvane::test {

/// How a coroutine ended: its value, or the exception it threw.
template <typename T> struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;

    /// The exception as `E`, when it is one.
    template <typename E> std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& caught) {
            return caught;
        } catch (...) {
        }
        return std::nullopt;
    }
};

template <> struct Outcome<void>
{
    bool finished = false;
    std::exception_ptr error;

    template <typename E> std::optional<E> errorAs() const
    {
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const E& caught) {
            return caught;
        } catch (...) {
        }
        return std::nullopt;
    }
};

namespace detail {

template <typename T> QCoro::Task<void> capture(QCoro::Task<T> task, Outcome<T>& outcome, QEventLoop& loop, bool& done)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.finished = true;
        } else {
            outcome.value = co_await std::move(task);
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    done = true;
    loop.quit();
}

} // namespace detail

/// A task that ends with how `task` ended, never with an exception: for callers that follow a task while
/// the test goes on.
template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome.finished = true;
        } else {
            outcome.value = co_await std::move(task);
        }
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

/// Runs the event loop until the task ends and reports how it ended. Unlike `QCoro::waitFor`, whose
/// nested loop never ends when the task throws, this also returns for a task that fails.
template <typename T> Outcome<T> await(QCoro::Task<T> task)
{
    Outcome<T> outcome;
    QEventLoop loop;
    bool done = false;
    QCoro::Task<void> runner = detail::capture(std::move(task), outcome, loop, done);
    if (!done)
        loop.exec();
    return outcome;
}

} // namespace lorvane::test
