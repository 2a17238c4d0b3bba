/*
 * Checks how a pending job, its latest result and the app's flags become progress steps, a bar
 * share, titles and popover content. The first tests call the deciding functions with plain
 * values; the rest build a widget on an AppState, change that state and read child widgets found
 * by object name. Each run gets a fresh AppState, while the client, the preferences, the motion
 * switches and the colour scheme are shared by the whole run. Text present when a view is built is
 * compared at once, but the effect of a later state change is awaited with the QTRY macros, which
 * keep the event loop running.
 */
#include "views/Motion.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/progress/ActivitySpinner.h"
#include "views/progress/HumanizationProgress.h"
#include "views/progress/HumanizationStep.h"
#include "views/progress/InlineTaskProgress.h"
#include "views/progress/TaskPopoverView.h"
#include "views/progress/TaskProgress.h"

#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <limits>
#include <memory>

using namespace lorvane;

namespace {

using OptionalJob = std::optional<PendingJob>;
using OptionalResult = std::optional<JobResult>;
using States = QList<WorkStepState>;
using OptionalShare = std::optional<double>;

// Passing std::nullopt as id makes a job that has not been submitted yet. The id is set afterwards
// because fromMode is not given one.
OptionalJob jobOf(std::optional<QString> id, ToolMode mode = ToolMode::zezurezez)
{
    PendingJob job = PendingJob::fromMode(mode, RichDocument::fromText(QStringLiteral("Text")), QStringLiteral("auto"),
                                          std::nullopt, QStringLiteral("account"), std::nullopt);
    job.id = id;
    return job;
}

// Progress is in percent and may be left out. The return type is the optional itself, so a call
// can be streamed straight into an OptionalResult column.
OptionalResult stepResultOf(const QString& id, const QString& status, std::optional<double> progress = std::nullopt)
{
    JobResult result;
    result.id = id;
    result.status = status;
    result.progress = progress;
    return result;
}

// Dereferencing is valid because stepResultOf returns a filled optional on its only path.
FinishedWork finishedOf(ToolMode mode, const QString& status)
{
    return FinishedWork{mode, RichDocument::fromText(QStringLiteral("Text")), QStringLiteral("auto"),
                        *stepResultOf(QStringLiteral("old"), status)};
}

// Used as the id of both job and result when the two belong together; "job-1" stands for some
// other job's result.
const QString kJob = QStringLiteral("job-7");
const QString kCompleted = QStringLiteral("completed");

} // namespace

// QtTest stores column values as metatypes. The macro specialises a Qt template, so it has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(OptionalJob)
Q_DECLARE_METATYPE(OptionalResult)
Q_DECLARE_METATYPE(OptionalShare)

class TaskProgressTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // QtTest runs init and cleanup around every test function, and again for each data row,
    // whereas initTestCase runs once.
    void init();
    void cleanup();

    // QtTest pairs a slot with its rows by name: steps_data fills the table, then steps runs once
    // per row.
    void steps_data();
    void steps();
    void stepTitles();
    void barValue_data();
    void barValue();
    void activityTitle_data();
    void activityTitle();

    void inlineProgressFollowsTheState();
    void humanizationProgressShowsStepsAndBar();
    void spinnerTurnsOnlyWithMotion();

    void popoverRunning();
    void popoverRunningWithoutBusyHasNoSpinner();
    void popoverErrorReplacesTheStatus();
    void popoverStopCallsTheHookUnlessCancelling();
    void popoverFinished_data();
    void popoverFinished();
    void popoverEmpty();
    void popoverMovesBetweenStates();
    void popoverStaysLight();

private:
    // Searches all descendants by object name, so renaming a widget breaks the test that looks for
    // it. A missing child aborts the run, because QVERIFY cannot leave a function that returns a
    // value, and a null pointer would crash the caller later with no hint of the name.
    template <typename T> T* child(QWidget& parent, const char* name)
    {
        auto* found = parent.findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no child %s", name);
        return found;
    }

    QTemporaryDir m_home;
    std::shared_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<APIClient> m_client;
    // Given a raw pointer to the client. Members are destroyed in reverse order, so being declared
    // after m_client keeps that pointer valid for the state's whole life.
    std::unique_ptr<AppState> m_state;
};

void TaskProgressTest::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Must come before the first preference is set, so that the language chosen next goes into the
    // temporary directory.
    Preferences::useFile(m_home.filePath(QStringLiteral("preferences.ini")));
    // The tests compare English wording literally, so the language cannot be left to the machine
    // they run on.
    Preferences::setUiLanguage(QStringLiteral("en"));
    m_secrets = std::make_shared<MemorySecretStore>();
    Platform::install(testPlatform(m_secrets));
    // The address is the local machine, so a stray request would not reach an outside server.
    m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
}

void TaskProgressTest::init()
{
    // Both switches outlive a test. spinnerTurnsOnlyWithMotion ends with animations disabled, for
    // example, and a later spinner would stand still without this reset.
    Motion::setSystemReduced(false);
    Preferences::setDisableAnimations(false);
    m_state = std::make_unique<AppState>(false, false, m_client.get());
    // Jobs run for a signed-in account.
    m_state->setAccount(test::accountOf(QStringLiteral("A")));
}

void TaskProgressTest::cleanup()
{
    // Views are locals of the test functions and are already gone here, so none outlives the state
    // it was built on.
    m_state.reset();
}

// Rows pin down when a result counts. Without a job, a completed result finishes all three steps
// whatever its id; with a job, it counts only if the ids match. A job that has an id completes
// step 0 and makes step 1 active even before any result arrives.
void TaskProgressTest::steps_data()
{
    QTest::addColumn<OptionalJob>("pending");
    QTest::addColumn<OptionalResult>("result");
    QTest::addColumn<States>("expected");

    using enum WorkStepState;
    // Streamed values must have exactly the column's type, so the empty case is a typed
    // OptionalJob and not a bare std::nullopt.
    const OptionalJob none;
    const OptionalJob unsubmitted = jobOf(std::nullopt);
    const OptionalJob submitted = jobOf(kJob);
    QTest::newRow("nothing") << none << OptionalResult() << States{active, waiting, waiting};
    QTest::newRow("completed, no job") << none << stepResultOf(kJob, kCompleted) << States{complete, complete, complete};
    QTest::newRow("failed, no job") << none << stepResultOf(kJob, QStringLiteral("failed"))
                                    << States{active, waiting, waiting};
    // The status comparison is case-sensitive: "Completed" leaves the steps at their start.
    QTest::newRow("status in other case")
        << none << stepResultOf(kJob, QStringLiteral("Completed")) << States{active, waiting, waiting};
    QTest::newRow("unsubmitted, nothing") << unsubmitted << OptionalResult() << States{active, waiting, waiting};
    QTest::newRow("unsubmitted, earlier job completed")
        << unsubmitted << stepResultOf(QStringLiteral("job-1"), kCompleted) << States{active, waiting, waiting};
    // A missing id and an empty id must not be taken as equal, or a result without an id would
    // finish a job that was never sent.
    QTest::newRow("unsubmitted, completed with empty id")
        << unsubmitted << stepResultOf(QString(), kCompleted) << States{active, waiting, waiting};
    QTest::newRow("submitted, nothing") << submitted << OptionalResult() << States{complete, active, waiting};
    QTest::newRow("submitted, other job completed")
        << submitted << stepResultOf(QStringLiteral("job-1"), kCompleted) << States{complete, active, waiting};
    // The 40 percent has no effect on the steps; only the bar uses it.
    QTest::newRow("submitted, same job running")
        << submitted << stepResultOf(kJob, QStringLiteral("running"), 40) << States{complete, active, waiting};
    QTest::newRow("submitted, same job completed")
        << submitted << stepResultOf(kJob, kCompleted) << States{complete, complete, complete};
}

void TaskProgressTest::steps()
{
    // The names fetched here must be spelled like the columns in steps_data, and the types must
    // match too.
    QFETCH(OptionalJob, pending);
    QFETCH(OptionalResult, result);
    QFETCH(States, expected);
    const auto steps = HumanizationStep::steps(pending, result);
    QCOMPARE(steps.size(), size_t(3));
    States states;
    for (size_t i = 0; i < steps.size(); ++i) {
        // Ids are zero-based positions. The step widgets count the same way, so
        // "humanizationStep2" is the third step, "Result ready".
        QCOMPARE(steps[i].id, int(i));
        states << steps[i].state;
    }
    QCOMPARE(states, expected);
}

void TaskProgressTest::stepTitles()
{
    const auto steps = HumanizationStep::steps(std::nullopt, std::nullopt);
    QCOMPARE(steps[0].title, QStringLiteral("Text received"));
    QCOMPARE(steps[1].title, QStringLiteral("Humanizing and checking"));
    QCOMPARE(steps[2].title, QStringLiteral("Result ready"));
}

// Percent becomes a share from 0 to 1: 42 gives 0.42, 150 is cut to 1.0 and -5 is raised to 0.0.
// An empty optional means there is no bar to show, which differs from 0.0, a bar that is shown but
// empty.
void TaskProgressTest::barValue_data()
{
    QTest::addColumn<OptionalJob>("pending");
    QTest::addColumn<OptionalResult>("result");
    QTest::addColumn<OptionalShare>("expected");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const OptionalJob submitted = jobOf(kJob);
    const QString running = QStringLiteral("running");
    QTest::newRow("42 %") << submitted << stepResultOf(kJob, running, 42) << OptionalShare(0.42);
    QTest::newRow("150 % is full") << submitted << stepResultOf(kJob, running, 150) << OptionalShare(1.0);
    QTest::newRow("-5 % is empty") << submitted << stepResultOf(kJob, running, -5) << OptionalShare(0.0);
    // NaN compares false with every bound, so a plain range check would let it through; the
    // expected share is 0.0.
    QTest::newRow("not a number is empty") << submitted << stepResultOf(kJob, running, nan) << OptionalShare(0.0);
    QTest::newRow("infinite is full") << submitted << stepResultOf(kJob, running, infinity) << OptionalShare(1.0);
    QTest::newRow("0 %") << submitted << stepResultOf(kJob, running, 0) << OptionalShare(0.0);
    QTest::newRow("100 %") << submitted << stepResultOf(kJob, running, 100) << OptionalShare(1.0);
    QTest::newRow("no progress") << submitted << stepResultOf(kJob, running) << OptionalShare();
    QTest::newRow("another job's result")
        << submitted << stepResultOf(QStringLiteral("job-1"), running, 42) << OptionalShare();
    QTest::newRow("unsubmitted job") << jobOf(std::nullopt) << stepResultOf(kJob, running, 42) << OptionalShare();
    // The same trap as in steps_data: an absent job id must not match an empty result id.
    QTest::newRow("unsubmitted job, empty result id")
        << jobOf(std::nullopt) << stepResultOf(QString(), running, 42) << OptionalShare();
    // Stricter than the steps: a result without a pending job never yields a share here, though a
    // completed one does finish the steps.
    QTest::newRow("no job") << OptionalJob() << stepResultOf(kJob, running, 42) << OptionalShare();
    QTest::newRow("no result") << submitted << OptionalResult() << OptionalShare();
}

void TaskProgressTest::barValue()
{
    QFETCH(OptionalJob, pending);
    QFETCH(OptionalResult, result);
    QFETCH(OptionalShare, expected);
    const auto share = TaskProgress::barValue(pending, result);
    // Presence is compared first and a mismatch ends the test, so both optionals hold a value when
    // they are dereferenced below. QCOMPARE allows doubles a tiny relative difference, so rounding
    // in the division by 100 does no harm.
    QCOMPARE(share.has_value(), expected.has_value());
    if (expected)
        QCOMPARE(*share, *expected);
}

// Order of precedence for the title: recognition first, then the mode of a pending job while busy,
// and the general "Processing…" for everything else.
void TaskProgressTest::activityTitle_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<OptionalJob>("pending");
    QTest::addColumn<bool>("recognizing");
    QTest::addColumn<QString>("title");

    // QtTest turns a streamed string literal into a QString, so these fit the title column without
    // a wrapper.
    QTest::newRow("nothing runs") << false << OptionalJob() << false << "Processing…";
    QTest::newRow("busy without a job") << true << OptionalJob() << false << "Processing…";
    QTest::newRow("check") << true << jobOf(kJob, ToolMode::ravizezu) << false << "Checking your text…";
    QTest::newRow("rewrite") << true << jobOf(kJob, ToolMode::zezurezez) << false << "Humanizing your text…";
    // Both the busy flag and a job are needed: the same job without the flag falls back to the
    // general title.
    QTest::newRow("job not busy") << false << jobOf(kJob, ToolMode::ravizezu) << false << "Processing…";
    QTest::newRow("recognition wins") << true << jobOf(kJob, ToolMode::ravizezu) << true << "Recognizing text…";
}

void TaskProgressTest::activityTitle()
{
    QFETCH(bool, busy);
    QFETCH(OptionalJob, pending);
    QFETCH(bool, recognizing);
    m_state->setBusy(busy);
    m_state->setPending(pending);
    m_state->setRecognizing(recognizing);
    // QTEST compares with the named column of the current row directly, which is why title is not
    // fetched above.
    QTEST(TaskProgress::activityTitle(m_state->activity()), "title");
}

void TaskProgressTest::inlineProgressFollowsTheState()
{
    // Set before the view exists, so the first comparisons show that the constructor reads the
    // current state and does not wait for a change.
    m_state->setStatus(QStringLiteral("Waiting for a free slot…"));
    InlineTaskProgress view(m_state.get());
    auto* title = child<QLabel>(view, "inlineTaskTitle");
    auto* status = child<QLabel>(view, "inlineTaskStatus");
    QCOMPARE(title->text(), QStringLiteral("Processing…"));
    QCOMPARE(status->text(), QStringLiteral("Waiting for a free slot…"));
    QCOMPARE(child<QLabel>(view, "inlineTaskHint")->text(),
             QStringLiteral("You can hide this window. Processing will continue."));

    // An error does not replace the progress text here.
    m_state->setPending(jobOf(kJob, ToolMode::ravizezu));
    m_state->setBusy(true);
    m_state->setError(QStringLiteral("The request could not be completed."));
    m_state->setStatus(QStringLiteral("Cancelling…"));
    // Only the title is polled. Once it has changed, the status label must already be up to date,
    // since both follow from the same round of state changes.
    QTRY_COMPARE(title->text(), QStringLiteral("Checking your text…"));
    QCOMPARE(status->text(), QStringLiteral("Cancelling…"));
    // The pending check and the busy flag are still set, so this also shows recognition overriding
    // them in the widget.
    m_state->setRecognizing(true);
    QTRY_COMPARE(title->text(), QStringLiteral("Recognizing text…"));
}

void TaskProgressTest::humanizationProgressShowsStepsAndBar()
{
    m_state->setPending(jobOf(kJob));
    // A finished result for job-1 while job-7 is pending, with 100 percent as the strongest
    // temptation to fill the bar.
    m_state->setResult(stepResultOf(QStringLiteral("job-1"), kCompleted, 100));
    HumanizationProgress view(m_state.get());
    auto* bar = child<TaskProgressBar>(view, "humanizationProgressBar");
    using enum WorkStepState;
    // The earlier job's completed result neither finishes the steps nor fills the bar.
    QCOMPARE(view.steps()[1].state, active);
    // The view is never shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the bar itself was hidden.
    QVERIFY(bar->isHidden());
    QCOMPARE(child<QWidget>(view, "humanizationStep1")->accessibleDescription(), QStringLiteral("Processing…"));
    // The bar's percentage is read out under the title it belongs to.
    QCOMPARE(bar->accessibleName(), QStringLiteral("Humanizing your text…"));

    m_state->setResult(stepResultOf(kJob, QStringLiteral("running"), 150));
    QTRY_VERIFY(!bar->isHidden());
    QCOMPARE(bar->share(), 1.0);
    m_state->setResult(stepResultOf(kJob, QStringLiteral("running"), -5));
    QTRY_COMPARE(bar->share(), 0.0);
    // A share of 0.0 is still a value, so the bar stays on screen, empty.
    QVERIFY(!bar->isHidden());

    // With the job gone, the completed result finishes the steps, yet the bar hides despite 100
    // percent because a share needs a pending job.
    m_state->setPending(std::nullopt);
    m_state->setResult(stepResultOf(kJob, kCompleted, 100));
    QTRY_COMPARE(view.steps()[2].state, complete);
    QVERIFY(bar->isHidden());
    QCOMPARE(child<QWidget>(view, "humanizationStep2")->accessibleDescription(), QStringLiteral("Complete"));
    QCOMPARE(child<QWidget>(view, "humanizationStep2")->accessibleName(), QStringLiteral("Result ready"));
}

void TaskProgressTest::spinnerTurnsOnlyWithMotion()
{
    {
        ActivitySpinner spinner([](ColorScheme) { return Brand::black(); });
        spinner.show();
        QVERIFY(spinner.turning());
        const int start = spinner.phase();
        // Polling lets the event loop run, so this passes only if the phase really advances and
        // not merely because turning() says so.
        QTRY_VERIFY(spinner.phase() != start);
        spinner.hide();
        QVERIFY(!spinner.turning());
    }
    // Each pass sets just one of the two switches: first the system's reduced motion with
    // animations allowed, then the reverse. Either alone must keep the spinner still.
    for (const bool system : {true, false}) {
        Motion::setSystemReduced(system);
        Preferences::setDisableAnimations(!system);
        ActivitySpinner spinner([](ColorScheme) { return Brand::black(); });
        spinner.show();
        QVERIFY(!spinner.turning());
    }
}

void TaskProgressTest::popoverRunning()
{
    m_state->setPending(jobOf(kJob, ToolMode::ravizezu));
    m_state->setBusy(true);
    m_state->setStatus(QStringLiteral("Waiting for a free slot…"));
    TaskPopoverView view(m_state.get());
    // Needed for the checks below, since a child counts as visible only when its ancestors are
    // shown.
    view.show();
    QCOMPARE(view.content(), TaskProgress::PopoverContent::running);
    // Running content uses a height of 120; the finished and empty cards use 94.
    QCOMPARE(view.size(), QSize(260, 120));
    QVERIFY(child<QWidget>(view, "taskPopoverRunning")->isVisible());
    QVERIFY(!child<QWidget>(view, "taskPopoverFinished")->isVisible());
    QVERIFY(child<ActivitySpinner>(view, "activitySpinner")->isVisible());
    QCOMPARE(child<QLabel>(view, "taskPopoverTitle")->text(), QStringLiteral("Checking your text…"));
    QCOMPARE(child<QLabel>(view, "taskPopoverStatus")->text(), QStringLiteral("Waiting for a free slot…"));

    auto* show = child<QAbstractButton>(view, "taskPopoverShowWindow");
    QCOMPARE(show->text(), QStringLiteral("Show window"));
    QCOMPARE(show->accessibleName(), QStringLiteral("Show window"));
    QSignalSpy opened(&view, &TaskPopoverView::openRequested);
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(opened.count(), 1);
    // Both buttons fit the card's one line.
    auto* stop = child<QAbstractButton>(view, "taskPopoverStop");
    QVERIFY(stop->geometry().right() <= child<QWidget>(view, "taskPopoverRunning")->width());
}

void TaskProgressTest::popoverRunningWithoutBusyHasNoSpinner()
{
    // A pending job alone is enough for the running content; the busy flag decides only about the
    // spinner.
    m_state->setPending(jobOf(kJob, ToolMode::zezurezez));
    m_state->setStatus(QStringLiteral("Waiting for a free slot…"));
    TaskPopoverView view(m_state.get());
    view.show();
    QVERIFY(!child<ActivitySpinner>(view, "activitySpinner")->isVisible());
    // The popover names the job's mode even when not busy, unlike activityTitle, which gives
    // "Processing…" for that case.
    QCOMPARE(child<QLabel>(view, "taskPopoverTitle")->text(), QStringLiteral("Humanizing your text…"));
    QVERIFY(child<QAbstractButton>(view, "taskPopoverShowWindow")->isVisible());
    QVERIFY(child<QAbstractButton>(view, "taskPopoverStop")->isVisible());
    m_state->setBusy(true);
    QTRY_VERIFY(child<ActivitySpinner>(view, "activitySpinner")->isVisible());
}

void TaskProgressTest::popoverErrorReplacesTheStatus()
{
    m_state->setPending(jobOf(kJob));
    m_state->setStatus(QStringLiteral("Waiting for a free slot…"));
    TaskPopoverView view(m_state.get());
    auto* status = child<QLabel>(view, "taskPopoverStatus");
    m_state->setError(QStringLiteral("The request could not be completed."));
    QTRY_COMPARE(status->text(), QStringLiteral("The request could not be completed."));
    // The status was not set again, so clearing the error must bring back the text the state still
    // holds.
    m_state->setError(std::nullopt);
    QTRY_COMPARE(status->text(), QStringLiteral("Waiting for a free slot…"));
}

void TaskProgressTest::popoverStopCallsTheHookUnlessCancelling()
{
    m_state->setPending(jobOf(kJob));
    m_state->setBusy(true);
    TaskPopoverView view(m_state.get());
    view.show();
    auto* stop = child<QAbstractButton>(view, "taskPopoverStop");

    // Without a hook the button does nothing, and nothing breaks.
    QVERIFY(stop->isEnabled());
    QTest::mouseClick(stop, Qt::LeftButton);

    int stops = 0;
    // Installed after the view was built, so the button has to look the hook up at the time of the
    // click and not keep a copy from construction.
    m_state->requestStop = [&stops] { ++stops; };
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(stops, 1);

    // The cancelling status alone disables the button; busy and the pending job are unchanged. The
    // count below stays at 1, so a second click cannot ask for another stop.
    m_state->setStatus(QStringLiteral("Cancelling…"));
    QTRY_VERIFY(!stop->isEnabled());
    QCOMPARE(stop->text(), QStringLiteral("Stop process"));
    QTest::mouseClick(stop, Qt::LeftButton);
    QCOMPARE(stops, 1);
}

void TaskProgressTest::popoverFinished_data()
{
    // The mode travels as an int and is cast back to ToolMode in popoverFinished.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("succeeded");

    QTest::newRow("check completed") << int(ToolMode::ravizezu) << kCompleted << "Text check complete" << true;
    QTest::newRow("rewrite completed") << int(ToolMode::zezurezez) << kCompleted << "Humanization complete" << true;
    QTest::newRow("stopped") << int(ToolMode::zezurezez) << "cancelled"
                             << "Process stopped" << false;
    // Failure has one title for both modes: popoverMovesBetweenStates expects the same words for
    // zezurezez.
    QTest::newRow("failed") << int(ToolMode::ravizezu) << "failed"
                            << "Processing failed" << false;
}

void TaskProgressTest::popoverFinished()
{
    QFETCH(int, mode);
    QFETCH(QString, status);
    QFETCH(QString, title);
    QFETCH(bool, succeeded);
    const FinishedWork work = finishedOf(ToolMode(mode), status);
    QCOMPARE(TaskProgress::succeeded(work), succeeded);

    m_state->setFinished(work);
    TaskPopoverView view(m_state.get());
    view.show();
    QCOMPARE(view.content(), TaskProgress::PopoverContent::finished);
    QCOMPARE(view.size(), QSize(260, 94));
    QVERIFY(!child<QWidget>(view, "taskPopoverRunning")->isVisible());
    auto* outcome = child<QAbstractButton>(view, "taskPopoverOutcome");
    QCOMPARE(outcome->text(), title);

    QSignalSpy opened(&view, &TaskPopoverView::openRequested);
    QSignalSpy dismissed(&view, &TaskPopoverView::dismissRequested);
    // Clicks 4 pixels inside the right edge, so the outcome button has to react across its full
    // width and not just on its text.
    QTest::mouseClick(outcome, Qt::LeftButton, {}, QPoint(outcome->width() - 4, outcome->height() / 2));
    QTest::mouseClick(child<QAbstractButton>(view, "taskPopoverFinishedShowWindow"), Qt::LeftButton);
    // One from the outcome button and one from the show-window button: both ask to open through
    // the same signal.
    QCOMPARE(opened.count(), 2);
    auto* dismiss = child<QAbstractButton>(view, "taskPopoverDismiss");
    QCOMPARE(dismiss->accessibleName(), QStringLiteral("Dismiss"));
    QCOMPARE(dismiss->size(), QSize(24, 24));
    QTest::mouseClick(dismiss, Qt::LeftButton);
    QCOMPARE(dismissed.count(), 1);
}

void TaskProgressTest::popoverEmpty()
{
    TaskPopoverView view(m_state.get());
    view.show();
    QCOMPARE(view.content(), TaskProgress::PopoverContent::empty);
    QCOMPARE(view.size(), QSize(260, 94));
    QVERIFY(!child<QWidget>(view, "taskPopoverRunning")->isVisible());
    QVERIFY(!child<QWidget>(view, "taskPopoverFinished")->isVisible());
    // The white card with its border is still drawn.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels. Starting from transparent makes the later alpha check
    // prove that something was painted.
    image.fill(Qt::transparent);
    view.render(&image);
    // The centre of the 260 by 94 card; the next two checks take the middle of its top edge, away
    // from the corners, where a colour other than white shows the border.
    QCOMPARE(image.pixelColor(130, 47), QColor(Qt::white));
    QVERIFY(image.pixelColor(130, 0).alpha() > 0);
    QVERIFY(image.pixelColor(130, 0) != QColor(Qt::white));
}

void TaskProgressTest::popoverMovesBetweenStates()
{
    m_state->setFinished(finishedOf(ToolMode::ravizezu, kCompleted));
    TaskPopoverView view(m_state.get());
    view.show();
    QCOMPARE(view.content(), TaskProgress::PopoverContent::finished);

    // A new job with an older finished work shows only the running content, at the taller height.
    m_state->setPending(jobOf(std::nullopt));
    QTRY_COMPARE(view.content(), TaskProgress::PopoverContent::running);
    QCOMPARE(view.size(), QSize(260, 120));
    QVERIFY(!child<QWidget>(view, "taskPopoverFinished")->isVisible());

    // Finished content can return only once the job is cleared. The new outcome differs from the
    // first one in both mode and status, so a stale title would be noticed.
    m_state->setPending(std::nullopt);
    m_state->setFinished(finishedOf(ToolMode::zezurezez, QStringLiteral("failed")));
    QTRY_COMPARE(view.content(), TaskProgress::PopoverContent::finished);
    QCOMPARE(view.size(), QSize(260, 94));
    QCOMPARE(child<QAbstractButton>(view, "taskPopoverOutcome")->text(), QStringLiteral("Processing failed"));
}

void TaskProgressTest::popoverStaysLight()
{
    // Set before the view is built, so the popover meets a dark application from the start. The
    // scheme is application-wide and init does not reset it, which is why the test ends by putting
    // light back.
    Brand::setApplicationScheme(ColorScheme::dark);
    m_state->setPending(jobOf(kJob));
    TaskPopoverView view(m_state.get());
    QCOMPARE(Brand::schemeOf(child<QAbstractButton>(view, "taskPopoverStop")), ColorScheme::light);
    Brand::setApplicationScheme(ColorScheme::light);
}

// The moc output is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
LORVANE_TEST_MAIN(TaskProgressTest)
#include "tst_taskprogress.moc"
