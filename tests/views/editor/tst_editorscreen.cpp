// The editor screen: which elements show for a state and how its controls are enabled (one table over the pure
// rules), the order of the column as laid out, what its own controls write into the state, and the review of a
// captured area with its Cancel and Recognize.
#include "views/editor/CaptureConfirmation.h"
#include "views/editor/DocumentEditor.h"
#include "views/editor/EditorColumn.h"
#include "views/editor/EditorScreen.h"
#include "views/editor/EditorScreenRules.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "views/Motion.h"
#include "views/brand/menus/BrandMenu.h"
#include "views/brand/menus/BrandPopup.h"
#include "views/brand/controls/BrandSegments.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/panel/PanelColumn.h"

#include "text/capture/OCRError.h"

#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/TextSamples.h"

#include <QCoro/QCoroSignal>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <memory>

using namespace lorvane;
using EditorScreenRules::DraftAssessment;
using ScreenLayout = EditorScreenRules::Layout;
using ScreenSnapshot = EditorScreenRules::Snapshot;

// Tests the editor screen on two levels. The pure rules get a hand-built snapshot and their layout
// is compared as text, while the widget tests build real screens on an AppState, change that state
// or press controls, and look at geometry, visibility, pixels or the state written back. A fresh
// state, client and preferences file stand behind each test row, made in init() and taken down in
// cleanup(). Widget checks that depend on the screen following the state poll with QTRY macros,
// whereas what a control writes into the state is mostly read straight after the press. The two
// metatype declarations let snapshots and layouts travel as columns of the data tables.
Q_DECLARE_METATYPE(lorvane::EditorScreenRules::Snapshot)
Q_DECLARE_METATYPE(lorvane::EditorScreenRules::Layout)

namespace {
using test::words;

/// Holds a task until the test opens it. A signal of our own: a queued wait on a Qt signal that carries a
/// private tag (QTimer::timeout) hands the waiting slot a null argument.
class Gate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    // Emitting wakes only a coroutine that is already waiting at that moment, so a test must first
    // see that its task has started and then emit. The same gate can serve several runs, one
    // emission for each.
    void opened();
};

/// One line per value, so a failed comparison names the element that differs.
QString describe(const ScreenLayout& l)
{
    // Spells a bool as a word, so that a mismatch reads as "switch yes, enabled no" in the failure
    // output.
    const auto flag = [](bool value) { return value ? QStringLiteral("yes") : QStringLiteral("no"); };
    // Two values are named and whatever remains reads as "not assessed". A further enum value
    // would fall into that last branch and need a case of its own here.
    const QString draft = l.draftAssessment == DraftAssessment::none      ? QStringLiteral("none")
                          : l.draftAssessment == DraftAssessment::summary ? QStringLiteral("summary")
                                                                          : QStringLiteral("not assessed");
    // The layout rows are compared through this text alone. A field added to the layout therefore
    // has to get a line here, or a difference in it goes unnoticed.
    return QStringList{
        QStringLiteral("title ") + l.title,
        QStringLiteral("language enabled ") + flag(l.languageEnabled),
        QStringLiteral("switch ") + flag(l.showSwitch) + QStringLiteral(", enabled ") + flag(l.switchEnabled),
        QStringLiteral("preview ") + flag(l.showPreview),
        QStringLiteral("hint ") + flag(l.showHint),
        QStringLiteral("step list ") + flag(l.zezurezezRunning),
        QStringLiteral("editor blur %1 opacity %2 input %3")
            .arg(l.editorBlur)
            .arg(l.editorOpacity)
            .arg(flag(l.editorTakesInput)),
        QStringLiteral("progress card ") + flag(l.showProgressCard),
        QStringLiteral("assessment ") + flag(l.showAssessment),
        QStringLiteral("draft assessment ") + draft,
        QStringLiteral("generation time ") + l.generationTime.value_or(QStringLiteral("none")),
        QStringLiteral("error ") + flag(l.showError),
        QStringLiteral("reduced motion %1 card offset %2").arg(flag(l.reducedMotion)).arg(l.cardOffset),
    }
        .join(QLatin1Char('\n'));
}

// The mode stays at the snapshot's default, which the table expects to be ravizezu. The default of
// 120 words lies above the 50-word limit, so rows that are not about the hint do not get one.
ScreenSnapshot ravizezuText(qint64 words = 120)
{
    ScreenSnapshot s;
    s.wordCount = words;
    return s;
}

// Sets the mode explicitly, since the snapshot's default is the other tool. The count is again
// above the hint limit, and a row that wants a short text overwrites it.
ScreenSnapshot zezurezezText()
{
    ScreenSnapshot s;
    s.mode = ToolMode::zezurezez;
    s.wordCount = 120;
    return s;
}

// Takes its argument by value and copies the mode into the pending job at the moment of the call.
// A row that wants the job and the tool on screen to differ must change the mode afterwards.
ScreenSnapshot running(ScreenSnapshot s)
{
    s.pending = s.mode;
    s.busy = true;
    return s;
}

// The default of 4.26 seconds is chosen to need rounding: the rows expect "4.3 s". Passing nullopt
// stands for a result that reports no time.
ScreenSnapshot completed(ScreenSnapshot s, bool analysis, std::optional<double> seconds = 4.26)
{
    s.resultStatus = QStringLiteral("completed");
    s.resultAnalysis = analysis;
    s.generationSeconds = seconds;
    return s;
}

// Builds on a completed snapshot without an analysis of the result itself, so what shows about the
// draft can come only from draftAnalysis and showOriginal. The generation time stays at 4.26 and
// is expected in each such row.
ScreenSnapshot rewritten(bool draftAssessed, bool showOriginal = false)
{
    ScreenSnapshot s = completed(zezurezezText(), false);
    s.hasRewrite = true;
    s.showOriginal = showOriginal;
    s.draftAnalysis = draftAssessed;
    return s;
}

/// The layout of a screen with text and no job, which each row changes where it differs.
ScreenLayout idle(ToolMode mode = ToolMode::ravizezu)
{
    // Everything but the title is left at the layout's own defaults, which thereby count as the
    // resting state. Changing a default in the rules changes what all the rows built on this
    // expect.
    ScreenLayout l;
    l.title = mode == ToolMode::ravizezu ? QStringLiteral("AI Ravizezu") : QStringLiteral("Zezurezez");
    return l;
}

// Covers just the three locks that a pending job brings. The progress elements are left to the
// row, because a job that waits for a retry is locked without showing progress.
ScreenLayout pendingLayout(ScreenLayout l)
{
    l.languageEnabled = false;
    l.switchEnabled = false;
    l.editorTakesInput = false;
    return l;
}

// The id is set by hand to the one that resultOf() uses, so that a job and a result put into the
// same state belong together.
PendingJob jobIn(ToolMode mode)
{
    PendingJob job = PendingJob::fromMode(mode, RichDocument::fromText(QStringLiteral("text")), QStringLiteral("auto"),
                                          std::nullopt, QStringLiteral("a"), std::nullopt);
    job.id = QStringLiteral("job-1");
    return job;
}

// Only the score varies between callers; the count of 120 is a filler that does not depend on the
// text in the state.
Assessment assessmentScored(double score)
{
    Assessment assessment;
    assessment.score = score;
    assessment.word_count = 120;
    return assessment;
}

/// The elements of the screen that are shown, from top to bottom as laid out.
QStringList shownFromTop(const EditorScreen& screen)
{
    // Only direct children of the screen are looked at, so nested widgets do not appear in the
    // list. isVisibleTo() asks about the child relative to the screen, and the height check drops
    // elements that are collapsed to nothing though not hidden.
    QList<const QWidget*> shown;
    for (const QObject* child : screen.children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (widget && widget->isVisibleTo(&screen) && widget->height() > 0)
            shown << widget;
    }
    // The order of children() is the order in which they were parented or raised, not their place
    // on screen, so the list is sorted by the top edge before it is read.
    std::sort(shown.begin(), shown.end(), [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    QStringList names;
    // Starting at -1 lets the first element sit at y = 0 without counting as an overlap.
    int bottom = -1;
    for (const QWidget* widget : shown) {
        // Laid out one below the other, never overlapping.
        if (widget->y() < bottom)
            return {QStringLiteral("%1 overlaps the element above").arg(widget->objectName())};
        // QRect::bottom() is the last pixel row inside the widget. An element at y = 0 with a
        // height of 40 ends at 39, and a neighbour that starts at 40 passes.
        bottom = widget->geometry().bottom();
        names << widget->objectName();
    }
    return names;
}

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// "_data". Those data slots run before init(), so they may store values and functions but must not
// touch the state.
class TestEditorScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Declared before the state, which is given a raw pointer to it. Members are destroyed in
    // reverse order, so the client outlives the state even without cleanup().
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;

    // Valid only between init() and cleanup(), because outside them the pointer is null. Row
    // functions that need the state therefore get the test object and call this when they run.
    AppState& state() { return *m_state; }

    // The id equals the one from jobIn(). Output, analysis and metadata stay unset, and each test
    // adds only what it is about.
    JobResult resultOf(const QString& status)
    {
        JobResult result;
        result.id = QStringLiteral("job-1");
        result.status = status;
        return result;
    }

    // Leaves the state as after a finished rewrite with a single draft, the rewrite in view and a
    // time of 3 seconds. With an assessment the draft's own one is shown; with nullopt the note
    // that it was not assessed takes its place. The 80 words of input keep the text over the hint
    // limit.
    void rewrite(std::optional<Assessment> draftAnalysis)
    {
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(words(80)));
        JobResult result = resultOf(QStringLiteral("completed"));
        result.output = QStringLiteral("The rewrite.");
        Draft draft;
        draft.id = QStringLiteral("d1");
        draft.text = QStringLiteral("The rewrite.");
        draft.analysis = draftAnalysis;
        result.metadata = JobMetadata{};
        result.metadata->alternatives = std::vector<Draft>{draft};
        result.metadata->timing = Timing{3.0, std::nullopt, std::nullopt};
        state().setResult(result);
        state().setShowOriginal(false);
    }

private Q_SLOTS:
    // Test mode moves the standard locations to separate test directories, so that a run does not
    // read or write the settings and data of the user who starts it.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before every test function and again before every data row, so no row sees what an
    // earlier one left in the state or the preferences.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // The directory has to exist first, as the preferences file lies inside it. Tests may then
        // write the language or the animations preference without reaching the next row.
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        // Several tests compare English labels or look a menu row up by its English name, so the
        // language must not depend on the machine.
        Preferences::setUiLanguage(QStringLiteral("en"));
        Platform::install(testPlatform());
        // The screen takes its end states at once; the animations are the same code with a duration.
        Motion::setSystemReduced(true);
        // The client points at the local machine, and the tests put jobs and results into the
        // state by hand instead of waiting for a server.
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        // The account carries the same "a" that jobIn() passes to its pending jobs.
        state().setAccount(test::accountOf(QStringLiteral("a")));
        Brand::setApplicationScheme(ColorScheme::light);
    }

    void cleanup()
    {
        // The state goes before the client because it was built with a pointer to it.
        m_state.reset();
        m_client.reset();
        Motion::setSystemReduced(false);
        Platform::install({});
        // The preferences let go of the file before the temporary directory that holds it is
        // deleted.
        Preferences::useFile({});
        m_home.reset();
    }

    void layout_data()
    {
        QTest::addColumn<ScreenSnapshot>("snapshot");
        QTest::addColumn<ScreenLayout>("expected");

        // One layout and one snapshot are reused down the table. A row that begins with an
        // assignment starts afresh, while one that sets only single fields inherits the rest from
        // the row above, so moving or inserting rows can change what the later ones expect.
        ScreenLayout l;
        QTest::newRow("empty Ravizezu text: no hint") << ravizezuText(0) << idle();
        // The comma operator makes this a reset and a change in one statement. The same layout
        // then serves the rows with 1 and 49 words, the two ends of the range that shows the hint.
        l = idle(), l.showHint = true;
        QTest::newRow("one word: hint") << ravizezuText(1) << l;
        QTest::newRow("49 words: hint") << ravizezuText(49) << l;
        QTest::newRow("50 words: no hint") << ravizezuText(50) << idle();
        ScreenSnapshot s = zezurezezText();
        s.wordCount = 10;
        // Ten words would bring the hint for the other tool, so this row shows that the mode
        // matters as well as the count.
        QTest::newRow("the Zezurezez never hints") << s << idle(ToolMode::zezurezez);

        s = ravizezuText(), s.busy = true;
        // With no pending job nothing is locked either: the expected layout is the plain idle one,
        // though busy is set.
        QTest::newRow("busy without a job: no progress at all") << s << idle();
        l = pendingLayout(idle()), l.showProgressCard = true;
        QTest::newRow("check running: progress card, editor untouched but deaf") << running(ravizezuText()) << l;
        // While a rewrite runs the editor stays visible underneath, blurred by 3 and at an opacity
        // of 0.16. The progress card is not expected here, as it belongs to the other tool.
        l = pendingLayout(idle(ToolMode::zezurezez)), l.zezurezezRunning = true, l.editorBlur = 3,
        l.editorOpacity = 0.16;
        QTest::newRow("rewrite running: step list over a blurred, faded editor") << running(zezurezezText()) << l;
        s = running(zezurezezText()), s.reduceMotion = true;
        // Continues from the layout of the running rewrite. Only the blur goes to 0, while the
        // opacity of 0.16 remains, so the text still fades when motion is reduced.
        l.editorBlur = 0, l.reducedMotion = true, l.cardOffset = 0;
        QTest::newRow("rewrite running, desktop reduces motion: no blur") << s << l;
        s = running(zezurezezText()), s.disableAnimations = true;
        // Inherits reducedMotion and the offset of 0 from the row above and only puts the blur
        // back. The two settings thus agree on movement and differ on blur alone.
        l.editorBlur = 3;
        QTest::newRow("rewrite running, animations off: blur kept, no offsets") << s << l;
        // The mode is changed after running() has stored the pending tool. The title follows the
        // mode on screen, while the kind of progress follows the job: title "Zezurezez", yet the
        // progress card and no step list.
        s = running(ravizezuText()), s.mode = ToolMode::zezurezez;
        l = pendingLayout(idle(ToolMode::zezurezez)), l.showProgressCard = true;
        QTest::newRow("the pending job's tool decides, not the one on screen") << s << l;
        // The job is still pending but nothing works on it, so the three locks stay while step
        // list, blur and fade are all absent.
        s = running(zezurezezText()), s.busy = false;
        QTest::newRow("job waiting for a retry: no progress, still locked")
            << s << pendingLayout(idle(ToolMode::zezurezez));

        l = idle(), l.showAssessment = true, l.generationTime = QStringLiteral("4.3 s");
        QTest::newRow("completed check: assessment and time") << completed(ravizezuText(), true) << l;
        // The result is complete and has both an analysis and a time, and busy is false. The
        // pending job alone is enough to hold both back.
        s = completed(ravizezuText(), true), s.pending = ToolMode::ravizezu;
        QTest::newRow("a result under a pending job shows neither") << s << pendingLayout(idle());
        l = idle(), l.generationTime = QStringLiteral("4.3 s");
        QTest::newRow("completed without an assessment: time only") << completed(ravizezuText(), false) << l;
        // The analysis flag is still set, so it is the status that hides the assessment. The time
        // does not depend on the status in the same way.
        s = completed(ravizezuText(), true), s.resultStatus = QStringLiteral("failed");
        QTest::newRow("failed with a time: no assessment, time shown") << s << l;
        // The expectation is built by a lambda called on the spot, which leaves the shared layout
        // unchanged for the rows that follow.
        QTest::newRow("no time reported: no line") << completed(ravizezuText(), true, std::nullopt) << [] {
            ScreenLayout assessed = idle();
            assessed.showAssessment = true;
            return assessed;
        }();

        l = idle(ToolMode::zezurezez), l.showSwitch = true, l.draftAssessment = DraftAssessment::summary,
        l.generationTime = QStringLiteral("4.3 s");
        QTest::newRow("rewrite shown: switch and the draft's assessment") << rewritten(true) << l;
        // This row and the one after it change only the draft's field. The switch and the time
        // stay expected, so they depend neither on an assessment nor on which text is in view.
        l.draftAssessment = DraftAssessment::notAssessed;
        QTest::newRow("rewrite without assessment: the note") << rewritten(false) << l;
        l.draftAssessment = DraftAssessment::none;
        QTest::newRow("original shown: switch, no draft assessment") << rewritten(false, true) << l;

        s = ravizezuText(), s.error = true, s.capturePreview = true;
        l = idle(), l.showError = true, l.showPreview = true;
        QTest::newRow("error and preview") << s << l;
    }

    void layout()
    {
        QFETCH(ScreenSnapshot, snapshot);
        QFETCH(ScreenLayout, expected);
        // Both sides go through describe(), so a failure shows readable lines instead of two
        // values that Qt Test cannot print.
        QCOMPARE(describe(EditorScreenRules::layout(snapshot)), describe(expected));
    }

    void generationTime_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("rounded to one digit") << 12.345 << "en"
                                              << "12.3 s";
        // German and Ukrainian locales write a decimal comma. These rows would fail if the number
        // were formatted with the default locale instead of a fixed one.
        QTest::newRow("a full stop in German too") << 12.345 << "de"
                                                   << "12.3 s";
        // 0.96 rounds up to 1.0 at one digit, so the row covers both the carry into whole seconds
        // and the digit that has to stay after it.
        QTest::newRow("a full stop in Ukrainian too") << 0.96 << "uk"
                                                      << "1.0 s";
        QTest::newRow("whole seconds keep their digit") << 3.0 << "fr"
                                                        << "3.0 s";
    }

    void generationTime()
    {
        QFETCH(double, seconds);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        Preferences::setUiLanguage(language);
        // A default-constructed QLocale is a copy of the current default. It is taken before the
        // change so that the tests that follow get the process-wide setting back.
        const QLocale before;
        QLocale::setDefault(QLocale(language));
        QCOMPARE(EditorScreenRules::generationTime(seconds), expected);
        QLocale::setDefault(before);
    }

    void snapshotReadsTheResult()
    {
        // A finished rewrite with an output but no drafts: there is no best draft, so nothing to assess.
        state().choose(ToolMode::zezurezez);
        // The result as a whole has an analysis of 0.4 while there is no draft. The checks below
        // keep the two apart: resultAnalysis is true, draftAnalysis is false, and the layout says
        // "not assessed" instead of falling back on the result's own score.
        JobResult result = resultOf(QStringLiteral("completed"));
        result.output = QStringLiteral("Rewritten text.");
        result.analysis = assessmentScored(0.4);
        state().setResult(result);
        state().setShowOriginal(false);
        ScreenSnapshot s = ScreenSnapshot::of(state(), false, false);
        QVERIFY(s.hasRewrite);
        QVERIFY(s.resultAnalysis);
        QVERIFY(!s.draftAnalysis);
        QVERIFY(!s.generationSeconds);
        QCOMPARE(EditorScreenRules::layout(s).draftAssessment, DraftAssessment::notAssessed);

        rewrite(assessmentScored(0.1));
        // The same state now holds a draft with an assessment and a timing of 3.0, and both arrive
        // in the snapshot. The second argument comes back as reduceMotion.
        s = ScreenSnapshot::of(state(), true, false);
        QVERIFY(s.draftAnalysis);
        QCOMPARE(s.generationSeconds, std::optional<double>(3.0));
        QVERIFY(s.reduceMotion);
    }

    void columnOrder_data()
    {
        // A row carries a function instead of a state, because the state for the row does not
        // exist yet when the table is filled. The function receives the test object and works on
        // the state that init() has made by then.
        QTest::addColumn<std::function<void(TestEditorScreen&)>>("prepare");
        QTest::addColumn<QStringList>("expected");
        // The four words are few enough for the hint, and job and busy together bring the progress
        // card. With preview and error added, this row checks the longest order for this tool.
        QTest::newRow("short text with a preview, a check running")
            << std::function<void(TestEditorScreen&)>([](TestEditorScreen& t) {
                   t.state().setInput(RichDocument::fromText(QStringLiteral("A few words only.")));
                   t.state().setCapturePreview(QImage(40, 20, QImage::Format_RGB32));
                   t.state().setPending(jobIn(ToolMode::ravizezu));
                   t.state().setBusy(true);
                   t.state().setError(QStringLiteral("Server unavailable."));
               })
            << QStringList{"editorHeader",     "capturePreviewStrip", "shortTextHint", "editorCard",
                           "ravizezuProgress", "editorError",         "actionRow"};
        // Sixty words keep the hint away, and with no job pending the assessment and the time take
        // the place of the progress card, still above the error.
        QTest::newRow("check finished") << std::function<void(TestEditorScreen&)>([](TestEditorScreen& t) {
            t.state().setInput(RichDocument::fromText(words(60)));
            JobResult result = t.resultOf(QStringLiteral("completed"));
            result.analysis = assessmentScored(0.7);
            result.metadata = JobMetadata{};
            result.metadata->timing = Timing{2.0, std::nullopt, std::nullopt};
            t.state().setResult(result);
            t.state().setError(QStringLiteral("Server unavailable."));
        }) << QStringList{"editorHeader", "editorCard", "assessment", "generationTime", "editorError", "actionRow"};
        QTest::newRow("rewrite with an assessed draft and a preview")
            << std::function<void(TestEditorScreen&)>([](TestEditorScreen& t) {
                   t.rewrite(assessmentScored(0.1));
                   t.state().setCapturePreview(QImage(40, 20, QImage::Format_RGB32));
               })
            << QStringList{"editorHeader",   "textViewSwitch", "capturePreviewStrip", "editorCard", "draftAssessment",
                           "generationTime", "actionRow"};
        QTest::newRow("rewrite not assessed")
            << std::function<void(TestEditorScreen&)>([](TestEditorScreen& t) { t.rewrite(std::nullopt); })
            << QStringList{"editorHeader",     "textViewSwitch", "editorCard",
                           "draftNotAssessed", "generationTime", "actionRow"};
    }

    void columnOrder()
    {
        QFETCH(std::function<void(TestEditorScreen&)>, prepare);
        QFETCH(QStringList, expected);
        EditorScreen screen(state());
        // A plain label stands in for the action row. Its object name is what shownFromTop()
        // reports, so it has to match the last entry of each expected list.
        auto* actions = new QLabel(QStringLiteral("actions"));
        actions->setObjectName(QStringLiteral("actionRow"));
        screen.setActions(actions);
        screen.resize(640, 580);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The state changes only after the window is up, so the test covers the screen rearranging
        // itself and not just its first layout.
        prepare(*this);
        QTRY_COMPARE(shownFromTop(screen), expected);
        // The card takes the height the others leave.
        const QWidget* card = screen.findChild<QWidget*>(QStringLiteral("editorCard"));
        // bottom() is inclusive, so in a screen 580 pixels high the last row is 579. The actions
        // must end exactly there, whatever stands above them.
        QCOMPARE(actions->geometry().bottom(), screen.height() - 1);
        QVERIFY(card->height() > 200);
    }

    // The animations preference applies to the screen as soon as it is written, either way, while the screen
    // goes on refreshing for the text between.
    void followsTheAnimationsPreference()
    {
        // init() reports reduced motion for the whole system. That has to be lifted here, or the
        // layout would stay reduced whatever the preference says.
        Motion::setSystemReduced(false);
        EditorScreen screen(state());
        QVERIFY(!screen.currentLayout().reducedMotion);
        // The preference begins as off, so the three rounds switch it on, off and on again and
        // cover both directions.
        for (const bool disabled : {true, false, true}) {
            // Two words bring the hint and the empty text further down takes it away. Waiting for
            // each proves that the screen has refreshed, so the motion setting is checked across
            // real refreshes.
            state().setInput(RichDocument::fromText(QStringLiteral("Some text")));
            QTRY_COMPARE(screen.currentLayout().showHint, true);
            Preferences::setDisableAnimations(disabled);
            QTRY_COMPARE(screen.currentLayout().reducedMotion, disabled);
            // The offset has to be zero exactly when animations are disabled: a zero offset with
            // animations on fails just as a remaining offset with them off does.
            QCOMPARE(screen.currentLayout().cardOffset == 0, disabled);
            state().setInput(RichDocument::fromText(QString()));
            QTRY_COMPARE(screen.currentLayout().showHint, false);
            QCOMPARE(screen.currentLayout().reducedMotion, disabled);
        }
    }

    void controlsWriteTheState()
    {
        EditorScreen screen(state());
        screen.show();

        auto* language = screen.findChild<BrandMenu<QString>*>(QStringLiteral("documentLanguageMenu"));
        QVERIFY(language);
        QCOMPARE(language->selection(), QStringLiteral("auto"));
        // Choosing a row writes its code into the state; a change there is shown.
        language->openList();
        // The rows are buttons inside the popup, so they are searched for there after the list has
        // been opened. They share one object name, which is why the wanted one is picked by its
        // accessible name.
        const auto rows = language->popup()->findChildren<QAbstractButton*>(QStringLiteral("brandMenuRow"));
        const auto english = std::find_if(rows.begin(), rows.end(), [](const QAbstractButton* row) {
            return row->accessibleName() == QStringLiteral("English");
        });
        // Stops the test before the iterator is dereferenced, if no row has that name.
        QVERIFY(english != rows.end());
        QTest::mouseClick(*english, Qt::LeftButton);
        QCOMPARE(state().language(), QStringLiteral("en"));
        state().setLanguage(QStringLiteral("uk"));
        // The way from the state back to the menu is polled, while the way from the click into the
        // state is expected to be finished when the click returns.
        QTRY_COMPARE(language->selection(), QStringLiteral("uk"));

        rewrite(std::nullopt);
        auto* textView = screen.findChild<BrandSegments<bool>*>(QStringLiteral("textViewSwitch"));
        QTRY_VERIFY(textView->isVisible());
        QCOMPARE(textView->selection(), false);
        // The control's own signals are emitted in place of a mouse click, first the pressed
        // segment and then the choice. Segment 0 is the original, since showOriginal() has to be
        // true afterwards.
        Q_EMIT textView->segmentPressed(0);
        Q_EMIT textView->chosen();
        QVERIFY(state().showOriginal());
        // The draft had no assessment, so the note was due while the rewrite was shown. With the
        // original in view it has to go, as the rules table expects.
        QTRY_VERIFY(!screen.findChild<QWidget*>(QStringLiteral("draftNotAssessed"))->isVisible());

        state().setCapturePreview(QImage(40, 20, QImage::Format_RGB32));
        auto* hide = screen.findChild<QAbstractButton*>(QStringLiteral("hidePreviewButton"));
        QTRY_VERIFY(hide->isVisible());
        QCOMPARE(hide->accessibleName(), QStringLiteral("Hide preview"));
        // The click lands near the button's corner instead of its middle, so the button has to
        // react over its area and not only on its symbol.
        QTest::mouseClick(hide, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!state().capturePreview());
        QTRY_VERIFY(!screen.findChild<QWidget*>(QStringLiteral("capturePreviewStrip"))->isVisible());
    }

    void aPendingJobLocksTheScreen_data()
    {
        QTest::addColumn<ToolMode>("mode");
        QTest::addColumn<bool>("stepList");
        QTest::newRow("check") << ToolMode::ravizezu << false;
        QTest::newRow("rewrite") << ToolMode::zezurezez << true;
    }

    void aPendingJobLocksTheScreen()
    {
        QFETCH(ToolMode, mode);
        QFETCH(bool, stepList);
        EditorScreen screen(state());
        auto* editor = new QTextEdit;
        screen.setEditorCard(editor);
        screen.resize(640, 580);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QWidget* card = screen.findChild<QWidget*>(QStringLiteral("editorCard"));
        // Taken while the screen is idle and used again during the job and after it, so the three
        // hit tests ask about the same point.
        const QPoint middle = card->geometry().center();
        // The widget under the point may be a child of the text edit, such as its viewport, so the
        // check asks about ancestry and not about identity. It also proves that the point really
        // reaches the editor before the lock.
        QVERIFY(editor->isAncestorOf(screen.childAt(middle)));

        state().choose(mode);
        state().setPending(jobIn(mode));
        state().setBusy(true);
        auto* language = screen.findChild<QWidget*>(QStringLiteral("documentLanguageMenu"));
        QTRY_VERIFY(!language->isEnabled());
        // Clicks on the text go nowhere while the job runs.
        QWidget* hit = screen.childAt(middle);
        // Both outcomes count as locked: no widget at the point, or one that lies outside the
        // editor, such as an overlay.
        QVERIFY(!hit || !editor->isAncestorOf(hit));
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("stepListOverlay"))->isVisible(), stepList);
        // Compared without waiting, because init() has reduced motion and the overlay then takes
        // its end state at once.
        QCOMPARE(screen.stepListProgress(), stepList ? 1.0 : 0.0);
        QCOMPARE(screen.findChild<QWidget*>(QStringLiteral("ravizezuProgress"))->isVisible(), !stepList);

        state().setBusy(false);
        // Busy and the pending job are both cleared, since a pending job on its own would keep the
        // screen locked.
        state().setPending(std::nullopt);
        QTRY_VERIFY(language->isEnabled());
        QVERIFY(editor->isAncestorOf(screen.childAt(middle)));
        QVERIFY(!screen.findChild<QWidget*>(QStringLiteral("stepListOverlay"))->isVisible());
    }

    void theStepListVeilsTheWholeCard_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::newRow("light") << ColorScheme::light;
        QTest::newRow("dark") << ColorScheme::dark;
    }

    // The card is a white page in every scheme and the veil is white too, so while a rewrite runs the card is
    // an even near-white from the format bar down to the bottom of the text, whatever the window behind it.
    void theStepListVeilsTheWholeCard()
    {
        QFETCH(ColorScheme, scheme);
        // The scheme is set for the application and also pinned to the screen further down, so the
        // result does not depend on the desktop's own setting.
        Brand::setApplicationScheme(scheme);
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(words(80)));
        EditorScreen screen(state());
        Brand::pinScheme(&screen, scheme);
        screen.setEditorCard(new DocumentEditor(state()));
        screen.resize(640, 580);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        state().setPending(jobIn(ToolMode::zezurezez));
        state().setBusy(true);
        // The picture is taken only at full progress. Halfway in, the veil would still let the
        // text through and the grey levels would mean nothing.
        QTRY_COMPARE(screen.stepListProgress(), 1.0);

        QImage picture(screen.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Brand::windowBackground(scheme));
        // DrawChildren alone leaves out the screen's own background, so wherever the children are
        // translucent the window colour filled in before shows through. In the dark scheme a veil
        // that is too thin thus turns up as a low grey level.
        screen.render(&picture, {}, {}, QWidget::DrawChildren);
        const QWidget* card = screen.findChild<QWidget*>(QStringLiteral("editorCard"));
        const QWidget* bar = screen.findChild<QWidget*>(QStringLiteral("formatBar"));
        QVERIFY(bar && bar->isVisible());
        // A column beside the steps, from the format bar through the text to the card's foot.
        const int x = card->geometry().right() - 20;
        // The two start at the opposite ends of the range, so the first pixel replaces both.
        int lightest = 0;
        int darkest = 255;
        // Staying one corner radius away from the top and the bottom keeps the card's edges out of
        // the measurement.
        for (int y = card->geometry().top() + EditorScreen::kCardRadius;
             y < card->geometry().bottom() - EditorScreen::kCardRadius; ++y) {
            const int level = qGray(picture.pixel(x, y));
            lightest = std::max(lightest, level);
            darkest = std::min(darkest, level);
        }
        QVERIFY2(darkest >= 245, qPrintable(QStringLiteral("darkest level %1").arg(darkest)));
        // The check on the darkest level still allows a spread of 10, from 245 to 255. This one is
        // stricter: levels of 246 and 253 pass the first and fail here, because a step of 7 counts
        // as uneven.
        QVERIFY2(lightest - darkest <= 6, qPrintable(QStringLiteral("levels %1 to %2").arg(darkest).arg(lightest)));
        Brand::setApplicationScheme(ColorScheme::light);
    }

    // The step list is a compact column in the middle of the card, spaced as it is on its own: spread over
    // the card, its title stood 103 points above the first step and its bar 75 above the hint.
    void theStepListStaysCompact_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("editor window") << QSize(640, 580);
        QTest::newRow("taller window") << QSize(680, 900);
    }

    void theStepListStaysCompact()
    {
        QFETCH(QSize, size);
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(words(80)));
        EditorScreen screen(state());
        screen.setEditorCard(new DocumentEditor(state()));
        screen.resize(size);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        PendingJob job = jobIn(ToolMode::zezurezez);
        job.id = QStringLiteral("job-1");
        state().setPending(job);
        JobResult running = resultOf(QStringLiteral("running"));
        // Progress and a status text are supplied so that the bar and the status line have
        // something to show, as the spacing is measured from both.
        running.progress = 40;
        state().setResult(running);
        state().setStatus(QStringLiteral("Waiting for a free slot…"));
        state().setBusy(true);
        QTRY_COMPARE(screen.stepListProgress(), 1.0);

        // Maps each element to the screen's coordinates, since they can have different parents and
        // their own positions could not be compared. A missing or hidden element gives a null
        // rectangle, which the check further down catches.
        const auto box = [&](const char* name) {
            const auto* widget = screen.findChild<QWidget*>(QString::fromLatin1(name));
            return widget && widget->isVisible() ? QRect(widget->mapTo(&screen, QPoint(0, 0)), widget->size())
                                                 : QRect();
        };
        const QRect status = box("humanizationStatus");
        const QRect first = box("humanizationStep0");
        const QRect second = box("humanizationStep1");
        const QRect bar = box("humanizationProgressBar");
        const QRect hint = box("humanizationHint");
        QVERIFY(!status.isNull() && !first.isNull() && !bar.isNull() && !hint.isNull());
        // The extra 1 makes up for the inclusive bottom(). A status line that ends at row 99 and a
        // first step that starts at row 120 have rows 100 to 119 between them, which is 20.
        QCOMPARE(first.top() - status.bottom() - 1, 20);
        QCOMPARE(second.top() - first.bottom() - 1, 17);
        QCOMPARE(hint.top() - bar.bottom() - 1, 20);
        // Centred in the card: as much room above the column as below it, give or take a pixel.
        const QRect card = box("editorCard");
        const QRect column = box("humanizationProgress");
        // An odd number of spare rows cannot be halved evenly, so a difference of one pixel is
        // accepted.
        QVERIFY(qAbs((column.top() - card.top()) - (card.bottom() - column.bottom())) <= 1);
    }

    void theCardsCornersAreRound_data()
    {
        QTest::addColumn<ColorScheme>("scheme");
        QTest::addColumn<bool>("running");
        QTest::newRow("light, editing") << ColorScheme::light << false;
        QTest::newRow("dark, editing") << ColorScheme::dark << false;
        QTest::newRow("dark, rewrite running") << ColorScheme::dark << true;
    }

    // The white page keeps the card's 12-point corners whatever lies over it (format bar, veil, blurred text):
    // nothing square shows outside the arc, and the arc itself is the page's.
    void theCardsCornersAreRound()
    {
        QFETCH(ColorScheme, scheme);
        QFETCH(bool, running);
        Brand::setApplicationScheme(scheme);
        // With reduced motion the rules set the blur to 0. Full motion is needed here so that the
        // running row really has blurred text over the corners, and the wait for a progress of 1.0
        // then covers the animation.
        Motion::setSystemReduced(false);
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(words(80)));
        EditorScreen screen(state());
        Brand::pinScheme(&screen, scheme);
        screen.setEditorCard(new DocumentEditor(state()));
        screen.resize(640, 580);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        if (running) {
            state().setPending(jobIn(ToolMode::zezurezez));
            state().setBusy(true);
            QTRY_COMPARE(screen.stepListProgress(), 1.0);
        }
        QImage picture(screen.size(), QImage::Format_ARGB32_Premultiplied);
        const QColor ground = Brand::windowBackground(scheme);
        // The known ground colour makes the pixels outside the arc predictable: where nothing of
        // the card is painted, the picture keeps exactly this colour.
        picture.fill(ground);
        screen.render(&picture, {}, {}, QWidget::DrawChildren);
        const QWidget* card = screen.findChild<QWidget*>(QStringLiteral("editorCard"));
        const QRect box(card->mapTo(&screen, QPoint(0, 0)), card->size());
        const int r = EditorScreen::kCardRadius;
        // Along the diagonal of each corner: the arc crosses it r·(1 − 1/√2) ≈ 3.5 pixels in.
        const QList<QPair<QPoint, QPoint>> corners{{box.topLeft(), {1, 1}},
                                                   {box.topRight(), {-1, 1}},
                                                   {box.bottomLeft(), {1, -1}},
                                                   {box.bottomRight(), {-1, -1}}};
        // Each corner is paired with the direction that leads into the card, so one loop serves
        // all four. From the bottom right corner, for instance, the step is (-1, -1).
        for (const auto& [corner, inwards] : corners) {
            // One pixel in on both axes lies before the arc, which begins about 3.5 pixels in, so
            // the ground must still show. The tolerance of 8 levels leaves room for the smoothed
            // edge.
            const QRgb outside = picture.pixel(corner + inwards * 1);
            QVERIFY2(
                qAbs(qGray(outside) - qGray(ground.rgb())) <= 8,
                qPrintable(QStringLiteral("corner %1,%2 is %3").arg(corner.x()).arg(corner.y()).arg(qGray(outside))));
            // With a radius of 12 this is 6 pixels in on both axes, past the arc, so the white
            // page must show here even in the dark scheme.
            const QRgb inside = picture.pixel(corner + inwards * (r / 2));
            QVERIFY2(qGray(inside) >= 235, qPrintable(QStringLiteral("inside %1").arg(qGray(inside))));
        }
        Motion::setSystemReduced(true);
        Brand::setApplicationScheme(ColorScheme::light);
    }

    void textsFollowTheInterfaceLanguage()
    {
        // Text, error and result are in the state before the screen is built, and the labels are
        // compared without waiting. The constructor itself therefore has to fill them in.
        state().setInput(RichDocument::fromText(QStringLiteral("Short.")));
        state().setError(QStringLiteral("Server unavailable."));
        JobResult result = resultOf(QStringLiteral("failed"));
        result.metadata = JobMetadata{};
        result.metadata->timing = Timing{12.345, std::nullopt, std::nullopt};
        state().setResult(result);
        EditorScreen screen(state());
        auto* time = screen.findChild<QLabel*>(QStringLiteral("generationTime"));
        auto* error = screen.findChild<QLabel*>(QStringLiteral("editorError"));
        auto* hint = screen.findChild<QLabel*>(QStringLiteral("shortTextHintText"));
        QCOMPARE(time->text(), QStringLiteral("Generation and checks: 12.3 s"));
        QCOMPARE(error->text(), QStringLiteral("Server unavailable."));
        QVERIFY(error->textInteractionFlags() & Qt::TextSelectableByMouse);

        Preferences::setUiLanguage(QStringLiteral("de"));
        QEvent change(QEvent::LanguageChange);
        // sendEvent() delivers directly and returns when the screen has handled the event, so the
        // texts can be compared on the next line.
        QCoreApplication::sendEvent(&screen, &change);
        QCOMPARE(time->text(), lorvane::tr(QStringLiteral("Generation and checks")) + QStringLiteral(": 12.3 s"));
        // tr() on both sides would also agree if a translation were missing and the source text
        // came back. This check and the one on the error below make sure that the text really
        // changed.
        QVERIFY(!time->text().startsWith(QStringLiteral("Generation")));
        QCOMPARE(error->text(), lorvane::tr(QStringLiteral("Server unavailable.")));
        QVERIFY(error->text() != QStringLiteral("Server unavailable."));
        QCOMPARE(hint->text(),
                 lorvane::tr(QStringLiteral("Add more text — from 50 words the estimate is more reliable.")));
        // The hint is one label to a screen reader, symbol and text together, in the interface language.
        QAccessibleInterface* hintFace = QAccessible::queryAccessibleInterface(hint->parentWidget());
        // No accessible children means that a screen reader does not meet the symbol and the text
        // as separate items. The name comes from the hint's parent widget, which has to follow the
        // language change too.
        QCOMPARE(hintFace->childCount(), 0);
        QCOMPARE(hintFace->text(QAccessible::Name), hint->text());
    }

    void theColumnHostsBothScreens()
    {
        PanelColumn panel(state());
        EditorColumn::install(panel, state());
        auto* screens = panel.findChild<QStackedWidget*>(QStringLiteral("panelScreens"));
        QVERIFY(qobject_cast<EditorScreen*>(panel.editorScreen()));
        QVERIFY(qobject_cast<CaptureConfirmation*>(panel.captureReview()));
        // The editor is in front until a capture waits for review. Setting one in the state is
        // enough to bring the other screen forward, with no call to the panel.
        QCOMPARE(screens->currentWidget(), panel.editorScreen());
        state().setCaptureReview(CapturedImage{QImage(30, 20, QImage::Format_RGB32), QByteArray("png")});
        QTRY_COMPARE(screens->currentWidget(), panel.captureReview());
    }

    void captureCancel_data()
    {
        QTest::addColumn<bool>("recognizing");
        QTest::newRow("idle: drops review and error") << false;
        QTest::newRow("recognizing: changes nothing") << true;
    }

    void captureCancel()
    {
        QFETCH(bool, recognizing);
        state().setCaptureReview(CapturedImage{QImage(30, 20, QImage::Format_RGB32), QByteArray("png")});
        state().setError(QStringLiteral("No text found."));
        // Set before the review is built, so its first appearance already has to match the running
        // recognition.
        state().setRecognizing(recognizing);
        CaptureConfirmation review(state());
        auto* cancel = review.findChild<QPushButton*>(QStringLiteral("captureCancelButton"));
        QCOMPARE(cancel->isEnabled(), !recognizing);
        // The review is never shown in this test, so isVisible() would be false in both rows.
        // isVisibleTo() tells whether the element would appear together with its parent.
        QCOMPARE(review.findChild<QWidget*>(QStringLiteral("recognitionProgress"))->isVisibleTo(&review), recognizing);
        // Even reached while disabled, the action keeps a running recognition's review.
        review.cancel();
        // Both values survive exactly when a recognition runs. When idle, cancel() clears the
        // review and the error together.
        QCOMPARE(state().captureReview().has_value(), recognizing);
        QCOMPARE(state().error().has_value(), recognizing);
    }

    void captureRecognize()
    {
        const QImage image(30, 20, QImage::Format_RGB32);
        state().setCaptureReview(CapturedImage{image, QByteArray("png")});
        CaptureConfirmation review(state());
        review.show();
        QVERIFY(QTest::qWaitForWindowExposed(&review));
        auto* recognize = review.findChild<QPushButton*>(QStringLiteral("recognizeButton"));
        auto* cancel = review.findChild<QPushButton*>(QStringLiteral("captureCancelButton"));
        auto* error = review.findChild<QLabel*>(QStringLiteral("captureError"));

        Gate gate;
        int calls = 0;
        bool fail = true;
        review.setRecognizer([&](QByteArray) -> QCoro::Task<OCRResult> {
            // Counted before the wait, so a second start would show at once and not only after the
            // gate has opened.
            ++calls;
            co_await qCoro(&gate, &Gate::opened);
            // Read after the wait, so the flag's value when the gate opens decides the outcome,
            // not its value at the start.
            if (fail)
                throw OCRError::empty();
            co_return OCRResult{image, QStringLiteral("Recognised text"), {}};
        });

        // Ctrl+Return starts it; while it runs, both buttons are off and a second press does nothing.
        QTest::keyClick(&review, Qt::Key_Return, Qt::ControlModifier);
        // The key press runs the recognizer up to its first wait before it returns, which is why
        // the count can be checked without polling.
        QCOMPARE(calls, 1);
        QVERIFY(state().recognizing());
        QTRY_VERIFY(!recognize->isEnabled() && !cancel->isEnabled());
        QVERIFY(review.findChild<QWidget*>(QStringLiteral("recognitionProgress"))->isVisible());
        QTest::keyClick(&review, Qt::Key_Return, Qt::ControlModifier);
        // Calls the action directly, past the disabled button and the shortcut. The action itself
        // has to refuse while a recognition runs.
        review.recognize();
        QCOMPARE(calls, 1);

        // A failure leaves the review with its message, and both buttons back.
        Q_EMIT gate.opened();
        // The task resumes through the event loop, so the end of the recognition is polled. Only
        // then are the review, the message and the buttons looked at.
        QTRY_VERIFY(!state().recognizing());
        QVERIFY(state().captureReview());
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->text(), QString::fromUtf8(OCRError::empty().what()));
        QVERIFY(recognize->isEnabled() && cancel->isEnabled());

        fail = false;
        QTest::mouseClick(recognize, Qt::LeftButton);
        // The second run must have reached its wait before the gate opens again, since an earlier
        // emission would be lost and the task would never end.
        QCOMPARE(calls, 2);
        // Checked while the second run is still held at the gate: the old message goes when a new
        // attempt starts, not when it succeeds.
        QTRY_VERIFY(!error->isVisible());
        Q_EMIT gate.opened();
        // Success drops the review and puts the recognised text into the editor's input, in
        // contrast to the failure above, which kept the review.
        QTRY_VERIFY(!state().captureReview());
        QCOMPARE(state().input().toPlainText(), QStringLiteral("Recognised text"));
    }
};

LORVANE_TEST_MAIN(TestEditorScreen)
#include "tst_editorscreen.moc"
