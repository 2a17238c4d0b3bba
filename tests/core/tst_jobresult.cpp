/*
 * Checks how a job result is decoded from JSON and written back, which statuses end a job, which
 * draft counts as the best, and where the size limits lie. Most tests are table driven: a `_data`
 * slot fills the rows and the slot of the same name runs once for each. JSON goes through `parse`,
 * and the refusal table also through `decodes`, which turns the decoder's exception into a bool.
 * Results that are simpler to build by hand start from `resultWith` and `draft`. The slots share
 * no state, so each can run alone.
 */
#include "core/jobs/JobResult.h"
#include "core/json/Json.h"
#include "support/TestMain.h"

#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using namespace lorvane;

// Lets the limits table carry whole results in a QVariant column. The macro specialises a template
// of Qt's own, so it stands at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(JobResult)

namespace {

QJsonValue parse(const char* json)
{
    return Json::parse(QByteArray(json));
}

// Only JsonDecodingError counts as a refusal. Another exception escapes to the test runner, so a
// crash of a different kind cannot pass for a refused document. `parse` runs inside the try too,
// so the same error thrown there would also give false.
bool decodes(const char* json)
{
    try {
        JobResult::fromJson(parse(json));
        return true;
    } catch (const JsonDecodingError&) {
        return false;
    }
}

// Sets just the two keys that decoding demands and leaves the rest at its defaults; the minimal
// result test relies on these defaults being equal to what decoding gives for absent keys.
JobResult resultWith(const QString& status)
{
    JobResult result;
    result.id = QStringLiteral("j");
    result.status = status;
    return result;
}

// Without a score the draft has no analysis at all, not an analysis that lacks one. NaN and
// infinity are given scores here and are stored as they are.
Draft draft(const QString& id, const QString& text, std::optional<double> score)
{
    Draft result;
    result.id = id;
    result.text = text;
    if (score) {
        result.analysis = Assessment();
        result.analysis->score = score;
    }
    return result;
}

} // namespace

class TestJobResult : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The first rows show what has to stay accepted; each refused row breaks one rule, so a row
    // that changes sides points at the rule that moved.
    void decodingRefusesWhatTheRulesRefuse_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        auto row = [](const char* name, const char* json, bool accepted) {
            QTest::newRow(name) << QByteArray(json) << accepted;
        };
        row("only id and status", R"({"id":"j","status":"queued"})", true);
        row("extra key", R"({"id":"j","status":"queued","whatever":[1,{}]})", true);
        // Null stands for absent in an optional field, while the null id further down is refused
        // because id is required.
        row("optional fields null", R"({"id":"j","status":"queued","score":null,"metadata":null,"replayed":null})",
            true);
        // JSON has one number type, so a floating field has to take 1 written without a fraction.
        row("integral progress", R"({"id":"j","status":"running","progress":1})", true);
        row("unknown translation target kept as text",
            R"({"id":"j","status":"completed","metadata":{"translation_target":"fr"}})", true);
        row("no status", R"({"id":"j"})", false);
        row("no id", R"({"status":"queued"})", false);
        row("null id", R"({"id":null,"status":"queued"})", false);
        row("numeric id", R"({"id":7,"status":"queued"})", false);
        row("replayed as text", R"({"id":"j","status":"queued","replayed":"true"})", false);
        row("score as text", R"({"id":"j","status":"queued","score":"0.5"})", false);
        row("stage as number", R"({"id":"j","status":"queued","stage":3})", false);
        row("not an object", R"([{"id":"j","status":"queued"}])", false);
        // A count is a whole number: 1.5 is refused, not rounded.
        row("fractional word count", R"({"id":"j","status":"completed","analysis":{"word_count":1.5}})", false);
        // 1e30 is whole but far above the 64-bit maximum of about 9.2e18, so being integral is not
        // enough; the range is checked as well.
        row("word count beyond 64 bits", R"({"id":"j","status":"completed","analysis":{"word_count":1e30}})", false);
        row("short_text as number", R"({"id":"j","status":"completed","analysis":{"short_text":1}})", false);
        // The second draft lacks its text. That refuses the whole result; the good draft beside it
        // is not kept on its own.
        row("one malformed draft", R"({"id":"j","status":"completed","metadata":{"alternatives":[
            {"id":"a","text":"fine"},{"id":"b"}]}})",
            false);
        row("draft with a broken document", R"({"id":"j","status":"completed","metadata":{"alternatives":[
            {"id":"a","text":"t","document":{"blocks":[]}}]}})",
            false);
        row("alternatives not a list", R"({"id":"j","status":"completed","metadata":{"alternatives":{}}})", false);
        row("timing as text", R"({"id":"j","status":"completed","metadata":{"timing":"fast"}})", false);
        row("timing field as text", R"({"id":"j","status":"completed","metadata":{"timing":{"total_seconds":"1"}}})",
            false);
        row("metadata as list", R"({"id":"j","status":"completed","metadata":[]})", false);
    }

    void decodingRefusesWhatTheRulesRefuse()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(decodes(json.constData()), accepted);
    }

    void minimalResultHasEveryOptionalAbsentAndEncodesOnlyRequiredKeys()
    {
        // The unknown key is dropped on decoding, so it does not return on encoding. Absent
        // optionals are left out rather than written as null. QJsonObject lists its keys sorted,
        // hence the alphabetical order expected below.
        const JobResult result = JobResult::fromJson(parse(R"({"id":"j","status":"queued","extra":1})"));
        QCOMPARE(result, resultWith(QStringLiteral("queued")));
        const QJsonObject encoded = result.toJson().toObject();
        QCOMPARE(encoded.keys(), (QStringList{"id", "status"}));
    }

    void fullResultSurvivesStorage()
    {
        // The zero wait and the false flags are there on purpose of the comparison: an encoder
        // that left out zero or false values would no longer give back the original.
        const QJsonValue original = parse(R"({"id":"j","status":"completed","error":"e","output":"B","score":0.25,
            "analysis":{"score":0.5,"label":"mixed","language":"en","word_count":120,"short_text":false,
                        "experimental":true,"beta":false},
            "metadata":{"alternatives":[{"id":"a","text":"A","analysis":{"score":0.3},"assessment_status":"done"},
                                        {"id":"b","text":"B","document":{"version":1,"blocks":[
                                            {"type":"p","runs":[{"text":"B","bold":true}]}]}}],
                        "source_document":{"version":1,"blocks":[{"type":"p","runs":[{"text":"src"}]}]},
                        "timing":{"generation_seconds":1.5,"queue_wait_seconds":0,"total_seconds":2.25},
                        "author_style":true,"language":"en","source_language":"uk","translation_target":"en"},
            "progress":1,"stage":"Translating your text","replayed":true})");
        const JobResult decoded = JobResult::fromJson(original);
        // JSON objects compare by content, so the order of the keys in the text above does not
        // matter.
        QCOMPARE(decoded.toJson(), original);
        // The second trip goes through compact text and compares the typed results, not their
        // JSON.
        QCOMPARE(JobResult::fromJson(Json::parse(Json::compact(decoded.toJson()))), decoded);
        QCOMPARE(decoded.metadata->alternatives->at(1).document->blocks.at(0).runs.at(0).bold, true);
    }

    // The match is exact: a capital letter or a trailing space makes a status non-terminal, and so
    // does a word nobody knows. "cancelling" is still under way, unlike "cancelled".
    void terminalStatuses_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("terminal");
        QTest::newRow("completed") << QStringLiteral("completed") << true;
        QTest::newRow("failed") << QStringLiteral("failed") << true;
        QTest::newRow("cancelled") << QStringLiteral("cancelled") << true;
        QTest::newRow("queued") << QStringLiteral("queued") << false;
        QTest::newRow("cancelling") << QStringLiteral("cancelling") << false;
        QTest::newRow("unknown") << QStringLiteral("thinking") << false;
        QTest::newRow("capitalised") << QStringLiteral("Completed") << false;
        QTest::newRow("padded") << QStringLiteral("completed ") << false;
        QTest::newRow("empty") << QString() << false;
    }

    void terminalStatuses()
    {
        QFETCH(QString, status);
        QFETCH(bool, terminal);
        QCOMPARE(resultWith(status).terminal(), terminal);
    }

    // The rows spell out the order of choice. Blank drafts drop out first; then the lowest score
    // from 0 to 1 wins, the earlier draft on a tie; with no usable score the draft whose text
    // equals the output is taken, and failing that the first one left. Empty `metadata` bytes mean
    // no metadata, and a null `output` means no output.
    void bestDraft_data()
    {
        QTest::addColumn<QByteArray>("metadata");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("best");
        const QString none = QStringLiteral("none");
        auto row = [](const char* name, const char* metadata, const QString& output, const char* best) {
            QTest::newRow(name) << QByteArray(metadata) << output << QString::fromUtf8(best);
        };
        row("no metadata", "", QStringLiteral("A"), "none");
        row("no alternatives", "{}", QStringLiteral("A"), "none");
        row("empty alternatives", R"({"alternatives":[]})", QStringLiteral("A"), "none");
        // The output equals the first draft's text, yet nothing is chosen: blank drafts are gone
        // before the output is compared.
        row("only blank drafts", R"({"alternatives":[{"id":"a","text":" \n\t"},{"id":"b","text":""}]})",
            QStringLiteral(" \n\t"), "none");
        row("lowest score, earlier on a tie", R"({"alternatives":[
            {"id":"a","text":"A","analysis":{"score":0.4}},{"id":"b","text":"B","analysis":{"score":0.2}},
            {"id":"c","text":"C","analysis":{"score":0.2}}]})",
            QString(), "b");
        // The output points at "A", but a usable score, even one as high as 0.9, outranks it.
        row("scored beats an earlier unscored", R"({"alternatives":[
            {"id":"a","text":"A"},{"id":"b","text":"B","analysis":{"score":0.9}}]})",
            QStringLiteral("A"), "b");
        row("analysis without score is unscored", R"({"alternatives":[
            {"id":"a","text":"A","analysis":{"label":"x"}},{"id":"b","text":"B","analysis":{"score":0.6}}]})",
            QString(), "b");
        // Zero is a score like another, not a missing one, so b with 0 beats a with 1.
        row("zero and one are valid scores", R"({"alternatives":[
            {"id":"a","text":"A","analysis":{"score":1}},{"id":"b","text":"B","analysis":{"score":0}}]})",
            QString(), "b");
        // 1.5 lies outside the range, which leaves a unscored like b; with no score to go by, the
        // output "B" selects b.
        row("out of range score, output decides", R"({"alternatives":[
            {"id":"a","text":"A","analysis":{"score":1.5}},{"id":"b","text":"B"}]})",
            QStringLiteral("B"), "b");
        // Taken at face value, -0.1 would be the lowest score; being out of range it is ignored
        // and 0.7 wins.
        row("negative score ignored", R"({"alternatives":[
            {"id":"a","text":"A","analysis":{"score":-0.1}},{"id":"b","text":"B","analysis":{"score":0.7}}]})",
            QString(), "b");
        row("blank draft with the best score is no candidate", R"({"alternatives":[
            {"id":"a","text":"  ","analysis":{"score":0.1}},{"id":"b","text":"B","analysis":{"score":0.5}}]})",
            QString(), "b");
        // The output is not trimmed before the comparison, so "B\n" differs from "B" and the
        // choice falls to the first draft.
        row("output with a trailing line feed matches nothing", R"({"alternatives":[
            {"id":"a","text":"A"},{"id":"b","text":"B"}]})",
            QStringLiteral("B\n"), "a");
        row("output matches untrimmed text", R"({"alternatives":[
            {"id":"a","text":"A"},{"id":"b","text":" B "}]})",
            QStringLiteral(" B "), "b");
        // The draft has é as one code point, the output as e followed by a combining accent. They
        // differ unit by unit but are canonically equivalent.
        row("output matches canonically", R"({"alternatives":[
            {"id":"a","text":"A"},{"id":"b","text":"caf\u00e9"}]})",
            QStringLiteral("cafe\u0301"), "b");
        row("blank first draft skipped", R"({"alternatives":[
            {"id":"a","text":"   "},{"id":"b","text":"B"},{"id":"c","text":"C"}]})",
            QString(), "b");
    }

    void bestDraft()
    {
        QFETCH(QByteArray, metadata);
        QFETCH(QString, output);
        QFETCH(QString, best);
        JobResult result = resultWith(QStringLiteral("completed"));
        if (!metadata.isEmpty())
            result.metadata = JobMetadata::fromJson(Json::parse(metadata));
        // Tests for null, not for empty: QString() in a row leaves the output unset.
        if (!output.isNull())
            result.output = output;
        const std::optional<Draft> chosen = result.bestDraft();
        // No draft in the table has the id "none", so it can stand for an empty choice.
        QCOMPARE(chosen ? chosen->id : QStringLiteral("none"), best);
    }

    // JSON cannot express NaN or infinity, so the scores are set directly. Minus infinity would
    // win a plain search for the lowest, and NaN makes ordered comparisons false; 0.99 is the one
    // usable score.
    void bestDraftIgnoresScoresThatAreNotNumbers()
    {
        JobResult result = resultWith(QStringLiteral("completed"));
        result.metadata = JobMetadata();
        result.metadata->alternatives = std::vector<Draft>{
            draft(QStringLiteral("nan"), QStringLiteral("N"), std::nan("")),
            draft(QStringLiteral("inf"), QStringLiteral("I"), -std::numeric_limits<double>::infinity()),
            draft(QStringLiteral("real"), QStringLiteral("R"), 0.99)};
        QCOMPARE(result.bestDraft()->id, QStringLiteral("real"));
    }

    // The draft comes back as stored, with its outer spaces, line feed and assessment status;
    // testing for blank text must not trim what is returned.
    void bestDraftIsTheWholeDraft()
    {
        JobResult result = resultWith(QStringLiteral("completed"));
        result.metadata = JobMetadata();
        Draft whole = draft(QStringLiteral("a"), QStringLiteral("  A\n"), 0.5);
        whole.assessment_status = QStringLiteral("done");
        result.metadata->alternatives = std::vector<Draft>{whole};
        QCOMPARE(result.bestDraft(), whole);
    }

    // Output length and draft count are tried at the limit and one beyond it. Each refused row
    // exceeds a single limit, so it shows which check did the refusing.
    void limitsAcceptWhatTheEditorTakes_data()
    {
        QTest::addColumn<JobResult>("result");
        QTest::addColumn<bool>("accepted");
        JobResult atLimit = resultWith(QStringLiteral("completed"));
        atLimit.output = QString(24'000, QLatin1Char('a'));
        QTest::newRow("output of 24,000 characters") << atLimit << true;
        JobResult over = atLimit;
        over.output->append(QLatin1Char('a'));
        QTest::newRow("output of 24,001 characters") << over << false;
        // A letter with its accent is one character of two code units.
        JobResult accented = resultWith(QStringLiteral("completed"));
        // This is 48,000 UTF-16 units, twice what the plain row holds, so QString::size() cannot
        // be the measure.
        accented.output = QStringLiteral("e\u0301").repeated(24'000);
        QTest::newRow("24,000 accented letters") << accented << true;
        JobResult drafts = resultWith(QStringLiteral("completed"));
        drafts.metadata = JobMetadata();
        // Twenty copies with the same id: repeated ids are no reason to refuse a result.
        drafts.metadata->alternatives = std::vector<Draft>(20, draft(QStringLiteral("d"), QStringLiteral("t"), {}));
        QTest::newRow("twenty drafts") << drafts << true;
        JobResult tooMany = drafts;
        tooMany.metadata->alternatives->push_back(draft(QStringLiteral("d"), QStringLiteral("t"), {}));
        QTest::newRow("twenty-one drafts") << tooMany << false;
        // Starts from the twenty accepted drafts, so the length of the first is the only thing
        // that can be refused.
        JobResult longDraft = drafts;
        longDraft.metadata->alternatives->front().text = QString(24'001, QLatin1Char('d'));
        QTest::newRow("a draft over the limit") << longDraft << false;
        JobResult longSource = resultWith(QStringLiteral("completed"));
        longSource.metadata = JobMetadata();
        // One letter in each paragraph keeps the text short; it is the number of paragraphs that
        // goes over.
        longSource.metadata->source_document = RichDocument(std::vector<RichBlock>(401, RichBlock({RichRun(QStringLiteral("x"))})));
        QTest::newRow("a source of 401 paragraphs") << longSource << false;
    }

    void limitsAcceptWhatTheEditorTakes()
    {
        QFETCH(JobResult, result);
        QFETCH(bool, accepted);
        QCOMPARE(JobResultLimits::accepts(result), accepted);
        const JobResult bounded = JobResultLimits::bounded(result);
        // One comparison serves both cases: an accepted result comes back unchanged, a refused one
        // does not.
        QCOMPARE(bounded == result, accepted);
        // A refused result becomes a failed one with a fixed error, and failed is terminal, so the
        // job still counts as ended.
        if (!accepted) {
            QCOMPARE(bounded.status, QStringLiteral("failed"));
            QVERIFY(bounded.terminal());
            QCOMPARE(bounded.error, std::optional(JobResultLimits::kTooLong));
        }
    }
};

LORVANE_TEST_APPLESS_MAIN(TestJobResult)
#include "tst_jobresult.moc"
