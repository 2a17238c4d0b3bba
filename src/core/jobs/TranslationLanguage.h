#pragma once

#include "core/json/RawValue.h"

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace lorvane {

/// The languages the Zezurezez can translate a rewrite into.
enum class TranslationLanguage { en, uk };

inline size_t qHash(TranslationLanguage language, size_t salt = 0) noexcept
{
    return ::qHash(static_cast<int>(language), salt);
}

/// Every target, in the order of every menu that offers a translation.
inline constexpr std::array<TranslationLanguage, 2> allTranslationLanguages{TranslationLanguage::en,
                                                                            TranslationLanguage::uk};

QString toRaw(TranslationLanguage language);
template <> std::optional<TranslationLanguage> fromRaw<TranslationLanguage>(const QString& raw);

/// The language's own name for itself; menus pass it through `tr` as the key.
QString title(TranslationLanguage language);

} // namespace lorvane
