#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace lorvane {

/// The interface text for an English key in the current interface language, or the key itself when the
/// catalogue has no text for it in that language. There is no fallback through another language.
QString tr(const QString& key);

namespace L10n {

/// Language code → English text → text in that language.
using Catalogue = QHash<QString, QHash<QString, QString>>;

/// The interface languages, English first.
const QStringList& languages();

/// The current interface language, one of `languages()`: the "uiLanguage" preference when it is stored (any
/// text, the empty text included), else the system locale, reduced to its language part. A choice written
/// through `Preferences` applies at the next lookup.
QString language();

/// The language that a preference or locale identifier such as "uk_UA", "de-AT" or "UK" stands for; "en"
/// for anything that is not an interface language.
QString languageFor(const QString& identifier);

/// Decodes a catalogue: a JSON object of JSON objects of strings. Anything else, including one value of
/// the wrong type anywhere, gives the empty catalogue, so the interface shows English throughout.
Catalogue decodeCatalogue(const QByteArray& json);
/// The texts of one language from a catalogue, decoded and checked as `decodeCatalogue` does; empty when
/// the catalogue is refused or has no entry for the language.
QHash<QString, QString> decodeTexts(const QByteArray& json, const QString& language);

/// The plural category of the count `n` in `language`: "one", "few", "many" or "other", as the language's
/// grammar groups counts (Ukrainian and Polish tell one, few and many apart; the others one and other).
QString pluralCategory(qint64 n, const QString& language);

/// A count in the interface language: the number in that language's format (its thousands separator) and
/// the counted word in the form the number takes. The catalogue holds the forms under the key followed by
/// "#one", "#few" or "#many"; the key's own entry is the "other" form.
QString counted(qint64 n, const QString& key);

/// The resource the catalogue is read from: at the first lookup, and again for a lookup in another language
/// than the one before, since only the texts of the language in use are kept.
inline constexpr const char* kCatalogueResource = ":/Localizations.json";

/// Reads the catalogue from another file at the next lookup. For tests only: call it while no other thread
/// looks texts up.
void reloadCatalogueFrom(const QString& path);

} // namespace L10n

} // namespace lorvane
