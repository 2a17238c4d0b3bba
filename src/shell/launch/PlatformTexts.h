#pragma once

class QString;

namespace lorvane {

/// The texts Qt draws itself (the open and save dialogs, the standard buttons) in the interface language,
/// from Qt's own translations where the system has them.
namespace PlatformTexts {

/// Puts the translations for `language` (an interface language code such as "de") in place of any
/// earlier ones; English, or a language without Qt's translations, leaves Qt's own English.
void apply(const QString& language);

} // namespace PlatformTexts

} // namespace lorvane
