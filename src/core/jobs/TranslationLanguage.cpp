/*
 * Converts each target language to its code and its menu title, and finds a language from its code
 * by trying `toRaw` on every listed one.
 */
#include "core/jobs/TranslationLanguage.h"

namespace lorvane {

QString toRaw(TranslationLanguage language)
{
    switch (language) {
    case TranslationLanguage::en:
        return QStringLiteral("en");
    case TranslationLanguage::uk:
        return QStringLiteral("uk");
    }
    Q_UNREACHABLE();
    return {};
}

template <> std::optional<TranslationLanguage> fromRaw<TranslationLanguage>(const QString& raw)
{
    for (const TranslationLanguage language : allTranslationLanguages) {
        // Case counts: "uk" is found, while "UK" or "uk-UA" ends in nullopt.
        if (toRaw(language) == raw)
            return language;
    }
    return std::nullopt;
}

QString title(TranslationLanguage language)
{
    switch (language) {
    case TranslationLanguage::en:
        return QStringLiteral("English");
    case TranslationLanguage::uk:
        return QStringLiteral("Українська");
    }
    Q_UNREACHABLE();
    return {};
}

} // namespace lorvane
