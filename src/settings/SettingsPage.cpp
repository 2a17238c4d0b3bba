/*
 * Holds what the settings pages share, their object name, title keys and stop signal, and builds
 * the page for a given pane. The keys are returned untranslated.
 */
#include "settings/SettingsPage.h"

#include "settings/GeneralPane.h"
#include "settings/MailPane.h"
#include "settings/SettingsRules.h"
#include "settings/StylePage.h"

#include "session/state/AppState.h"

namespace lorvane {

SettingsPage::SettingsPage(SettingsPane pane, AppState& state, SettingsModel& model, QWidget* parent)
    : QWidget(parent), m_pane(pane), m_state(state), m_model(model)
{
    setObjectName(toRaw(pane).toLower().remove(QLatin1Char(' ')) + QStringLiteral("Pane"));
}

SettingsPage::~SettingsPage()
{
    // Stop is requested before the members and the widget base are destroyed.
    m_visit.request_stop();
}

QString SettingsPage::titleKey() const
{
    return toRaw(m_pane);
}

QString SettingsPage::subtitleKey() const
{
    return SettingsRules::subtitleKey(m_pane);
}

namespace SettingsPages {

// The page is created without a parent, so the caller takes ownership, and must expect null.
SettingsPage* make(SettingsPane pane, AppState& state, SettingsModel& model)
{
    switch (pane) {
    case SettingsPane::general:
        return new GeneralPane(state, model);
    case SettingsPane::style:
        // This page exists only while there is an account.
        return state.account() ? new StylePage(state, model) : nullptr;
    case SettingsPane::mail:
        return new MailPane(state, model);
    case SettingsPane::account:
    case SettingsPane::privacy:
    case SettingsPane::about:
        return nullptr;
    }
    return nullptr;
}

} // namespace SettingsPages

} // namespace lorvane
