#pragma once

#include "core/json/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace lorvane {

/// The panes of the settings window. The raw value is the pane's English title, the key of its sidebar text.
enum class SettingsPane { general, account, style, mail, privacy, about };

inline size_t qHash(SettingsPane pane, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(pane), salt);
}

/// Every pane, in sidebar order.
inline constexpr std::array<SettingsPane, 6> allSettingsPanes{SettingsPane::general, SettingsPane::account,
                                                              SettingsPane::style,   SettingsPane::mail,
                                                              SettingsPane::privacy, SettingsPane::about};

QString toRaw(SettingsPane pane);
template <> std::optional<SettingsPane> fromRaw<SettingsPane>(const QString& raw);

} // namespace lorvane
