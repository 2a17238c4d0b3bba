/*
 * Builds a column of settings groups and ties their controls to stored values. Theme, language,
 * shortcut, shortcut action and reduced animations are bound straight to preferences; the launch
 * switch alone goes through SettingsModel, whose change signal leads to launchAtLoginChanged().
 * That slot compares the wanted state with the desktop's, makes the call and reports a refusal
 * through AppState. The two shortcut menus hold texts that were translated before they were handed
 * over, so changeEvent() renews them when the language changes.
 */
#include "settings/panes/GeneralPane.h"

#include "settings/window/PreferenceBinding.h"
#include "settings/controls/SettingsGroup.h"
#include "settings/controls/SettingsLabel.h"
#include "settings/window/SettingsModel.h"
#include "settings/window/SettingsRules.h"

#include "core/Localization.h"
#include "platform/LaunchAtLogin.h"
#include "session/state/AppState.h"
#include "views/brand/controls/AppearanceChoices.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/controls/BrandSwitch.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/menus/LanguageMenu.h"
#include "views/brand/controls/SettingsRow.h"
#include "views/brand/palette/TypeScale.h"

#include <QEvent>
#include <QVBoxLayout>

namespace lorvane {

namespace {

// This and muted() are handed to labels as functions rather than as finished colours, so that a
// label can ask for the colour of whichever scheme applies.
QColor foreground(ColorScheme scheme)
{
    return Brand::lineInk(scheme);
}

QColor muted(ColorScheme scheme)
{
    return Brand::mutedInk(scheme);
}

/// A switch with its label on the left, as the settings rows lay it out.
BrandSwitch* rowSwitch(const QString& name)
{
    auto* toggle = new BrandSwitch;
    toggle->setObjectName(name);
    return toggle;
}

} // namespace

GeneralPane::GeneralPane(AppState& state, SettingsModel& model, QWidget* parent)
    : SettingsPage(SettingsPane::general, state, model, parent)
{
    using PreferenceBinding::bind;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);

    auto* appearance = new QVBoxLayout;
    appearance->setSpacing(11);
    appearance->addWidget(
        new SettingsLabel(QStringLiteral("Appearance"), Brand::font(TypeScale::kBody, QFont::DemiBold), foreground));
    auto* choices = new AppearanceChoices(QString());
    bind(choices, SettingsPreferences::theme());
    appearance->addWidget(choices, 0, Qt::AlignLeft);
    auto* note = new SettingsLabel(QStringLiteral("The text editor always uses a light background."),
                                   Brand::font(TypeScale::kCaption), muted);
    note->setWordWrap(true);
    appearance->addWidget(note);
    column->addLayout(appearance);

    auto* language = new SettingsGroup(QStringLiteral("Language"), this);
    language->setObjectName(QStringLiteral("languageGroup"));
    auto* languageMenu = new LanguageMenu(QStringLiteral("Interface language"), QString(), true, true);
    bind(languageMenu, SettingsPreferences::uiLanguage());
    language->addRow(new SettingsRow(QStringLiteral("Interface language"),
                                     QStringLiteral("Applies to every Lorvane window."), languageMenu));
    column->addWidget(language);

    auto* controls = new SettingsGroup(QStringLiteral("Controls"), this);
    controls->setObjectName(QStringLiteral("controlsGroup"));
    // The title is translated here, not passed as a key like the row's texts, so the pointer is
    // kept for changeEvent() to set it again.
    m_shortcutMenu = new BrandMenu<QString>(lorvane::tr(QStringLiteral("Global shortcut")), QString(),
                                            shortcutChoices(), QStringLiteral("keyboard"));
    m_shortcutMenu->setObjectName(QStringLiteral("globalShortcutMenu"));
    bind(m_shortcutMenu, SettingsPreferences::hotkey());
    controls->addRow(new SettingsRow(QStringLiteral("Global shortcut"),
                                     QStringLiteral("Select text in another app, then press the shortcut to check it."),
                                     m_shortcutMenu));
    controls->addDivider();
    m_actionMenu = new BrandMenu<QString>(lorvane::tr(QStringLiteral("Shortcut action")), QString(), actionChoices(),
                                          QStringLiteral("text.cursor"));
    m_actionMenu->setObjectName(QStringLiteral("shortcutActionMenu"));
    bind(m_actionMenu, SettingsPreferences::selectionAction());
    controls->addRow(new SettingsRow(QStringLiteral("Shortcut action"),
                                     QStringLiteral("Choose what the shortcut does with the selected text."),
                                     m_actionMenu));
    controls->addDivider();
    auto* launch = rowSwitch(QStringLiteral("launchAtLoginSwitch"));
    // Unlike the other controls, this one is bound to a getter, a setter and a change signal of
    // the model, because its value must also reach the desktop and may have to be moved back from
    // there.
    bind(launch, &model, &SettingsModel::launchAtLogin, &SettingsModel::setLaunchAtLogin,
         &SettingsModel::launchAtLoginChanged);
    controls->addRow(new SettingsRow(QStringLiteral("Launch at login"),
                                     QStringLiteral("Keep Lorvane ready in the menu bar."), launch));
    // The desktop never asks the user to approve a login item, so there is no button that opens its settings.
    column->addWidget(controls);

    auto* accessibility = new SettingsGroup(QStringLiteral("Accessibility"), this);
    accessibility->setObjectName(QStringLiteral("accessibilityGroup"));
    auto* reduce = rowSwitch(QStringLiteral("reduceAnimationsSwitch"));
    bind(reduce, SettingsPreferences::disableAnimations());
    accessibility->addRow(new SettingsRow(
        QStringLiteral("Reduce animations"),
        QStringLiteral("System Reduce Motion, Reduce Transparency and contrast settings are respected."), reduce));
    column->addWidget(accessibility);

    // The switch itself registers nothing. Listening to the model means that a change made
    // anywhere else is carried to the desktop in the same way as a click.
    connect(&model, &SettingsModel::launchAtLoginChanged, this, &GeneralPane::launchAtLoginChanged);
}

// The first text is the id that the hotkey preference holds, so renaming one would orphan a stored
// choice; the second is what the menu shows. Key names are not translated, which is why
// changeEvent() leaves these choices alone.
std::vector<BrandChoice<QString>> GeneralPane::shortcutChoices()
{
    return {{QStringLiteral("t"), QStringLiteral("Ctrl+Alt+T"), std::nullopt},
            {QStringLiteral("space"), QStringLiteral("Ctrl+Alt+Space"), std::nullopt}};
}

// The ids stay the same in every language and only the titles are translated, so the selection
// still matches after changeEvent() sets the list again.
std::vector<BrandChoice<QString>> GeneralPane::actionChoices()
{
    return {{QStringLiteral("menu"), lorvane::tr(QStringLiteral("Ask each time")), std::nullopt},
            {QStringLiteral("ravizezu"), lorvane::tr(QStringLiteral("AI Ravizezu")), std::nullopt},
            {QStringLiteral("zezurezez"), lorvane::tr(QStringLiteral("Zezurezez")), std::nullopt}};
}

void GeneralPane::changeEvent(QEvent* event)
{
    SettingsPage::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // The menus are given their texts translated; the rows and groups translate their own.
    m_shortcutMenu->setTitle(lorvane::tr(QStringLiteral("Global shortcut")));
    m_actionMenu->setTitle(lorvane::tr(QStringLiteral("Shortcut action")));
    m_actionMenu->setChoices(actionChoices());
}

// Brings the desktop into line with the switch. If the user turns it on and the desktop refuses,
// the error is shown and the model is set back to false; that emits the signal again, both sides
// are now false, and the second run ends at the first return.
void GeneralPane::launchAtLoginChanged()
{
    SettingsModel& shared = model();
    // Holds true to register, false to unregister, and nothing when there is nothing to do. The
    // early return also protects the message of a refusal: the run caused by moving the switch
    // back must not get as far as clearFailure().
    const std::optional<bool> call =
        SettingsRules::launchAtLoginCall(shared.launchAtLogin(), shared.loginItemEnabled());
    if (!call)
        return;
    QString error;
    if (shared.loginItem().setEnabled(*call, &error)) {
        // Done this time: the message of an earlier refusal no longer holds.
        state().clearFailure(AppState::Failure::loginItem);
        return;
    }
    // The login item may refuse without giving a reason; the text then depends on whether enabling
    // or disabling was tried.
    if (error.isEmpty())
        error = QString::fromLatin1(*call ? LaunchAtLogin::kEnableFailed : LaunchAtLogin::kDisableFailed);
    // handle() takes an exception pointer, so the error is wrapped without being thrown. It is
    // reported before the switch moves back.
    state().handle(std::make_exception_ptr(LaunchAtLoginError(error)));
    // Back to what the desktop reports; this change comes here again and stops at the comparison.
    shared.setLaunchAtLogin(shared.loginItemEnabled());
}

} // namespace lorvane
