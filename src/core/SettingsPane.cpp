/*
 * Converts between settings panes and their raw strings. The way back has no table of its own but
 * searches the results of toRaw, so a changed title changes both directions at once.
 */
#include "core/SettingsPane.h"

namespace lorvane {

QString toRaw(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("General");
    case SettingsPane::account:
        return QStringLiteral("Account");
    case SettingsPane::style:
        return QStringLiteral("My style");
    case SettingsPane::mail:
        return QStringLiteral("Mail");
    case SettingsPane::privacy:
        return QStringLiteral("Privacy");
    case SettingsPane::about:
        return QStringLiteral("About");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<SettingsPane> fromRaw<SettingsPane>(const QString& raw)
{
    // The comparison is exact: "Mail" finds its pane, while "mail" ends in nullopt.
    for (const SettingsPane pane : allSettingsPanes) {
        if (toRaw(pane) == raw)
            return pane;
    }
    return std::nullopt;
}

} // namespace lorvane
