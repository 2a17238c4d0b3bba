/*
 * Runs an AppDelegate inside the test process from launch to quit and checks its windows, hooks,
 * update checks, saving and reopening. The usual path is init(), which sets up a temporary home,
 * an in-memory secret store and a test platform, then makeDelegate(), then
 * applicationDidFinishLaunching(), after which a test acts on the delegate's AppState and looks at
 * the windows. makeDelegate() swaps the update check and the termination for counters, so quitting
 * leaves the process running. Changes to the platform have to come before the delegate is made,
 * and the delegate has to go before the client its state points to.
 */
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/hotkey/HotKeyFlow.h"
#include "shell/launch/TerminationSignals.h"
#include "shell/windows/WindowShape.h"

#include "core/Preferences.h"
#include "platform/GlobalHotKey.h"
#include "session/service/APIClient.h"
#include "session/signin/BrowserAuthentication.h"
#include "session/storage/EncryptedStore.h"
#include "session/storage/Keychain.h"
#include "session/state/FinishedWork.h"
#include "session/storage/StoredWorkspace.h"
#include "session/update/AppUpdate.h"
#include "text/editor/DocumentTextView.h"
#include "text/editor/EditorHistory.h"
#include "text/RichBridge.h"

#include "support/FakeAppearance.h"
#include "support/MemorySecretStore.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"
#include "support/UpdateHost.h"
#include "views/brand/palette/Brand.h"
#include "views/panel/PanelColumn.h"
#include "views/panel/PanelStrip.h"
#include "support/StateRecords.h"
#include "support/MetaTypes.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QtTest>

#include <csignal>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// Every hook the state calls, installed or not.
bool allHooksInstalled(const AppState& state)
{
    // One empty hook makes the whole answer false. The last one is a static of the text view,
    // shared by the whole process, while the others belong to the state passed in.
    return state.resize && state.openSettings && state.settingsClick && state.historyClick && state.toolClick &&
           state.hidePanel && state.captureVisibility && state.requestStop && state.openFile && state.exportFile &&
           state.replaceSelection && state.showTaskTip && state.willShowEditor && state.didFinish &&
           DocumentTextView::fileDrop;
}

/// The work of a finished job of a tool, as the state keeps it.
FinishedWork finishedWork(ToolMode mode, const char* submitted, const JobResult& result)
{
    FinishedWork work;
    work.mode = mode;
    work.document = RichDocument::fromText(QString::fromUtf8(submitted));
    work.language = QStringLiteral("auto");
    work.result = result;
    return work;
}

/// Notes that a widget has been painted.
class PaintWatcher : public QObject
{
public:
    // The flag is borrowed and has to outlive the watcher. The filter sits on this one widget, so
    // paints of its children do not count.
    PaintWatcher(QWidget* widget, bool* painted) : m_painted(painted) { widget->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            *m_painted = true;
        // Returning false lets the event go on to the widget, which paints as usual.
        return false;
    }

private:
    bool* m_painted;
};

/// Follows an update check and notes when it has ended.
QCoro::Task<void> noteEnd(QCoro::Task<void> check, bool* ended)
{
    // The flag is set only once the awaited check has returned, whether it finished its work or
    // was cancelled. It is held by pointer and has to live until then.
    co_await check;
    *ended = true;
}

/// A desktop where another client holds every combination.
class TakenHotKey final : public GlobalHotKey
{
public:
    // Refuses whatever combination is asked for, so the failure does not depend on the preferences
    // or on a real desktop.
    Result registerKeys(QKeyCombination) override { return Result::inUse; }
    void unregisterKeys() override {}
};

/// Notes, at the first window shown, whether the state's hooks were in place by then.
class ShowWatcher : public QObject
{
public:
    // A filter on the application sees the events of all objects in its thread, so windows the
    // test has no pointer to yet are noticed too.
    explicit ShowWatcher(std::function<bool()> check) : m_check(std::move(check)) { qApp->installEventFilter(this); }
    // Empty as long as no window has been shown, which a comparison with true tells apart from
    // hooks that came too late.
    std::optional<bool> hooksAtFirstShow;
    int windowsShown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Child widgets get show events as well; isWindow() leaves them out.
        if (event->type() == QEvent::Show && widget && widget->isWindow()) {
            ++windowsShown;
            // Only the first window asks the question, so hooks installed later cannot turn a
            // false into a true.
            if (!hooksAtFirstShow)
                hooksAtFirstShow = m_check();
        }
        return false;
    }

private:
    std::function<bool()> m_check;
};

} // namespace

// The members are what a test and its delegate share: the secret store, which a test can hold up
// or make fail after the launch, and the two counters that stand for real update checks and a real
// exit.
class AppDelegateTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    std::shared_ptr<MemorySecretStore> m_secrets;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppDelegate> m_delegate;
    int m_updateChecks = 0;
    int m_terminations = 0;

    // Replaces the current delegate with a new one over a new state. It may be called repeatedly
    // within a test to play several launches, because the preferences and the store folder stay
    // the same until cleanup().
    AppDelegate& makeDelegate(bool persistence = true)
    {
        // The old delegate is destroyed before the new one is built, so two never exist at once.
        m_delegate.reset();
        m_delegate = std::make_unique<AppDelegate>(std::make_unique<AppState>(false, persistence, m_client.get()));
        // Set before the launch, which starts the checks. The co_return makes this a coroutine
        // that completes at once, leaving just the count.
        m_delegate->checkForUpdate = [this](std::stop_token) -> QCoro::Task<void> {
            ++m_updateChecks;
            co_return;
        };
        m_delegate->terminate = [this] { ++m_terminations; };
        return *m_delegate;
    }

    std::optional<StoredWorkspace> saved(const QString& id)
    {
        // Reads back from the store rather than from the state, so it shows what was really
        // written; empty when nothing was saved for the account.
        return EncryptedStore::read<StoredWorkspace>(StoredWorkspace::fileName(id));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Lets QSignalSpy record the signal's argument and hand it back from a QVariant.
        qRegisterMetaType<std::optional<ProcessingActivity>>();
    }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        // The panel's tests: onboarding was finished once, and the test platform grants both permissions.
        Preferences::setPermissionsOnboardingCompleted(true);
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        m_secrets = std::make_shared<MemorySecretStore>();
        Platform::install(testPlatform(m_secrets));
        // A loopback address, so requests from the state do not leave the machine.
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_updateChecks = 0;
        m_terminations = 0;
    }

    void cleanup()
    {
        // The delegate owns the state, which keeps a bare pointer to the client, so it goes first,
        // while the platform, the store folder and the preferences are still in place for its
        // destructor. The home is removed last, when nothing is set to use it.
        m_delegate.reset();
        m_client.reset();
        Platform::install({});
        EncryptedStore::setFolder({});
        Preferences::useFile({});
        m_home.reset();
    }

    void launchRunsOnceAndInstallsEveryHookBeforeAWindowShows()
    {
        AppDelegate& delegate = makeDelegate();
        ShowWatcher watcher([&delegate] { return allHooksInstalled(delegate.state()); });
        QSignalSpy activity(&delegate, &AppDelegate::activityChanged);
        // Shows that a new state starts without its hooks, so the later true is the launch's
        // doing.
        QVERIFY(!allHooksInstalled(delegate.state()));

        delegate.applicationDidFinishLaunching();
        FloatingPanel* panel = delegate.panel();
        QVERIFY(panel);
        // The update check waits for the panel's first frame, and then starts by itself.
        QCOMPARE(m_updateChecks, 0);
        bool painted = false;
        PaintWatcher paints(panel, &painted);
        // The wait runs the event loop, where the first paint happens. Had the check started
        // before that paint, the flag on the next line would still be false.
        QTRY_COMPARE(m_updateChecks, 1);
        QVERIFY(painted);
        QCOMPARE(watcher.hooksAtFirstShow, std::optional(true));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowTitle(), QStringLiteral("Lorvane"));
        QCOMPARE(panel->accessibleName(), QStringLiteral("Lorvane"));
        // The sign-in attaches to the panel, or to the editor once that is presented in front of it.
        QVERIFY(delegate.state().authentication().anchor);
        // With Qt's default, closing the last window would end a program that is meant to stay and
        // be reopened.
        QVERIFY(!QGuiApplication::quitOnLastWindowClosed());

        // The platform's own notification reaches the handler a second time: nothing happens again.
        delegate.applicationDidFinishLaunching();
        QCOMPARE(delegate.panel(), panel);
        const auto panels = QApplication::topLevelWidgets();
        // Counts among all top-level widgets, so a second panel would be found even if panel()
        // still returned the first.
        QCOMPARE(std::count_if(panels.begin(), panels.end(),
                               [](QWidget* window) { return qobject_cast<FloatingPanel*>(window) != nullptr; }),
                 1);
        QCOMPARE(m_updateChecks, 1);
        // The launch reports the starting value once, although nothing is running; the second
        // launch call adds no report.
        QTRY_COMPARE(activity.count(), 1);
        QCOMPARE(activity.at(0).at(0).value<std::optional<ProcessingActivity>>(), std::nullopt);
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("panelView")));
    }

    // A shortcut another client holds is told where the person looks: the launch opens the editor with the
    // message, rather than leaving it unseen behind the toolbar.
    void launchShowsAShortcutThatCouldNotBeGrabbed()
    {
        Platform platform = testPlatform(m_secrets);
        platform.hotKey = std::make_shared<TakenHotKey>();
        Platform::install(platform);
        AppDelegate& delegate = makeDelegate();
        delegate.applicationDidFinishLaunching();
        // Compared without waiting: the refusal is already in the state when the launch call
        // returns. The editor window may come later, hence the wait further down.
        QCOMPARE(delegate.state().error(), std::optional(QString::fromLatin1(HotKeyFlow::kInUseMessage)));
        QVERIFY(delegate.state().expanded());
        QTRY_VERIFY(delegate.presentation().editorWindow() && delegate.presentation().editorWindow()->isVisible());
    }

    void activityPassesOnChangesOnly()
    {
        AppDelegate& delegate = makeDelegate();
        QSignalSpy activity(&delegate, &AppDelegate::activityChanged);
        delegate.applicationDidFinishLaunching();
        AppState& state = delegate.state();
        // Busy without a pending job is no activity: the same value again, so nothing is delivered.
        state.setBusy(true);
        // Recognition is an activity by itself. It stays the current one while busy goes off on
        // the next line, so that call delivers nothing; the end of recognition delivers the empty
        // value.
        state.setRecognizing(true);
        state.setBusy(false);
        state.setRecognizing(false);
        state.setAccount(accountOf("A"));
        PendingJob job;
        job.key = QStringLiteral("key-1");
        job.mode = ToolMode::zezurezez;
        // A pending job alone changes nothing either; with busy set as well, its tool becomes the
        // activity. The four deliveries are thus empty at launch, recognition, empty, and the
        // job's tool.
        state.setPending(job);
        state.setBusy(true);
        QTRY_COMPARE(activity.count(), 4);
        QList<std::optional<ProcessingActivity>> seen;
        for (const auto& arguments : activity)
            seen << arguments.at(0).value<std::optional<ProcessingActivity>>();
        QCOMPARE(seen, (QList<std::optional<ProcessingActivity>>{std::nullopt, ProcessingActivity::recognition,
                                                                 std::nullopt, ProcessingActivity::zezurezez}));
    }

    void updateLoopRepeatsOnItsInterval()
    {
        // 21600 seconds are six hours, far longer than a test runs, so the other tests see one
        // check at most.
        QCOMPARE(AppDelegate::kUpdateInterval, std::chrono::seconds(21600));
        AppDelegate& delegate = makeDelegate();
        // Shortened before the launch, which starts the loop.
        delegate.updateInterval = std::chrono::milliseconds(20);
        delegate.applicationDidFinishLaunching();
        QCOMPARE(m_updateChecks, 0);
        // The first check follows the first frame; the second and third can only come from the
        // interval.
        QTRY_VERIFY(m_updateChecks >= 3);
        // The loop ends with its delegate.
        m_delegate.reset();
        const int checks = m_updateChecks;
        // 100 ms are five intervals of 20 ms, so a loop that outlived the delegate would have
        // raised the count.
        QTest::qWait(100);
        QCOMPARE(m_updateChecks, checks);
    }

    void updateCheckEndsWithItsDelegate()
    {
        // An update host that never answers: the check waits for as long as the delegate lets it.
        UpdateHost host;
        QVERIFY(host.listen());
        UpdateHost::Reply silent;
        // The host takes the request but sends nothing back, which keeps the check suspended.
        silent.silent = true;
        host.route(QString::fromLatin1(AppUpdate::kManifestPath), silent);
        qputenv(AppUpdate::kOriginVariable, host.origin().toLatin1());
        // A failed QVERIFY returns from the test early; the guard clears the variable even then.
        const auto restore = qScopeGuard([] { qunsetenv(AppUpdate::kOriginVariable); });

        // Built without makeDelegate(), which would replace the real update check this test is
        // about.
        m_delegate = std::make_unique<AppDelegate>(std::make_unique<AppState>(false, true, m_client.get()));
        m_delegate->terminate = [] {};
        bool ended = false;
        // The capture copies the original check before the assignment replaces it. Calling the
        // member from inside the lambda would call the lambda itself without end.
        m_delegate->checkForUpdate = [check = m_delegate->checkForUpdate, &ended](std::stop_token stop) {
            return noteEnd(check(std::move(stop)), &ended);
        };
        m_delegate->applicationDidFinishLaunching();
        // Once the request has arrived, the check is known to be waiting for the answer.
        QTRY_COMPARE(host.requests().size(), 1);
        QVERIFY(!ended);

        // The program destroys its delegate after the event loop has ended: the check ends within the
        // destruction, cancelled, and its connection closes.
        m_delegate.reset();
        // No event loop runs between the reset and this line, so the check must have ended inside
        // the destructor. Closing the socket on the host's side does need the loop, hence the wait
        // after it.
        QVERIFY(ended);
        QTRY_COMPARE(host.openConnections(), 0);
    }

    void fileDropTakesTheFirstFile()
    {
        AppDelegate& delegate = makeDelegate();
        delegate.applicationDidFinishLaunching();
        // An empty drop is refused, so the return value tells whether the drop was taken.
        QVERIFY(!DocumentTextView::fileDrop({}));
        const QString path = m_home->filePath(QStringLiteral("note.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Dropped text");
        file.close();
        delegate.state().setAccount(accountOf("A"));
        // The drop is taken before the file is read; the file's text arrives afterwards.
        QVERIFY(DocumentTextView::fileDrop({QUrl::fromLocalFile(path), QUrl::fromLocalFile(QStringLiteral("/nope"))}));
        QTRY_COMPARE(RichBridge::document(delegate.state().input()).text(), QStringLiteral("Dropped text"));
    }

    void quitSavesFirstAndQuitsEvenWhenTheSaveFails_data()
    {
        QTest::addColumn<bool>("storeWorks");
        QTest::addColumn<bool>("keyAnsweredLater");
        QTest::newRow("save works") << true << false;
        QTest::newRow("save works, its key not answered yet") << true << true;
        QTest::newRow("secret store unavailable") << false << false;
    }

    void quitSavesFirstAndQuitsEvenWhenTheSaveFails()
    {
        QFETCH(bool, storeWorks);
        QFETCH(bool, keyAnsweredLater);
        AppDelegate& delegate = makeDelegate();
        delegate.applicationDidFinishLaunching();
        delegate.state().setAccount(accountOf("A"));
        delegate.state().setInput(RichDocument::fromText("Unsaved words"));
        // Edits the view's own document as typing does, instead of going through setInput().
        QTextCursor typing(delegate.state().editorHistory().textView()->document());
        typing.movePosition(QTextCursor::End);
        // The store still looks the keys up when the person quits.
        m_secrets->holdReads(keyAnsweredLater);
        if (storeWorks) {
            // A save taken before the last keystroke is still being written when the person quits.
            delegate.state().workspace().save();
        }
        // Inserted after the save above was taken, so that save lacks these words; they reach the
        // disk only if quitting saves again.
        typing.insertText(QStringLiteral(", typed last"));
        // The store starts failing only now, after the launch and the sign-in, so the failure
        // meets the save made on quitting.
        if (!storeWorks)
            m_secrets->failWith(SecretStore::Status::Unavailable);
        bool savedBeforeTermination = false;
        // Replaces the plain counter with one that also reads the store at the moment of
        // termination. A save that finished afterwards would leave savedBeforeTermination false.
        delegate.terminate = [&] {
            ++m_terminations;
            savedBeforeTermination = saved("A").has_value();
        };
        delegate.quit();
        // Compared without waiting: quit() itself has to see the save through, even in the row
        // where the key is still being looked up.
        QCOMPARE(m_terminations, 1);
        QCOMPARE(savedBeforeTermination, storeWorks);
        // No key lookup may be left unanswered behind the quit.
        QCOMPARE(m_secrets->heldReads(), 0);
        if (storeWorks) {
            QCOMPARE(saved("A")->documents.value(QStringLiteral("ravizezu")).text(),
                     QStringLiteral("Unsaved words, typed last"));
            QCOMPARE(delegate.state().error(), std::nullopt);
        } else {
            // A failed save does not hold up the exit, but the state still records the message.
            QCOMPARE(delegate.state().error(),
                     std::optional(QStringLiteral("Your draft could not be saved securely.")));
        }
    }

    void terminationSignalsQuitTheSameWay_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }

    void terminationSignalsQuitTheSameWay()
    {
        QFETCH(int, signal);
        AppDelegate& delegate = makeDelegate();
        TerminationSignals termination;
        // Without the handlers, the signal's default action would end the whole test process.
        QVERIFY(termination.isInstalled());
        connect(&termination, &TerminationSignals::terminationRequested, &delegate, &AppDelegate::quit);
        delegate.applicationDidFinishLaunching();
        delegate.state().setAccount(accountOf("A"));
        delegate.state().setInput(RichDocument::fromText("Words before the signal"));
        // This process goes on after the quit, which a program never does.
        const auto goOn = qScopeGuard([] { TerminationSignals::disarm(); });
        ::raise(signal);
        // The request to quit is delivered through the event loop, so the count is waited for.
        // Nothing saved the text explicitly before the signal, which leaves the quit as its last
        // chance to reach the store.
        QTRY_COMPARE(m_terminations, 1);
        QCOMPARE(saved("A")->documents.value(QStringLiteral("ravizezu")).text(),
                 QStringLiteral("Words before the signal"));
    }

    void panelPositionDoesNotCreepFromLaunchToLaunch()
    {
        QRect first;
        // The first round places the panel, and the next four each launch, compare and save again.
        // An offset between the saved and the restored position would show in the second round.
        for (int launch = 0; launch < 5; ++launch) {
            AppDelegate& delegate = makeDelegate(false);
            delegate.applicationDidFinishLaunching();
            FloatingPanel* panel = delegate.panel();
            QCOMPARE(panel->frame().size(), QSize(418, 67));
            if (launch == 0) {
                // The user drags the panel somewhere; the drag's end saves where it is.
                panel->setFrame(QRectF(QPointF(333, 444), QSizeF(FloatingPanel::kWidth, FloatingPanel::kHeight)));
                panel->didFinishDrag();
                first = panel->frame();
                continue;
            }
            QCOMPARE(panel->frame(), first);
            // Saves the restored position without moving the panel, so the next launch starts from
            // a value that has been through one more round.
            panel->didFinishDrag();
        }
    }

    void schemeFollowsTheAppearance()
    {
        auto appearance = std::static_pointer_cast<FakeAppearance>(Platform::current().appearance);
        // As the checks below show, the three values are dark scheme, reduced motion and reduced
        // transparency, in that order. The last also stands for a desktop without a compositor.
        appearance->set(true, false, true);
        AppDelegate& delegate = makeDelegate();
        delegate.applicationDidFinishLaunching();
        QCOMPARE(Brand::applicationScheme(), ColorScheme::dark);
        appearance->set(false, true, true);
        QCOMPARE(Brand::applicationScheme(), ColorScheme::light);
        auto* view = delegate.panel()->findChild<PanelView*>(QStringLiteral("panelView"));
        QVERIFY(view);
        QVERIFY(view->reduceTransparency());
        // The desktop's motion setting is asked once the toolbar's first frame has shown.
        QTRY_VERIFY(view->reduceMotion());
        appearance->set(false, false, true);
        // After that first question a change of the setting reaches the view at once, so no wait
        // is needed here.
        QVERIFY(!view->reduceMotion());
    }

    void windowsAreCutToTheirSurfacesWithoutACompositor()
    {
        auto appearance = std::static_pointer_cast<FakeAppearance>(Platform::current().appearance);
        appearance->set(false, false, true);
        AppDelegate& delegate = makeDelegate(false);
        delegate.applicationDidFinishLaunching();
        FloatingPanel* panel = delegate.panel();
        auto* strip = panel->findChild<PanelView*>(QStringLiteral("panelView"));
        QVERIFY(strip);
        // From the first paint on, not only after the appearance changes.
        QVERIFY(strip->reduceTransparency());
        // Masks are in window coordinates, so the surface's rectangle is mapped from its own to
        // the window's before they are compared.
        const auto onWindow = [](QWidget* surface) {
            return QRect(surface->mapTo(surface->window(), QPoint(0, 0)), surface->size());
        };
        // The panel's window is 418 by 67; a margin of 12 on every side leaves 418 - 24 = 394 by
        // 67 - 24 = 43.
        QCOMPARE(onWindow(strip->surface()), QRect(12, 12, 394, 43));
        QCOMPARE(panel->mask(), WindowShape::roundedRegion(QRect(12, 12, 394, 43), PanelStrip::kStripRadius));

        // The editor's card, signed out and then signed in with a taller card.
        AppState& state = delegate.state();
        state.choose(ToolMode::ravizezu);
        QWidget* editor = delegate.presentation().editorWindow();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        auto* column = editor->findChild<PanelColumn*>(QStringLiteral("editorView"));
        QVERIFY(column);
        // The card is still changing while it is revealed, so its shape is compared only after
        // that has ended.
        QTRY_VERIFY(!column->revealing());
        // Worked out anew at each call, so every retry of a waiting comparison uses the card's
        // current geometry.
        const auto cardShape = [&] {
            return WindowShape::roundedRegion(onWindow(column->surface()), PanelColumn::kCardRadius);
        };
        QTRY_COMPARE(editor->mask(), cardShape());
        const int signedOutHeight = editor->height();
        state.setAccount(accountOf("A"));
        // Collapsing and choosing the tool again presents the editor afresh for the signed-in
        // state.
        state.collapse();
        state.choose(ToolMode::ravizezu);
        // Waiting for a new height first keeps the next comparison from passing on the signed-out
        // shape.
        QTRY_VERIFY(editor->height() != signedOutHeight);
        QTRY_VERIFY(!column->revealing());
        QTRY_COMPARE(editor->mask(), cardShape());
        // The mask covers the card alone, so it is shorter than the window by one margin above and
        // one below.
        QCOMPARE(editor->mask().boundingRect().height(), editor->height() - 2 * PanelView::kMargin);

        // With a compositor the windows stay whole and draw their margins transparent.
        appearance->set(false, false, false);
        // An empty mask means the window is not cut at all.
        QVERIFY(panel->mask().isEmpty());
        QVERIFY(editor->mask().isEmpty());
        QVERIFY(!strip->reduceTransparency());
        appearance->set(false, false, true);
        QCOMPARE(panel->mask(), WindowShape::roundedRegion(QRect(12, 12, 394, 43), PanelStrip::kStripRadius));
        QCOMPARE(editor->mask(), cardShape());
    }

    void reopenShowsAHiddenPanel()
    {
        AppDelegate& delegate = makeDelegate();
        delegate.applicationDidFinishLaunching();
        // hidePanel is a hook the launch installs, so it can be called only after the launch.
        delegate.state().hidePanel();
        QVERIFY(!delegate.panel()->isVisible());
        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.panel()->isVisible());
    }

    void reopenAfterAFinishedJobShowsThePanelWithTheWork_data()
    {
        QTest::addColumn<ToolMode>("finished");
        QTest::addColumn<ToolMode>("shownBefore");
        QTest::addColumn<bool>("hidden");
        // The rows differ in whether the finished tool is the one on screen, and in whether the
        // whole panel was hidden or just its editor collapsed.
        QTest::newRow("check, other tool shown, hidden") << ToolMode::ravizezu << ToolMode::zezurezez << true;
        QTest::newRow("rewrite, same tool shown, hidden") << ToolMode::zezurezez << ToolMode::zezurezez << true;
        QTest::newRow("rewrite, editor collapsed") << ToolMode::zezurezez << ToolMode::ravizezu << false;
    }

    void reopenAfterAFinishedJobShowsThePanelWithTheWork()
    {
        QFETCH(ToolMode, finished);
        QFETCH(ToolMode, shownBefore);
        QFETCH(bool, hidden);
        AppDelegate& delegate = makeDelegate(false);
        delegate.applicationDidFinishLaunching();
        AppState& state = delegate.state();
        state.setAccount(accountOf("A"));
        state.choose(shownBefore);
        // Differs from the submitted words, so the comparison after the reopen shows that the
        // finished work really took the editor's place.
        state.setInput(RichDocument::fromText("Words typed since"));
        const FinishedWork work = finishedWork(finished, "The submitted words",
                                               resultOf(QStringLiteral("completed"), QStringLiteral("The output")));
        state.setFinished(work);
        // Another application is in front when the job ends.
        state.setEditorFrontmost(false);
        // No job runs here: the test stores the work and then calls the hook by hand. The editor
        // was marked as not in front beforehand, which leaves the work unread.
        state.didFinish(work);
        if (hidden) {
            state.hidePanel();
            QVERIFY(!delegate.panel()->isVisible());
        } else {
            // The panel stays visible in this row, so the reopen has only the editor to bring
            // back.
            state.collapse();
        }

        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(state.expanded());
        QWidget* editor = delegate.presentation().editorWindow();
        QVERIFY(editor);
        QTRY_VERIFY(editor->isVisible());
        QCOMPARE(state.mode(), finished);
        QCOMPARE(inputText(state), QStringLiteral("The submitted words"));
        QCOMPARE(state.result(), std::optional(work.result));

        // Once looked at, a reopen brings back the panel and the editor as the user left them.
        state.setInput(RichDocument::fromText("Edited after reading"));
        state.hidePanel();
        QVERIFY(!delegate.panel()->isVisible());
        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.panel()->isVisible());
        QTRY_VERIFY(editor->isVisible());
        // The work is restored once only. Doing it again would overwrite the edits with the
        // submitted words.
        QCOMPARE(inputText(state), QStringLiteral("Edited after reading"));
    }

    // A result that arrives in the editor in front of the user is read; what the user writes afterwards
    // survives hiding the program and launching it again.
    void aResultShownAsItArrivesIsRead()
    {
        AppDelegate& delegate = makeDelegate(false);
        delegate.applicationDidFinishLaunching();
        AppState& state = delegate.state();
        state.setAccount(accountOf("A"));
        state.choose(ToolMode::zezurezez);
        // Set before didFinish is called, which is when it is decided whether the result counts as
        // read. That is the difference from the reopen test above, where the same calls leave the
        // work unread.
        state.setEditorFrontmost(true);
        const FinishedWork work = finishedWork(ToolMode::zezurezez, "The submitted words",
                                               resultOf(QStringLiteral("completed"), QStringLiteral("The output")));
        state.setFinished(work);
        state.didFinish(work);

        state.setInput(RichDocument::fromText("Written after the result"));
        state.hidePanel();
        QVERIFY(!delegate.panel()->isVisible());
        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.panel()->isVisible());
        QCOMPARE(inputText(state), QStringLiteral("Written after the result"));
    }

    void reopenWhileANewJobRunsShowsItsTool()
    {
        AppDelegate& delegate = makeDelegate(false);
        delegate.applicationDidFinishLaunching();
        AppState& state = delegate.state();
        state.setAccount(accountOf("A"));
        state.choose(ToolMode::zezurezez);
        const FinishedWork work =
            finishedWork(ToolMode::ravizezu, "Checked before", resultOf(QStringLiteral("completed")));
        state.setFinished(work);
        state.didFinish(work);
        // The finished work and the running job belong to different tools, so the mode and the
        // text after the reopen tell which of the two was chosen: the running job.
        state.setPending(jobOf(ToolMode::zezurezez, QStringLiteral("Rewriting now")));
        state.setInput(RichDocument::fromText("Rewriting now"));
        state.hidePanel();

        delegate.applicationShouldHandleReopen();
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(state.expanded());
        QCOMPARE(state.mode(), ToolMode::zezurezez);
        QCOMPARE(inputText(state), QStringLiteral("Rewriting now"));
    }
};

LORVANE_TEST_MAIN(AppDelegateTest)
#include "tst_appdelegate.moc"
