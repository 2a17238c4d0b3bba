// The floating toolbar as a widget: each control calls its hook or operation, follows the state, reports
// hover and drags, and leaves presses on its background to the window that hosts it.
#include "views/toolbar/MainToolbar.h"
#include "views/toolbar/PanelDragArea.h"
#include "views/toolbar/ToolbarBackdrop.h"
#include "views/toolbar/ToolbarTool.h"

#include "core/Localization.h"
#include "core/Preferences.h"
#include "views/brand/palette/Brand.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "support/MemorySecretStore.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/TestPlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

/// Records which hook the toolbar called.
struct Hooks
{
    // Tests compare this list whole, so an unexpected extra call fails them as surely as a missing
    // one. Tool clicks are recorded with their mode, for example "toolClick ravizezu".
    QStringList calls;

    // The lambdas hold this object's address, so it must stay in place for as long as the state
    // can call them. The fixture keeps it as a member and resets it by assignment, which leaves
    // the address unchanged.
    void install(AppState& state)
    {
        state.hidePanel = [this] { calls << QStringLiteral("hidePanel"); };
        state.toolClick = [this](ToolMode mode) { calls << QStringLiteral("toolClick ") + toRaw(mode); };
        state.historyClick = [this] { calls << QStringLiteral("historyClick"); };
        state.settingsClick = [this] { calls << QStringLiteral("settingsClick"); };
        state.showTaskTip = [this] { calls << QStringLiteral("showTaskTip"); };
    }
};

/// A parent that records presses the toolbar passes on.
class Host : public QWidget
{
public:
    // Counts the presses that reach the parent. A press that the toolbar or one of its children
    // accepts stops there and leaves this number alone.
    int presses = 0;

protected:
    // The base class would ignore the event and send it further up. Here it stays accepted, so one
    // press counts once.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Paints the widget over white and reads one pixel of the result. Passing DrawChildren without
// DrawWindowBackground leaves out the window's own background, so white remains wherever the
// widget paints nothing and a translucent tint comes back already blended with white.
QColor pixelOf(QWidget* widget, QPoint at)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(at);
}

} // namespace

// Qt Test runs init() and cleanup() around each test function, and around each row of a
// data-driven one, so no account, pending job or recorded call carries over from one row to the
// next.
class MainToolbarTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_home;
    // The state is built with a plain pointer to this client, so the client has to be created
    // first and destroyed after it.
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<Host> m_host;
    // Owned by m_host as its child widget and deleted with it, so the pointer holds good only from
    // init() to cleanup().
    MainToolbar* m_toolbar = nullptr;
    Hooks m_hooks;

    AppState& state() { return *m_state; }
    // Looks a control up by object name at any depth. The result is null when no child has both
    // that name and the type T; T defaults to the button base class, and a test that needs
    // ToolbarTool's own methods asks for that type.
    template <typename T = QAbstractButton> T* control(const QString& name) { return m_toolbar->findChild<T*>(name); }
    /// Lets the toolbar take up the state's latest change.
    void settle() { QCoreApplication::processEvents(); }

private Q_SLOTS:
    // Sends QStandardPaths to its test locations before any fixture is built, so a path taken from
    // there does not lead to the user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // Builds the world from the bottom up: preferences, platform, client, state, hooks, and last
    // the toolbar, which needs the state. The steps are not interchangeable, since later ones use
    // what earlier ones set up.
    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        // The file is chosen before the first preference is written, so that the language set next
        // lands in the temporary folder.
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        // Most label checks compare English text, and a test that switches language relies on this
        // line to undo it for the next one.
        Preferences::setUiLanguage(QStringLiteral("en"));
        Platform::install(testPlatform(std::make_shared<MemorySecretStore>()));
        // A loopback address keeps a request from leaving this machine.
        m_client = std::make_unique<APIClient>(QUrl(QStringLiteral("http://127.0.0.1:9")));
        m_state = std::make_unique<AppState>(false, false, m_client.get());
        // Assigning a new value empties the recorded calls while the object keeps its address,
        // which the lambdas installed on the next line capture.
        m_hooks = Hooks();
        m_hooks.install(*m_state);
        m_host = std::make_unique<Host>();
        m_toolbar = new MainToolbar(*m_state, m_host.get());
        // The host takes the toolbar's size so that the toolbar, at its top-left corner, fills it
        // exactly.
        m_host->resize(m_toolbar->size());
        m_host->show();
        // The tests read visibility, focus and window positions, which mean little until the
        // window is on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    }

    // Takes things down in the reverse order: the host first, because its toolbar refers to the
    // state, then the state, which points to the client. The temporary folder goes last, as the
    // preferences file lies in it.
    void cleanup()
    {
        m_host.reset();
        m_state.reset();
        m_client.reset();
        Platform::install({});
        m_home.reset();
    }

    void controlsAreNamedAndLabelled_data()
    {
        // The name is the control's object name, by which control() finds it. The literals in the
        // rows arrive as QString, the type of both columns.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("hide") << "xmark.circle.fill"
                              << "Hide Lorvane";
        QTest::newRow("ravizezu") << "tool.ravizezu"
                                  << "AI Ravizezu";
        QTest::newRow("zezurezez") << "tool.zezurezez"
                                   << "Zezurezez";
        QTest::newRow("capture") << "viewfinder.rectangular"
                                 << "Capture an area";
        QTest::newRow("history") << "clock.arrow.circlepath"
                                 << "History";
        QTest::newRow("settings") << "gearshape"
                                  << "Settings";
    }

    void controlsAreNamedAndLabelled()
    {
        QFETCH(QString, name);
        QFETCH(QString, label);
        QAbstractButton* button = control(name);
        // control() may return null, so this stops the row before the pointer is used.
        QVERIFY(button);
        QCOMPARE(button->accessibleName(), label);
        QCOMPARE(button->toolTip(), label);
        // A click must never take the keyboard from the application the user is writing in; Tab reaches it.
        QCOMPARE(button->focusPolicy(), Qt::TabFocus);
    }

    // A title shrunk far reads as a smudge at the toolbar's size: every interface language has a title that the
    // button holds whole at no less than 0.8 of its full size.
    void titlesStayReadableInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        // The rows come from the list of languages itself, so a language added there is tested
        // without a change here.
        for (const QString& language : L10n::languages())
            QTest::newRow(qPrintable(language)) << language;
    }

    void titlesStayReadableInEveryLanguage()
    {
        QFETCH(QString, language);
        Preferences::setUiLanguage(language);
        QEvent change(QEvent::LanguageChange);
        // The preference alone sends no event to the widgets. QWidget hands a LanguageChange on to
        // its children, so sending it to the host reaches the toolbar and its controls.
        QCoreApplication::sendEvent(m_host.get(), &change);
        // The title of each control is dereferenced below, so a name added to this list must
        // belong to a control that has one.
        for (const QString& name :
             {QStringLiteral("tool.ravizezu"), QStringLiteral("tool.zezurezez"), QStringLiteral("gearshape")}) {
            auto* tool = control<ToolbarTool>(name);
            QVERIFY(tool);
            const ToolbarTool::TitleFit fit = tool->titleFit();
            // Goes into the failure message, so that a title shrunk too far is reported with its
            // control, its text and its size.
            const QString where = name + QStringLiteral(": ") + fit.text;
            QVERIFY2(fit.size >= 0.8 * ToolbarTool::kTitleSize,
                     qPrintable(where + QStringLiteral(" at %1").arg(fit.size)));
            // The fitted text must equal the full translation. A title cut short or replaced to
            // make it fit would pass the size check above and fail here.
            QCOMPARE(fit.text, lorvane::tr(*tool->title()));
            QVERIFY(!fit.text.isEmpty() && !fit.text.contains(QLatin1Char('#')));
        }
    }

    // Reads one button's accessible name, another's tooltip and the badge's accessible name, so
    // the change is seen to reach more than one kind of text and more than one kind of widget.
    void labelsFollowTheInterfaceLanguage()
    {
        Preferences::setUiLanguage(QStringLiteral("de"));
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_host.get(), &change);
        QCOMPARE(control(QStringLiteral("gearshape"))->accessibleName(), QStringLiteral("Einstellungen"));
        QCOMPARE(control(QStringLiteral("xmark.circle.fill"))->toolTip(), QStringLiteral("Lorvane ausblenden"));
        // The badge is no button, so control() with its default type would not find it; it is
        // looked up as a plain widget.
        QCOMPARE(m_toolbar->findChild<QWidget*>(QStringLiteral("updateBadge"))->accessibleName(),
                 QStringLiteral("Update verfügbar"));
    }

    // The call column holds the exact text that Hooks records. The capture button has no row
    // because it starts an operation of the state instead of calling a hook;
    // captureStartsTheCaptureAndReturnsAtOnce() covers it.
    void clickCallsItsHook_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("call");
        QTest::newRow("hide") << "xmark.circle.fill"
                              << "hidePanel";
        QTest::newRow("ravizezu") << "tool.ravizezu"
                                  << "toolClick ravizezu";
        QTest::newRow("zezurezez") << "tool.zezurezez"
                                   << "toolClick zezurezez";
        QTest::newRow("history") << "clock.arrow.circlepath"
                                 << "historyClick";
        QTest::newRow("settings") << "gearshape"
                                  << "settingsClick";
    }

    void clickCallsItsHook()
    {
        QFETCH(QString, name);
        QFETCH(QString, call);
        QAbstractButton* button = control(name);
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // The whole list is compared, so the click must have run its own hook once and no other.
        QCOMPARE(m_hooks.calls, QStringList{call});

        // Without the shell's hooks a click does nothing.
        m_state->hidePanel = nullptr;
        // The tool buttons share this one hook, so clearing it covers both of their rows. The
        // second click below must then leave the list at its single entry.
        m_state->toolClick = nullptr;
        m_state->historyClick = nullptr;
        m_state->settingsClick = nullptr;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(m_hooks.calls, QStringList{call});
    }

    // Shares the rows of the mouse test, so keyboard and mouse are held to the same hook for the
    // same control.
    void keyboardRunsEachHook_data() { clickCallsItsHook_data(); }

    // With the keyboard in the toolbar the arrow keys and Tab go from control to control as they stand, and
    // Space or Enter runs the one with the focus as a click would.
    void keyboardRunsEachHook()
    {
        QFETCH(QString, name);
        QFETCH(QString, call);
        // Signed out, the capture button is disabled and takes no focus, so the walk below would
        // skip it and miss the expected order.
        state().setAccount(accountOf(QStringLiteral("A")));
        settle();
        m_host->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, and
        // the lines below dereference it.
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        QAbstractButton* first = control(QStringLiteral("xmark.circle.fill"));
        first->setFocus(Qt::TabFocusReason);
        const QStringList order{"xmark.circle.fill", "tool.ravizezu", "tool.zezurezez", "viewfinder.rectangular",
                                "clock.arrow.circlepath", "gearshape"};
        QStringList visited{QApplication::focusWidget()->objectName()};
        for (int i = 1; i < order.size(); ++i) {
            // Odd steps press Right and even steps press Tab: Right goes from Hide to Ravizezu,
            // Tab on to Zezurezez, Right to capture, Tab to history and Right to Settings. Both
            // keys thus have to follow the same order.
            QTest::keyClick(QApplication::focusWidget(), i % 2 ? Qt::Key_Right : Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(visited, order);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        // The walk ended on Settings, the sixth name, so one step left is the fifth, at index 6 -
        // 2 = 4: history.
        QCOMPARE(QApplication::focusWidget()->objectName(), order.at(order.size() - 2));

        QAbstractButton* button = control(name);
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(m_hooks.calls, QStringList{call});
        QTest::keyClick(button, Qt::Key_Return);
        // Enter on the keypad is a different key code from Return and carries its own modifier, so
        // it is sent separately. With Space and Return that makes three calls in all.
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(m_hooks.calls, (QStringList{call, call, call}));
        // A click gives it no focus.
        first->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Follows from the Tab-only focus policy: the click ran on another button, yet the focus
        // stays on the first one.
        QCOMPARE(QApplication::focusWidget(), first);
    }

    void signedOutToolsStillReportClicks()
    {
        // The fixture's state starts without an account, so nothing has to be signed out here.
        QVERIFY(!state().account());
        settle();
        QVERIFY(!control(QStringLiteral("viewfinder.rectangular"))->isEnabled());
        QAbstractButton* tool = control(QStringLiteral("tool.zezurezez"));
        // Unlike capture, a tool button stays enabled without an account, so its click still
        // reaches the hook and the shell can answer it.
        QVERIFY(tool->isEnabled());
        QTest::mouseClick(tool, Qt::LeftButton, {}, tool->rect().center());
        QCOMPARE(m_hooks.calls, QStringList{QStringLiteral("toolClick zezurezez")});
    }

    void captureStartsTheCaptureAndReturnsAtOnce()
    {
        state().setAccount(accountOf(QStringLiteral("A")));
        int picks = 0;
        QList<bool> visibility;
        // Receives false when the panel is to be out of the way and true when it may come back;
        // the list keeps the order in which the calls arrive.
        state().captureVisibility = [&](bool visible) { visibility << visible; };
        // Stands in for picking an area and ends without an image. It writes to a local of this
        // test by reference, so the test must not return before the capture is over; the waits
        // further down see to that.
        state().setScreenCapture([&]() -> QCoro::Task<std::optional<CapturedImage>> {
            ++picks;
            co_return std::nullopt;
        });
        QAbstractButton* capture = control(QStringLiteral("viewfinder.rectangular"));
        // The toolbar takes up a change of state through the event loop, so the button needs a
        // moment after the sign-in before it can be clicked.
        QTRY_VERIFY(capture->isEnabled());
        QTest::mouseClick(capture, Qt::LeftButton, {}, capture->rect().center());
        // The click has returned while the capture is still under way, and the button follows it.
        QVERIFY(state().capturing());
        QTRY_VERIFY(!capture->isEnabled());
        // A running capture blocks history as well as capture itself, while Settings and the tool
        // button checked below stay usable.
        QVERIFY(!control(QStringLiteral("clock.arrow.circlepath"))->isEnabled());
        QVERIFY(control(QStringLiteral("gearshape"))->isEnabled());
        QVERIFY(control(QStringLiteral("tool.ravizezu"))->isEnabled());
        QTRY_COMPARE(picks, 1);
        QTRY_VERIFY(!state().capturing());
        QTRY_VERIFY(capture->isEnabled());
        // The panel is hidden once and shown again once, even though the capture brought no image.
        QCOMPARE(visibility, (QList<bool>{false, true}));
    }

    void settingsShortcut()
    {
        m_host->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_host.get()));
        // The key goes to the host and not to the toolbar, so the shortcut has to work for the
        // whole window, whichever control has the focus. The window must be active for Qt to match
        // it.
        QTest::keyClick(m_host.get(), Qt::Key_Comma, Qt::ControlModifier);
        QCOMPARE(m_hooks.calls, QStringList{QStringLiteral("settingsClick")});
    }

    void controlsFollowTheState()
    {
        auto* ravizezu = control<ToolbarTool>(QStringLiteral("tool.ravizezu"));
        auto* zezurezez = control<ToolbarTool>(QStringLiteral("tool.zezurezez"));
        auto* capture = control<ToolbarTool>(QStringLiteral("viewfinder.rectangular"));
        auto* history = control<ToolbarTool>(QStringLiteral("clock.arrow.circlepath"));
        auto* settings = control<ToolbarTool>(QStringLiteral("gearshape"));
        auto* badge = m_toolbar->findChild<QWidget*>(QStringLiteral("updateBadge"));
        state().setAccount(accountOf(QStringLiteral("A")));
        state().setExpanded(true);
        state().setMode(ToolMode::zezurezez);
        state().setPending(jobOf(ToolMode::zezurezez, QStringLiteral("text")));
        state().setBusy(true);
        // Waits on one control and then reads the others directly, which relies on a single update
        // having reached them all.
        QTRY_VERIFY(zezurezez->processing());
        QVERIFY(zezurezez->selected());
        QVERIFY(zezurezez->isEnabled());
        QVERIFY(!ravizezu->isEnabled());
        QVERIFY(!capture->isEnabled());
        QVERIFY(history->isEnabled() && settings->isEnabled());
        QVERIFY(!badge->isVisible());

        // A failure leaves the job pending without running it: no spinner, the other tool stays blocked.
        state().setBusy(false);
        QTRY_VERIFY(!zezurezez->processing());
        // Blocking depends on the pending job and not on the busy flag, so the other tool and
        // capture stay disabled after the spinner has gone.
        QVERIFY(!ravizezu->isEnabled());
        QVERIFY(!capture->isEnabled());

        // Signed out by the service, the job waits for the next sign-in: no tool is held, nothing runs.
        state().setBusy(true);
        state().setAccount(std::nullopt);
        // The pending job was not removed, only the account. This is the control that changes, so
        // it is the one to wait on.
        QTRY_VERIFY(ravizezu->isEnabled());
        QVERIFY(!zezurezez->processing());
        QVERIFY(zezurezez->isEnabled());
        // Picked up again after the sign-in, it shows as running, as any running job does.
        state().setAccount(accountOf(QStringLiteral("A")));
        QTRY_VERIFY(zezurezez->processing());
        QVERIFY(!ravizezu->isEnabled());
        state().setBusy(false);

        state().setPending(std::nullopt);
        state().setHistoryPresented(true);
        state().setSettingsPresented(true);
        // An empty release record is enough: the badge depends on whether there is an update, not
        // on what it says.
        state().setUpdate(ReleaseInfo{});
        QTRY_VERIFY(badge->isVisible());
        QVERIFY(ravizezu->isEnabled() && capture->isEnabled());
        QVERIFY(history->selected() && settings->selected());
        QCOMPARE(badge->accessibleName(), QStringLiteral("Update available"));
        // The badge takes no clicks: a click on it reaches Settings.
        QVERIFY(badge->testAttribute(Qt::WA_TransparentForMouseEvents));
        // Both rectangles are in the coordinates of the parent widget. On the canvas the badge
        // spans 854 to 868 across, inside the Settings button's 692 to 872.
        QVERIFY(settings->geometry().intersects(badge->geometry()));
        state().setUpdate(std::nullopt);
        QTRY_VERIFY(!badge->isVisible());
    }

    void hoverAsksForTheTaskTip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("editorFrontmost");
        // The expected number covers two entries, so 2 means one request per entry and 0 means
        // none.
        QTest::addColumn<int>("tips");
        QTest::newRow("pending tool, editor behind") << "tool.ravizezu" << false << 2;
        QTest::newRow("pending tool, editor in front") << "tool.ravizezu" << true << 0;
        QTest::newRow("other tool") << "tool.zezurezez" << false << 0;
    }

    void hoverAsksForTheTaskTip()
    {
        QFETCH(QString, name);
        QFETCH(bool, editorFrontmost);
        QFETCH(int, tips);
        state().setAccount(accountOf(QStringLiteral("A")));
        // The job is pending without being busy, so the tip has to depend on the pending job alone
        // and not on a running one.
        state().setPending(jobOf(ToolMode::ravizezu, QStringLiteral("text")));
        state().setEditorFrontmost(editorFrontmost);
        settle();
        auto* tool = control<ToolbarTool>(name);
        // Once per entry, never on leaving.
        for (int entry = 0; entry < 2; ++entry) {
            // The enter and leave events are sent straight to the control, so the result does not
            // depend on where the real pointer is.
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tool->mapToGlobal(QPointF(5, 5)));
            QCoreApplication::sendEvent(tool, &enter);
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(tool, &leave);
        }
        QCOMPARE(int(m_hooks.calls.count(QStringLiteral("showTaskTip"))), tips);
    }

    void layoutScalesTheCanvas_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("panel width") << 394;
        QTest::newRow("twice as wide") << 788;
    }

    void layoutScalesTheCanvas()
    {
        QFETCH(int, width);
        m_toolbar->resize(MainToolbar::sizeForWidth(width));
        // The canvas is 96 units high, and 96 * 0.45 = 43.2, which takes 44 whole pixels. The
        // height is the same for both widths.
        QCOMPARE(m_toolbar->height(), 44);
        const qreal across = width / 876.0;
        // Allows one pixel for rounding to whole pixels. At width 394 the Hide button's x is 14 *
        // 394 / 876, about 6.3, and at 788 about 12.6, while its y stays 8 * 0.45 = 3.6. A failure
        // returns from the lambda alone, so the remaining cells are still checked.
        const auto expect = [&](ToolbarCell cell, const QRectF& canvas) {
            const QRect actual = m_toolbar->control(cell)->geometry();
            const QRectF wanted(canvas.x() * across, canvas.y() * 0.45, canvas.width() * across,
                                canvas.height() * 0.45);
            QVERIFY2(std::abs(actual.x() - wanted.x()) <= 1 && std::abs(actual.width() - wanted.width()) <= 1 &&
                         std::abs(actual.y() - wanted.y()) <= 1 && std::abs(actual.height() - wanted.height()) <= 1,
                     qPrintable(QStringLiteral("cell %1").arg(int(cell))));
        };
        expect(ToolbarCell::hide, {14, 8, 56, 80});
        expect(ToolbarCell::ravizezu, {96, 8, 216, 80});
        expect(ToolbarCell::zezurezez, {320, 8, 196, 80});
        expect(ToolbarCell::capture, {524, 8, 68, 80});
        expect(ToolbarCell::history, {600, 8, 68, 80});
        expect(ToolbarCell::settings, {692, 8, 180, 80});
        QCOMPARE(m_toolbar->findChildren<PanelDragArea*>().size(), 3);
    }

    void backgroundPressesGoToTheHost()
    {
        // The band above the buttons is the host's to drag by; a press on a button is not.
        QTest::mousePress(m_toolbar, Qt::LeftButton, {}, QPoint(200, 1));
        // The buttons start at 8 * 0.45 = 3.6 pixels, so a press at y = 1 lands on the toolbar
        // itself, which lets it pass to its parent.
        QCOMPARE(m_host->presses, 1);
        QAbstractButton* tool = control(QStringLiteral("tool.ravizezu"));
        QTest::mousePress(tool, Qt::LeftButton, {}, tool->rect().center());
        QCOMPARE(m_host->presses, 1);
        // Ends the press, so the button is not left held down when the fixture is torn down.
        QTest::mouseRelease(tool, Qt::LeftButton, {}, tool->rect().center());
    }

    void dragAreaMovesTheWindowAndReportsTheEnd()
    {
        QSignalSpy finished(m_toolbar, &MainToolbar::dragFinished);
        const auto areas = m_toolbar->findChildren<PanelDragArea*>();
        PanelDragArea* area = areas.first();
        QCOMPARE(area->cursor().shape(), Qt::OpenHandCursor);
        const QPoint start = m_host->pos();
        const QPoint grab = area->rect().center();
        QTest::mousePress(area, Qt::LeftButton, {}, grab);
        // Built by hand to be a move with the left button held: no button changes, and the held
        // one is named separately. Its global position lies 30 right and 20 below the grab point.
        QMouseEvent move(QEvent::MouseMove, QPointF(grab + QPoint(30, 20)),
                         area->mapToGlobal(QPointF(grab + QPoint(30, 20))), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(area, &move);
        QVERIFY(area->dragging());
        QCOMPARE(finished.size(), 0);
        // The window moves by the same offset as the pointer. The window system may apply the move
        // later, so the position is polled.
        QTRY_COMPARE(m_host->pos(), start + QPoint(30, 20));
        QTest::mouseRelease(area, Qt::LeftButton, {}, grab + QPoint(30, 20));
        // The signal marks the end of a drag: none came during the move, and exactly one comes
        // with the release.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!area->dragging());
        // A right-button press is no drag.
        QTest::mouseClick(area, Qt::RightButton, {}, grab);
        QCOMPARE(finished.size(), 1);
    }

    void toolButtonDrawsItsState_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("hovered");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QColor>("background");
        const QColor white = Qt::white;
        // A tenth of the colour laid over white: each channel is 1 - 0.1 * (1 - c). Red gives 1 -
        // 0.1 * 0.792 = 0.9208, or about 235 of 255; green comes to about 237 and blue to 250.
        const QColor cobaltTint =
            QColor::fromRgbF(1 - 0.1f * (1 - 0.208f), 1 - 0.1f * (1 - 0.278f), 1 - 0.1f * (1 - 0.804f));
        QTest::newRow("plain") << false << false << true << white;
        QTest::newRow("hovered") << false << true << true << QColor::fromRgbF(0.96f, 0.96f, 0.96f);
        // A disabled button shows no hover, though it still receives the enter event.
        QTest::newRow("hovered but disabled") << false << true << false << white;
        QTest::newRow("selected") << true << false << true << cobaltTint;
        QTest::newRow("selected and hovered keeps its tint") << true << true << true << cobaltTint;
    }

    void toolButtonDrawsItsState()
    {
        QFETCH(bool, selected);
        QFETCH(bool, hovered);
        QFETCH(bool, enabled);
        QFETCH(QColor, background);
        ToolbarTool tool(QStringLiteral("gearshape"), QStringLiteral("Settings"), QStringLiteral("Settings"), {});
        tool.resize(180, 80);
        tool.setSelected(selected);
        tool.setEnabled(enabled);
        if (hovered) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(&tool, &enter);
        }
        // The point has to lie inside the rounded shape yet above the symbol and title, so that it
        // shows the background alone.
        const QColor drawn = pixelOf(&tool, QPoint(20, 5));
        // Two steps per channel leave room for rounding when the tint is blended in 8 bits.
        QVERIFY2(std::abs(drawn.red() - background.red()) <= 2 && std::abs(drawn.green() - background.green()) <= 2 &&
                     std::abs(drawn.blue() - background.blue()) <= 2,
                 qPrintable(drawn.name()));
        // Clicking does not change the selection: that is the state's.
        tool.setEnabled(true);
        QTest::mouseClick(&tool, Qt::LeftButton, {}, QPoint(90, 40));
        QCOMPARE(tool.selected(), selected);
    }

    void toolButtonFrames_data()
    {
        QTest::addColumn<bool>("titled");
        QTest::addColumn<QSizeF>("iconFrame");
        QTest::addColumn<qreal>("padding");
        // Without a title the symbol gets a frame 4 units larger each way and needs no padding at
        // the sides.
        QTest::newRow("symbol only") << false << QSizeF(44, 40) << 0.0;
        QTest::newRow("with a title") << true << QSizeF(40, 36) << 10.0;
    }

    void toolButtonFrames()
    {
        QFETCH(bool, titled);
        QFETCH(QSizeF, iconFrame);
        QFETCH(qreal, padding);
        ToolbarTool tool(QStringLiteral("gearshape"), titled ? std::optional(QStringLiteral("Settings")) : std::nullopt,
                         QStringLiteral("Settings"), {});
        QCOMPARE(tool.iconFrame(), iconFrame);
        QCOMPARE(tool.contentPadding(), padding);
        QCOMPARE(tool.sizeHint().height(), 80);
        // The corners outside the rounded shape are not the button's.
        tool.resize(180, 80);
        QSignalSpy clicked(&tool, &QAbstractButton::clicked);
        // (A null point would mean the centre to QTest.)
        QTest::mouseClick(&tool, Qt::LeftButton, {}, QPoint(1, 1));
        // This click at the centre is the one that counts. The one near the corner falls outside
        // the shape, so the total stays at one.
        QTest::mouseClick(&tool, Qt::LeftButton, {}, QPoint(90, 40));
        QCOMPARE(clicked.size(), 1);
    }

    void backdropFills_data()
    {
        QTest::addColumn<bool>("reduceTransparency");
        QTest::addColumn<int>("centreAlpha");
        // A negative value means that no exact alpha is expected; the test then checks a range.
        QTest::newRow("translucent") << false << -1;
        QTest::newRow("opaque") << true << 255;
    }

    void backdropFills()
    {
        QFETCH(bool, reduceTransparency);
        QFETCH(int, centreAlpha);
        ToolbarBackdrop backdrop;
        backdrop.setReduceTransparency(reduceTransparency);
        backdrop.resize(394, 44);
        QImage image(backdrop.size(), QImage::Format_ARGB32_Premultiplied);
        // Starting from full transparency makes the alpha read below the backdrop's own.
        image.fill(Qt::transparent);
        backdrop.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor centre = image.pixelColor(197, 22);
        if (centreAlpha >= 0) {
            QCOMPARE(centre.alpha(), centreAlpha);
            // 0.94 * 255 = 239.7, which rounds to 240.
            QCOMPARE(centre.red(), qRound(0.94 * 255));
        } else {
            QVERIFY(centre.alpha() < 255 && centre.alpha() > 200);
        }
        // The rounded corners stay clear, and the mask leaves them out for windows that cannot be translucent.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        const QRegion mask = ToolbarBackdrop::mask(QRect(0, 0, 394, 44));
        QVERIFY(!mask.contains(QPoint(0, 0)));
        QVERIFY(mask.contains(QPoint(197, 22)));
        // This point near the corner must stay in, which limits how much the mask may cut away: a
        // circular corner keeps it up to a radius of about 13 pixels.
        QVERIFY(mask.contains(QPoint(7, 1)));
    }
};

// Supplies the program's main function for this class. The class is declared in a .cpp file, so
// its moc output has to be included after it.
LORVANE_TEST_MAIN(MainToolbarTest)
#include "tst_maintoolbar.moc"
