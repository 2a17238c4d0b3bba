/*
 * Pins the behaviour of finished jobs kept as history: their titles, identities, scores, rewritten
 * text and search, the pruning and recording of the list, and decoding from JSON, including the
 * workspace that holds it. Small builders turn a tool, a job id and an age into a finished work
 * and then into a history entry, which tests adjust before calling the code under test. The
 * table-driven tests take their rows from a slot with the same name plus _data. Entries are dated
 * from one constant moment, so ages and limits do not depend on the clock.
 */
#include "core/json/Json.h"
#include "core/json/ReferenceDate.h"
#include "session/state/FinishedWork.h"
#include "session/state/History.h"
#include "session/storage/StoredWorkspace.h"
#include "support/TestMain.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace lorvane;

namespace {

// A fixed present that falls half a second past a whole second. Entries dated from it by whole
// seconds keep the fraction, so times compared after a round trip are not conveniently round. The
// value .5 is exact in a double.
const QDateTime kNowMidSecond = ReferenceDate::fromSeconds(800'000'000.5);

// Sets just the id and the status; output, score, analysis and metadata stay as a new JobResult
// has them, and tests fill in what they need.
JobResult resultOf(const QString& id, const QString& status)
{
    JobResult result;
    result.id = id;
    result.status = status;
    return result;
}

// The braces initialise by position, so the order tool, document, language, result must follow the
// declaration of FinishedWork. The defaults give a completed job, which is what most callers need.
FinishedWork workOf(ToolMode mode, const QString& id, const QString& status = QStringLiteral("completed"),
                    const QString& text = QStringLiteral("Submitted text"))
{
    return FinishedWork{mode, RichDocument::fromText(text), QStringLiteral("auto"), resultOf(id, status)};
}

// Goes through HistoryEntry::fromWork, so the entry is made the way the class makes it and not put
// together by hand. The age is subtracted from the fixed present: 60 gives an entry saved a minute
// ago, and a negative age gives one saved in the future.
HistoryEntry entryOfMode(ToolMode mode, const QString& id, qint64 secondsAgo,
                         const QString& status = QStringLiteral("completed"))
{
    return HistoryEntry::fromWork(workOf(mode, id, status), kNowMidSecond.addSecs(-secondsAgo));
}

// Without a score the draft gets no analysis whatsoever, which differs from an analysis lacking a
// score. The id is derived from the text, so drafts with different texts have different ids.
Draft scoredDraftOf(const QString& text, std::optional<double> score)
{
    Draft draft;
    draft.id = QStringLiteral("d-") + text;
    draft.text = text;
    if (score) {
        draft.analysis = Assessment();
        draft.analysis->score = score;
    }
    return draft;
}

Assessment assessmentOf(double score)
{
    Assessment assessment;
    assessment.score = score;
    return assessment;
}

// Keeps the order of the entries, so comparing the list checks the order as well as which entries
// are there.
QStringList idsOf(const std::vector<HistoryEntry>& entries)
{
    QStringList ids;
    for (const HistoryEntry& entry : entries)
        ids << entry.id();
    return ids;
}

// Tells whether T accepts the JSON. Parsing is inside the try as well, so a JsonDecodingError from
// either step counts as a refusal. Another kind of exception is not caught here and would not pass
// for an ordinary refusal.
template <typename T> bool decodes(const QByteArray& json)
{
    try {
        T::fromJson(Json::parse(json));
        return true;
    } catch (const JsonDecodingError&) {
        return false;
    }
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data supplies rows to its namesake, and the column names and types there must match the QFETCH
// calls, or the fetch fails at run time and not at compile time. Tests build their own entries, so
// they do not depend on running order.
class TestHistory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The status is looked at first: a cancelled or failed job gets the same kind of title
    // whichever tool ran it. Otherwise the tool decides.
    void titleFollowsStatusThenTool_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("title");
        QTest::newRow("cancelled rewrite") << ToolMode::zezurezez << "cancelled"
                                           << "Process stopped";
        QTest::newRow("failed check") << ToolMode::ravizezu << "failed"
                                      << "Processing failed";
        QTest::newRow("completed check") << ToolMode::ravizezu << "completed"
                                         << "Text check complete";
        QTest::newRow("completed rewrite") << ToolMode::zezurezez << "completed"
                                           << "Humanization complete";
        // A capital C is not the status "cancelled", so the job falls through to the title of its
        // tool.
        QTest::newRow("status compared exactly") << ToolMode::ravizezu << "Cancelled"
                                                 << "Text check complete";
    }

    void titleFollowsStatusThenTool()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, status);
        QFETCH(QString, title);
        QCOMPARE(workOf(mode, QStringLiteral("j"), status).title(), title);
    }

    // The two entries share the job id job-7 and still get different identities, because the
    // tool's raw value is put in front. Results of two tools with equal job ids can therefore sit
    // side by side in the history.
    void identityJoinsToolAndJob()
    {
        QCOMPARE(entryOfMode(ToolMode::zezurezez, QStringLiteral("job-7"), 0).id(), QStringLiteral("zezurezez:job-7"));
        QCOMPARE(entryOfMode(ToolMode::ravizezu, QStringLiteral("job-7"), 0).id(), QStringLiteral("ravizezu:job-7"));
    }

    // A rewrite exists for a completed job of the rewriting tool. A draft with visible text comes
    // first, then the plain output.
    void rewrittenDocument_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("draftTexts");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("expected"); // "-" for none

        QTest::newRow("check has none") << ToolMode::ravizezu << "completed" << QStringList{"Draft"} << "Out"
                                        << "-";
        QTest::newRow("failed rewrite has none") << ToolMode::zezurezez << "failed" << QStringList{"Draft"} << "Out"
                                                 << "-";
        QTest::newRow("best draft") << ToolMode::zezurezez << "completed" << QStringList{"Draft"} << "Out"
                                    << "Draft";
        // Drafts made of white space are passed over, here a space and a line break, and the
        // output "Word" is taken instead.
        QTest::newRow("blank drafts fall back to output")
            << ToolMode::zezurezez << "completed" << QStringList{" ", "\n"} << "Word"
            << "Word";
        // Blankness is judged differently for the output: two spaces are kept as they are, and an
        // empty string is what counts as no output, as the next row shows.
        QTest::newRow("spaces count as output") << ToolMode::zezurezez << "completed" << QStringList{} << "  "
                                                << "  ";
        QTest::newRow("empty output gives none") << ToolMode::zezurezez << "completed" << QStringList{" "} << ""
                                                 << "-";
    }

    void rewrittenDocument()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, status);
        QFETCH(QStringList, draftTexts);
        QFETCH(QString, output);
        QFETCH(QString, expected);

        HistoryEntry entry = entryOfMode(mode, QStringLiteral("j"), 0, status);
        JobMetadata metadata;
        // Makes the list present but empty, so a row without drafts tests an empty list of
        // alternatives and not a missing one.
        metadata.alternatives.emplace();
        for (const QString& text : draftTexts)
            metadata.alternatives->push_back(scoredDraftOf(text, std::nullopt));
        entry.work.result.metadata = metadata;
        entry.work.result.output = output;

        const std::optional<RichDocument> rewrite = entry.rewrittenDocument();
        // The dash stands for no rewrite, since an empty string could not be told from an empty
        // document. Returning here keeps the dereference below for rows that expect a value.
        if (expected == QLatin1String("-")) {
            QVERIFY(!rewrite);
            return;
        }
        QVERIFY(rewrite);
        QCOMPARE(*rewrite, RichDocument::fromText(expected));
    }

    // The draft's text says "plain" while its document says "rich" in bold, so the comparison
    // shows which of the two was used. Building the result from the text would lose the
    // formatting.
    void rewrittenDocumentPrefersTheDraftsOwnDocument()
    {
        HistoryEntry entry = entryOfMode(ToolMode::zezurezez, QStringLiteral("j"), 0);
        Draft draft = scoredDraftOf(QStringLiteral("plain"), std::nullopt);
        RichRun bold(QStringLiteral("rich"));
        bold.bold = true;
        draft.document = RichDocument({RichBlock({bold})});
        entry.work.result.metadata = JobMetadata();
        entry.work.result.metadata->alternatives = std::vector<Draft>{draft};
        QCOMPARE(entry.rewrittenDocument(), draft.document);
    }

    // A check takes its score from the analysis, then from the result. A rewrite takes it from the
    // best draft, and from the result when there is no draft. Values outside 0 to 1 are refused.
    void score_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("analysisScore"); // NaN for no analysis
        QTest::addColumn<double>("resultScore");   // NaN for none
        QTest::addColumn<double>("draftScore");    // NaN for no draft; -1 for a draft without analysis
        QTest::addColumn<double>("expected");      // NaN for none
        // NaN marks an absent value because a column of doubles cannot hold an empty optional. It
        // does not equal itself, so the test asks std::isnan and does not compare.
        const double none = std::numeric_limits<double>::quiet_NaN();

        QTest::newRow("analysis wins over score") << ToolMode::ravizezu << "completed" << 0.3 << 0.8 << none << 0.3;
        QTest::newRow("score without analysis") << ToolMode::ravizezu << "completed" << none << 0.8 << none << 0.8;
        // The source is chosen before the range is checked. The analysis says 1.2, which is
        // refused, and the usable 0.5 of the result does not step in for it.
        QTest::newRow("analysis out of range is not replaced")
            << ToolMode::ravizezu << "completed" << 1.2 << 0.5 << none << none;
        QTest::newRow("bounds are kept") << ToolMode::ravizezu << "completed" << 1.0 << none << none << 1.0;
        QTest::newRow("negative refused") << ToolMode::ravizezu << "completed" << none << -0.01 << none << none;
        QTest::newRow("infinite refused")
            << ToolMode::ravizezu << "completed" << none << std::numeric_limits<double>::infinity() << none << none;
        QTest::newRow("not completed") << ToolMode::ravizezu << "failed" << 0.3 << 0.3 << none << none;
        // The draft's 0.2 wins over the 0.9 given by both the analysis and the result, which would
        // otherwise describe something other than the rewrite being shown.
        QTest::newRow("rewrite takes the best draft") << ToolMode::zezurezez << "completed" << 0.9 << 0.9 << 0.2 << 0.2;
        // Once a draft is chosen, its missing analysis means no score. The 0.4 of the result is
        // not borrowed.
        QTest::newRow("best draft without analysis has none")
            << ToolMode::zezurezez << "completed" << 0.4 << 0.4 << -1.0 << none;
        QTest::newRow("rewrite without drafts uses the result")
            << ToolMode::zezurezez << "completed" << 0.4 << none << none << 0.4;
    }

    void score()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, status);
        QFETCH(double, analysisScore);
        QFETCH(double, resultScore);
        QFETCH(double, draftScore);
        QFETCH(double, expected);

        HistoryEntry entry = entryOfMode(mode, QStringLiteral("j"), 0, status);
        if (!std::isnan(analysisScore))
            entry.work.result.analysis = assessmentOf(analysisScore);
        if (!std::isnan(resultScore))
            entry.work.result.score = resultScore;
        // Three cases share one number: NaN leaves the metadata unset, -1 adds a draft without an
        // analysis, and another value such as 0.2 adds a draft with that score.
        if (!std::isnan(draftScore)) {
            entry.work.result.metadata = JobMetadata();
            entry.work.result.metadata->alternatives = std::vector<Draft>{
                scoredDraftOf(QStringLiteral("Draft"), draftScore < 0 ? std::nullopt : std::optional(draftScore))};
        }

        const std::optional<double> score = entry.score();
        const std::optional<Assessment> assessment = entry.assessment();
        // When no score is expected the assessment must be absent too, so a refused value such as
        // 1.2 cannot reach the reader through the analysis.
        if (std::isnan(expected)) {
            QVERIFY(!score);
            QVERIFY(!assessment);
        } else {
            QCOMPARE(score, std::optional(expected));
            // The assessment goes with the score whenever the score came from one.
            if (!std::isnan(analysisScore) || !std::isnan(draftScore)) {
                QVERIFY(assessment);
                QCOMPARE(assessment->score, std::optional(expected));
            }
        }
    }

    // Covers the case the table leaves unchecked: a bare 0.6 on the result gives a score, but no
    // assessment is made up to go with it.
    void assessmentIsAbsentWhenScoreCameFromTheResult()
    {
        HistoryEntry entry = entryOfMode(ToolMode::ravizezu, QStringLiteral("j"), 0);
        entry.work.result.score = 0.6;
        QCOMPARE(entry.score(), std::optional(0.6));
        QVERIFY(!entry.assessment());
    }

    // An entry must pass the tool filter and contain the query. The texts searched are the
    // submitted one and, if the entry has one, the rewrite.
    void matches_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<QString>("submitted");
        QTest::addColumn<QString>("rewrite");
        QTest::addColumn<QString>("query");
        QTest::addColumn<HistoryFilter>("filter");
        QTest::addColumn<bool>("expected");

        QTest::newRow("tool filter accepts its tool") << ToolMode::ravizezu << "Anything"
                                                      << ""
                                                      << "" << HistoryFilter::ravizezu << true;
        QTest::newRow("tool filter refuses the other") << ToolMode::zezurezez << "Anything"
                                                       << ""
                                                       << "" << HistoryFilter::ravizezu << false;
        // The query is trimmed before it is used, so white space alone counts as no query and lets
        // the entry through.
        QTest::newRow("blank query accepts") << ToolMode::zezurezez << "Anything"
                                             << ""
                                             << "  \n\t" << HistoryFilter::all << true;
        QTest::newRow("case and accents ignored") << ToolMode::ravizezu << QString::fromUtf8("Le CAFÉ Crème") << ""
                                                  << "cafe creme" << HistoryFilter::all << true;
        // The submitted text writes its accents as separate combining marks, so the match must not
        // depend on how an accented letter is encoded.
        QTest::newRow("decomposed accents ignored") << ToolMode::ravizezu << QString::fromUtf8("Zaz\u0301o\u0301l")
                                                    << "" << QString::fromUtf8("ZAŹÓL") << HistoryFilter::all << true;
        QTest::newRow("cyrillic case") << ToolMode::ravizezu << QString::fromUtf8("Привіт, Світе") << ""
                                       << QString::fromUtf8("СВІТ") << HistoryFilter::all << true;
        QTest::newRow("query trimmed") << ToolMode::ravizezu << "a needle here"
                                       << ""
                                       << "  needle\n"
                                       << HistoryFilter::all << true;
        QTest::newRow("absent text") << ToolMode::ravizezu << "a needle here"
                                     << ""
                                     << "haystack" << HistoryFilter::all << false;
        QTest::newRow("found only in the rewrite") << ToolMode::zezurezez << "original words"
                                                   << "Rewritten Wörds"
                                                   << "words" << HistoryFilter::zezurezez << true;
        // The output does contain the query, yet the entry does not match, because a check has no
        // rewritten document whatever its output holds.
        QTest::newRow("rewrite of a check is never searched") << ToolMode::ravizezu << "original words"
                                                              << "Rewritten Wörds"
                                                              << "rewritten" << HistoryFilter::all << false;
    }

    void matches()
    {
        QFETCH(ToolMode, mode);
        QFETCH(QString, submitted);
        QFETCH(QString, rewrite);
        QFETCH(QString, query);
        QFETCH(HistoryFilter, filter);
        QFETCH(bool, expected);

        HistoryEntry entry = HistoryEntry::fromWork(
            workOf(mode, QStringLiteral("j"), QStringLiteral("completed"), submitted), kNowMidSecond);
        // An empty column leaves the output unset, so those rows have no rewrite to search.
        if (!rewrite.isEmpty())
            entry.work.result.output = rewrite;
        QCOMPARE(entry.matches(query, filter), expected);
    }

    // The filters for the two tools share their raw values with the tools themselves, so changing
    // one enum means changing the other. Reading is exact: "All" with a capital is not a filter.
    void filterRawValues()
    {
        QCOMPARE(toRaw(HistoryFilter::ravizezu), toRaw(ToolMode::ravizezu));
        QCOMPARE(toRaw(HistoryFilter::zezurezez), toRaw(ToolMode::zezurezez));
        QCOMPARE(fromRaw<HistoryFilter>(QStringLiteral("all")), std::optional(HistoryFilter::all));
        QCOMPARE(fromRaw<HistoryFilter>(QStringLiteral("All")), std::nullopt);
    }

    // Job 0 is 150 seconds old and job 149 is one second old. Keeping the newest 100 leaves 149
    // down to 50.
    void retainedKeepsTheNewestHundred()
    {
        std::vector<HistoryEntry> entries;
        for (int i = 0; i < 150; ++i)
            entries.push_back(entryOfMode(ToolMode::ravizezu, QString::number(i), 150 - i)); // 149 is newest
        // Turning round the first half leaves input that is sorted in neither direction, so
        // neither cutting the list nor simply reversing it would give the expected result.
        std::reverse(entries.begin(), entries.begin() + 75);

        const std::vector<HistoryEntry> kept = HistoryArchive::retained(entries, kNowMidSecond);
        QCOMPARE(kept.size(), size_t(100));
        QCOMPARE(kept.front().id(), QStringLiteral("ravizezu:149"));
        QCOMPARE(kept.back().id(), QStringLiteral("ravizezu:50"));
        // The comparison is strict, so equal times would pass. It fails as soon as an entry is
        // followed by a newer one.
        QVERIFY(std::is_sorted(kept.begin(), kept.end(),
                               [](const HistoryEntry& a, const HistoryEntry& b) { return a.savedAt > b.savedAt; }));
    }

    // Thirty days are 30 × 86,400 = 2,592,000 seconds, and the limit itself is still inside. A
    // time in the future is kept, so a clock set back does not empty the history. Completed,
    // failed and cancelled jobs stay, while queued and cancelling ones are dropped.
    void retainedBoundaries_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exactly 30 days") << qint64(2'592'000) << "completed" << true;
        QTest::newRow("one second more") << qint64(2'592'001) << "completed" << false;
        QTest::newRow("in the future") << qint64(-3600) << "failed" << true;
        QTest::newRow("queued") << qint64(0) << "queued" << false;
        QTest::newRow("cancelling") << qint64(0) << "cancelling" << false;
        QTest::newRow("cancelled") << qint64(0) << "cancelled" << true;
    }

    void retainedBoundaries()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, status);
        QFETCH(bool, kept);
        QCOMPARE(HistoryArchive::retained({entryOfMode(ToolMode::ravizezu, QStringLiteral("j"), secondsAgo, status)},
                                          kNowMidSecond)
                     .size(),
                 size_t(kept ? 1 : 0));
    }

    // The job five seconds old comes first. The two at ten seconds are ordered by the whole
    // identity, tool included: "ravizezu:z" precedes "zezurezez:b", although job id b alone would
    // precede z.
    void retainedOrdersTiesByIdentity()
    {
        const std::vector<HistoryEntry> kept =
            HistoryArchive::retained({entryOfMode(ToolMode::zezurezez, QStringLiteral("b"), 10),
                                      entryOfMode(ToolMode::ravizezu, QStringLiteral("z"), 10),
                                      entryOfMode(ToolMode::ravizezu, QStringLiteral("y"), 5)},
                                     kNowMidSecond);
        QCOMPARE(idsOf(kept), (QStringList{"ravizezu:y", "ravizezu:z", "zezurezez:b"}));
    }

    void retainedComparesCodePointsNotUtf16Units()
    {
        // U+FF41 is one UTF-16 unit above the surrogates that encode U+1D41A, but a smaller code point.
        const QString wide = QString::fromUtf8("\xef\xbd\x81");       // U+FF41
        const QString astral = QString::fromUtf8("\xf0\x9d\x90\x9a"); // U+1D41A
        // Both entries have the same time, so the identity decides. U+1D41A starts with the
        // surrogate D835, which is below FF41, so the plain QString order would leave it in front.
        // By code point FF41 is the smaller and must move ahead.
        const std::vector<HistoryEntry> kept = HistoryArchive::retained(
            {entryOfMode(ToolMode::ravizezu, astral, 0), entryOfMode(ToolMode::ravizezu, wide, 0)}, kNowMidSecond);
        QCOMPARE(idsOf(kept), (QStringList{"ravizezu:" + wide, "ravizezu:" + astral}));
    }

    // One id has é as a single character and the other as e with a combining accent. They are
    // canonically equivalent and count as the same job, so one entry remains, the one saved 50
    // seconds ago.
    void retainedKeepsTheLaterOfOneJob()
    {
        HistoryEntry older = entryOfMode(ToolMode::ravizezu, QString::fromUtf8("caf\u00e9"), 100);
        HistoryEntry newer = entryOfMode(ToolMode::ravizezu, QString::fromUtf8("cafe\u0301"), 50);
        // A different language makes the contents differ too, so the comparison at the end tells
        // which work survived as well as which time.
        newer.work.language = QStringLiteral("fr");
        const std::vector<HistoryEntry> kept = HistoryArchive::retained({older, newer}, kNowMidSecond);
        QCOMPARE(kept.size(), size_t(1));
        QCOMPARE(kept.front(), newer);
    }

    // The rows cover what retained would alter: order, ties, repeated jobs, age, unfinished jobs
    // and the limit of 100. An empty list needs no change.
    void isRetainedTellsWhetherRetainedChangesAnything_data()
    {
        QTest::addColumn<QList<qint64>>("secondsAgo");
        QTest::addColumn<QStringList>("jobs");
        QTest::addColumn<bool>("expected");
        QTest::newRow("display order") << QList<qint64>{1, 2, 3} << QStringList{"a", "b", "c"} << true;
        QTest::newRow("empty") << QList<qint64>{} << QStringList{} << true;
        QTest::newRow("older first") << QList<qint64>{2, 1} << QStringList{"a", "b"} << false;
        QTest::newRow("tie in order") << QList<qint64>{5, 5} << QStringList{"a", "b"} << true;
        QTest::newRow("tie out of order") << QList<qint64>{5, 5} << QStringList{"b", "a"} << false;
        QTest::newRow("same job twice") << QList<qint64>{1, 2} << QStringList{"a", "a"} << false;
        QTest::newRow("expired") << QList<qint64>{1, 2'592'001} << QStringList{"a", "b"} << false;
        QTest::newRow("unfinished") << QList<qint64>{1, 2} << QStringList{"a", "queued"} << false;
        // Ages run from 0 to 100 seconds, newest first, so 101 entries break nothing but the size
        // limit. Their times all differ, so the text order of j10 and j9 does not matter. Dropping
        // the last one gives the accepted list of 100.
        QList<qint64> many;
        QStringList manyJobs;
        for (int i = 0; i < 101; ++i) {
            many << i;
            manyJobs << QStringLiteral("j%1").arg(i);
        }
        QTest::newRow("101 entries") << many << manyJobs << false;
        QTest::newRow("100 entries") << many.mid(0, 100) << manyJobs.mid(0, 100) << true;
    }

    void isRetainedTellsWhetherRetainedChangesAnything()
    {
        QFETCH(QList<qint64>, secondsAgo);
        QFETCH(QStringList, jobs);
        QFETCH(bool, expected);
        std::vector<HistoryEntry> entries;
        for (qsizetype i = 0; i < jobs.size(); ++i) {
            // The job name "queued" doubles as a marker that gives the entry that status, which
            // spares the table a further column.
            const bool unfinished = jobs[i] == QLatin1String("queued");
            entries.push_back(entryOfMode(ToolMode::ravizezu, jobs[i], secondsAgo[i],
                                          unfinished ? QStringLiteral("queued") : QStringLiteral("completed")));
        }
        QCOMPARE(HistoryArchive::isRetained(entries, kNowMidSecond), expected);
        // The same expectation is held against the real pruning, so the check and the pruning
        // cannot drift apart on these rows.
        QCOMPARE(HistoryArchive::retained(entries, kNowMidSecond) == entries, expected);
    }

    // A new finished job goes in front, a job already listed is left alone, and an unfinished one
    // is not added. In each case the expired entry goes as well.
    void recording_data()
    {
        QTest::addColumn<QString>("jobId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("new job in front") << "new"
                                          << "completed" << QStringList{"ravizezu:new", "ravizezu:old"};
        QTest::newRow("known job not added twice") << "old"
                                                   << "completed" << QStringList{"ravizezu:old"};
        QTest::newRow("unfinished job not added") << "new"
                                                  << "queued" << QStringList{"ravizezu:old"};
    }

    void recording()
    {
        QFETCH(QString, jobId);
        QFETCH(QString, status);
        QFETCH(QStringList, expected);

        const HistoryEntry old = entryOfMode(ToolMode::ravizezu, QStringLiteral("old"), 60);
        // One second past the limit, so recording has something to prune even when it adds
        // nothing.
        const HistoryEntry expired = entryOfMode(ToolMode::ravizezu, QStringLiteral("expired"), 2'592'001);
        // The text differs from that of the old entry, so overwriting the entry of a known job
        // would show up in the comparison below.
        FinishedWork work = workOf(ToolMode::ravizezu, jobId, status, QStringLiteral("Other text"));
        const std::vector<HistoryEntry> history = HistoryArchive::recording(work, {old, expired}, kNowMidSecond);
        QCOMPARE(idsOf(history), expected);
        // An entry already there keeps its content and time.
        for (const HistoryEntry& entry : history) {
            if (entry.id() == old.id())
                QCOMPARE(entry, old);
            else
                QCOMPARE(entry.savedAt, kNowMidSecond);
        }
    }

    // The time must be written as a JSON number and the tool as its raw value, since saved records
    // depend on that form. The last comparison then reads the record back whole.
    void recordsRoundTrip()
    {
        HistoryEntry entry = entryOfMode(ToolMode::zezurezez, QStringLiteral("j1"), 0);
        entry.work.result.output = QStringLiteral("Out");
        const QJsonObject json = entry.toJson().toObject();
        QVERIFY(json.value("savedAt").isDouble());
        QCOMPARE(json.value("work").toObject().value("mode").toString(), QStringLiteral("zezurezez"));
        QCOMPARE(HistoryEntry::fromJson(json), entry);
    }

    // One complete record is spliced together from text, and the refused ones are made by removing
    // or changing a field. A null time is refused just like a missing one.
    void decodingRefusesIncompleteRecords_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        const QByteArray work =
            R"({"mode":"ravizezu","document":{"version":1,"blocks":[]},"language":"auto","result":{"id":"j","status":"completed"}})";
        QTest::newRow("complete") << QByteArray(R"({"work":)" + work + R"(,"savedAt":1.5})") << true;
        QTest::newRow("no savedAt") << QByteArray(R"({"work":)" + work + "}") << false;
        QTest::newRow("null savedAt") << QByteArray(R"({"work":)" + work + R"(,"savedAt":null})") << false;
        QByteArray noLanguage = work;
        // The trailing comma goes with the field, so what remains is valid JSON and the refusal
        // comes from the missing language, not from the syntax.
        noLanguage.replace(R"("language":"auto",)", "");
        QTest::newRow("work without language") << QByteArray(R"({"work":)" + noLanguage + R"(,"savedAt":1})") << false;
        QByteArray badMode = work;
        badMode.replace("ravizezu", "detector");
        QTest::newRow("unknown tool") << QByteArray(R"({"work":)" + badMode + R"(,"savedAt":1})") << false;
    }

    void decodingRefusesIncompleteRecords()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(decodes<HistoryEntry>(json), accepted);
    }

    // Leaves pending and finished unset and expects their keys to be missing from the JSON. The
    // workspace then goes through compact text and back, so writing, parsing and decoding are
    // tested together. The file name is derived from the account id.
    void workspaceRoundTripLeavesAbsentFieldsOut()
    {
        StoredWorkspace workspace;
        workspace.accountID = QStringLiteral("acct");
        workspace.documents.insert(QStringLiteral("ravizezu"), RichDocument::fromText(QStringLiteral("Hello")));
        workspace.savedAt = kNowMidSecond;
        workspace.mode = ToolMode::zezurezez;
        workspace.language = QStringLiteral("uk");
        workspace.history = std::vector<HistoryEntry>{entryOfMode(ToolMode::ravizezu, QStringLiteral("j"), 5)};
        workspace.translationEnabled = true;
        workspace.translationTarget = TranslationLanguage::uk;

        const QJsonObject json = workspace.toJson().toObject();
        QVERIFY(!json.contains("pending"));
        QVERIFY(!json.contains("finished"));
        QCOMPARE(json.value("mode").toString(), QStringLiteral("zezurezez"));
        QCOMPARE(json.value("translationTarget").toString(), QStringLiteral("uk"));
        QCOMPARE(StoredWorkspace::fromJson(Json::parse(Json::compact(json))), workspace);
        QCOMPARE(StoredWorkspace::fileName(QStringLiteral("acct")), QStringLiteral("workspace-acct"));
    }

    void savedHugeErrorsAndResultsAreBoundedOnLoad()
    {
        // Saved by an earlier version as a hostile service sent them: the history and the finished work of a
        // workspace come back with the error a message can show, and an oversized result as a failed job.
        HistoryEntry failed = entryOfMode(ToolMode::ravizezu, QStringLiteral("j1"), 0, QStringLiteral("failed"));
        failed.work.result.error = QStringLiteral("\u202Egnp.exe ") + QString(5'000'000, QLatin1Char('e'));
        HistoryEntry oversized = entryOfMode(ToolMode::zezurezez, QStringLiteral("j2"), 0);
        // Long enough to be refused as a result. Unlike an overlong error, it is not shortened:
        // the output is dropped and the job turns into a failed one with a fixed message, keeping
        // its id.
        oversized.work.result.output = QString(30'000, QLatin1Char('o'));
        StoredWorkspace workspace;
        workspace.accountID = QStringLiteral("acct");
        workspace.savedAt = kNowMidSecond;
        workspace.finished = failed.work;
        workspace.history = std::vector<HistoryEntry>{failed, oversized};

        const StoredWorkspace loaded = StoredWorkspace::fromJson(Json::parse(Json::compact(workspace.toJson())));
        // The direction override U+202E is gone and does not count towards the length. "gnp.exe "
        // has 8 characters, and with 292 letters that makes 300, followed by an ellipsis to mark
        // the cut.
        const QString shown = QStringLiteral("gnp.exe ") + QString(292, QLatin1Char('e')) + QChar(0x2026);
        QCOMPARE(loaded.finished->result.error, std::optional(shown));
        QCOMPARE(loaded.history->at(0).work.result.error, std::optional(shown));
        const JobResult& refused = loaded.history->at(1).work.result;
        QCOMPARE(refused.status, QStringLiteral("failed"));
        QCOMPARE(refused.error, std::optional(QStringLiteral("The service sent a result too long to show.")));
        QCOMPARE(refused.output, std::nullopt);
        QCOMPARE(refused.id, QStringLiteral("j2"));
    }

    // The account id is present throughout; documents and savedAt are shown to be required, though
    // the documents may be empty. Unknown keys are ignored.
    void workspaceDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("minimal") << QByteArray(R"({"accountID":"a","documents":{},"savedAt":0,"extra":1})") << true;
        // For optional fields null means absent, unlike the savedAt of a history entry, where null
        // is refused.
        QTest::newRow("nulls are absent")
            << QByteArray(R"({"accountID":"a","documents":{},"savedAt":0,"mode":null,"history":null})") << true;
        QTest::newRow("no documents") << QByteArray(R"({"accountID":"a","savedAt":0})") << false;
        QTest::newRow("no savedAt") << QByteArray(R"({"accountID":"a","documents":{}})") << false;
        QTest::newRow("bad document") << QByteArray(R"({"accountID":"a","documents":{"ravizezu":1},"savedAt":0})")
                                      << false;
        QTest::newRow("unknown mode") << QByteArray(R"({"accountID":"a","documents":{},"savedAt":0,"mode":"x"})")
                                      << false;
        // An optional field may be left out, but one that is present must have the right type: the
        // text "yes" is not taken for true.
        QTest::newRow("wrong-typed flag")
            << QByteArray(R"({"accountID":"a","documents":{},"savedAt":0,"translationEnabled":"yes"})") << false;
        // The entry has no work, and that one bad entry makes the whole workspace fail to decode;
        // it is not skipped.
        QTest::newRow("bad history entry")
            << QByteArray(R"({"accountID":"a","documents":{},"savedAt":0,"history":[{"savedAt":1}]})") << false;
    }

    void workspaceDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QCOMPARE(decodes<StoredWorkspace>(json), accepted);
    }
};

// The moc file included after this is needed because the Q_OBJECT class is defined in a source
// file and not in a header, so its meta-object code has to be compiled here, after the class.
LORVANE_TEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
