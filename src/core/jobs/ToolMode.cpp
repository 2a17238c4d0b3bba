/*
 * Converts each tool to its raw text and to its path word; `fromRaw` reverses `toRaw` by searching
 * `allToolModes`, so a new tool needs an entry there too.
 */
#include "core/jobs/ToolMode.h"

namespace lorvane {

QString toRaw(ToolMode mode)
{
    switch (mode) {
    case ToolMode::ravizezu:
        return QStringLiteral("ravizezu");
    case ToolMode::zezurezez:
        return QStringLiteral("zezurezez");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<ToolMode> fromRaw<ToolMode>(const QString& raw)
{
    for (const ToolMode mode : allToolModes) {
        // The match is exact: "Ravizezu" with a capital gives no mode.
        if (toRaw(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString endpoint(ToolMode mode)
{
    switch (mode) {
    case ToolMode::ravizezu:
        return QStringLiteral("analyze");
    case ToolMode::zezurezez:
        return QStringLiteral("rewrite");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace lorvane
