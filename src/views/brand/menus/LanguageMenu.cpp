/*
 * Offers language codes as menu choices and keeps the translated texts current. The constructor
 * hands the base menu a finished title and list, and keeps the title key and both flags so that
 * retranslate() can build the same configuration again when a language change event arrives.
 */
#include "views/brand/menus/LanguageMenu.h"

#include "core/Localization.h"

#include <QEvent>

namespace lorvane {

// The base is constructed before the members, so it has to be fed from the parameters.
// languageChoices() can be called this early because it is static and reads no member.
LanguageMenu::LanguageMenu(const QString& titleKey, const QString& selection, bool interface, bool allowsAuto,
                           QWidget* parent)
    : BrandMenu<QString>(lorvane::tr(titleKey), selection, languageChoices(interface, allowsAuto),
                         QStringLiteral("globe"), parent),
      m_titleKey(titleKey), m_interface(interface), m_allowsAuto(allowsAuto)
{
    setObjectName(interface ? QStringLiteral("interfaceLanguageMenu") : QStringLiteral("documentLanguageMenu"));
}

std::vector<BrandChoice<QString>> LanguageMenu::languageChoices(bool interface, bool allowsAuto)
{
    // Language names are written in their own language and never translated.
    const auto english = BrandChoice<QString>{QStringLiteral("en"), QStringLiteral("English"), std::nullopt};
    const auto ukrainian = BrandChoice<QString>{QStringLiteral("uk"), QStringLiteral("Українська"), std::nullopt};
    if (interface) {
        return {english,
                ukrainian,
                {QStringLiteral("pl"), QStringLiteral("Polski"), std::nullopt},
                {QStringLiteral("de"), QStringLiteral("Deutsch"), std::nullopt},
                {QStringLiteral("fr"), QStringLiteral("Français"), std::nullopt},
                {QStringLiteral("es"), QStringLiteral("Español"), std::nullopt}};
    }
    // The document list keeps a fixed order: with allowsAuto the codes are auto, en, uk, without
    // it en, uk.
    std::vector<BrandChoice<QString>> choices;
    if (allowsAuto)
        choices.push_back({QStringLiteral("auto"), lorvane::tr(QStringLiteral("Auto-detect")), std::nullopt});
    choices.push_back(english);
    choices.push_back(ukrainian);
    return choices;
}

void LanguageMenu::changeEvent(QEvent* event)
{
    BrandMenu<QString>::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Starts from the stored key, not from the shown title, since a translated title could not be
// looked up again.
void LanguageMenu::retranslate()
{
    setTitle(lorvane::tr(m_titleKey));
    setChoices(languageChoices(m_interface, m_allowsAuto));
}

} // namespace lorvane
