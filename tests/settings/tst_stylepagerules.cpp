// The rules of the "My style" page that need no screen: which guides count as building, what a card shows for
// each state, its counts, traits and counted facts in the interface language, and which files the sample
// builder takes, read from real temporary files.
#include "settings/style/StylePageRules.h"
#include "settings/style/StyleSampleFiles.h"

#include "core/Preferences.h"

#include "support/StateRecords.h"
#include "support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace lorvane;
using namespace lorvane::StylePageRules;

// countedFacts hands its input over in a test data column, and a column stores its values through
// the meta type system. Declaring the whole optional lets one column carry both "no facts" and a
// filled record.
Q_DECLARE_METATYPE(std::optional<lorvane::StyleFacts>)

namespace {

// The rows compare with the reader's own constants, so a reworded message needs no change here.
const QString kWrongFile = QString::fromLatin1(StyleSampleFiles::kWrongFile);
const QString kNotUtf8 = QString::fromLatin1(StyleSampleFiles::kNotUtf8);

// Sets just the two members the rows vary. A nullopt average stands for a style without a sentence
// length, and an empty map for one without levels.
StyleFacts factsOf(std::optional<double> sentenceWords, std::map<QString, QString> levels)
{
    StyleFacts facts;
    facts.sentence_words = sentenceWords;
    facts.levels = std::move(levels);
    return facts;
}

} // namespace

// Qt Test runs a slot ending in _data first and then its partner once for each row it added. The
// tests share the preferences file and the interface language, which init() puts back to English
// before each row.
class TestStylePageRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. If the temporary folder could not be made, the failed check here
    // stops the whole run, so no test writes preferences to an unexpected place.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    }

    // Runs before each row too, not just each test. Without it the language set by a German row
    // would still hold for whatever runs next.
    void init() { Preferences::setUiLanguage(QStringLiteral("en")); }

    void buildingIsTheExactState_data()
    {
        QTest::addColumn<QStringList>("states");
        QTest::addColumn<bool>("building");
        QTest::newRow("none") << QStringList() << false;
        // One building profile is enough, wherever it stands in the list.
        QTest::newRow("one of several") << QStringList{"ready", "building"} << true;
        // The state is matched letter for letter: a capital here, or the trailing blank in the
        // next row, makes it another state.
        QTest::newRow("other case") << QStringList{"Building", "review"} << false;
        QTest::newRow("padded") << QStringList{"building "} << false;
    }

    void buildingIsTheExactState()
    {
        QFETCH(QStringList, states);
        QFETCH(bool, building);
        // The "none" row leaves this vector empty, which must give false.
        std::vector<StyleProfile> profiles;
        for (const QString& state : states)
            profiles.push_back(test::profileOf(QStringLiteral("r") + state, QStringLiteral("en"), state));
        // The namespace has to be spelled out, because the fetched local variable of the same name
        // hides the function.
        QCOMPARE(StylePageRules::building(profiles), building);
    }

    void cardFollowsItsState_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("described");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("buildingRow");
        QTest::addColumn<int>("action");
        // The enum travels as an int, which a test column takes without a meta type declaration of
        // its own.
        const int none = int(FirstAction::none);
        QTest::newRow("ready") << "ready" << true << "Ready to use" << false << int(FirstAction::openZezurezez);
        QTest::newRow("review") << "review" << true << "Review your style" << false << int(FirstAction::approve);
        QTest::newRow("building") << "building" << true << "Reading your examples" << true << none;
        QTest::newRow("failed") << "failed" << true << "Analysis needs attention" << false << none;
        // A state that is not known exactly ends in the same card as "failed", so "Ready" asks for
        // attention and offers no action.
        QTest::newRow("other case") << "Ready" << true << "Analysis needs attention" << false << none;
        // The title depends on the state alone, while the action also needs a description: without
        // one, neither "review" nor "ready" has anything to approve or open.
        QTest::newRow("review without description") << "review" << false << "Review your style" << false << none;
        QTest::newRow("ready without description") << "ready" << false << "Ready to use" << false << none;
    }

    void cardFollowsItsState()
    {
        QFETCH(QString, state);
        QFETCH(bool, described);
        QFETCH(QString, title);
        QFETCH(bool, buildingRow);
        QFETCH(int, action);
        StyleProfile profile = test::profileOf(QStringLiteral("r1"), QStringLiteral("en"), state);
        // An empty description will do, since the rows tell apart whether there is one, not what
        // it says.
        if (described)
            profile.profile = StyleDescription();
        // status() gets just the state, firstAction() the whole profile, because it must also see
        // whether the description is there.
        const Status shown = status(state);
        QCOMPARE(shown.titleKey, title);
        QCOMPARE(shown.buildingRow, buildingRow);
        QCOMPARE(int(firstAction(profile)), action);
    }

    void numbersFollowTheInterfaceLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("counts");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("en") << "en"
                            << "12,500"
                            << "4,800 words · 12 examples"
                            << "14.3";
        // German swaps the two marks: a dot groups thousands and a comma starts the decimals, so
        // 12500 becomes "12.500" and 14.26 becomes "14,3".
        QTest::newRow("de") << "de"
                            << "12.500"
                            << "4.800 Wörter · 12 Beispiele"
                            << "14,3";
    }

    void numbersFollowTheInterfaceLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QString, words);
        QFETCH(QString, counts);
        QFETCH(QString, sentence);
        // Preference and argument name the same language here, so these rows do not show which of
        // the two a given word is taken from.
        Preferences::setUiLanguage(language);
        QCOMPARE(number(12500, language), words);
        StyleProfile profile = test::profileOf(QStringLiteral("r1"), QStringLiteral("en"));
        profile.word_count = 4800;
        profile.sample_count = 12;
        // Qualified for the same reason as building() above: a fetched local hides the function.
        QCOMPARE(StylePageRules::counts(profile, language), counts);
        QCOMPARE(tenths(14.26, language), sentence);
        // A whole number is shown without its decimal, in either language.
        QCOMPARE(tenths(15.0, language), QStringLiteral("15"));
        // The decimal is dropped after rounding, not before: 14.96 is no whole number, but it
        // rounds to 15.0 and must read "15".
        QCOMPARE(tenths(14.96, language), QStringLiteral("15"));
    }

    void traitsKeepTheFixedOrderAndKeys()
    {
        // No values give no rows at all, rather than titles with nothing under them.
        QCOMPARE(traits({}), std::vector<Trait>());
        // The map hands out its keys sorted as mood, structure, tone. The expected list has tone
        // before structure, so the result cannot simply follow the map, and "mood", a key without
        // a title, is left out.
        const std::map<QString, QString> values{{QStringLiteral("structure"), QStringLiteral("Short paragraphs.")},
                                                {QStringLiteral("mood"), QStringLiteral("Never shown.")},
                                                {QStringLiteral("tone"), QStringLiteral("Warm.")}};
        const std::vector<Trait> expected{{QStringLiteral("Tone & distance"), QStringLiteral("Warm.")},
                                          {QStringLiteral("Structure"), QStringLiteral("Short paragraphs.")}};
        QCOMPARE(traits(values), expected);
    }

    void countedFacts_data()
    {
        QTest::addColumn<std::optional<StyleFacts>>("facts");
        // The language of the style decides which facts apply to it, the interface language in the
        // next column how they are worded.
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("uiLanguage");
        QTest::addColumn<QStringList>("rows");
        using Levels = std::map<QString, QString>;
        QTest::newRow("none") << std::optional<StyleFacts>() << "en"
                              << "en" << QStringList();
        QTest::newRow("sentence only") << std::optional(factsOf(14.26, {})) << "en"
                                       << "en" << QStringList{"Average sentence: 14.3 words"};
        // An English style under a German interface: label, unit and decimal comma all follow the
        // interface.
        QTest::newRow("sentence in German") << std::optional(factsOf(14.26, {})) << "en"
                                            << "de" << QStringList{"Durchschnittlicher Satz: 14,3 Wörter"};
        QTest::newRow("whole sentence") << std::optional(factsOf(15.0, {})) << "en"
                                        << "en" << QStringList{"Average sentence: 15 words"};
        QTest::newRow("accepted level") << std::optional(factsOf(std::nullopt, Levels{{"dash", "often"}})) << "en"
                                        << "en" << QStringList{"Dashes: often"};
        // Level words must match exactly as well: "always" is not in the accepted set and "Often"
        // fails by its capital, so both rows disappear instead of being shown raw.
        QTest::newRow("unknown level word")
            << std::optional(factsOf(std::nullopt, Levels{{"dash", "always"}, {"question", "Often"}})) << "en"
            << "en" << QStringList();
        QTest::newRow("unknown key") << std::optional(factsOf(std::nullopt, Levels{{"comma", "often"}})) << "en"
                                     << "en" << QStringList();
        // This row and the next carry the same two levels and differ in the style's language.
        // Contractions are reported for "en" and particles for "uk"; the other level is dropped.
        QTest::newRow("contractions in English")
            << std::optional(factsOf(std::nullopt, Levels{{"contraction", "often"}, {"particle", "rarely"}})) << "en"
            << "en" << QStringList{"Contractions: often"};
        QTest::newRow("particles in Ukrainian")
            << std::optional(factsOf(std::nullopt, Levels{{"contraction", "often"}, {"particle", "rarely"}})) << "uk"
            << "en" << QStringList{"Colloquial particles: rarely"};
        // The sentence comes first, then semicolons before questions, although the map sorts
        // "question" ahead of "semicolon". "never" is a level like the others and still gets its
        // row.
        QTest::newRow("table order")
            << std::optional(factsOf(9.0, Levels{{"question", "never"}, {"semicolon", "sometimes"}})) << "en"
            << "en" << QStringList{"Average sentence: 9 words", "Semicolons: sometimes", "Questions: never"};
    }

    void countedFacts()
    {
        QFETCH(std::optional<StyleFacts>, facts);
        QFETCH(QString, language);
        QFETCH(QString, uiLanguage);
        QFETCH(QStringList, rows);
        Preferences::setUiLanguage(uiLanguage);
        // Qualified because the fetched facts hide the function of that name.
        QCOMPARE(StylePageRules::facts(facts, language, uiLanguage), rows);
    }

    void sampleFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("refusal");
        const QByteArray text = "Written by me, on a quiet day.";
        QTest::newRow("txt") << "notes.txt" << text << QString();
        // The ending is compared without regard to case.
        QTest::newRow("md in capitals") << "NOTES.MD" << text << QString();
        QTest::newRow("markdown") << "notes.markdown" << text << QString();
        // The limit is inclusive and counts bytes: 200,000 still pass, and the next row, one byte
        // longer, is refused.
        QTest::newRow("exactly 200,000 bytes") << "full.txt" << QByteArray(200'000, 'a') << QString();
        QTest::newRow("one byte more") << "over.txt" << QByteArray(200'001, 'a') << kWrongFile;
        QTest::newRow("other ending") << "notes.text" << text << kWrongFile;
        QTest::newRow("no ending") << "notes" << text << kWrongFile;
        // In UTF-8 the byte e9 opens a sequence of three bytes, but a blank follows it, so the
        // text cannot be decoded.
        QTest::newRow("Latin-1") << "latin.txt" << QByteArray("Caf\xe9 au lait") << kNotUtf8;
        // The encoder puts the mark ff fe in front, two bytes that occur nowhere in UTF-8.
        QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16 with a mark")
            << "wide.txt" << QByteArray(utf16.encode(QStringLiteral("Hello"))) << kNotUtf8;
        // The byte d0 opens a sequence of two bytes and the file ends there. A decoder that merely
        // waits for more input would report nothing wrong, so the end of the file has to be
        // checked too.
        QTest::newRow("cut sequence") << "cut.md" << QByteArray("ends in \xd0") << kNotUtf8;
        // A UTF-8 mark is accepted but is not part of the sample; sampleFiles() expects the text
        // without those three bytes.
        QTest::newRow("UTF-8 with a mark") << "marked.txt" << QByteArray("\xef\xbb\xbfHello") << QString();
    }

    void sampleFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closing writes out what QFile still buffers; before that the reader could find a shorter
        // file.
        file.close();
        const StyleSampleFiles::Reading reading = StyleSampleFiles::read(file.fileName());
        // An accepted file has no refusal, which reads as the empty string of the rows that expect
        // success.
        QCOMPARE(reading.refusal.value_or(QString()), refusal);
        if (refusal.isEmpty())
            QCOMPARE(reading.text.toUtf8(), bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes);
    }

    void filesThatAreNoTextFiles()
    {
        QTemporaryDir folder;
        // The folder bears an accepted ending, so its name is no reason to refuse it; what it is
        // must be.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("drafts.txt")));
        QCOMPARE(StyleSampleFiles::read(folder.filePath(QStringLiteral("drafts.txt"))).refusal, kWrongFile);
        QCOMPARE(StyleSampleFiles::read(folder.filePath(QStringLiteral("missing.txt"))).refusal, kWrongFile);
        // A pipe has no size to check and would never end: it is opened without waiting and refused unread.
        const QString pipe = folder.filePath(QStringLiteral("pipe.txt"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QCOMPARE(StyleSampleFiles::read(pipe).refusal, kWrongFile);
        // A link to a file is read as that file.
        QFile target(folder.filePath(QStringLiteral("target.data")));
        QVERIFY(target.open(QIODevice::WriteOnly));
        target.write("Mine.");
        target.close();
        // The link ends in ".md" and its target in ".data", which is no accepted ending: the name
        // that counts is the one the user picked.
        QVERIFY(QFile::link(target.fileName(), folder.filePath(QStringLiteral("link.md"))));
        QCOMPARE(StyleSampleFiles::read(folder.filePath(QStringLiteral("link.md"))).text, QStringLiteral("Mine."));
        // A file of the kernel's says it is empty and then gives the program's environment: never a sample.
        QVERIFY(QFile::link(QStringLiteral("/proc/self/environ"), folder.filePath(QStringLiteral("environ.txt"))));
        const StyleSampleFiles::Reading environment =
            StyleSampleFiles::read(folder.filePath(QStringLiteral("environ.txt")));
        QCOMPARE(environment.refusal, kWrongFile);
        // The refusal alone is not enough: nothing of the environment may come back in the text
        // either.
        QVERIFY(environment.text.isEmpty());
    }

    void unreadableFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("locked.txt"));
        if (::geteuid() != 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("Mine.");
            file.close();
            // Taken away only after the content is written and closed. The file then exists with a
            // good name and size, but its owner can no longer open it.
            QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        } else {
            // Permissions do not stop the superuser; the kernel file of the process's own memory does refuse a
            // read at its start.
            QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), path));
        }
        // Both branches end here: a file that is there but cannot be read gets the message about
        // its content, unlike a missing one, which is refused as the wrong file.
        QCOMPARE(StyleSampleFiles::read(path).refusal, kNotUtf8);
    }

private:
    // Lives as long as the test object and removes its folder with it, so the preferences file
    // outlasts every test.
    QTemporaryDir m_home;
};

LORVANE_TEST_GUILESS_MAIN(TestStylePageRules)
#include "tst_stylepagerules.moc"
