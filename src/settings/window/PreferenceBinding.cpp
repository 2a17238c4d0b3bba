/*
 * Pairs each settings preference with a key, a reader and a writer, and ties such slots to
 * controls in both directions. `bind` first shows the stored value, then connects the user's
 * choice to the writer, and last lets `follow` show the value again when the notifier names that
 * key. Because the first showing comes before the connections, opening a pane cannot write
 * anything back.
 */
#include "settings/window/PreferenceBinding.h"

#include "core/Localization.h"
#include "core/Notifier.h"
#include "core/Preferences.h"
#include "views/brand/controls/AppearanceChoices.h"
#include "views/brand/controls/BrandSwitch.h"

namespace lorvane {

namespace SettingsPreferences {

PreferenceSlot<QString> uiLanguage()
{
    // Until a language has been stored, the reader gives the one the interface is using, so the
    // menu has something to select.
    return {Preferences::kUiLanguage, [] { return Preferences::uiLanguage().value_or(L10n::language()); },
            [](const QString& code) { Preferences::setUiLanguage(code); }};
}

PreferenceSlot<QString> theme()
{
    return {Preferences::kTheme, [] { return Preferences::theme(); },
            [](const QString& theme) { Preferences::setTheme(theme); }};
}

PreferenceSlot<QString> hotkey()
{
    return {Preferences::kHotkey, [] { return Preferences::hotkey(); },
            [](const QString& hotkey) { Preferences::setHotkey(hotkey); }};
}

PreferenceSlot<QString> selectionAction()
{
    return {Preferences::kSelectionAction, [] { return Preferences::selectionAction(); },
            [](const QString& action) { Preferences::setSelectionAction(action); }};
}

PreferenceSlot<bool> disableAnimations()
{
    return {Preferences::kDisableAnimations, [] { return Preferences::disableAnimations(); },
            [](const bool& disabled) { Preferences::setDisableAnimations(disabled); }};
}

} // namespace SettingsPreferences

namespace PreferenceBinding {

namespace {

/// Calls `show` whenever the preference is written, for as long as `control` lives.
template <typename T> void follow(QObject* control, const PreferenceSlot<T>& preference, std::function<void()> show)
{
    // The control is the context object of the connection, so Qt drops the connection with it and
    // `show` cannot run on a destroyed control.
    QObject::connect(&Notifier::instance(), &Notifier::preferenceChanged, control,
                     [key = QString::fromLatin1(preference.key), show = std::move(show)](const QString& changed) {
                         // One signal serves all keys, so a write to "theme" must leave a control
                         // bound to "hotkey" alone.
                         if (changed == key)
                             show();
                     });
}

} // namespace

void bind(BrandMenu<QString>* menu, PreferenceSlot<QString> preference)
{
    menu->setSelection(preference.read());
    // Writes whatever the menu has selected when the signal arrives; the signal itself is not
    // asked for the value.
    QObject::connect(menu, &BrandMenuButton::chosen, menu,
                     [menu, write = preference.write] { write(menu->selection()); });
    follow(menu, preference, [menu, read = preference.read] { menu->setSelection(read()); });
}

void bind(AppearanceChoices* choices, PreferenceSlot<QString> preference)
{
    choices->setSelection(preference.read());
    QObject::connect(choices, &AppearanceChoices::chosen, choices,
                     [choices, write = preference.write] { write(choices->selection()); });
    follow(choices, preference, [choices, read = preference.read] { choices->setSelection(read()); });
}

void bind(BrandSwitch* toggle, PreferenceSlot<bool> preference)
{
    toggle->setChecked(preference.read());
    // Showing the stored value toggles the switch too; only a different value is written.
    QObject::connect(toggle, &QAbstractButton::toggled, toggle,
                     [read = preference.read, write = preference.write](bool on) {
                         // Keeps a value written elsewhere from being written again. If the store
                         // goes from false to true, `follow` checks the switch, `toggled` arrives
                         // with true, `read()` gives true as well and nothing happens. A click on
                         // the switch finds false still stored, and true is written.
                         if (on != read())
                             write(on);
                     });
    follow(toggle, preference, [toggle, read = preference.read] { toggle->setChecked(read()); });
}

} // namespace PreferenceBinding

} // namespace lorvane
