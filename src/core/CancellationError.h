#pragma once

#include <exception>

namespace lorvane {

/// The end of an operation whose caller asked it to stop (through its `std::stop_token`) while it waited.
/// It carries no message: the error handler shows its general text for it.
class CancellationError : public std::exception
{
public:
    const char* what() const noexcept override { return "lorvane::CancellationError"; }
};

} // namespace lorvane
