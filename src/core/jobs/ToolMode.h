#pragma once

#include "core/json/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace lorvane {

/// The two tools of the service.
enum class ToolMode { ravizezu, zezurezez };

inline size_t qHash(ToolMode mode, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(mode), salt);
}

/// Every tool, in the order menus and pickers list them.
inline constexpr std::array<ToolMode, 2> allToolModes{ToolMode::ravizezu, ToolMode::zezurezez};

QString toRaw(ToolMode mode);
template <> std::optional<ToolMode> fromRaw<ToolMode>(const QString& raw);

/// The word of the service's job path for the tool ("analyze", "rewrite").
QString endpoint(ToolMode mode);

} // namespace lorvane
