/*
 * Stacks a note on how mail is checked over the connections widget. Loading and changing the
 * connections is left to NativeMailSettings, which starts its listing when it is shown and stops
 * it when it is hidden.
 */
#include "settings/mail/MailPane.h"

#include "settings/mail/NativeMailSettings.h"
#include "settings/controls/SettingsLabel.h"

#include "session/state/AppState.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"

#include <QVBoxLayout>

namespace lorvane {

MailPane::MailPane(AppState& state, SettingsModel& model, QWidget* parent)
    : SettingsPage(SettingsPane::mail, state, model, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    auto* note = new SettingsLabel(
        QStringLiteral("Connect explicitly in your browser. Only new mail is checked. Labels "
                       "are the default; uncertain results remain inconclusive."),
        Brand::font(TypeScale::kCallout), [](ColorScheme scheme) { return Brand::mutedInk(scheme); }, this);
    note->setObjectName(QStringLiteral("mailNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    // It goes on using the state and the client after construction, so both have to outlive the
    // pane.
    m_settings = new NativeMailSettings(state, state.client(), this);
    column->addWidget(m_settings);
}

} // namespace lorvane
