#pragma once

// How a selected-text operation ended, for the tests that drive one to its end.
#include "core/jobs/CancellationError.h"
#include "text/selection/SelectionError.h"

#include <QString>
#include <QTest>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace lorvane::test {

struct SelectionOutcome
{
    bool done = false;
    /// The captured text; empty for a replacement.
    QString text;
    std::exception_ptr error;

    std::optional<SelectionError::Kind> kind() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const SelectionError& e) {
            return e.kind();
        } catch (...) {
        }
        return std::nullopt;
    }

    bool cancelled() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const CancellationError&) {
            return true;
        } catch (...) {
        }
        return false;
    }

    /// The error's own text, for failure messages.
    QByteArray describe() const
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const std::exception& e) {
            return e.what();
        } catch (...) {
            return "an error that is no exception";
        }
        return "no error";
    }
};

namespace detail {

inline QCoro::Task<> collect(QCoro::Task<QString> task, SelectionOutcome* outcome)
{
    try {
        outcome->text = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

inline QCoro::Task<> collect(QCoro::Task<> task, SelectionOutcome* outcome)
{
    try {
        co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

} // namespace detail

/// Runs the event loop until the operation ends; an operation that never ends stops the test.
template <typename Task> SelectionOutcome finishWithin(Task task, int limitMs)
{
    SelectionOutcome outcome;
    auto runner = detail::collect(std::move(task), &outcome);
    if (!QTest::qWaitFor([&] { return outcome.done; }, limitMs))
        qFatal("the selected-text operation never ended");
    return outcome;
}

} // namespace lorvane::test
