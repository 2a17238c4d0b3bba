#pragma once

#include "views/brand/menus/BrandMenu.h"

#include <QString>

#include <functional>

namespace lorvane {

class AppearanceChoices;
class BrandSwitch;

/// A preference a control can be bound to: its key, and how it is read (with its default) and written.
template <typename T> struct PreferenceSlot
{
    const char* key;
    std::function<T()> read;
    std::function<void(const T&)> write;
};

/// The five preferences the settings window owns, each read with the default the window gives it.
namespace SettingsPreferences {

/// "uiLanguage": the stored value, else the current interface language.
PreferenceSlot<QString> uiLanguage();
/// "theme": "system" by default.
PreferenceSlot<QString> theme();
/// "hotkey": "t" by default.
PreferenceSlot<QString> hotkey();
/// "selectionAction": "menu" by default.
PreferenceSlot<QString> selectionAction();
/// "disableAnimations": false by default.
PreferenceSlot<bool> disableAnimations();

} // namespace SettingsPreferences

/// Binds a control to a preference in one line: the control shows the preference now and whenever anyone
/// writes it, and a choice of the user writes it at once (there is no Save button). The binding lasts as
/// long as the control.
namespace PreferenceBinding {

void bind(BrandMenu<QString>* menu, PreferenceSlot<QString> preference);
void bind(AppearanceChoices* choices, PreferenceSlot<QString> preference);
void bind(BrandSwitch* toggle, PreferenceSlot<bool> preference);

/// The same for a value that is not a preference (`changed` is the owner's change signal).
template <typename Owner>
void bind(BrandSwitch* toggle, Owner* owner, bool (Owner::*read)() const, void (Owner::*write)(bool),
          void (Owner::*changed)());

} // namespace PreferenceBinding

} // namespace lorvane

#include "views/brand/controls/BrandSwitch.h"

namespace lorvane::PreferenceBinding {

template <typename Owner>
void bind(BrandSwitch* toggle, Owner* owner, bool (Owner::*read)() const, void (Owner::*write)(bool),
          void (Owner::*changed)())
{
    toggle->setChecked((owner->*read)());
    QObject::connect(toggle, &QAbstractButton::toggled, owner, [owner, write](bool on) { (owner->*write)(on); });
    QObject::connect(owner, changed, toggle, [toggle, owner, read] { toggle->setChecked((owner->*read)()); });
}

} // namespace lorvane::PreferenceBinding
