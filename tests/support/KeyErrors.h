#pragma once

// The key error a keychain call throws, or none when it succeeds.
#include "session/storage/Keychain.h"

#include <optional>

namespace lorvane::test {

template <typename Call> std::optional<Keychain::KeyError> keyErrorOf(Call call)
{
    try {
        call();
    } catch (const Keychain::KeyError& error) {
        return error;
    }
    return std::nullopt;
}

} // namespace lorvane::test
