/*
 * Checks onboarding in three layers: the state that decides whether setup is needed, the view that
 * pages between access and welcome, and the delegate that shows onboarding or the panel. A test
 * sets the flags of one shared fake permissions object, triggers a probe through a call, a click
 * or the view's own polling, then checks what state, view and windows make of it. Changing a flag
 * alone alters nothing until something probes. Preferences and stored data go to a temporary
 * folder, so the completed flag starts unset unless the test sets it.
 */
#include "shell/AppDelegate.h"
#include "shell/FloatingPanel.h"
#include "shell/OnboardingState.h"
#include "shell/OnboardingView.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/storage/EncryptedStore.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"

#include "support/FakePermissions.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lorvane;

namespace {

QPushButton* button(QWidget* view, const char* name)
{
    // Searches the whole widget tree below the view by object name, and gives null when no push
    // button carries that name.
    return view->findChild<QPushButton*>(QString::fromLatin1(name));
}

// Looks up the row first and the label inside it second, because the rows use the same inner name
// "status". The row and its label must exist, since neither result is checked.
QString status(QWidget* view, const char* row)
{
    return view->findChild<QWidget*>(QString::fromLatin1(row))
        ->findChild<BrandLabel*>(QStringLiteral("status"))
        ->text();
}

// Returns the widget whether shown or hidden. Tests ask it for isHidden() rather than isVisible(),
// because a child of a view that was never shown is not visible even when nothing has hidden it.
QWidget* help(QWidget* view, const char* row)
{
    return view->findChild<QWidget*>(QString::fromLatin1(row))->findChild<QWidget*>(QStringLiteral("help"));
}

QWidget* onboardingWindow()
{
    // Top-level widgets include hidden ones, so a result here means only that the window exists;
    // callers check visibility separately. Null means that no such window has been created or that
    // it has been destroyed.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("onboardingWindow"))
            return window;
    return nullptr;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and again for each data row, so no
// row inherits permissions or preferences from the one before.
class OnboardingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Shared between the installed platform, the probes and the test itself, so a flag changed in
    // a test is what the next probe reads.
    std::shared_ptr<FakePermissions> m_permissions;

    OnboardingState::Probe screenProbe()
    {
        // Captures a copy of the shared pointer rather than `this`, which keeps the fake alive as
        // long as the state holding the probe.
        return [permissions = m_permissions] { return permissions->screenCaptureAllowed(); };
    }
    OnboardingState::Probe selectionProbe()
    {
        return [permissions = m_permissions] { return permissions->selectionAccessAllowed(); };
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // The folder has to exist before the two paths below are derived from it.
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        m_permissions = std::make_shared<FakePermissions>();
        Platform platform = testPlatform();
        // Only the permissions are replaced; the rest of the test platform stays as it comes. This
        // has to precede install(), and install() has to precede any state built with default
        // probes.
        platform.permissions = m_permissions;
        Platform::install(platform);
    }

    void cleanup()
    {
        // Platform, storage and preferences are pointed away before the temporary folder is
        // deleted, so none of them still refers to a removed path.
        Platform::install({});
        EncryptedStore::setFolder({});
        Preferences::useFile({});
        m_home.reset();
    }

    // The rules of the state.

    void needsSetupUntilFinishedAndWhileAPermissionIsMissing_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<bool>("screen");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("needsSetup");

        QTest::newRow("first launch, both granted") << false << true << true << true;
        QTest::newRow("first launch, nothing granted") << false << false << false << true;
        QTest::newRow("finished, both granted") << true << true << true << false;
        QTest::newRow("finished, screen withdrawn") << true << false << true << true;
        QTest::newRow("finished, selection withdrawn") << true << true << false << true;
    }

    // Setup is unneeded in just one case: finished, with both permissions granted. A missing
    // permission asks for setup even after finishing, and an unfinished first launch asks for it
    // even with both granted.
    void needsSetupUntilFinishedAndWhileAPermissionIsMissing()
    {
        QFETCH(bool, finished);
        QFETCH(bool, screen);
        QFETCH(bool, selection);
        QFETCH(bool, needsSetup);

        Preferences::setPermissionsOnboardingCompleted(finished);
        m_permissions->screen = screen;
        m_permissions->selection = selection;
        // The default probes are the installed platform's.
        OnboardingState state;
        QCOMPARE(state.screenAllowed(), screen);
        QCOMPARE(state.selectionAllowed(), selection);
        QCOMPARE(state.needsSetup(), needsSetup);

        // It answers from the last probe: a change on the desktop shows only once probed.
        m_permissions->screen = !screen;
        // The counter is read before the question and compared after it, which shows that
        // needsSetup() makes no probe of its own. In the row "finished, both granted" it still
        // answers false here, although the screen has just been withdrawn.
        const int probes = m_permissions->screenProbes;
        QCOMPARE(state.needsSetup(), needsSetup);
        QCOMPARE(m_permissions->screenProbes, probes);
        state.probe();
        QCOMPARE(state.screenAllowed(), !screen);
    }

    void probesTheScreenFirst()
    {
        QStringList order;
        OnboardingState state(
            [&order] {
                order << "screen";
                return true;
            },
            [&order] {
                order << "selection";
                return false;
            });
        state.probe();
        // Two pairs from one explicit call: the constructor has already probed once, and probe()
        // adds the second pair. The selection is asked even after the screen was granted, and
        // always second.
        QCOMPARE(order, (QStringList{"screen", "selection", "screen", "selection"}));
    }

    void finishRecordsOnlyWhatHoldsNow_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("finished");

        QTest::newRow("both granted") << true << true << true;
        QTest::newRow("screen missing") << false << true << false;
        QTest::newRow("selection missing") << true << false << false;
    }

    void finishRecordsOnlyWhatHoldsNow()
    {
        QFETCH(bool, screen);
        QFETCH(bool, selection);
        QFETCH(bool, finished);

        // Both were granted at the last probe; what counts is the answer at the click.
        OnboardingState state(screenProbe(), selectionProbe());
        // The precondition of the test: the state's last answer is "granted" for both, so a
        // finish() relying on it would wrongly succeed in the two rows with a missing permission.
        QVERIFY(state.screenAllowed() && state.selectionAllowed());
        m_permissions->screen = screen;
        m_permissions->selection = selection;
        QCOMPARE(state.finish(), finished);
        QCOMPARE(Preferences::permissionsOnboardingCompleted(), finished);
        // The preferences start empty, so a refused finish() leaves the flag unset and setup still
        // needed; an accepted one turns needsSetup() false without another probe.
        QCOMPARE(state.needsSetup(), !finished);
    }

    void rowButtonsProbeAndExplainWhileMissing()
    {
        m_permissions->screen = false;
        m_permissions->selection = false;
        OnboardingState state(screenProbe(), selectionProbe());
        // Attached after construction, so the count below covers only what the button calls cause.
        QSignalSpy help(&state, &OnboardingState::helpChanged);
        QVERIFY(!state.screenHelpShown());

        const int probes = m_permissions->screenProbes;
        state.openScreenSettings();
        // One press makes exactly one probe, and the help appears because that probe still finds
        // the permission missing. Only the pressed row explains itself, although both are missing.
        QCOMPARE(m_permissions->screenProbes, probes + 1);
        QVERIFY(state.screenHelpShown());
        QVERIFY(!state.selectionHelpShown());
        QCOMPARE(help.count(), 1);

        // Granted on the next probe: nothing left to explain.
        m_permissions->screen = true;
        // Pressing the other row probes both permissions, so the screen's help disappears here
        // without its own button being pressed.
        state.openAccessibilitySettings();
        QVERIFY(!state.screenHelpShown());
        QVERIFY(state.selectionHelpShown());
    }

    // The view.

    void pagesFollowTheProbesWithoutAClick()
    {
        m_permissions->screen = false;
        m_permissions->selection = false;
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTRY_COMPARE(status(&view, "screenRow"), lorvane::tr(QStringLiteral("Not granted")));
        // The welcome page needs both permissions; with only the screen granted further down, the
        // access page still stays.
        QVERIFY(!view.welcomeShown());

        // Granted elsewhere: the row turns within the second's probe.
        m_permissions->screen = true;
        QTRY_COMPARE(status(&view, "screenRow"), lorvane::tr(QStringLiteral("Granted")));
        QVERIFY(!view.welcomeShown());

        m_permissions->selection = true;
        QTRY_VERIFY(view.welcomeShown());
        // Reaching the welcome page is not finishing: the flag is recorded only by the start
        // action.
        QVERIFY(!Preferences::permissionsOnboardingCompleted());
    }

    void checkAgainAndTheRowButtonsProbe()
    {
        m_permissions->screen = false;
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        // Changed after the state and the view were built, so the state still holds "not granted"
        // until the click probes.
        m_permissions->screen = true;
        QTest::mouseClick(button(&view, "checkAgainButton"), Qt::LeftButton);
        QVERIFY(state.screenAllowed());

        m_permissions->selection = false;
        // The view is never shown in this test, so isHidden() is the usable question: it tells
        // whether the help itself was hidden, whatever its window does.
        QVERIFY(help(&view, "selectionRow")->isHidden());
        QTest::mouseClick(button(&view, "selectionSettingsButton"), Qt::LeftButton);
        QVERIFY(!state.selectionAllowed());
        QTRY_VERIFY(!help(&view, "selectionRow")->isHidden());
        // The screen is granted by now, so only the selection's row has something to explain.
        QVERIFY(help(&view, "screenRow")->isHidden());
    }

    // A screen smaller than the window (a small display at a large scale): the window is fitted to it and
    // its content scrolls, so the buttons at the far corner stay within reach.
    void aSmallWindowScrollsToEveryPart_data()
    {
        QTest::addColumn<QSize>("size");
        // The sizes are in logical pixels and fit within the scaled screen: 1024 × 768 at 1.5 is
        // about 682 × 512, and at 2 it is 512 × 384, which leaves room for 480 × 330.
        QTest::newRow("1024 × 768 at 1.5") << QSize(651, 430);
        QTest::newRow("1024 × 768 at 2") << QSize(480, 330);
    }

    void aSmallWindowScrollsToEveryPart()
    {
        QFETCH(QSize, size);
        m_permissions->screen = false;
        m_permissions->selection = false;
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        QCOMPARE(view.size(), OnboardingView::kSize);
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Compared again after showing, since a minimum size or a layout could have enlarged the
        // window and left nothing to scroll.
        QCOMPARE(view.size(), size);
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("onboardingScroll"));
        QVERIFY(scroll);
        for (const char* name : {"checkAgainButton", "selectionSettingsButton"}) {
            QWidget* target = button(&view, name);
            scroll->ensureWidgetVisible(target, 0, 0);
            // The button's rectangle in viewport coordinates, after scrolling. The check requires
            // all of it to lie inside, so a partly cut button fails, and the message names which
            // one.
            const QRect shown(target->mapTo(scroll->viewport(), QPoint(0, 0)), target->size());
            QVERIFY2(scroll->viewport()->rect().contains(shown), name);
        }
    }

    void startFinishesOnboarding_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("button") << false;
        QTest::newRow("Return") << true;
    }

    void startFinishesOnboarding()
    {
        QFETCH(bool, byReturn);
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        QSignalSpy completed(&view, &OnboardingView::completed);
        view.show();
        view.activateWindow();
        // Return is a keyboard route, so the window is made active before the key is sent.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.welcomeShown());
        if (byReturn)
            QTest::keyClick(&view, Qt::Key_Return);
        else
            QTest::mouseClick(button(&view, "startButton"), Qt::LeftButton);
        // Compared without waiting: the signal has to come during the click or key press itself,
        // and only once.
        QCOMPARE(completed.count(), 1);
        QVERIFY(Preferences::permissionsOnboardingCompleted());
    }

    void startWithAPermissionGoneShowsTheAccessPageAgain()
    {
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        QSignalSpy completed(&view, &OnboardingView::completed);
        QTRY_VERIFY(view.welcomeShown());
        // Withdrawn while the welcome page is already up. The click has to probe again, refuse to
        // finish and lead back to the access page.
        m_permissions->selection = false;
        QTest::mouseClick(button(&view, "startButton"), Qt::LeftButton);
        QCOMPARE(completed.count(), 0);
        QVERIFY(!Preferences::permissionsOnboardingCompleted());
        QTRY_VERIFY(!view.welcomeShown());
    }

    void textsFollowTheInterfaceLanguage()
    {
        m_permissions->screen = false;
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        // Opens the help before the language changes, so the texts checked below include those of
        // a row already explaining itself, not only its initial ones.
        QTest::mouseClick(button(&view, "screenSettingsButton"), Qt::LeftButton);
        Preferences::setUiLanguage(QStringLiteral("de"));
        QTRY_COMPARE(button(&view, "checkAgainButton")->text(), QStringLiteral("Erneut prüfen"));
        QCOMPARE(status(&view, "screenRow"), QStringLiteral("Nicht erteilt"));
        QCOMPARE(button(&view, "screenSettingsButton")->text(), QStringLiteral("Was zu prüfen ist"));
        QVERIFY(static_cast<BrandLabel*>(help(&view, "screenRow"))->text().contains(QStringLiteral("X11")));
    }

    // The delegate.

    void firstLaunchShowsOnboardingInThePanelsPlaceUntilFinished()
    {
        // Declared before the delegate because the state receives its address: locals are
        // destroyed in reverse order, so the client outlives the delegate.
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppDelegate delegate(std::make_unique<AppState>(false, false, &client));
        // Both hooks are replaced before launching, so the update check completes at once and a
        // request to terminate does not end the test process.
        delegate.checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        delegate.terminate = [] {};
        delegate.applicationDidFinishLaunching();

        // Both granted already: the welcome page, since onboarding was never finished.
        QPointer<QWidget> window = onboardingWindow();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Lorvane"));
        QVERIFY(!delegate.panel()->isVisible());
        auto* view = qobject_cast<OnboardingView*>(window.data());
        QVERIFY(view);
        QVERIFY(view->welcomeShown());

        // The same click has to record the flag and show the panel before it returns, as neither
        // is waited for; only the window's deletion may come later, which the QPointer reveals by
        // turning null.
        QTest::mouseClick(button(window, "startButton"), Qt::LeftButton);
        QVERIFY(Preferences::permissionsOnboardingCompleted());
        QVERIFY(delegate.panel()->isVisible());
        // The window is let go once finished.
        QTRY_VERIFY(!window);
        QVERIFY(!onboardingWindow());
    }

    // A second launch while onboarding is open brings onboarding forward, and nothing over it.
    void secondLaunchBringsOnboardingForward()
    {
        m_permissions->selection = false;
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppDelegate delegate(std::make_unique<AppState>(false, false, &client));
        delegate.checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        delegate.terminate = [] {};
        delegate.applicationDidFinishLaunching();
        QPointer<QWidget> window = onboardingWindow();
        QVERIFY(window && window->isVisible());
        // With the state expanded there is an editor that could be shown, and with onboarding
        // hidden the reopen has something to bring back. Both make the checks below meaningful.
        delegate.state().setExpanded(true);
        window->hide();

        delegate.applicationShouldHandleReopen();
        QVERIFY(window->isVisible());
        QVERIFY(!delegate.panel()->isVisible());
        const QWidget* editor = delegate.presentation().editorWindow();
        // The editor window may not have been created at all, which counts as not shown.
        QVERIFY(!editor || !editor->isVisible());
    }

    void aPermissionWithdrawnBringsOnboardingBack()
    {
        // With the flag set and both permissions granted, launching goes straight to the panel,
        // and no onboarding window is even created.
        Preferences::setPermissionsOnboardingCompleted(true);
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppDelegate delegate(std::make_unique<AppState>(false, false, &client));
        delegate.checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        delegate.terminate = [] {};
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(!onboardingWindow());

        // Withdrawn later: the next showing finds out, and the flag stays.
        m_permissions->selection = false;
        delegate.show();
        QWidget* window = onboardingWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!delegate.panel()->isVisible());
        // A missing permission leads to the access page, although onboarding was finished before.
        QVERIFY(!qobject_cast<OnboardingView*>(window)->welcomeShown());
        QVERIFY(Preferences::permissionsOnboardingCompleted());

        // Closed by hand it is only hidden, and the same window comes back.
        window->close();
        QVERIFY(!window->isVisible());
        delegate.show();
        // The pointer is compared, not just the name: closing must not delete the window, or a new
        // one would be built here.
        QCOMPARE(onboardingWindow(), window);
        QVERIFY(window->isVisible());

        // Granted again: the panel takes its place, with no click needed to finish.
        m_permissions->selection = true;
        delegate.show();
        // The flag was never cleared, so once the probe finds both permissions nothing else is
        // required.
        QVERIFY(delegate.panel()->isVisible());
    }

    void theShortcutWithoutPermissionShowsOnboarding()
    {
        Preferences::setPermissionsOnboardingCompleted(true);
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppDelegate delegate(std::make_unique<AppState>(false, false, &client));
        delegate.checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        delegate.terminate = [] {};
        delegate.applicationDidFinishLaunching();
        // Withdrawn after launch, when the panel is already up, so the signal below has to make
        // the delegate swap the panel for onboarding.
        m_permissions->selection = false;
        // Emitted by the test in place of a real key press; only the delegate's reaction to the
        // signal is exercised.
        Q_EMIT delegate.hotKey().onboardingRequested();
        QWidget* window = onboardingWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!delegate.panel()->isVisible());
    }
};

LORVANE_TEST_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
