/*
 * Checks how interface texts are found: how a locale name becomes a language, how the stored
 * preference overrides the locale, what is shown when a text or the catalogue is unusable, and
 * whether the shipped catalogue covers the sources. The preferences file in use and the loaded
 * catalogue belong to the whole process, so the tests share them. `initTestCase` moves the
 * preferences to a temporary file, `init` clears the language before each test or row, and
 * `cleanup` brings the shipped catalogue back. Tests that need known texts call `useCatalogue`
 * before their first lookup; the others read the shipped catalogue.
 */
#include "core/Localization.h"
#include "core/Preferences.h"
#include "support/TestMain.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <vector>

using namespace lorvane;

namespace {

// The process runs under this locale (set in main before Qt reads it), so "no preference" has a visible
// effect that differs from the English default.
constexpr const char* kSystemLocale = "uk_UA.UTF-8";

// The languages that must have every text. English is absent because a key is its own English text
// and the "en" entry only needs the exceptions. A language that is added to the catalogue has to
// be added here too, or its completeness goes unchecked.
const QStringList kTranslatedLanguages{QStringLiteral("uk"), QStringLiteral("de"), QStringLiteral("pl"),
                                       QStringLiteral("fr"), QStringLiteral("es")};

// A file that cannot be opened reads as empty bytes, and `decodeCatalogue` makes an empty
// catalogue of those. QFile opens resource paths as well as files on disk, so the shipped
// catalogue is read this way too.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Placeholders the code substitutes after the lookup: "{count}", "%1", "%@", "%d", "%.1f"...
QStringList placeholdersOf(const QString& text)
{
    // Three forms are tried at each place: a name in braces, a percent sign with a number or @,
    // and a printf conversion with optional flags, width and precision. "%.1f" takes the last one,
    // with ".1" as its precision.
    static const QRegularExpression pattern(QStringLiteral(R"(\{[A-Za-z_]+\}|%(?:\d+|@|[-+ 0#]*\d*(?:\.\d+)?[dfsu]))"));
    QStringList found;
    for (auto match = pattern.globalMatch(text); match.hasNext();)
        found.append(match.next().captured());
    // Sorted so that a translation may reorder its placeholders but not lose, add or repeat one:
    // "{count} of %1" and "%1: {count}" both give "%1", "{count}".
    found.sort();
    return found;
}

QString unescapeCpp(const QString& literal)
{
    QString text;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied like an ordinary
        // character.
        if (literal.at(i) != QLatin1Char('\\') || i + 1 == literal.size()) {
            text.append(literal.at(i));
            continue;
        }
        // Steps onto the escaped character; the loop's own increment then steps past it.
        const QChar next = literal.at(++i);
        if (next == QLatin1Char('n'))
            text.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('t'))
            text.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('u') && i + 4 < literal.size()) {
            text.append(QChar(literal.mid(i + 1, 4).toUShort(nullptr, 16)));
            i += 4;
        } else
            text.append(next);
    }
    return text;
}

// Every literal key the sources hand to tr, whether written plainly or as QStringLiteral; `scanned` counts the
// files read, so that a wrong source path cannot pass as "no keys".
QSet<QString> literalKeysInSources(int& scanned)
{
    // The word boundary keeps names that merely end in "tr" out. Inside the quotes a backslash is
    // taken together with the character after it, so an escaped quote does not end the key. Only a
    // literal right after the bracket is found; a key passed in a variable is not.
    static const QRegularExpression call(
        QStringLiteral("\\btr\\(\\s*(?:QStringLiteral\\(|u8?)?\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QSet<QString> keys;
    // Cleaned first: the fixtures folder need not exist for the path to lead to the sources.
    QDirIterator files(QDir::cleanPath(QStringLiteral(LORVANE_FIXTURES "/../../src")),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        // Added to the caller's count, not reset, so the caller starts it at zero.
        ++scanned;
        const QString source = QString::fromUtf8(readFile(files.next()));
        for (auto match = call.globalMatch(source); match.hasNext();)
            keys.insert(unescapeCpp(match.next().captured(1)));
    }
    return keys;
}

} // namespace

// The files the tests write lie in `m_dir`, which is removed together with this object once the
// run is over.
class LocalizationTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The static counter gives each call a new name, catalogue-1.json, catalogue-2.json and so on,
    // so a file already in use is not overwritten by the next one. The local QFile is closed on
    // return, so the bytes are written out before the caller uses the path.
    QString catalogueFile(const QByteArray& json)
    {
        static int count = 0;
        const QString path = m_dir.filePath(QStringLiteral("catalogue-%1.json").arg(++count));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(json);
        return path;
    }

    // Replaces the catalogue for the whole process, not just for the calling test; it stays until
    // the next reload, at the latest the one in `cleanup`.
    void useCatalogue(const QByteArray& json) { L10n::reloadCatalogueFrom(catalogueFile(json)); }

private Q_SLOTS:
    // Has to come before the first read of a preference, so that the tests work on a temporary
    // file and not on the settings of whoever runs them.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Preferences::useFile(m_dir.filePath(QStringLiteral("preferences.ini")));
    }

    // Qt Test calls this before each test and each data row. The preference is removed, not set to
    // an empty text: an empty one is a choice that gives English, while an absent one lets the
    // locale decide.
    void init() { Preferences::remove(Preferences::kUiLanguage); }

    // Runs after a test that failed too, so a small catalogue made for one test cannot reach the
    // tests of the shipped one.
    void cleanup() { L10n::reloadCatalogueFrom(QString::fromLatin1(L10n::kCatalogueResource)); }

    // Takes the temporary file out of use while its directory still exists; `m_dir` is removed
    // only when the test object is destroyed.
    void cleanupTestCase() { Preferences::useFile(QString()); }

    // The language is the first part that is not empty between hyphens and underscores, in lower
    // case, and English when that is not a supported one. "__fr" skips two empty parts and gives
    // fr; "zh-Hans_CN" gives zh, which is not supported, and so en.
    void languageOfIdentifier_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("language");
        QTest::newRow("unsupported locale") << "pt_BR"
                                            << "en";
        QTest::newRow("Ukrainian locale") << "uk_UA"
                                          << "uk";
        QTest::newRow("hyphenated region") << "de-AT"
                                           << "de";
        QTest::newRow("script part") << "zh-Hans_CN"
                                     << "en";
        QTest::newRow("capitals") << "UK"
                                  << "uk";
        QTest::newRow("Canadian French") << "fr_CA"
                                         << "fr";
        QTest::newRow("bare language") << "pl"
                                       << "pl";
        QTest::newRow("Spanish of Mexico") << "es_MX"
                                           << "es";
        QTest::newRow("empty") << ""
                               << "en";
        QTest::newRow("only separators") << "-_-"
                                         << "en";
        QTest::newRow("leading separators") << "__fr"
                                            << "fr";
        QTest::newRow("C locale") << "C"
                                  << "en";
        QTest::newRow("English") << "en_GB"
                                 << "en";
    }

    void languageOfIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, language);
        QCOMPARE(L10n::languageFor(identifier), language);
    }

    // The preference wins over the locale as soon as it is stored, even when it is empty or unsupported,
    // and every change applies at the next read.
    void languageFromPreferenceThenLocale()
    {
        // `init` has removed the preference, so this answer comes from the process locale.
        // Ukrainian differs from the English default, which tells the two apart.
        QCOMPARE(L10n::language(), QStringLiteral("uk"));
        Preferences::setUiLanguage(QStringLiteral("fr_CA"));
        QCOMPARE(L10n::language(), QStringLiteral("fr"));
        // The preference is read by the same rules as a locale name, capitals included.
        Preferences::setUiLanguage(QStringLiteral("DE"));
        QCOMPARE(L10n::language(), QStringLiteral("de"));
        // Stored but empty still counts as a choice, so the answer is English and not the locale's
        // Ukrainian.
        Preferences::setUiLanguage(QString());
        QCOMPARE(L10n::language(), QStringLiteral("en"));
        Preferences::setUiLanguage(QStringLiteral("pt_BR"));
        QCOMPARE(L10n::language(), QStringLiteral("en"));
        Preferences::remove(Preferences::kUiLanguage);
        QCOMPARE(L10n::language(), QStringLiteral("uk"));
    }

    // Each preferences file speaks its own language from the first lookup after it is taken into use, and a
    // text looked up in between is in that language.
    void languageFollowsTheFileInUse()
    {
        // No catalogue is put in place here, so the words expected below are those of the shipped
        // one.
        const QString german = m_dir.filePath(QStringLiteral("german.ini"));
        Preferences::useFile(german);
        Preferences::setUiLanguage(QStringLiteral("de"));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
        Preferences::useFile(m_dir.filePath(QStringLiteral("french.ini")));
        Preferences::setUiLanguage(QStringLiteral("fr"));
        // Nothing is stored in this file, so the locale answers; French carried over from the file
        // before would show here.
        Preferences::useFile(m_dir.filePath(QStringLiteral("none.ini")));
        QCOMPARE(L10n::language(), QStringLiteral("uk"));
        // The language is not set again this time: French has to come from the file itself.
        // Looking up a text straight after the switch also shows whether texts of the language
        // before are still held.
        Preferences::useFile(m_dir.filePath(QStringLiteral("french.ini")));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Annuler"));
        Preferences::useFile(german);
        QCOMPARE(L10n::language(), QStringLiteral("de"));
        // The later tests expect the file chosen in `initTestCase`; `init` clears the language but
        // does not choose a file.
        Preferences::useFile(m_dir.filePath(QStringLiteral("preferences.ini")));
    }

    // The rows depend on the gaps in the catalogue that `lookup` installs. Where a language lacks
    // the text, the expected value is the key itself.
    void lookup_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("uk") << "uk"
                            << "Cancel"
                            << "Скасувати";
        QTest::newRow("de") << "de"
                            << "Cancel"
                            << "Abbrechen";
        QTest::newRow("pl") << "pl"
                            << "Cancel"
                            << "Anuluj";
        QTest::newRow("fr") << "fr"
                            << "Cancel"
                            << "Annuler";
        QTest::newRow("es") << "es"
                            << "Cancel"
                            << "Cancelar";
        // English is looked up like the others, so an "en" entry can reword a key without changing
        // the key in the code.
        QTest::newRow("English entry overrides") << "en"
                                                 << "Cancel"
                                                 << "Cancel now";
        QTest::newRow("English without entry") << "en"
                                               << "Undo"
                                               << "Undo";
        // A text only the Ukrainian entry has: German shows English, not Ukrainian.
        QTest::newRow("no fallback to another language") << "de"
                                                         << "Undo"
                                                         << "Undo";
        // This key is in no language. It has to come back untouched, with its double space,
        // placeholder and trailing space, since other texts are joined to it.
        QTest::newRow("missing in current language") << "uk"
                                                     << "Redo…  \u2014 {count} "
                                                     << "Redo…  \u2014 {count} ";
    }

    void lookup()
    {
        QFETCH(QString, language);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        // "Undo" is here for Ukrainian alone and English has only "Cancel"; filling either gap
        // would take the point from the fallback rows.
        useCatalogue(R"({
            "en": {"Cancel": "Cancel now"},
            "uk": {"Cancel": "Скасувати", "Undo": "Скасувати дію", "Bold": "Жирний"},
            "de": {"Cancel": "Abbrechen", "Bold": "Fett"},
            "pl": {"Cancel": "Anuluj"},
            "fr": {"Cancel": "Annuler"},
            "es": {"Cancel": "Cancelar"}
        })");
        Preferences::setUiLanguage(language);
        QCOMPARE(lorvane::tr(key), expected);
    }

    // Counts read as each language says them: its thousands separator and the form of the counted word that
    // the number takes, with the catalogue that ships.
    void countedTextsTakeTheLanguagesForms_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("expected");
        // English has the singular for 1 only, so zero takes the plural.
        QTest::newRow("en one") << "en" << qint64(1) << "1 word";
        QTest::newRow("en none") << "en" << qint64(0) << "0 words";
        QTest::newRow("en thousands") << "en" << qint64(30005) << "30,005 words";
        QTest::newRow("de one") << "de" << qint64(1) << "1 Wort";
        QTest::newRow("de thousands") << "de" << qint64(30005) << "30.005 Wörter";
        // French counts zero as singular, unlike English.
        QTest::newRow("fr none") << "fr" << qint64(0) << "0 mot";
        QTest::newRow("fr two") << "fr" << qint64(2) << "2 mots";
        QTest::newRow("es one") << "es" << qint64(1) << "1 palabra";
        // Ukrainian goes by the last digits: 21 ends in 1 and takes the singular, 22 the form for
        // a few, 25 the one for many. 11 and 12 are exceptions and take the form for many. 30002
        // ends in 02, so it is a few again.
        QTest::newRow("uk one") << "uk" << qint64(21) << "21 слово";
        QTest::newRow("uk few") << "uk" << qint64(22) << "22 слова";
        QTest::newRow("uk many") << "uk" << qint64(25) << "25 слів";
        QTest::newRow("uk teens") << "uk" << qint64(12) << "12 слів";
        QTest::newRow("uk thousands") << "uk" << qint64(30002) << "30 002 слова";
        QTest::newRow("uk eleven") << "uk" << qint64(11) << "11 слів";
        // In Polish only 1 itself is singular, so 21 takes the form for many where Ukrainian has
        // the singular. 24 is a few, but 14, a teen, is many.
        QTest::newRow("pl one") << "pl" << qint64(1) << "1 słowo";
        QTest::newRow("pl few") << "pl" << qint64(24) << "24 słowa";
        QTest::newRow("pl many") << "pl" << qint64(21) << "21 słów";
        QTest::newRow("pl teens") << "pl" << qint64(14) << "14 słów";
    }

    void countedTextsTakeTheLanguagesForms()
    {
        QFETCH(QString, language);
        QFETCH(qint64, count);
        QFETCH(QString, expected);
        Preferences::setUiLanguage(language);
        // "words" is the key of the counted noun; its other forms have keys with a suffix, as
        // "examples#one" below shows.
        QString shown = L10n::counted(count, QStringLiteral("words"));
        // Some languages group thousands with a no-break space.
        shown.replace(QChar(0x00a0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
        QCOMPARE(shown, expected);
        // For 1, each of these languages takes the form stored under "#one". Whatever follows the
        // first space is compared, so a form of several words stays whole. The row's own count
        // plays no part here.
        QCOMPARE(L10n::counted(1, QStringLiteral("examples")).section(QLatin1Char(' '), 1),
                 lorvane::tr(QStringLiteral("examples#one")));
    }

    void languageWithoutEntryShowsEnglish()
    {
        // Polish is missing altogether, a different case from a language that is there but lacks
        // the key. Neither of the two languages present may step in.
        useCatalogue(R"({"uk": {"Bold": "Жирний"}, "de": {"Bold": "Fett"}})");
        Preferences::setUiLanguage(QStringLiteral("pl"));
        QCOMPARE(lorvane::tr(QStringLiteral("Bold")), QStringLiteral("Bold"));
    }

    // One flaw anywhere makes the whole catalogue unusable. In the first row the German "Cancel"
    // is sound and only "Undo" is a number; in the second the flaw is in French, and German still
    // shows English.
    void malformedCatalogueShowsEnglish_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number instead of a text") << QByteArray(R"({"de": {"Cancel": "Abbrechen", "Undo": 5}})");
        QTest::newRow("number in another language")
            << QByteArray(R"({"de": {"Cancel": "Abbrechen"}, "fr": {"Cancel": 1}})");
        QTest::newRow("language is not an object") << QByteArray(R"({"de": ["Abbrechen"]})");
        QTest::newRow("top level is a list") << QByteArray(R"([{"de": {"Cancel": "Abbrechen"}}])");
        QTest::newRow("null text") << QByteArray(R"({"de": {"Cancel": null}})");
        QTest::newRow("not JSON") << QByteArray(R"({"de": {"Cancel": "Abbrechen")");
        QTest::newRow("trailing garbage") << QByteArray(R"({"de": {"Cancel": "Abbrechen"}} x)");
        QTest::newRow("empty file") << QByteArray();
    }

    void malformedCatalogueShowsEnglish()
    {
        QFETCH(QByteArray, json);
        useCatalogue(json);
        Preferences::setUiLanguage(QStringLiteral("de"));
        // The German text would be "Abbrechen", so getting the key back proves that the sound part
        // was not used.
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
        // Asks the decoder directly as well: it has to return nothing rather than the entries read
        // before the flaw.
        QVERIFY(L10n::decodeCatalogue(json).isEmpty());
    }

    void missingCatalogueShowsEnglish()
    {
        // No file of this name is created, so this is the case of a path that leads nowhere: the
        // lookup falls back to the key just as it does for malformed JSON.
        L10n::reloadCatalogueFrom(m_dir.filePath(QStringLiteral("absent.json")));
        Preferences::setUiLanguage(QStringLiteral("de"));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
    }

    // The catalogue is read once: a file changed after the first lookup makes no difference.
    void catalogueIsReadOnce()
    {
        const QString path = catalogueFile(R"({"de": {"Cancel": "Abbrechen"}})");
        L10n::reloadCatalogueFrom(path);
        Preferences::setUiLanguage(QStringLiteral("de"));
        // This first lookup is what makes the test meaningful: the file has to have been read
        // before it is changed.
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(R"({"de": {"Cancel": "Stopp"}})");
        // Closing writes the new text to disk. Without it the old word could appear merely because
        // the change was still in a buffer.
        file.close();
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
    }

    // Only the language in use is kept: a new choice of language finds its own texts at the next lookup, and
    // the one before comes back as it was.
    void languageChangeFindsItsTexts()
    {
        useCatalogue(R"({"uk": {"Cancel": "Скасувати"}, "de": {"Cancel": "Abbrechen"}})");
        Preferences::setUiLanguage(QStringLiteral("de"));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
        Preferences::setUiLanguage(QStringLiteral("uk"));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Скасувати"));
        // The catalogue has no English, so the key must come back; a text left over from Ukrainian
        // or German would show here.
        Preferences::setUiLanguage(QStringLiteral("en"));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Cancel"));
        Preferences::setUiLanguage(QStringLiteral("de"));
        QCOMPARE(lorvane::tr(QStringLiteral("Cancel")), QStringLiteral("Abbrechen"));
    }

    // Threads that race for the first lookup all see the loaded catalogue.
    void concurrentFirstLookups()
    {
        // No text is looked up between here and the start of the threads, so the first lookup is
        // left for them to race for.
        useCatalogue(R"({"de": {"Cancel": "Abbrechen"}})");
        Preferences::setUiLanguage(QStringLiteral("de"));
        // Sized before the threads start and not resized afterwards, so the references they hold
        // stay valid. Each thread writes its own element, which needs no lock.
        std::vector<QString> results(8);
        std::vector<std::thread> threads;
        for (QString& result : results)
            threads.emplace_back([&result] { result = lorvane::tr(QStringLiteral("Cancel")); });
        // All threads are joined before anything is compared: QCOMPARE returns from the function
        // on failure, and destroying a thread that is still joinable ends the program.
        for (std::thread& thread : threads)
            thread.join();
        for (const QString& result : results)
            QCOMPARE(result, QStringLiteral("Abbrechen"));
    }

    // The catalogue that ships in the binary: well formed, complete in every language, and faithful to the
    // placeholders and surrounding spaces of its keys, which the code pieces other texts into.
    void shippedCatalogueIsComplete()
    {
        const QByteArray json = readFile(QString::fromLatin1(L10n::kCatalogueResource));
        QJsonParseError error;
        // Parsed here as well as by `decodeCatalogue`, because the parser says what is wrong with
        // the JSON while the decoder would only return an empty catalogue.
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
        const L10n::Catalogue catalogue = L10n::decodeCatalogue(json);
        QVERIFY(!catalogue.isEmpty());

        // Gathers the keys of every language, so a text that a single language has is demanded of
        // all the translated ones.
        const QSet<QString> keys = [&] {
            QSet<QString> all;
            for (const auto& texts : catalogue)
                for (auto it = texts.begin(); it != texts.end(); ++it)
                    all.insert(it.key());
            return all;
        }();
        // The opposite direction: the catalogue may not hold a language that the program does not
        // list.
        for (const QString& language : catalogue.keys())
            QVERIFY2(L10n::languages().contains(language), qPrintable(language));

        for (const QString& language : kTranslatedLanguages) {
            QVERIFY2(catalogue.contains(language), qPrintable(language));
            const auto& texts = catalogue[language];
            for (const QString& key : keys) {
                const QString where = language + QStringLiteral(": ") + key;
                QVERIFY2(texts.contains(key), qPrintable(where + QStringLiteral(" has no translation")));
                const QString text = texts.value(key);
                QVERIFY2(!text.trimmed().isEmpty(), qPrintable(where));
                // The key is the English text, so it serves as the model for the placeholders.
                // Their order may differ, as both lists are sorted.
                QVERIFY2(placeholdersOf(text) == placeholdersOf(key), qPrintable(where + QStringLiteral(" → ") + text));
                // Compares only whether there is a space at the end, not how many. A lost one
                // would run two joined texts together.
                QVERIFY2(key.endsWith(QLatin1Char(' ')) == text.endsWith(QLatin1Char(' ')), qPrintable(where));
                QVERIFY2(key.startsWith(QLatin1Char(' ')) == text.startsWith(QLatin1Char(' ')), qPrintable(where));
            }
        }
    }

    // The keys keep the wording the product was designed with; what this desktop shows names no Mac place,
    // key or setting, in English too (the catalogue's "en" entry).
    void shownTextsNameNoMacPlaces()
    {
        const L10n::Catalogue catalogue =
            L10n::decodeCatalogue(readFile(QString::fromLatin1(L10n::kCatalogueResource)));
        // The word boundaries let "Mac", "Macu" and "Maca" match but not a longer word such as
        // "Macro". The other phrases match anywhere in a text.
        static const QRegularExpression macWording(
            QStringLiteral("\\bMac(u|a)?\\b|System Settings|Control–Option|menu bar|Réglages Système|Ajustes del "
                           "Sistema|Menüleiste|Keychain|Reduce Motion|Reduce Transparency|Bewegung reduzieren|"
                           "Transparenz reduzieren|Reducir movimiento|Reducir transparencia|Réduire la transparence|"
                           "Зменшити рух|Зменшити прозорість|ograniczania ruchu"));
        // Collects every offending text first, so one failed run lists them all.
        QStringList shown;
        for (const QString& language : L10n::languages()) {
            const auto& texts = catalogue.value(language);
            // The German keys stand for all keys; the completeness test ensures that German lacks
            // none.
            for (const QString& key : catalogue.value(QStringLiteral("de")).keys()) {
                // Falls back to the key as a lookup does, so an English text without an entry is
                // checked in the key's own wording.
                const QString text = texts.value(key, key);
                if (macWording.match(text).hasMatch())
                    shown.append(language + QStringLiteral(": ") + text);
            }
        }
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('\n'))));
    }

    // Values the service sends that the windows show through tr, the value being the key (the state of a mail
    // connection): the code holds no literal of them, so the check above cannot see them.
    void serviceValuesShownAsTexts_data()
    {
        QTest::addColumn<QString>("key");
        for (const char* key : {"active", "paused", "disconnected"})
            QTest::newRow(key) << QString::fromLatin1(key);
    }

    void serviceValuesShownAsTexts()
    {
        QFETCH(QString, key);
        const L10n::Catalogue catalogue =
            L10n::decodeCatalogue(readFile(QString::fromLatin1(L10n::kCatalogueResource)));
        // English is included because these keys are raw values, not wording meant for display. A
        // missing language or key gives an empty text, and a translation equal to the key is
        // refused, since the raw value would then be shown.
        for (const QString& language : kTranslatedLanguages + QStringList{QStringLiteral("en")}) {
            const QString text = catalogue.value(language).value(key);
            QVERIFY2(!text.isEmpty() && text != key, qPrintable(language));
        }
    }

    void everyKeyInTheCodeIsTranslated()
    {
        const L10n::Catalogue catalogue =
            L10n::decodeCatalogue(readFile(QString::fromLatin1(L10n::kCatalogueResource)));
        int scanned = 0;
        const QSet<QString> keys = literalKeysInSources(scanned);
        // With a wrong source path no key would be found and nothing would be missing; this stops
        // the test from passing that way.
        QVERIFY(scanned > 0);
        QStringList missing;
        // English is not asked for: a key without an "en" entry is shown as it is.
        for (const QString& key : keys)
            for (const QString& language : kTranslatedLanguages)
                if (!catalogue.value(language).contains(key))
                    missing.append(language + QStringLiteral(": ") + key);
        // A set has no fixed order; sorting groups the missing texts by language and keeps the
        // message stable.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

// The locale variables are set before the application object is built, since Qt takes its system
// locale from them. LC_ALL outranks the other locale categories and LANG, so the settings of the
// machine do not decide the result. The value returned is the one from qExec, zero when all tests
// pass.
static int runLocalizationTest(int argc, char** argv)
{
    qputenv("LC_ALL", kSystemLocale);
    qputenv("LANG", kSystemLocale);
    QCoreApplication app(argc, argv);
    LocalizationTest test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runLocalizationTest)

#include "tst_localization.moc"
