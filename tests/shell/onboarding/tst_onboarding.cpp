/*
 * Tests onboarding on three levels: the rules of OnboardingState, the pages OnboardingView shows
 * from it, and AppDelegate's choice between the onboarding window and the panel. The tests change
 * fields of one fake permissions object, and the state learns of a change only when it probes: on
 * construction, by a direct call, through a button, in the view's repeated probe or when the
 * delegate shows the program. Preferences, the encrypted store and the platform are process-wide,
 * so they are set up anew for each test and released after it.
 */
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/onboarding/OnboardingState.h"
#include "shell/onboarding/OnboardingView.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "session/service/APIClient.h"
#include "session/storage/EncryptedStore.h"
#include "views/brand/controls/BrandActionStyle.h"
#include "views/brand/controls/BrandLabel.h"

#include "support/FakePermissions.h"
#include "support/MetaTypes.h"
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
    return view->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The lookup goes through the row because the label's name, "status", is the same in different
// rows. The row and its label must exist, since the results are used directly.
QString status(QWidget* view, const char* row)
{
    return view->findChild<QWidget*>(QString::fromLatin1(row))
        ->findChild<BrandLabel*>(QStringLiteral("status"))
        ->text();
}

// Returned as a plain widget, which is enough to ask whether it is hidden; tests that read its
// text cast it to BrandLabel.
QWidget* help(QWidget* view, const char* row)
{
    return view->findChild<QWidget*>(QString::fromLatin1(row))->findChild<QWidget*>(QStringLiteral("help"));
}

// Hidden windows are found too, so a null result means that no onboarding window exists, not
// merely that none is on the screen. Tests check visibility separately.
QWidget* onboardingWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("onboardingWindow"))
            return window;
    return nullptr;
}

} // namespace

class OnboardingTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // Shared with the installed platform and with the probes below, so a field changed by a test
    // is what the next probe answers.
    std::shared_ptr<FakePermissions> m_permissions;

    // The pointer is captured by value instead of this, so the probe keeps its fake alive for as
    // long as the state holds the probe.
    OnboardingState::Probe screenProbe()
    {
        return [permissions = m_permissions] { return permissions->screenCaptureAllowed(); };
    }
    OnboardingState::Probe selectionProbe()
    {
        return [permissions = m_permissions] { return permissions->selectionAccessAllowed(); };
    }

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Runs before each test function and each data row, so every row begins with its own folder,
    // its own preferences file and a fake that grants both permissions until the test says
    // otherwise.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        m_permissions = std::make_shared<FakePermissions>();
        // Only the permissions differ from the usual test platform. It has to be installed before
        // a test builds an OnboardingState without probes, because that state asks the installed
        // platform.
        Platform platform = testPlatform();
        platform.permissions = m_permissions;
        Platform::install(platform);
    }

    void cleanup()
    {
        // Takes things back in the reverse order of init. The folder goes last, because destroying
        // the QTemporaryDir deletes it, and by then neither the store nor the preferences point
        // into it.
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
        QTest::addColumn<SelectionShortfall>("shortfall");
        QTest::addColumn<bool>("needsSetup");

        // The shortfall matters only while the selection is missing: "finished, both granted"
        // carries this value too and still needs no setup.
        const auto session = SelectionShortfall::session;
        QTest::newRow("first launch, both granted") << false << true << true << session << true;
        QTest::newRow("first launch, nothing granted") << false << false << false << session << true;
        QTest::newRow("finished, both granted") << true << true << true << session << false;
        QTest::newRow("finished, screen withdrawn") << true << false << true << session << true;
        QTest::newRow("finished, selection withdrawn") << true << true << false << session << true;
        // Only what the shortcut needs of the X server or the window manager is missing: the person went on
        // without it, and is told what it lacks when pressing it.
        QTest::newRow("first launch, no XTest") << false << true << false << SelectionShortfall::keystrokes << true;
        // Differs from "finished, selection withdrawn" in the shortfall alone: with session the
        // setup is needed again, with keystrokes it is not. The flag must be set for this, as the
        // same permissions on a first launch still need setup.
        QTest::newRow("finished, no XTest") << true << true << false << SelectionShortfall::keystrokes << false;
        QTest::newRow("finished, no active window")
            << true << true << false << SelectionShortfall::activeWindow << false;
        QTest::newRow("finished, no XTest nor active window")
            << true << true << false << SelectionShortfall::keystrokesAndActiveWindow << false;
        // The exception covers the selection only; a missing screen permission asks for setup
        // whatever the shortfall is.
        QTest::newRow("finished, no XTest and no screen")
            << true << false << false << SelectionShortfall::keystrokes << true;
    }

    void needsSetupUntilFinishedAndWhileAPermissionIsMissing()
    {
        QFETCH(bool, finished);
        QFETCH(bool, screen);
        QFETCH(bool, selection);
        QFETCH(SelectionShortfall, shortfall);
        QFETCH(bool, needsSetup);

        Preferences::setPermissionsOnboardingCompleted(finished);
        m_permissions->screen = screen;
        m_permissions->selection = selection;
        m_permissions->shortfall = shortfall;
        // The default probes are the installed platform's.
        OnboardingState state;
        // No probe() was called, so these answers come from the one the constructor makes.
        QCOMPARE(state.screenAllowed(), screen);
        QCOMPARE(state.selectionAllowed(), selection);
        QCOMPARE(state.needsSetup(), needsSetup);

        // It answers from the last probe: a change on the desktop shows only once probed.
        m_permissions->screen = !screen;
        // Counting the probes shows that needsSetup() does not ask the desktop itself, which
        // comparing its answer alone could not prove in rows where the screen makes no difference.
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
        // Two rounds are recorded, one from the constructor and one from the call above, and each
        // asks for the screen before the selection.
        QCOMPARE(order, (QStringList{"screen", "selection", "screen", "selection"}));
    }

    void finishRecordsOnlyWhatHoldsNow_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<SelectionShortfall>("shortfall");
        QTest::addColumn<bool>("finished");

        QTest::newRow("both granted") << true << true << SelectionShortfall::none << true;
        QTest::newRow("screen missing") << false << true << SelectionShortfall::none << false;
        QTest::newRow("selection missing") << true << false << SelectionShortfall::session << false;
        QTest::newRow("only XTest missing") << true << false << SelectionShortfall::keystrokes << true;
        QTest::newRow("only the active window missing") << true << false << SelectionShortfall::activeWindow << true;
        QTest::newRow("XTest and the screen missing") << false << false << SelectionShortfall::keystrokes << false;
    }

    void finishRecordsOnlyWhatHoldsNow()
    {
        QFETCH(bool, screen);
        QFETCH(bool, selection);
        QFETCH(SelectionShortfall, shortfall);
        QFETCH(bool, finished);

        // Both were granted at the last probe; what counts is the answer at the click.
        OnboardingState state;
        // Makes sure the state starts from granted answers, so that a refusal below can only come
        // from a new probe inside finish().
        QVERIFY(state.screenAllowed() && state.selectionAllowed());
        m_permissions->screen = screen;
        m_permissions->selection = selection;
        m_permissions->shortfall = shortfall;
        // With "screen missing" the state still believes both are granted; finish() probes,
        // returns false, leaves the flag unset, and setup stays needed. With "only XTest missing"
        // it returns true although the selection is not allowed, and the flag is recorded.
        QCOMPARE(state.finish(), finished);
        QCOMPARE(Preferences::permissionsOnboardingCompleted(), finished);
        QCOMPARE(state.needsSetup(), !finished);
    }

    // Without XTest (or without a window manager that names the active window) nothing the person can grant
    // is missing: the access page says what is, and lets them go on without the shortcut.
    void onlyTheShortcutMissingLetsThePersonGoOn_data()
    {
        QTest::addColumn<SelectionShortfall>("shortfall");
        QTest::addColumn<QString>("hint");

        QTest::newRow("no XTest") << SelectionShortfall::keystrokes << QString::fromUtf8(OnboardingState::kNoXTestHelp);
        QTest::newRow("no active window")
            << SelectionShortfall::activeWindow << QString::fromUtf8(OnboardingState::kNoActiveWindowHelp);
        QTest::newRow("neither") << SelectionShortfall::keystrokesAndActiveWindow
                                 << QString::fromUtf8(OnboardingState::kNoXTestNorActiveWindowHelp);
    }

    void onlyTheShortcutMissingLetsThePersonGoOn()
    {
        QFETCH(SelectionShortfall, shortfall);
        QFETCH(QString, hint);

        m_permissions->selection = false;
        m_permissions->shortfall = shortfall;
        // Set before the view is built, so its texts are German from the start and can be told
        // apart from their English sources.
        Preferences::setUiLanguage(QStringLiteral("de"));
        OnboardingState state;
        OnboardingView view(state);
        QSignalSpy completed(&view, &OnboardingView::completed);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.welcomeShown());
        QCOMPARE(status(&view, "selectionRow"), lorvane::tr(QStringLiteral("Not granted")));
        QCOMPARE(view.findChild<BrandLabel*>(QStringLiteral("waitingNote"))->text(),
                 lorvane::tr(QString::fromUtf8(OnboardingState::kShortcutAloneMissing)));
        // Guards the comparison above: a text without a translation would come back unchanged, and
        // the two sides would then be equal without proving anything.
        QVERIFY(lorvane::tr(QString::fromUtf8(OnboardingState::kShortcutAloneMissing)) !=
                QString::fromUtf8(OnboardingState::kShortcutAloneMissing));

        // What to check names what is missing, in the interface's language, and never sends the person to
        // an X11 session they are already in.
        QTest::mouseClick(button(&view, "selectionSettingsButton"), Qt::LeftButton);
        // help() hands back a plain widget, and the cast relies on the help being a BrandLabel.
        // isHidden() reads the widget's own flag and so does not depend on whether its parents are
        // on the screen.
        auto* shown = static_cast<BrandLabel*>(help(&view, "selectionRow"));
        QTRY_VERIFY(!shown->isHidden());
        QCOMPARE(shown->text(), lorvane::tr(hint));
        QVERIFY(shown->text() != hint);
        QVERIFY(shown->text() != lorvane::tr(QString::fromUtf8(OnboardingState::kSelectionHelp)));

        QPushButton* goOn = button(&view, "continueButton");
        QVERIFY(goOn && goOn->isVisibleTo(&view));
        QCOMPARE(goOn->text(), lorvane::tr(QStringLiteral("Continue without the shortcut")));
        QTest::mouseClick(goOn, Qt::LeftButton);
        // Checked without waiting: the click itself has to finish onboarding and emit the signal,
        // and do so just once.
        QCOMPARE(completed.count(), 1);
        QVERIFY(Preferences::permissionsOnboardingCompleted());
        QVERIFY(!state.needsSetup());
    }

    // A permission the person can still grant keeps the page waiting, with no way past it.
    void aMissingPermissionKeepsThePageWaiting_data()
    {
        QTest::addColumn<bool>("screen");
        QTest::addColumn<SelectionShortfall>("shortfall");
        QTest::addColumn<bool>("windowManager");

        QTest::newRow("no X11 session") << true << SelectionShortfall::session << true;
        QTest::newRow("no XTest and no screen") << false << SelectionShortfall::keystrokes << true;
        // With a window manager running, the same shortfall lets the person go on. Without one
        // there is still something to start on the desktop, so the page keeps waiting.
        QTest::newRow("no window manager") << true << SelectionShortfall::activeWindow << false;
    }

    void aMissingPermissionKeepsThePageWaiting()
    {
        QFETCH(bool, screen);
        QFETCH(SelectionShortfall, shortfall);
        QFETCH(bool, windowManager);

        m_permissions->screen = screen;
        m_permissions->selection = false;
        m_permissions->shortfall = shortfall;
        m_permissions->windowManager = windowManager;
        OnboardingState state;
        OnboardingView view(state);
        QCOMPARE(view.findChild<BrandLabel*>(QStringLiteral("waitingNote"))->text(),
                 lorvane::tr(QStringLiteral("Waiting for permissions")));
        // The view is never shown here, so isVisible() would be false for any button.
        // isVisibleTo() asks whether the button would appear if the view did, which is what the
        // rule is about.
        QVERIFY(!button(&view, "continueButton")->isVisibleTo(&view));
        // Calling finish() directly shows that the state refuses as well, and that the hidden
        // button is not the only thing in the way.
        QVERIFY(!state.finish());
        QVERIFY(!Preferences::permissionsOnboardingCompleted());
    }

    void rowButtonsProbeAndExplainWhileMissing()
    {
        m_permissions->screen = false;
        m_permissions->selection = false;
        OnboardingState state(screenProbe(), selectionProbe());
        QSignalSpy help(&state, &OnboardingState::helpChanged);
        QVERIFY(!state.screenHelpShown());

        const int probes = m_permissions->screenProbes;
        // The call probes once before it explains anything; the help appears because that probe
        // still finds the permission missing. The selection is missing too, but its button was not
        // used, so its help stays away.
        state.openScreenSettings();
        QCOMPARE(m_permissions->screenProbes, probes + 1);
        QVERIFY(state.screenHelpShown());
        QVERIFY(!state.selectionHelpShown());
        QCOMPARE(help.count(), 1);

        // Granted on the next probe: nothing left to explain.
        m_permissions->screen = true;
        // One call for the selection also refreshes the screen's answer: the screen is now
        // granted, so its help goes, while the selection's help comes.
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
        QVERIFY(!view.welcomeShown());

        // Granted elsewhere: the row turns within the second's probe.
        m_permissions->screen = true;
        QTRY_COMPARE(status(&view, "screenRow"), lorvane::tr(QStringLiteral("Granted")));
        QVERIFY(!view.welcomeShown());

        m_permissions->selection = true;
        QTRY_VERIFY(view.welcomeShown());
        // Reaching the welcome page records nothing, even with both permissions granted; the flag
        // waits for the start button or Return.
        QVERIFY(!Preferences::permissionsOnboardingCompleted());
    }

    void checkAgainAndTheRowButtonsProbe()
    {
        m_permissions->screen = false;
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        m_permissions->screen = true;
        QTest::mouseClick(button(&view, "checkAgainButton"), Qt::LeftButton);
        // No waiting here: the click has to probe by itself, or the check would depend on when the
        // view's repeated probe next runs.
        QVERIFY(state.screenAllowed());

        // Withdrawn after the last probe, so the state still counts it as allowed when the row's
        // button is clicked. The click finds the loss and opens the help of that row only.
        m_permissions->selection = false;
        QVERIFY(help(&view, "selectionRow")->isHidden());
        QTest::mouseClick(button(&view, "selectionSettingsButton"), Qt::LeftButton);
        QVERIFY(!state.selectionAllowed());
        QTRY_VERIFY(!help(&view, "selectionRow")->isHidden());
        QVERIFY(help(&view, "screenRow")->isHidden());
    }

    // A screen smaller than the window (a small display at a large scale): the window is fitted to it and
    // its content scrolls, so the buttons at the far corner stay within reach.
    void aSmallWindowScrollsToEveryPart_data()
    {
        QTest::addColumn<QSize>("size");
        // In logical units a 1024 × 768 screen measures about 682 × 512 at a scale of 1.5 and 512
        // × 384 at 2. The sizes in both rows lie within that, so they are windows such a screen
        // can hold.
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
        // Read again once the window is up, because a minimum size set by the view or its layout
        // would have made it larger than asked for.
        QCOMPARE(view.size(), size);
        auto* scroll = view.findChild<QScrollArea*>(QStringLiteral("onboardingScroll"));
        QVERIFY(scroll);
        for (const char* name : {"checkAgainButton", "selectionSettingsButton"}) {
            QWidget* target = button(&view, name);
            // Scrolls by as little as is needed, with no margin around the button. What is checked
            // is then the button's rectangle in viewport coordinates, which must lie inside
            // completely: in a viewport 430 high, a button 40 high that starts at 400 would end at
            // 440 and fail.
            scroll->ensureWidgetVisible(target, 0, 0);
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
        // The Return row sends its key to the view and not to the button, so the window is made
        // active first and the welcome page awaited before either way of starting is tried.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.welcomeShown());
        if (byReturn)
            QTest::keyClick(&view, Qt::Key_Return);
        else
            QTest::mouseClick(button(&view, "startButton"), Qt::LeftButton);
        QCOMPARE(completed.count(), 1);
        QVERIFY(Preferences::permissionsOnboardingCompleted());
    }

    void startWithAPermissionGoneShowsTheAccessPageAgain()
    {
        OnboardingState state(screenProbe(), selectionProbe());
        OnboardingView view(state);
        QSignalSpy completed(&view, &OnboardingView::completed);
        QTRY_VERIFY(view.welcomeShown());
        // No event loop runs between this and the click, so the welcome page is still up with its
        // old answers. The click has to probe again: it completes nothing, and the access page
        // comes back.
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
        // Opens the help before the switch, so that a text already on display has to follow the
        // language as well.
        QTest::mouseClick(button(&view, "screenSettingsButton"), Qt::LeftButton);
        Preferences::setUiLanguage(QStringLiteral("de"));
        // Only this first comparison waits. Once one text has changed, the others must have
        // changed with it, so they are compared directly.
        QTRY_COMPARE(button(&view, "checkAgainButton")->text(), QStringLiteral("Erneut prüfen"));
        QCOMPARE(status(&view, "screenRow"), QStringLiteral("Nicht erteilt"));
        QCOMPARE(button(&view, "screenSettingsButton")->text(), QStringLiteral("Was zu prüfen ist"));
        QVERIFY(static_cast<BrandLabel*>(help(&view, "screenRow"))->text().contains(QStringLiteral("X11")));
    }

    void theAccessPageNamesAMissingWindowManager_data()
    {
        QTest::addColumn<bool>("windowManager");
        QTest::addColumn<bool>("screen");
        QTest::addColumn<bool>("selection");
        QTest::addColumn<bool>("hint");

        // The hint needs both conditions: no window manager, and an access page to show it on
        // because a permission is missing.
        QTest::newRow("no window manager, selection missing") << false << true << false << true;
        QTest::newRow("no window manager, nothing granted") << false << false << false << true;
        // The welcome page shows: nothing is in the way.
        QTest::newRow("no window manager, both granted") << false << true << true << false;
        QTest::newRow("a window manager, selection missing") << true << true << false << false;
        QTest::newRow("a window manager, screen missing") << true << false << true << false;
    }

    void theAccessPageNamesAMissingWindowManager()
    {
        QFETCH(bool, windowManager);
        QFETCH(bool, screen);
        QFETCH(bool, selection);
        QFETCH(bool, hint);

        m_permissions->windowManager = windowManager;
        m_permissions->screen = screen;
        m_permissions->selection = selection;
        // The default probes are the installed platform's.
        OnboardingState state;
        QCOMPARE(state.windowManagerRunning(), windowManager);
        QCOMPARE(state.windowManagerHintShown(), hint);

        OnboardingView view(state);
        Preferences::setUiLanguage(QStringLiteral("de"));
        // Looked up after the switch, since tr() answers in the current language. The check for
        // the German word makes sure it is the translated text; with an untranslated one, the rows
        // that expect no hint would pass whatever the page said.
        const QString hintText = lorvane::tr(QString::fromUtf8(OnboardingState::kNoWindowManager));
        QVERIFY(hintText.contains(QStringLiteral("Fenstermanager")));
        // Compares whether the intro is the hint with whether it should be, so one line serves
        // both kinds of row. Rows with a hint may have to wait until the view has taken up the new
        // language.
        QTRY_COMPARE(view.findChild<BrandLabel*>(QStringLiteral("accessIntro"))->text() == hintText, hint);
    }

    void aWindowManagerStartingLaterClearsTheHintAndGrantsTheSelection()
    {
        // As on a desktop without a window manager: X answers, but nothing names the active window.
        m_permissions->windowManager = false;
        m_permissions->selection = false;
        OnboardingState state;
        OnboardingView view(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto* intro = view.findChild<BrandLabel*>(QStringLiteral("accessIntro"));
        const QString hintText = lorvane::tr(QString::fromUtf8(OnboardingState::kNoWindowManager));
        QTRY_COMPARE(intro->text(), hintText);

        // One starts: the second's probe sees it and the access it brings, without a click.
        m_permissions->windowManager = true;
        m_permissions->selection = true;
        // Waits far longer than the usual limit, since nothing here triggers the probe and the
        // view has to get to it by itself.
        QTRY_VERIFY_WITH_TIMEOUT(view.welcomeShown(), 60000);
        QVERIFY(!state.windowManagerHintShown());
        // The intro is checked although the welcome page now covers it: its text must not keep the
        // hint for the next time the access page shows.
        QVERIFY(intro->text() != hintText);
    }

    // The delegate.

    void firstLaunchShowsOnboardingInThePanelsPlaceUntilFinished()
    {
        // The state is given the client's bare address, so the client is declared before the
        // delegate and is therefore destroyed after it. The other delegate tests keep the same
        // order.
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppDelegate delegate(std::make_unique<AppState>(false, false, &client));
        // Both hooks are replaced before launching: the update check ends at once without doing
        // anything, and a request to terminate leaves the test process running.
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
        // Gives the reopening an expanded editor it could bring up, and the window is hidden so
        // that its return can be seen. The editor must stay away, whether its window was never
        // made or is only hidden.
        delegate.state().setExpanded(true);
        window->hide();

        delegate.applicationShouldHandleReopen();
        QVERIFY(window->isVisible());
        QVERIFY(!delegate.panel()->isVisible());
        const QWidget* editor = delegate.presentation().editorWindow();
        QVERIFY(!editor || !editor->isVisible());
    }

    void aPermissionWithdrawnBringsOnboardingBack()
    {
        // With the flag set and both permissions granted the launch goes straight to the panel,
        // which gives the later withdrawal something to replace.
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
        // Showing the program probes first. Without that the delegate would still hold the answers
        // from the launch and show the panel.
        delegate.show();
        QWidget* window = onboardingWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!delegate.panel()->isVisible());
        QVERIFY(!qobject_cast<OnboardingView*>(window)->welcomeShown());
        QVERIFY(Preferences::permissionsOnboardingCompleted());

        // Closed by hand it is only hidden, and the same window comes back.
        window->close();
        QVERIFY(!window->isVisible());
        delegate.show();
        // The same address shows that closing did not delete the window; the raw pointer is used
        // here on the strength of that.
        QCOMPARE(onboardingWindow(), window);
        QVERIFY(window->isVisible());

        // Granted again: the panel takes its place, with no click needed to finish.
        m_permissions->selection = true;
        delegate.show();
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
        // Withdrawn only after the launch, which therefore showed the panel. The signal is emitted
        // in place of a real key press, and the delegate has to find the loss when it arrives.
        m_permissions->selection = false;
        Q_EMIT delegate.hotKey().onboardingRequested();
        QWidget* window = onboardingWindow();
        QVERIFY(window && window->isVisible());
        QVERIFY(!delegate.panel()->isVisible());
    }

    // Gone on without the shortcut: pressing it shows the panel (where it says what it lacks), not the
    // onboarding once more.
    void theShortcutMissingOnlyItsOwnNeedsShowsThePanel()
    {
        Preferences::setPermissionsOnboardingCompleted(true);
        m_permissions->selection = false;
        // Set before the launch together with the finished flag, the combination of the "finished,
        // no XTest" row: the selection is missing, yet no setup is needed.
        m_permissions->shortfall = SelectionShortfall::keystrokes;
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:9")));
        AppDelegate delegate(std::make_unique<AppState>(false, false, &client));
        delegate.checkForUpdate = [](std::stop_token) -> QCoro::Task<void> { co_return; };
        delegate.terminate = [] {};
        delegate.applicationDidFinishLaunching();
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(!onboardingWindow());
        // Hidden first, as the panel is already up from the launch; otherwise the check after the
        // signal would pass even if the signal did nothing. The same signal opens onboarding in
        // the test above, where the shortfall is not set to keystrokes.
        delegate.panel()->hide();
        Q_EMIT delegate.hotKey().onboardingRequested();
        QVERIFY(delegate.panel()->isVisible());
        QVERIFY(!onboardingWindow());
    }
};

LORVANE_TEST_MAIN(OnboardingTest)
#include "tst_onboarding.moc"
