#include "core/Localization.h"

#include "core/Preferences.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

#include <optional>
#include <utility>

namespace lorvane {

namespace {

QMutex catalogueMutex;
QString cataloguePath = QString::fromLatin1(L10n::kCatalogueResource);

/// The texts of the one language in use. The others stay in the file: a program runs in one language, and
/// holding all six cost as much memory as a window.
struct LoadedTexts
{
    QString language;
    QHash<QString, QString> texts;
};
std::optional<LoadedTexts> loadedTexts;

QHash<QString, QString> readTexts(const QString& path, const QString& language)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return L10n::decodeTexts(file.readAll(), language);
}

// Read under the lock at the first lookup and again when the language changes; afterwards every caller
// gets an implicitly shared copy, which costs a reference count and leaves the loaded texts untouched.
QHash<QString, QString> textsFor(const QString& language)
{
    QMutexLocker lock(&catalogueMutex);
    if (!loadedTexts || loadedTexts->language != language)
        loadedTexts = LoadedTexts{language, readTexts(cataloguePath, language)};
    return loadedTexts->texts;
}

/// Decodes the catalogue, keeping the languages `keep` accepts. Every language is checked all the same:
/// one value of the wrong type anywhere refuses the whole catalogue.
template <typename Keep> L10n::Catalogue decode(const QByteArray& json, Keep keep)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    L10n::Catalogue result;
    const QJsonObject languagesObject = document.object();
    for (auto language = languagesObject.begin(); language != languagesObject.end(); ++language) {
        if (!language.value().isObject())
            return {};
        const QJsonObject textsObject = language.value().toObject();
        const bool kept = keep(language.key());
        QHash<QString, QString>* texts = kept ? &result[language.key()] : nullptr;
        for (auto text = textsObject.begin(); text != textsObject.end(); ++text) {
            if (!text.value().isString())
                return {};
            if (texts)
                texts->insert(text.key(), text.value().toString());
        }
    }
    return result;
}

} // namespace

QString tr(const QString& key)
{
    return textsFor(L10n::language()).value(key, key);
}

namespace L10n {

const QStringList& languages()
{
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("uk"), QStringLiteral("de"),
                                   QStringLiteral("pl"), QStringLiteral("fr"), QStringLiteral("es")};
    return codes;
}

QString languageFor(const QString& identifier)
{
    QString text = identifier;
    text.replace(QLatin1Char('_'), QLatin1Char('-'));
    const QStringList pieces = text.toLower().split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || !languages().contains(pieces.first()))
        return QStringLiteral("en");
    return pieces.first();
}

QString language()
{
    // Every interface text asks, and reading the preference opens the settings file: views that refresh on
    // each keystroke spent a good part of it here. The language holds until the preferences change.
    static QMutex mutex;
    static std::optional<std::pair<quint64, QString>> known;
    const quint64 revision = Preferences::revision();
    {
        QMutexLocker lock(&mutex);
        if (known && known->first == revision)
            return known->second;
    }
    const std::optional<QString> chosen = Preferences::uiLanguage();
    const QString language = languageFor(chosen ? *chosen : QLocale::system().name());
    QMutexLocker lock(&mutex);
    known = std::make_pair(revision, language);
    return language;
}

Catalogue decodeCatalogue(const QByteArray& json)
{
    return decode(json, [](const QString&) { return true; });
}

QHash<QString, QString> decodeTexts(const QByteArray& json, const QString& language)
{
    return decode(json, [&language](const QString& code) { return code == language; }).value(language);
}

void reloadCatalogueFrom(const QString& path)
{
    QMutexLocker lock(&catalogueMutex);
    cataloguePath = path;
    loadedTexts.reset();
}

} // namespace L10n

namespace L10n {

QString pluralCategory(qint64 n, const QString& language)
{
    const qint64 count = n < 0 ? -n : n;
    const qint64 lastDigit = count % 10;
    const qint64 lastTwo = count % 100;
    const bool few = lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14);
    if (language == QLatin1String("uk")) {
        if (lastDigit == 1 && lastTwo != 11)
            return QStringLiteral("one");
        return few ? QStringLiteral("few") : QStringLiteral("many");
    }
    if (language == QLatin1String("pl")) {
        if (count == 1)
            return QStringLiteral("one");
        return few ? QStringLiteral("few") : QStringLiteral("many");
    }
    // French counts nothing and one alike: "0 mot", "1 mot".
    if (language == QLatin1String("fr"))
        return count <= 1 ? QStringLiteral("one") : QStringLiteral("other");
    return count == 1 ? QStringLiteral("one") : QStringLiteral("other");
}

QString counted(qint64 n, const QString& key)
{
    const QString uiLanguage = language();
    const QString category = pluralCategory(n, uiLanguage);
    QString word = lorvane::tr(key);
    if (category != QLatin1String("other")) {
        const QString variant = key + QLatin1Char('#') + category;
        const QString form = lorvane::tr(variant);
        if (form != variant)
            word = form;
    }
    return QLocale(uiLanguage).toString(n) + QLatin1Char(' ') + word;
}

} // namespace L10n

} // namespace lorvane
