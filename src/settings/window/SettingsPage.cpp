/*
 * Gives the settings pages their common base and builds the page that belongs to a pane. `make`
 * returns pages without a parent, so the caller has to place or delete them. Each page carries a
 * stop source that is triggered on destruction, which lets pending work see that its page has
 * gone.
 */
#include "settings/window/SettingsPage.h"

#include "settings/panes/AboutPane.h"
#include "settings/panes/AccountPane.h"
#include "settings/panes/GeneralPane.h"
#include "settings/mail/MailPane.h"
#include "settings/panes/PrivacyPane.h"
#include "settings/window/SettingsRules.h"
#include "settings/controls/SignInBlock.h"
#include "settings/style/StylePage.h"

#include "session/state/AppState.h"

#include <QVBoxLayout>

namespace lorvane {

SettingsPage::SettingsPage(SettingsPane pane, AppState& state, SettingsModel& model, QWidget* parent)
    : QWidget(parent), m_pane(pane), m_state(state), m_model(model)
{
    // Lower case and no spaces: a raw value of "Two Words" would give "twowordsPane".
    setObjectName(toRaw(pane).toLower().remove(QLatin1Char(' ')) + QStringLiteral("Pane"));
}

SettingsPage::~SettingsPage()
{
    // Tokens share the stop state and outlive the page, so a late reply can still ask its own
    // token without touching the page.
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

SettingsPage* make(SettingsPane pane, AppState& state, SettingsModel& model)
{
    switch (pane) {
    case SettingsPane::general:
        return new GeneralPane(state, model);
    case SettingsPane::account:
        return new AccountPane(state, model);
    case SettingsPane::privacy:
        return new PrivacyPane(state, model);
    case SettingsPane::about:
        return new AboutPane(state, model);
    case SettingsPane::style: {
        // Decided once per call: a page made while signed out does not turn into the style builder
        // after sign-in; that takes another call.
        if (state.account())
            return new StylePage(state, model);
        // Signed out, the pane offers the sign-in the Account pane offers.
        auto* page = new SettingsPage(pane, state, model);
        auto* layout = new QVBoxLayout(page);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new SignInBlock(state, page));
        return page;
    }
    case SettingsPane::mail:
        return new MailPane(state, model);
    }
    // Reached only by a value that matches none of the cases above.
    return nullptr;
}

} // namespace SettingsPages

} // namespace lorvane
