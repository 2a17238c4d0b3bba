#pragma once

#include <exception>

namespace lorvane {

/// The end of an operation whose caller asked it to stop (through its `std::stop_token`) while it waited,
/// or of a service call whose reply belongs to a sign-in that has ended since (a sign-out or a new
/// sign-in). It carries no message: the error handler shows its general text for it.
class CancellationError : public std::exception
{
public:
    const char* what() const noexcept override { return "lorvane::CancellationError"; }
};

} // namespace lorvane
