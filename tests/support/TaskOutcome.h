#pragma once

#include <QCoroTask>

#include <exception>
#include <optional>
#include <utility>

namespace lorvane::test {

/// How a coroutine ended: with its value or with the exception it threw.
template <typename T> struct Settled
{
    std::optional<T> value;
    std::exception_ptr error;

    /// The exception as an E, or nothing when the coroutine succeeded or threw something else.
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

template <typename T> QCoro::Task<Settled<T>> settle(QCoro::Task<T> task)
{
    Settled<T> settled;
    try {
        settled.value = co_await task;
    } catch (...) {
        settled.error = std::current_exception();
    }
    co_return settled;
}

/// Runs the event loop until the coroutine ends. QCoro::waitFor alone would never return when it throws.
template <typename T> Settled<T> await(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

} // namespace lorvane::test
