#pragma once

#include "core/account/Account.h"
#include "core/SettingsPane.h"

#include <QString>

#include <optional>
#include <vector>

namespace lorvane {

/// The rules of the settings window that need no widget: which panes the sidebar lists, which pane is shown,
/// the texts and symbols of each pane, and what the launch-at-login switch asks of the system.
namespace SettingsRules {

/// Every pane but Mail is available; Mail only while an account whose `account_type` is exactly "admin" is
/// signed in.
bool available(SettingsPane pane, const std::optional<Account>& account);

/// The pane shown: the selected one while it is available, else General. Never changes the selection.
SettingsPane currentPane(SettingsPane selected, const std::optional<Account>& account);

/// The sidebar's rows: the available panes in sidebar order.
std::vector<SettingsPane> sidebarPanes(const std::optional<Account>& account);

/// The English key of the line under the pane's title.
QString subtitleKey(SettingsPane pane);

/// The name of the pane's sidebar symbol.
QString symbol(SettingsPane pane);

/// The window's title: "Settings" in the interface language, a dash and the product name.
QString windowTitle();

/// What the launch-at-login switch asks of the system when it shows `wanted` and the system reports
/// `registered`: nothing when they agree (a refresh that brought the switch in line, or a failed call being
/// undone), else to register (true) or unregister (false).
std::optional<bool> launchAtLoginCall(bool wanted, bool registered);

} // namespace SettingsRules

} // namespace lorvane
