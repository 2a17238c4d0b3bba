/*
 * Builds a symbol, a note and a button once and leaves what varies to refresh(), which rewrites
 * the button from the state's busy flag. A click only starts the login; its effect on the button
 * comes back through busyChanged.
 */
#include "settings/controls/SignInBlock.h"

#include "settings/controls/SettingsLabel.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/state/AppState.h"
#include "views/ViewBinding.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/palette/TypeScale.h"
#include "views/history/SymbolMark.h"

#include <QVBoxLayout>

namespace lorvane {

namespace {

constexpr int kSymbolSize = 38;

} // namespace

SignInBlock::SignInBlock(AppState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("signInBlock"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, kPadding, 0, kPadding);
    column->setSpacing(kSpacing);
    column->addWidget(new SymbolMark(QStringLiteral("person.crop.circle"), kSymbolSize, Brand::mutedInk, this), 0,
                      Qt::AlignLeft);
    auto* note =
        new SettingsLabel(QStringLiteral("Sign in with your Lorvane account to use your shared plan and allowance."),
                          Brand::font(TypeScale::kCallout), Brand::lineInk, this);
    note->setObjectName(QStringLiteral("signInNote"));
    note->setWordWrap(true);
    column->addWidget(note);
    // Made without text: refresh() supplies it.
    m_button = new BrandActionButton(QString(), true, this);
    m_button->setObjectName(QStringLiteral("signInButton"));
    connect(m_button, &QPushButton::clicked, this, [this] {
        // The sign-in runs on in the browser; the state reports its end, or its failure in the error line.
        QCoro::Task<void> signingIn = m_state.login();
        // Dropping a QCoro task does not cancel its coroutine, so the login goes on after this
        // handler has returned.
        Q_UNUSED(signingIn);
    });
    column->addWidget(m_button, 0, Qt::AlignLeft);

    // The language is followed here for the button alone, whose text refresh() translates; the
    // note is a SettingsLabel and translates itself.
    follow(this, [this] { refresh(); }).on(&m_state, &AppState::busyChanged).onPreferences({Preferences::kUiLanguage});
}

void SignInBlock::refresh()
{
    const bool busy = m_state.busy();
    m_button->setText(
        lorvane::tr(busy ? QStringLiteral("Opening browser\u2026") : QStringLiteral("Sign in with browser")));
    m_button->setAccessibleName(m_button->text());
    m_button->setEnabled(!busy);
    // The two texts differ in width, so the column has to ask for the button's size again.
    m_button->updateGeometry();
}

} // namespace lorvane
