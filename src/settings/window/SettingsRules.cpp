/*
 * Decides which panes an account may see and supplies their texts and symbols, as plain functions
 * that hold no state. `available` is the one place where access is decided; `currentPane` and
 * `sidebarPanes` both ask it, so the pane shown and the rows listed agree for the same account.
 */
#include "settings/window/SettingsRules.h"

#include "core/Localization.h"

namespace lorvane::SettingsRules {

bool available(SettingsPane pane, const std::optional<Account>& account)
{
    if (pane != SettingsPane::mail)
        return true;
    // The `&&` keeps the field from being read when nobody is signed in. The comparison minds
    // case: "admin" passes, "Admin" does not.
    return account && account->account_type == QLatin1String("admin");
}

SettingsPane currentPane(SettingsPane selected, const std::optional<Account>& account)
{
    // With Mail selected, signing out gives General. If the caller keeps its selection, Mail comes
    // back once an admin signs in.
    return available(selected, account) ? selected : SettingsPane::general;
}

std::vector<SettingsPane> sidebarPanes(const std::optional<Account>& account)
{
    std::vector<SettingsPane> panes;
    // The order of `allSettingsPanes` becomes the order of the rows.
    for (const SettingsPane pane : allSettingsPanes)
        if (available(pane, account))
            panes.push_back(pane);
    return panes;
}

QString subtitleKey(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("Make Lorvane feel at home on your Mac.");
    case SettingsPane::account:
        return QStringLiteral("Your account, plan and shared allowance.");
    case SettingsPane::style:
        return QStringLiteral("Let your own writing set the tone.");
    case SettingsPane::mail:
        return QStringLiteral("Choose how Lorvane works with new mail.");
    case SettingsPane::privacy:
        return QStringLiteral("Your permissions and local data, in one place.");
    case SettingsPane::about:
        return QStringLiteral("A little more clarity, wherever you write.");
    }
    // The compiler may assume this point is never reached, so a new pane needs its own case here
    // and in `symbol`.
    Q_UNREACHABLE();
    return {};
}

QString symbol(SettingsPane pane)
{
    switch (pane) {
    case SettingsPane::general:
        return QStringLiteral("slider.horizontal.3");
    case SettingsPane::account:
        return QStringLiteral("person.crop.circle");
    case SettingsPane::style:
        return QStringLiteral("signature");
    case SettingsPane::mail:
        return QStringLiteral("envelope");
    case SettingsPane::privacy:
        return QStringLiteral("hand.raised");
    case SettingsPane::about:
        return QStringLiteral("info.circle");
    }
    Q_UNREACHABLE();
    return {};
}

QString windowTitle()
{
    // Translated at the time of the call, so a change of language needs another call.
    return lorvane::tr(QStringLiteral("Settings")) + QStringLiteral(" \u2014 Lorvane");
}

std::optional<bool> launchAtLoginCall(bool wanted, bool registered)
{
    if (wanted == registered)
        return std::nullopt;
    // A result holding false is still a request, to unregister. Callers must tell it from an empty
    // result, which asks for nothing.
    return wanted;
}

} // namespace lorvane::SettingsRules
