// The program by keys alone on a real X server, the keys sent from outside as a person types them: the tray
// menu worked by keys hands the keyboard to the floating panel, whose tools the arrow keys reach and Enter
// runs, while the same command chosen with the pointer leaves the focus where it was; the editor's controls
// follow one another down the window by Ctrl+Tab and Tab; every control of the editor that takes the focus
// has a name in the real accessibility tree a screen reader walks; and a window closed by keys hands the
// keyboard back to the application the person came from.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "shell/notices/StatusItem.h"

#include "core/Preferences.h"
#include "platform/Platform.h"
#include "platform/linux/X11Applications.h"
#include "text/editor/DocumentTextView.h"
#include "views/panel/PanelColumn.h"

#include "support/FakeLaunchAtLogin.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QtConcurrent>
#include <QtTest>

#include <atspi/atspi.h>
#include <unistd.h>

using namespace lorvane;
using namespace lorvane::test;

namespace {

QString takeString(gchar* text)
{
    const QString result = QString::fromUtf8(text ? text : "");
    g_free(text);
    return result;
}

/// An element of the accessibility tree that can take the keyboard focus, on screen or not: a screen reader
/// lists the hidden ones too.
struct FocusStop
{
    QString name;
    QString role;
};

void collectFocusStops(AtspiAccessible* node, int depth, QList<FocusStop>& found)
{
    if (!node || depth > 40 || found.size() > 2000)
        return;
    if (AtspiStateSet* states = atspi_accessible_get_state_set(node)) {
        if (atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE))
            found << FocusStop{takeString(atspi_accessible_get_name(node, nullptr)),
                               takeString(atspi_accessible_get_role_name(node, nullptr))};
        g_object_unref(states);
    }
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(node, i, nullptr);
        collectFocusStops(child, depth + 1, found);
        if (child)
            g_object_unref(child);
    }
}

/// The focus stops of this process's window of that title, as a screen reader walks down to them from the
/// desktop; none found when the window is not in the tree. Runs on a worker thread: this process's own event
/// loop answers the calls.
std::optional<QList<FocusStop>> focusStopsOf(const QString& windowTitle)
{
    static const bool ready = [] {
        if (atspi_init() > 1)
            return false;
        atspi_set_timeout(2000, 5000);
        return true;
    }();
    if (!ready)
        return std::nullopt;
    std::optional<QList<FocusStop>> found;
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const int applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < applications && !found; ++i) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (application && atspi_accessible_get_process_id(application, nullptr) == guint(::getpid())) {
            const int windows = atspi_accessible_get_child_count(application, nullptr);
            for (int w = 0; w < windows && !found; ++w) {
                AtspiAccessible* window = atspi_accessible_get_child_at_index(application, w, nullptr);
                if (window && takeString(atspi_accessible_get_name(window, nullptr)) == windowTitle) {
                    found.emplace();
                    collectFocusStops(window, 0, *found);
                }
                if (window)
                    g_object_unref(window);
            }
        }
        if (application)
            g_object_unref(application);
    }
    g_object_unref(desktop);
    return found;
}

/// The same, read while the event loop keeps answering.
std::optional<QList<FocusStop>> focusStopsWhileAnswering(const QString& windowTitle)
{
    QFuture<std::optional<QList<FocusStop>>> reading = QtConcurrent::run(&focusStopsOf, windowTitle);
    while (!reading.isFinished())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return reading.result();
}

QString focusedName()
{
    QWidget* focused = QApplication::focusWidget();
    return focused ? focused->objectName() : QString();
}

/// Whether the X server sends typed keys to the window. Qt counts a window of ours active as soon as it asks the
/// window manager for the focus, before the window manager has given it: a key sent then goes elsewhere.
bool keysGoTo(const QWidget& window)
{
    return xdotool({"getwindowfocus"}) == QString::number(window.winId());
}

/// Whether the window manager is done with a window of ours that was hidden: it no longer manages it and the
/// keys no longer go to it. A busy one hides it, and moves the focus away from it, well after the program did.
bool windowManagerLetGo(const QWidget& window)
{
    const QString id = QString::number(window.winId());
    return !runToEnd(QStringLiteral("xprop"), {"-id", id, "WM_STATE"}).contains("Normal") &&
           xdotool({"getwindowfocus"}) != id;
}

/// What a screen reader says for the control, and where it stands in its window.
QString spoken(QWidget* widget)
{
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

} // namespace

class KeyboardX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() const { return m_program->delegate->state(); }
    FloatingPanel& panel() const { return *m_program->delegate->panel(); }

    /// Presses keys as a person would, once the X server sends them to the window with the focused control, and
    /// waits until the focus has moved off the control that had it.
    bool pressAndMove(const char* keys)
    {
        QWidget* before = QApplication::focusWidget();
        if (!before || !QTest::qWaitFor([&] { return keysGoTo(*before->window()); }, LORVANE_AWAIT_MS))
            return false;
        xdotool({"key", QString::fromLatin1(keys)});
        return QTest::qWaitFor([&] { return QApplication::focusWidget() != before; }, LORVANE_AWAIT_MS);
    }

    /// Opens the tray menu at the screen's centre, as the tray host would, once the window manager is done with
    /// the editor the test hid and Qt has taken in that no window of ours has the keys: Qt closes every open menu
    /// when it learns that the program went inactive. The menu is ready for keys once the X server has told Qt
    /// that it holds the keyboard.
    QMenu* openTrayMenu()
    {
        if (!QTest::qWaitFor([&] { return !QGuiApplication::focusWindow() && windowManagerLetGo(*editorWindow()); },
                             LORVANE_AWAIT_MS))
            return nullptr;
        QMenu* menu = m_program->delegate->statusItem().menu();
        menu->popup(QGuiApplication::primaryScreen()->geometry().center());
        const bool ready = QTest::qWaitForWindowExposed(menu) &&
                           QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == menu->windowHandle(); },
                                           LORVANE_AWAIT_MS);
        return ready ? menu : nullptr;
    }

    /// Brings the panel up by the tray menu worked by keys, and runs its control of that name by keys. Says
    /// which step did not come about, or nothing when all did.
    QString runFromPanelByKeys(const QString& control)
    {
        QMenu* menu = openTrayMenu();
        if (!menu)
            return QStringLiteral("the tray menu did not show");
        xdotool({"key", "Down"});
        if (!QTest::qWaitFor([&] { return menu->activeAction() == menu->actions().constFirst(); }, LORVANE_AWAIT_MS))
            return QStringLiteral("Down chose no item of the tray menu");
        xdotool({"key", "Return"});
        if (!QTest::qWaitFor([&] { return panel().holdsKeyboard() && !focusedName().isEmpty(); }, LORVANE_AWAIT_MS))
            return QStringLiteral("the panel did not take the keyboard");
        for (int i = 0; i < 8 && focusedName() != control; ++i) {
            if (!pressAndMove("Tab"))
                return QStringLiteral("Tab did not move on from ") + focusedName();
        }
        if (focusedName() != control)
            return QStringLiteral("Tab did not reach ") + control;
        if (!QTest::qWaitFor([&] { return keysGoTo(panel()); }, LORVANE_AWAIT_MS))
            return QStringLiteral("the keys no longer go to the panel");
        xdotool({"key", "Return"});
        return {};
    }

    /// Sets up a finished rewrite with a captured area's preview and an error: every control of the editor
    /// shows at once.
    void finishedRewrite()
    {
        state().choose(ToolMode::zezurezez);
        state().setInput(RichDocument::fromText(QStringLiteral("The text as it was written.")));
        state().setResult(resultOf(QStringLiteral("completed"), QStringLiteral("The rewrite.")));
        state().setShowOriginal(false);
        state().setCapturePreview(QImage(40, 20, QImage::Format_RGB32));
        state().setError(QStringLiteral("Server unavailable."));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The desktop's own view of the other applications (which one is in front, bringing one forward); the
        // settings window's general pane reads the start at login.
        m_program = std::make_unique<ProgramFixture>(
            accountOf(QStringLiteral("A")), StateFixture::Service::none, [](Platform& platform) {
                platform.otherApplications = std::make_shared<X11Applications>();
                platform.launchAtLogin = std::make_shared<FakeLaunchAtLogin>();
            });
        QVERIFY(m_program->launch());
        QVERIFY(QTest::qWaitForWindowExposed(&panel()));
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow() && editorWindow()->isVisible(), LORVANE_AWAIT_MS);
        // The window manager has shown the editor and given it the keys: what it does for the launch is over.
        QTRY_VERIFY_WITH_TIMEOUT(keysGoTo(*editorWindow()), LORVANE_AWAIT_MS);
    }

    void cleanupTestCase() { m_program.reset(); }

    void panelToolsByKeys()
    {
        state().collapse();
        QTRY_VERIFY(!editorWindow()->isVisible());

        // Chosen with the pointer, "Show Lorvane" leaves the panel as it always is: never active.
        QMenu* menu = openTrayMenu();
        QVERIFY(menu);
        const QPoint show = menu->mapToGlobal(menu->actionGeometry(menu->actions().constFirst()).center());
        xdotool({"mousemove", "--sync", QString::number(show.x()), QString::number(show.y())});
        QTRY_COMPARE_WITH_TIMEOUT(menu->activeAction(), menu->actions().constFirst(), LORVANE_AWAIT_MS);
        xdotool({"click", "1"});
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isVisible(), LORVANE_AWAIT_MS);
        QVERIFY(!panel().holdsKeyboard());
        QVERIFY(!panel().isActiveWindow());

        // Worked by keys, it hands the keyboard to the panel's first control.
        menu = openTrayMenu();
        QVERIFY(menu);
        xdotool({"key", "Down"});
        QTRY_COMPARE_WITH_TIMEOUT(menu->activeAction(), menu->actions().constFirst(), LORVANE_AWAIT_MS);
        xdotool({"key", "Return"});
        QTRY_VERIFY_WITH_TIMEOUT(panel().isActiveWindow(), LORVANE_AWAIT_MS);
        QTRY_COMPARE(focusedName(), QStringLiteral("xmark.circle.fill"));
        QVERIFY(panel().holdsKeyboard());

        // The arrow keys go from tool to tool as they stand; Tab does too.
        QStringList visited;
        for (const char* key : {"Right", "Right", "Right", "Tab", "Right", "Left"}) {
            QVERIFY2(pressAndMove(key),
                     qPrintable(visited.join(u' ') + QStringLiteral(" then ") + QString::fromLatin1(key)));
            visited << focusedName();
        }
        QCOMPARE(visited, (QStringList{"tool.ravizezu", "tool.zezurezez", "viewfinder.rectangular",
                                       "clock.arrow.circlepath", "gearshape", "clock.arrow.circlepath"}));

        // Enter runs History; its window takes the focus, and the panel goes back to never taking it.
        xdotool({"key", "Return"});
        QTRY_VERIFY(state().historyPresented());
        QWidget* history = m_program->delegate->presentation().window(QStringLiteral("history"));
        QVERIFY(history);
        QTRY_VERIFY_WITH_TIMEOUT(history->isActiveWindow(), LORVANE_AWAIT_MS);
        QTRY_VERIFY(!panel().holdsKeyboard());
        QVERIFY(panel().windowHandle()->flags() & Qt::WindowDoesNotAcceptFocus);

        // From a window of ours, the request comes back to the panel, and Space runs a tool there.
        m_program->delegate->showFromKeyboard();
        QTRY_VERIFY_WITH_TIMEOUT(panel().isActiveWindow(), LORVANE_AWAIT_MS);
        QTRY_COMPARE(focusedName(), QStringLiteral("xmark.circle.fill"));
        QVERIFY(pressAndMove("Right"));
        QCOMPARE(focusedName(), QStringLiteral("tool.ravizezu"));
        xdotool({"key", "space"});
        QTRY_VERIFY_WITH_TIMEOUT(editorWindow()->isVisible() && editorWindow()->isActiveWindow(), LORVANE_AWAIT_MS);
        QCOMPARE(state().mode(), ToolMode::ravizezu);
        QTRY_VERIFY(!panel().holdsKeyboard());
        m_program->delegate->presentation().hideWindow(QStringLiteral("history"));
    }

    // History and Settings closed by keys or by the window manager: the keyboard goes back to the application
    // the person worked in before, as the X server and the window manager see it, instead of nowhere.
    void keyboardGoesBackWhenAWindowCloses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("keys");
        QTest::newRow("History, Escape") << "history"
                                         << "clock.arrow.circlepath"
                                         << "Escape";
        QTest::newRow("History, Ctrl+W") << "history"
                                         << "clock.arrow.circlepath"
                                         << "ctrl+w";
        QTest::newRow("Settings, Ctrl+W") << "settings"
                                          << "gearshape"
                                          << "ctrl+w";
        QTest::newRow("Settings, Alt+F4") << "settings"
                                          << "gearshape"
                                          << "alt+F4";
    }

    void keyboardGoesBackWhenAWindowCloses()
    {
#ifdef LORVANE_SELECTION_HELPER
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, keys);
        state().collapse();
        QTRY_VERIFY(!editorWindow()->isVisible());
        SelectionHelper other({QStringLiteral("Words of another application")});
        QVERIFY(other.ready());
        const std::shared_ptr<OtherApplications> applications = Platform::current().otherApplications;
        QVERIFY(applications);
        applications->activate(other.pid());
        QVERIFY(comesToFront(*applications, other.pid()));

        const QString missed = runFromPanelByKeys(control);
        QVERIFY2(missed.isEmpty(), qPrintable(missed));
        QWidget* opened = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((opened = m_program->delegate->presentation().window(window)) && opened->isVisible() &&
                                     opened->isActiveWindow() && keysGoTo(*opened),
                                 LORVANE_AWAIT_MS);
        xdotool({"key", keys});
        QTRY_VERIFY_WITH_TIMEOUT(!opened->isVisible(), LORVANE_AWAIT_MS);
        QVERIFY(!m_program->delegate->presentation().presented(window));
        QVERIFY2(comesToFront(*applications, other.pid()), qPrintable(xdotool({"getactivewindow", "getwindowname"})));
        // The X server's input focus went with it: typing reaches the other application.
        QTRY_COMPARE_WITH_TIMEOUT(xdotool({"getwindowfocus", "getwindowpid"}), QString::number(other.pid()),
                                  LORVANE_AWAIT_MS);
#else
        QSKIP("built without the other application's helper");
#endif
    }

    // Ctrl+Tab takes the keyboard out of the text, then Tab goes round the window's controls down the screen,
    // row by row, each with a name, and back into the text.
    void editorControlsByKeys()
    {
        finishedRewrite();
        if (!editorWindow()->isVisible())
            state().toolClick(ToolMode::zezurezez);
        QWidget* window = editorWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->isActiveWindow(), LORVANE_AWAIT_MS);
        auto* column = window->findChild<PanelColumn*>();
        QTRY_VERIFY(!column->revealing());
        QWidget* text = nullptr;
        for (auto* view : window->findChildren<DocumentTextView*>()) {
            if (view->isVisible() && (view->focusPolicy() & Qt::TabFocus))
                text = view;
        }
        QVERIFY(text);
        text->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(text->hasFocus());

        QVERIFY(pressAndMove("ctrl+Tab"));
        QStringList visits;
        QList<int> tops;
        QStringList unnamed;
        for (int i = 0; i < 40 && !qobject_cast<DocumentTextView*>(QApplication::focusWidget()); ++i) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && window->isAncestorOf(focused));
            const int top = focused->mapTo(window, QPoint(0, 0)).y();
            visits << spoken(focused) + u'@' + QString::number(top);
            tops << top;
            if (spoken(focused).isEmpty())
                unnamed << QString::fromLatin1(focused->metaObject()->className()) + u' ' + focused->objectName();
            QVERIFY2(pressAndMove("Tab"), qPrintable(visits.join(QStringLiteral(", "))));
        }
        QVERIFY2(qobject_cast<DocumentTextView*>(QApplication::focusWidget()), qPrintable(visits.join(u", ")));
        QCOMPARE(unnamed, QStringList());
        // From the text down to the window's foot, then from its top back down to the text.
        const qsizetype wrap = std::distance(tops.begin(), std::min_element(tops.begin(), tops.end()));
        QList<int> fromTop = tops.mid(wrap) + tops.mid(0, wrap);
        QVERIFY2(std::is_sorted(fromTop.begin(), fromTop.end()), qPrintable(visits.join(QStringLiteral(", "))));
    }

    // The same window as a screen reader finds it: every control that takes the focus says what it is.
    void editorNamesInTheAccessibilityTree()
    {
        finishedRewrite();
        QWidget* window = editorWindow();
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), LORVANE_AWAIT_MS);
        std::optional<QList<FocusStop>> stops;
        QTRY_VERIFY_WITH_TIMEOUT((stops = focusStopsWhileAnswering(window->windowTitle())) && stops->size() > 3,
                                 LORVANE_AWAIT_MS);
        QStringList names;
        QStringList unnamed;
        for (const FocusStop& stop : *stops) {
            names << stop.name;
            if (stop.name.isEmpty())
                unnamed << stop.role;
        }
        QVERIFY2(unnamed.isEmpty(),
                 qPrintable(QStringLiteral("unnamed: %1; named: %2").arg(unnamed.join(u", "), names.join(u", "))));
        for (const char* wanted : {"Text language", "Original", "Result", "Hide preview", "Copy result"})
            QVERIFY2(names.contains(QString::fromLatin1(wanted)), qPrintable(names.join(u", ")));
    }
};

static int runKeyboardX11Test(int argc, char** argv)
{
    // Qt joins the accessibility bus only when asked to, or when a screen reader is known to run.
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    KeyboardX11Test test;
    return QTest::qExec(&test, argc, argv);
}
LORVANE_TEST_FUNCTION(runKeyboardX11Test)

#include "tst_keyboard_x11.moc"
