/*
 * Checks how style profiles are read and when writing samples are accepted. A profile is decoded
 * strictly, but the description inside it is tolerant: a field that cannot be read is dropped and
 * the rest is kept. Descriptions then feed the quote list, which merges evidence and exemplars,
 * and are encoded again without loss. For samples, refusal() judges one new text against those
 * already present, while ready() judges the collection as a whole. Small builders make texts with
 * exact word and character counts, so the rows can sit right on each limit.
 */
#include "core/json/Json.h"
#include "core/style/StyleProfile.h"
#include "core/style/StyleSamples.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

using namespace lorvane;

namespace {

// The result has 5 * count - 1 characters for a positive count, so 100 words take 499; the sums in
// the character rows rest on this. A count of zero gives an empty text.
QString wordsText(int count)
{
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << QStringLiteral("word");
    return words.join(QLatin1Char(' '));
}

// `words` style words padded with characters that are no words, to reach `characters` characters in all.
QString sampleOf(int words, int characters)
{
    QString text = wordsText(words);
    // The padding length below must not be negative, so the target has to leave room for the words
    // themselves: at least 499 characters for 100 words.
    Q_ASSERT(text.size() <= characters);
    // The dots join the last word without adding another. For 100 words and 20000 characters,
    // 19501 dots are appended.
    text += QString(characters - text.size(), QLatin1Char('.'));
    return text;
}

// All the samples are identical, so the rows that accept them also show that duplicates are not
// refused.
QStringList repeated(const QString& text, int count)
{
    QStringList samples;
    for (int i = 0; i < count; ++i)
        samples << text;
    return samples;
}

// One result covers the whole list, so it cannot tell which profile was refused. Exceptions other
// than JsonDecodingError are let through and fail the test.
bool listDecodes(const QByteArray& json)
{
    try {
        StyleList::fromJson(Json::parse(json));
        return true;
    } catch (const JsonDecodingError&) {
        return false;
    }
}

// The braces are left out so that a row can append further fields before closing the object.
const char* const kProfileFields = R"("language":"en","revision":"r1","state":"ready","word_count":1500,
    "sample_count":4)";

// Lets decoding errors through to the caller, which the test for non-object input depends on.
StyleDescription describe(const char* json)
{
    return StyleDescription::fromJson(Json::parse(json));
}

} // namespace

class TestStyle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A bad profile makes the whole list fail, even next to a good one. Strictness ends at the
    // description: it may be null or hold unreadable fields, but text or a list in its place is
    // refused.
    void listDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        // Wraps the text in the profiles array, so an empty string means an empty list and a
        // single string can carry two profiles.
        auto row = [](const char* name, const QByteArray& profile, bool accepted) {
            QTest::newRow(name) << (R"({"profiles":[)" + profile + "]}") << accepted;
        };
        const QByteArray fields(kProfileFields);
        row("empty list", "", true);
        row("plain profile", "{" + fields + "}", true);
        row("with description and error", "{" + fields + R"(,"profile":{"summary":"s"},"error":"e"})", true);
        row("null description", "{" + fields + R"(,"profile":null})", true);
        row("description with odd fields", "{" + fields + R"(,"profile":{"traits":{"a":1},"habits":7}})", true);
        row("without sample count", R"({"language":"en","revision":"r","state":"ready","word_count":1})", false);
        row("fractional word count", R"({"language":"en","revision":"r","state":"ready","word_count":1.5,
            "sample_count":1})",
            false);
        row("description as text", "{" + fields + R"(,"profile":"nice"})", false);
        row("description as list", "{" + fields + R"(,"profile":[]})", false);
        row("error as number", "{" + fields + R"(,"error":500})", false);
        // The appended text closes the first object and opens a second one that lacks the required
        // fields.
        row("one good, one broken", "{" + fields + R"(},{"language":"uk"})", false);
        // Added directly, because the row helper always writes the profiles key.
        QTest::newRow("no profiles key") << QByteArray("{}") << false;
    }

    void listDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(listDecodes(json), accepted);
    }

    void profileIdentityIsItsRevision()
    {
        const StyleProfile profile = StyleProfile::fromJson(Json::parse("{" + QByteArray(kProfileFields) + "}"));
        QCOMPARE(profile.id(), QStringLiteral("r1"));
        QCOMPARE(profile.sample_count, 4);
        QCOMPARE(profile.profile, std::nullopt);
    }

    // Dropping works on whole fields, not on entries: one number among the traits or in the avoid
    // list loses that entire field, and so does the bare "three" among the exemplars. A null
    // quote, in contrast, counts as an absent one, so evidence keeps both entries.
    void descriptionDropsOnlyTheFieldItCannotRead()
    {
        const StyleDescription description = describe(R"({"summary":"Short and warm.",
            "traits":{"tone":"warm","length":3},"habits":["lists","dashes"],"avoid":["jargon",1],"cautions":"x",
            "facts":{"sentence_words":14.5,"formality":"low"},
            "evidence":[{"quote":"one"},{"quote":null}],"exemplars":[{"quote":"two"},"three"]})");
        QCOMPARE(description.summary, QStringLiteral("Short and warm."));
        QCOMPARE(description.traits, std::nullopt);
        QCOMPARE(description.habits, (std::vector<QString>{"lists", "dashes"}));
        QCOMPARE(description.avoid, std::nullopt);
        QCOMPARE(description.cautions, std::nullopt);
        // QVERIFY leaves the test on failure, which protects the dereference that follows.
        QVERIFY(description.facts);
        QCOMPARE(description.facts->sentence_words, 14.5);
        QCOMPARE(description.evidence->size(), size_t(2));
        QCOMPARE(description.exemplars, std::nullopt);
    }

    // Tolerance applies to the fields inside an object; when the description itself is a list or
    // text there is nothing to keep, and decoding throws.
    void descriptionThatIsNoObjectFails()
    {
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, describe("[]"));
        QVERIFY_THROWS_EXCEPTION(JsonDecodingError, describe(R"("text")"));
    }

    // Text values become levels, in key order, and other values are dropped. A sentence_words that
    // is text is lost altogether and does not turn into a level. Facts of the wrong type, null
    // included, still give a present but empty value; only a missing key leaves the facts unset.
    void factsAreReadTolerantly_data()
    {
        QTest::addColumn<QByteArray>("facts");
        QTest::addColumn<bool>("hasFacts");
        QTest::addColumn<double>("sentenceWords");
        QTest::addColumn<QStringList>("levels");
        // Stands for an unset number in the table and must equal the fallback passed to value_or
        // in the test.
        const double none = -1;
        QTest::newRow("number and levels") << QByteArray(R"({"sentence_words":12,"tone":"dry","pace":"quick"})") << true
                                           << 12.0 << QStringList{"pace=quick", "tone=dry"};
        QTest::newRow("text sentence words, mixed levels")
            << QByteArray(R"({"sentence_words":"twelve","tone":"dry","count":3})") << true << none
            << QStringList{"tone=dry"};
        QTest::newRow("facts as a list") << QByteArray(R"([1,2])") << true << none << QStringList{};
        QTest::newRow("facts as text") << QByteArray(R"("many")") << true << none << QStringList{};
        QTest::newRow("null facts") << QByteArray("null") << true << none << QStringList{};
        QTest::newRow("no facts") << QByteArray() << false << none << QStringList{};
    }

    void factsAreReadTolerantly()
    {
        QFETCH(QByteArray, facts);
        QFETCH(bool, hasFacts);
        QFETCH(double, sentenceWords);
        QFETCH(QStringList, levels);
        // A null byte array means that the facts key is left out entirely, which differs from the
        // row whose text is the JSON word null.
        const QByteArray json =
            facts.isNull() ? QByteArray(R"({"summary":"s"})") : R"({"summary":"s","facts":)" + facts + "}";
        const StyleDescription description = StyleDescription::fromJson(Json::parse(json));
        QCOMPARE(description.summary, QStringLiteral("s"));
        QCOMPARE(description.facts.has_value(), hasFacts);
        // The comparison above has already settled whether facts should exist, so a row without
        // them is finished here.
        if (!description.facts)
            return;
        QCOMPARE(description.facts->sentence_words.value_or(-1), sentenceWords);
        QStringList actual;
        for (const auto& [key, text] : description.facts->levels)
            actual << key + QLatin1Char('=') + text;
        QCOMPARE(actual, levels);
    }

    // Empty values have to survive as well: the empty avoid list and the evidence entry without a
    // quote are written back as they were, while a default description encodes to an empty object
    // because unset fields are omitted.
    void descriptionSurvivesEncoding()
    {
        const QJsonValue original = Json::parse(R"({"summary":"s","traits":{"tone":"warm"},"habits":["h"],
            "avoid":[],"cautions":["c"],"facts":{"sentence_words":9.5,"tone":"plain"},
            "evidence":[{"quote":"q"},{}],"exemplars":[{"quote":"e"}]})");
        const StyleDescription description = StyleDescription::fromJson(original);
        QCOMPARE(description.toJson(), original);
        QCOMPARE(StyleDescription().toJson(), QJsonValue(QJsonObject()));
    }

    // Levels and the number are written side by side into one object, so a level with this name
    // would collide with the number. The number has to win: if "many" replaced it, reading back
    // would find text and lose the 10. One level, tone, remains.
    void levelNamedLikeSentenceWordsNeverReplacesIt()
    {
        StyleFacts facts;
        facts.sentence_words = 10;
        facts.levels.emplace(QStringLiteral("sentence_words"), QStringLiteral("many"));
        facts.levels.emplace(QStringLiteral("tone"), QStringLiteral("dry"));
        const StyleFacts read = StyleFacts::fromJson(facts.toJson());
        QCOMPARE(read.sentence_words, 10.0);
        QCOMPARE(read.levels.size(), size_t(1));
    }

    // Evidence comes before exemplars whatever the order in the JSON, and a repeated quote keeps
    // its first position. Quotes are not trimmed, so " x " and "x" are two. Composed and
    // decomposed accents count as equal, and the spelling met first is returned.
    void quotes_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("quotes");
        QTest::newRow("none") << QByteArray("{}") << QStringList{};
        QTest::newRow("evidence before exemplars")
            << QByteArray(R"({"exemplars":[{"quote":"b"}],"evidence":[{"quote":"a"}]})") << QStringList{"a", "b"};
        QTest::newRow("repeats keep the first place")
            << QByteArray(R"({"evidence":[{"quote":"x"},{"quote":"y"},{"quote":"x"}],"exemplars":[{"quote":"x"}]})")
            << QStringList{"x", "y"};
        QTest::newRow("empty and absent quotes dropped")
            << QByteArray(R"({"evidence":[{"quote":""},{},{"quote":"z"}]})") << QStringList{"z"};
        QTest::newRow("surrounding space makes another quote")
            << QByteArray(R"({"evidence":[{"quote":"x"},{"quote":" x "}]})") << QStringList{"x", " x "};
        QTest::newRow("canonically equal quotes are repeats")
            << QByteArray(R"({"evidence":[{"quote":"caf\u00e9"}],"exemplars":[{"quote":"cafe\u0301"}]})")
            << QStringList{QStringLiteral("caf\u00e9")};
        // One unreadable entry drops the exemplars field while decoding, so the valid "b" is lost
        // with it.
        QTest::newRow("broken exemplars list leaves evidence")
            << QByteArray(R"({"evidence":[{"quote":"a"}],"exemplars":[{"quote":"b"},{"quote":2}]})")
            << QStringList{"a"};
    }

    void quotes()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, quotes);
        const std::vector<QString> actual = describe(json.constData()).quotes();
        QCOMPARE(QStringList(actual.begin(), actual.end()), quotes);
    }

    // The rows fix the limits and show the count rule coming before the word rule. Characters are
    // summed over the new text and those present. In the flag row the new text has 499 + 1 + 10000
    // = 10500 characters and the sample 39500, exactly 50000 together; counting UTF-16 units would
    // give 80000 and refuse it.
    void sampleRefusal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<QString>("refusal");
        const QString count = QStringLiteral("Add 3\u201320 texts in one supported language.");
        const QString words = QStringLiteral("At least 100 words per example.");
        const QString characters = QStringLiteral("Use up to 50,000 characters in total.");
        const QString long100 = wordsText(100);
        QTest::newRow("accepted") << long100 << QStringList{} << QString();
        // With 20 present the new text would be the 21st, so it is refused whatever its quality.
        // The lower bound in the message is not enforced here: a first text is accepted with no
        // others present.
        QTest::newRow("20 present, even a good sample") << long100 << repeated(long100, 20) << count;
        QTest::newRow("19 present, word rule next") << wordsText(99) << repeated(long100, 19) << words;
        QTest::newRow("19 present, good sample") << long100 << repeated(long100, 19) << QString();
        QTest::newRow("99 words") << wordsText(99) << QStringList{} << words;
        // A hyphenated chain counts as a single word, so this text falls far short of 100.
        QTest::newRow("hyphens join 100 words into one")
            << QString(wordsText(100)).replace(QLatin1Char(' '), QLatin1Char('-')) << QStringList{} << words;
        QTest::newRow("exactly 50000 characters")
            << sampleOf(100, 20000) << QStringList{sampleOf(100, 30000)} << QString();
        // One character above the previous row: 20001 + 30000.
        QTest::newRow("50001 characters") << sampleOf(100, 20001) << QStringList{sampleOf(100, 30000)} << characters;
        // A flag is two code points and four UTF-16 units, but one character.
        QTest::newRow("characters are user-perceived")
            << wordsText(100) + QStringLiteral(" ") + QString(QStringLiteral("\U0001F1FA\U0001F1E6")).repeated(10000)
            << QStringList{sampleOf(100, 39999 - 499)} << QString();
    }

    void sampleRefusal()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, samples);
        QFETCH(QString, refusal);
        const std::optional<QString> actual = StyleSamples::refusal(text, samples);
        // No refusal is mapped to the null string that the accepting rows expect.
        QCOMPARE(actual.value_or(QString()), refusal);
    }

    // Two conditions must hold together. Two samples with 2000 words are too few, and three
    // samples pass with 3 * 400 = 1200 words but fail with 3 * 399 = 1197. The upper limit belongs
    // to refusal(), so 21 samples are still ready.
    void readiness_data()
    {
        QTest::addColumn<QStringList>("samples");
        QTest::addColumn<bool>("ready");
        QTest::newRow("two of 1000") << repeated(wordsText(1000), 2) << false;
        QTest::newRow("three of 400") << repeated(wordsText(400), 3) << true;
        QTest::newRow("three of 399") << repeated(wordsText(399), 3) << false;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("more than twenty is not checked here") << repeated(wordsText(100), 21) << true;
    }

    void readiness()
    {
        QFETCH(QStringList, samples);
        QFETCH(bool, ready);
        QCOMPARE(StyleSamples::ready(samples), ready);
    }

    // The sum is 3 + 2 + 0: "r2-d2" is one word despite its digits and hyphen, and an empty sample
    // adds nothing.
    void wordsAddUpEverySample()
    {
        QCOMPARE(StyleSamples::words({wordsText(3), QStringLiteral("r2-d2 x"), QString()}), 5);
    }
};

LORVANE_TEST_APPLESS_MAIN(TestStyle)
#include "tst_style.moc"
