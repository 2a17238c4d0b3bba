#pragma once

#include "session/update/ReleaseInfo.h"

#include <optional>

namespace lorvane {

/// The outcome of looking the newest release up; compared by value.
class UpdateLookup
{
public:
    enum class Kind {
        /// A newer release that passed every rule.
        available,
        /// No newer valid release.
        current,
        /// The manifest could not be fetched or read.
        unreachable,
    };

    static UpdateLookup available(ReleaseInfo release) { return UpdateLookup(Kind::available, std::move(release)); }
    static UpdateLookup current() { return UpdateLookup(Kind::current, std::nullopt); }
    static UpdateLookup unreachable() { return UpdateLookup(Kind::unreachable, std::nullopt); }

    Kind kind() const { return m_kind; }
    /// The release found; set only for `available`.
    const std::optional<ReleaseInfo>& release() const { return m_release; }

    bool operator==(const UpdateLookup&) const = default;

private:
    UpdateLookup(Kind kind, std::optional<ReleaseInfo> release) : m_kind(kind), m_release(std::move(release)) {}

    Kind m_kind;
    std::optional<ReleaseInfo> m_release;
};

} // namespace lorvane
