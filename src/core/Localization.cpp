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

namespace lorvane {

namespace {

QMutex catalogueMutex;
QString cataloguePath = QString::fromLatin1(L10n::kCatalogueResource);
std::optional<L10n::Catalogue> loadedCatalogue;

L10n::Catalogue readCatalogue(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return L10n::decodeCatalogue(file.readAll());
}

// Loaded once under the lock; afterwards every caller gets an implicitly shared copy, which costs a
// reference count and leaves the loaded catalogue untouched.
L10n::Catalogue catalogue()
{
    QMutexLocker lock(&catalogueMutex);
    if (!loadedCatalogue)
        loadedCatalogue = readCatalogue(cataloguePath);
    return *loadedCatalogue;
}

} // namespace

QString tr(const QString& key)
{
    const L10n::Catalogue texts = catalogue();
    const auto entry = texts.constFind(L10n::language());
    if (entry == texts.constEnd())
        return key;
    return entry->value(key, key);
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
    const std::optional<QString> chosen = Preferences::uiLanguage();
    return languageFor(chosen ? *chosen : QLocale::system().name());
}

Catalogue decodeCatalogue(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    Catalogue result;
    const QJsonObject languagesObject = document.object();
    for (auto language = languagesObject.begin(); language != languagesObject.end(); ++language) {
        if (!language.value().isObject())
            return {};
        const QJsonObject textsObject = language.value().toObject();
        QHash<QString, QString>& texts = result[language.key()];
        for (auto text = textsObject.begin(); text != textsObject.end(); ++text) {
            if (!text.value().isString())
                return {};
            texts.insert(text.key(), text.value().toString());
        }
    }
    return result;
}

void reloadCatalogueFrom(const QString& path)
{
    QMutexLocker lock(&catalogueMutex);
    cataloguePath = path;
    loadedCatalogue.reset();
}

} // namespace L10n

} // namespace lorvane
