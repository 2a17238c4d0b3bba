/*
 * Pins down how words are counted under three rules, which word totals are accepted per language,
 * and how the tool, language and settings enumerations turn into raw text and back. Most checks
 * are table driven: QtTest first runs the slot whose name ends in _data, then calls the slot of
 * the same name once for each row. The fetched names and types must match the columns. Every case
 * works on fixed values and shares no state with the others, so they can run in any order.
 */
#include "core/jobs/ProcessingActivity.h"
#include "core/SettingsPane.h"
#include "core/jobs/ToolMode.h"
#include "core/jobs/TranslationLanguage.h"
#include "core/document/WordCount.h"
#include "support/TestMain.h"

#include <QSet>
#include <QTest>

#include <limits>

using namespace lorvane;

namespace {

// Table columns hold plain strings, so an empty one stands for no tool at all. Any other text goes
// through the same conversion that toolModesHaveRawValuesAndEndpoints checks.
std::optional<ToolMode> modeOf(const QString& raw)
{
    return raw.isEmpty() ? std::nullopt : fromRaw<ToolMode>(raw);
}

// Compares activities as text, so that a failed row prints a readable name and the absence of an
// activity can be written in the table as "none".
QString activityName(std::optional<ProcessingActivity> activity)
{
    if (!activity)
        return QStringLiteral("none");
    // There is no default branch, which lets a compiler that checks switches over enumerations
    // point out a newly added activity.
    switch (*activity) {
    case ProcessingActivity::ravizezu:
        return QStringLiteral("ravizezu");
    case ProcessingActivity::zezurezez:
        return QStringLiteral("zezurezez");
    case ProcessingActivity::recognition:
        return QStringLiteral("recognition");
    }
    // Reached only for a value outside the cases above. No row expects an empty name, so such a
    // value fails its comparison.
    return QString();
}

} // namespace

// QtTest finds the cases through the meta-object, so a new case has to be a private slot. The moc
// output is included at the end because the class is declared in a source file.
class TestWordCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsWordsByEachRule_data()
    {
        // After the text, the columns hold the expected count under each rule. The rows that
        // matter most are those where the three numbers differ.
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("ravizezu");
        QTest::addColumn<qint64>("style");
        QTest::addColumn<qint64>("zezurezez");

        QTest::newRow("empty") << QString() << 0LL << 0LL << 0LL;
        QTest::newRow("white space only") << QStringLiteral(" \t\n ") << 0LL << 0LL << 0LL;
        // The first rule needs a letter to make a word; the other two count a run of digits as
        // well.
        QTest::newRow("digits only") << QStringLiteral("123 4567") << 0LL << 2LL << 2LL;
        QTest::newRow("single hyphen") << QStringLiteral("well-known") << 1LL << 1LL << 1LL;
        // One hyphen joins two halves, but two in a row end the word for the first two rules. The
        // third sees a single piece without white space.
        QTest::newRow("double hyphen") << QStringLiteral("well--known") << 2LL << 2LL << 1LL;
        QTest::newRow("straight apostrophe") << QStringLiteral("don't") << 1LL << 1LL << 1LL;
        QTest::newRow("typographic apostrophe") << QStringLiteral("don\u2019t") << 1LL << 1LL << 1LL;
        QTest::newRow("modifier letter apostrophe") << QStringLiteral("don\u02BCt") << 1LL << 1LL << 1LL;
        // U+2018 does not join as U+2019 and U+02BC do above, so "don" and "t" count separately
        // under the first two rules.
        QTest::newRow("other quotation mark splits") << QStringLiteral("don\u2018t") << 2LL << 2LL << 1LL;
        // A dash on its own is a word only for the third rule, which counts whatever stands
        // between white space: "a", "-" and "b" make 3.
        QTest::newRow("lone dash") << QStringLiteral("a - b") << 2LL << 2LL << 3LL;
        // The i is followed by a separate combining mark. The second rule ends the word there and
        // finds "nai" and "ve", while the first carries on across the mark.
        QTest::newRow("decomposed accent") << QStringLiteral("nai\u0308ve") << 1LL << 2LL << 1LL;
        QTest::newRow("trailing apostrophe") << QStringLiteral("dogs'") << 1LL << 1LL << 1LL;
        QTest::newRow("trailing hyphen") << QStringLiteral("well- ") << 1LL << 1LL << 1LL;
        QTest::newRow("leading apostrophe") << QStringLiteral("'tis") << 1LL << 1LL << 1LL;
        QTest::newRow("repeated white space") << QStringLiteral("  a   b  ") << 2LL << 2LL << 2LL;
        // Eight letters with seven gaps between them; the carriage return and line feed together
        // form one gap and add no empty word.
        QTest::newRow("Unicode white space")
            << QStringLiteral("a\u00A0b\u3000c\td\r\ne\u2028f\u2029g\u0085h") << 8LL << 8LL << 8LL;
        QTest::newRow("zero-width space is no white space") << QStringLiteral("a\u200Bb") << 2LL << 2LL << 1LL;
        // The mark combines with the space before it, so even the third rule finds no word between
        // "a" and "b".
        QTest::newRow("mark on a space stays white space") << QStringLiteral("a \u0301 b") << 2LL << 2LL << 2LL;
        QTest::newRow("Cyrillic") << QStringLiteral("Привіт, пам\u2019ять") << 2LL << 2LL << 2LL;
        // Each of the two script letters takes two UTF-16 units, so a count that looked at single
        // units would not recognise them as letters.
        QTest::newRow("letters outside the basic plane")
            << QStringLiteral("\U0001D49C\U0001D4B7 x") << 2LL << 2LL << 2LL;
        QTest::newRow("emoji between words") << QStringLiteral("hi\U0001F642there") << 2LL << 2LL << 1LL;
        // Digits break words under the first rule, leaving "abc", "r" and "d". The others keep
        // "abc123" and "r2-d2" whole.
        QTest::newRow("letters and digits") << QStringLiteral("abc123 r2-d2") << 3LL << 2LL << 2LL;
    }

    void countsWordsByEachRule()
    {
        QFETCH(QString, text);
        QFETCH(qint64, ravizezu);
        QFETCH(qint64, style);
        QFETCH(qint64, zezurezez);
        // The qualified names are needed: the fetched variables carry the same names as the
        // functions and would hide them.
        QCOMPARE(WordCount::ravizezu(text), ravizezu);
        QCOMPARE(WordCount::style(text), style);
        QCOMPARE(WordCount::zezurezez(text), zezurezez);
    }

    void maximumDependsOnExactLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<qint64>("maximum");
        // The language is compared exactly, so another case or a trailing space falls back to the
        // smaller maximum.
        QTest::newRow("en") << QStringLiteral("en") << 2000LL;
        QTest::newRow("auto") << QStringLiteral("auto") << 2000LL;
        QTest::newRow("EN") << QStringLiteral("EN") << 1000LL;
        QTest::newRow("Auto") << QStringLiteral("Auto") << 1000LL;
        QTest::newRow("en with space") << QStringLiteral("en ") << 1000LL;
        QTest::newRow("uk") << QStringLiteral("uk") << 1000LL;
        QTest::newRow("de") << QStringLiteral("de") << 1000LL;
        QTest::newRow("empty") << QString() << 1000LL;
    }

    void maximumDependsOnExactLanguage()
    {
        QFETCH(QString, language);
        QFETCH(qint64, maximum);
        QCOMPARE(ZezurezezLimits::maximum(language), maximum);
    }

    void acceptsWordsWithinLimits_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("accepted");
        const QString en = QStringLiteral("en");
        const QString uk = QStringLiteral("uk");
        // Both bounds are inclusive: 50 is accepted and 49 is not. At the top, 2000 passes for
        // "en" and 2001 fails, while "uk" already stops after 1000.
        QTest::newRow("49") << 49LL << en << false;
        QTest::newRow("50") << 50LL << en << true;
        QTest::newRow("2000 en") << 2000LL << en << true;
        QTest::newRow("2001 en") << 2001LL << en << false;
        QTest::newRow("2000 auto") << 2000LL << QStringLiteral("auto") << true;
        QTest::newRow("1000 uk") << 1000LL << uk << true;
        QTest::newRow("1001 uk") << 1001LL << uk << false;
        QTest::newRow("50 uk") << 50LL << uk << true;
        QTest::newRow("negative") << -1LL << en << false;
        // The largest value has to be refused too, which would catch arithmetic on the count that
        // overflows.
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << en << false;
    }

    void acceptsWordsWithinLimits()
    {
        QFETCH(qint64, words);
        QFETCH(QString, language);
        QFETCH(bool, accepted);
        QCOMPARE(ZezurezezLimits::accepts(words, language), accepted);
    }

    void toolModesHaveRawValuesAndEndpoints()
    {
        QCOMPARE(allToolModes.size(), size_t(2));
        QCOMPARE(allToolModes[0], ToolMode::ravizezu);
        QCOMPARE(toRaw(ToolMode::ravizezu), QStringLiteral("ravizezu"));
        QCOMPARE(toRaw(ToolMode::zezurezez), QStringLiteral("zezurezez"));
        QCOMPARE(endpoint(ToolMode::ravizezu), QStringLiteral("analyze"));
        QCOMPARE(endpoint(ToolMode::zezurezez), QStringLiteral("rewrite"));
        for (const ToolMode mode : allToolModes)
            QCOMPARE(fromRaw<ToolMode>(toRaw(mode)), mode);
        QCOMPARE(fromRaw<ToolMode>(QStringLiteral("Ravizezu")), std::nullopt);
        // An endpoint name is not a raw value, although both belong to the same mode.
        QCOMPARE(fromRaw<ToolMode>(QStringLiteral("analyze")), std::nullopt);
        QCOMPARE(fromRaw<ToolMode>(QString()), std::nullopt);
        // The repeated mode must collapse, leaving two entries from three; this needs hashing and
        // equality to agree.
        const QSet<ToolMode> modes{ToolMode::ravizezu, ToolMode::zezurezez, ToolMode::ravizezu};
        QCOMPARE(modes.size(), 2);
    }

    void translationLanguagesHaveRawValuesAndTitles()
    {
        QCOMPARE(allTranslationLanguages[0], TranslationLanguage::en);
        QCOMPARE(allTranslationLanguages[1], TranslationLanguage::uk);
        QCOMPARE(title(TranslationLanguage::en), QStringLiteral("English"));
        QCOMPARE(title(TranslationLanguage::uk), QStringLiteral("Українська"));
        for (const TranslationLanguage language : allTranslationLanguages)
            QCOMPARE(fromRaw<TranslationLanguage>(toRaw(language)), language);
        // "auto" has a word limit of its own but is no language to translate into, so it is
        // refused here along with the near misses.
        for (const char* other : {"EN", "de", "auto", "", "en "})
            QCOMPARE(fromRaw<TranslationLanguage>(QString::fromLatin1(other)), std::nullopt);
    }

    void currentActivity_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("recognizing");
        QTest::addColumn<QString>("activity");
        QTest::newRow("idle") << false << QStringLiteral("ravizezu") << false << QStringLiteral("none");
        QTest::newRow("busy ravizezu") << true << QStringLiteral("ravizezu") << false << QStringLiteral("ravizezu");
        QTest::newRow("busy zezurezez") << true << QStringLiteral("zezurezez") << false << QStringLiteral("zezurezez");
        // Being busy is not enough: without a tool there is no activity to name.
        QTest::newRow("busy without tool") << true << QString() << false << QStringLiteral("none");
        // Recognition takes precedence over a busy tool, and the next row shows that it needs
        // neither a tool nor the busy flag.
        QTest::newRow("recognition wins")
            << true << QStringLiteral("zezurezez") << true << QStringLiteral("recognition");
        QTest::newRow("recognition alone") << false << QString() << true << QStringLiteral("recognition");
    }

    void currentActivity()
    {
        QFETCH(bool, busy);
        QFETCH(QString, mode);
        QFETCH(bool, recognizing);
        QFETCH(QString, activity);
        QCOMPARE(activityName(currentProcessingActivity(busy, modeOf(mode), recognizing)), activity);
    }

    void settingsPanesInSidebarOrder()
    {
        // Collecting the texts in array order lets one comparison cover the wording, the order and
        // the number of panes.
        QStringList raws;
        for (const SettingsPane pane : allSettingsPanes) {
            raws << toRaw(pane);
            QCOMPARE(fromRaw<SettingsPane>(toRaw(pane)), pane);
        }
        QCOMPARE(raws, (QStringList{"General", "Account", "My style", "Mail", "Privacy", "About"}));
        // The raw value is "My style", so a shortened name finds nothing; the next line shows that
        // case counts as well.
        QCOMPARE(fromRaw<SettingsPane>(QStringLiteral("style")), std::nullopt);
        QCOMPARE(fromRaw<SettingsPane>(QStringLiteral("general")), std::nullopt);
    }
};

LORVANE_TEST_APPLESS_MAIN(TestWordCount)
#include "tst_wordcount.moc"
