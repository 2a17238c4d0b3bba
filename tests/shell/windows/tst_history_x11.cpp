// The history window of the running program on a real X server, worked with the real pointer and keyboard:
// the toolbar's History button opens it beside the panel, a click on a row shows that result, "Copy text"
// puts it on the clipboard where another application reads it, and the window closes the same way whether by
// Escape, Alt+F4 or the window manager.
#include "shell/launch/AppDelegate.h"
#include "shell/windows/FloatingPanel.h"
#include "session/signin/BrowserAuthentication.h"

#include "views/history/HistoryDetail.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryView.h"
#include "views/toolbar/MainToolbar.h"

#include "support/HistoryRecords.h"
#include "support/ProgramFixture.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QtTest>

#include <xcb/xcb.h>

using namespace lorvane;
using namespace lorvane::test;

namespace {

void clickAtSynced(QPoint global)
{
    xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y())});
    xdotool({"click", "1"});
}

QWidget* historyWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String("history"))
            return window;
    }
    return nullptr;
}

/// Asks the window manager to close a window, as a taskbar or pager does.
void closeThroughWindowManager(QWidget* window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    const QByteArray name("_NET_CLOSE_WINDOW");
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, name.size(), name.constData()), nullptr);
    QVERIFY(atom);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window->winId());
    message.type = atom->atom;
    message.data.data32[0] = XCB_CURRENT_TIME;
    message.data.data32[1] = 2; // from a pager
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

} // namespace

class HistoryX11Test : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProgramFixture> m_program;

    AppState& state() { return m_program->delegate->state(); }

private Q_SLOTS:
    void initTestCase()
    {
        m_program = std::make_unique<ProgramFixture>(accountOf(QStringLiteral("A")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        state().setHistory({
            entryOf({ToolMode::ravizezu, "r1", "Newest check of the day", now.addSecs(-60)}),
            entryOf({ToolMode::zezurezez, "z1", "The text as it was sent", now.addSecs(-120), "completed",
                     QStringLiteral("The text as it came back")}),
        });
        QVERIFY(m_program->launch());
        QVERIFY(QTest::qWaitForWindowExposed(m_program->delegate->panel()));
    }

    void cleanupTestCase() { m_program.reset(); }

    void openSelectCopyAndClose()
    {
        FloatingPanel& panel = *m_program->delegate->panel();
        QWidget* button = panel.findChild<MainToolbar*>()->control(ToolbarCell::history);
        QVERIFY(button);
        QTRY_VERIFY(button->isEnabled());
        clickAtSynced(button->mapToGlobal(button->rect().center()));

        QTRY_VERIFY(historyWindow() && historyWindow()->isVisible());
        QWidget* window = historyWindow();
        QVERIFY(state().historyPresented());
        QVERIFY(QTest::qWaitForWindowActive(window, 60000));
        QCOMPARE(window->windowTitle(), QStringLiteral("History — Lorvane"));
        auto* view = window->findChild<HistoryView*>();
        QVERIFY(view);
        QTRY_COMPARE(view->detail()->entryId(), std::optional<QString>("ravizezu:r1"));

        // A click on the second row shows the rewrite.
        QListView* list = view->list();
        const QRect row = list->visualRect(view->model()->index(1));
        clickAtSynced(list->viewport()->mapToGlobal(row.center()));
        QTRY_COMPARE(view->detail()->entryId(), std::optional<QString>("zezurezez:z1"));

        // "Copy text" puts the shown side on the clipboard, for any application to read.
        auto* copy = view->findChild<QAbstractButton*>(QStringLiteral("historyCopyButton"));
        clickAtSynced(copy->mapToGlobal(copy->rect().center()));
        QTRY_COMPARE(copy->text(), QStringLiteral("Copied"));
        QTRY_COMPARE(clipboardTextFromOutside(QStringLiteral("UTF8_STRING")),
                     QStringLiteral("The text as it came back"));

        xdotool({"key", "--clearmodifiers", "Escape"});
        QTRY_VERIFY(!window->isVisible());
    }

    void closedAnyWay_data()
    {
        QTest::addColumn<QString>("means");
        QTest::newRow("Escape") << QStringLiteral("Escape");
        QTest::newRow("Alt+F4") << QStringLiteral("alt+F4");
        QTest::newRow("window manager") << QString();
    }

    // However the window goes, it goes the one way: its flag clears (the toolbar's History button lights no
    // more), the sign-in no longer attaches to it, the panel comes to the front and the running job's tip
    // comes back.
    void closedAnyWay()
    {
        QFETCH(QString, means);
        FloatingPanel& panel = *m_program->delegate->panel();
        int tips = 0;
        const auto showTaskTip = state().showTaskTip;
        state().showTaskTip = [&tips, showTaskTip] {
            ++tips;
            if (showTaskTip)
                showTaskTip();
        };
        state().historyClick();
        QTRY_VERIFY(historyWindow() && historyWindow()->isVisible());
        QWidget* window = historyWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, 60000));
        QVERIFY(state().historyPresented());
        QCOMPARE(state().authentication().anchor.data(), window);
        panel.hide();

        if (means.isEmpty())
            closeThroughWindowManager(window);
        else
            xdotool({"key", "--clearmodifiers", means});
        QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60000);
        QTRY_VERIFY(!state().historyPresented());
        QTRY_COMPARE(tips, 1);
        QVERIFY(state().authentication().anchor.data() != window);
        QTRY_VERIFY(panel.isVisible());
        state().showTaskTip = showTaskTip;
    }
};

LORVANE_TEST_MAIN(HistoryX11Test)
#include "tst_history_x11.moc"
