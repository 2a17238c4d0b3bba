#include "platform/linux/X11Permissions.h"

#include "support/MetaTypes.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QProcess>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace lorvane;
using namespace lorvane::test;

namespace {

xcb_atom_t atom(xcb_connection_t* x, const QByteArray& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// A bare X server of its own, with no window manager unless the test plays one by setting root properties.
// It keeps them when its last client leaves (-noreset), as a server with a desktop on it would.
class BareServer
{
public:
    explicit BareServer(const QStringList& options = {})
    {
        // Xvfb writes the display number it picked to the descriptor it is given: standard output here.
        const QStringList command{
            QStringLiteral("-c"),
            QStringLiteral("exec Xvfb -displayfd 1 -screen 0 64x64x24 -nolisten tcp -noreset \"$@\""),
            QStringLiteral("Xvfb")};
        m_process.start(QStringLiteral("bash"), command + options);
        if (!m_process.waitForStarted(20000) ||
            !QTest::qWaitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
                             20000))
            return;
        const QByteArray number = m_process.readLine().trimmed();
        if (!number.isEmpty())
            m_display = ':' + number;
    }

    ~BareServer() { stop(); }

    QByteArray display() const { return m_display; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        m_process.waitForFinished(20000);
    }

    // What a window manager announces: the hints it maintains, as atom names on the root window.
    void announce(const QStringList& hints)
    {
        xcb_connection_t* x = xcb_connect(m_display.constData(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
        std::vector<xcb_atom_t> atoms;
        for (const QString& hint : hints)
            atoms.push_back(atom(x, hint.toLatin1()));
        xcb_change_property(x, XCB_PROP_MODE_REPLACE, root, atom(x, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32,
                            uint32_t(atoms.size()), atoms.data());
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        xcb_disconnect(x);
    }

    // What a window manager puts on the root window to say it runs: a window of its own that names itself
    // back. `staysOn` keeps that window after this client leaves, as a running manager would; without it the
    // window goes and the announcement is left behind, as by a manager that crashed.
    void announceRunning(bool staysOn)
    {
        xcb_connection_t* x = xcb_connect(m_display.constData(), nullptr);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
        if (staysOn)
            xcb_set_close_down_mode(x, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
        const xcb_window_t check = xcb_generate_id(x);
        xcb_create_window(x, XCB_COPY_FROM_PARENT, check, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t property = atom(x, "_NET_SUPPORTING_WM_CHECK");
        for (const xcb_window_t window : {screen->root, check})
            xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_WINDOW, 32, 1, &check);
        std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
        xcb_disconnect(x);
    }

private:
    QProcess m_process;
    QByteArray m_display;
};

} // namespace

class TestPermissionsX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theSessionGrantsBoth()
    {
        // The test session's server has XTest and its window manager names the active window.
        X11Permissions permissions;
        QVERIFY(permissions.screenCaptureAllowed());
        QVERIFY(permissions.selectionAccessAllowed());
    }

    void selectionNeedsXTestAndTheActiveWindow_data()
    {
        QTest::addColumn<QStringList>("serverOptions");
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<SelectionShortfall>("shortfall");

        const QStringList activeWindow{"_NET_SUPPORTED", "_NET_ACTIVE_WINDOW", "_NET_WM_PID"};
        const QStringList noXTest{"-extension", "XTEST"};
        QTest::newRow("no window manager") << QStringList() << QStringList() << SelectionShortfall::activeWindow;
        QTest::newRow("a window manager without the active window")
            << QStringList() << QStringList{"_NET_SUPPORTED", "_NET_WM_PID"} << SelectionShortfall::activeWindow;
        QTest::newRow("a window manager naming the active window")
            << QStringList() << activeWindow << SelectionShortfall::none;
        QTest::newRow("no XTest") << noXTest << activeWindow << SelectionShortfall::keystrokes;
        QTest::newRow("neither") << noXTest << QStringList() << SelectionShortfall::keystrokesAndActiveWindow;
    }

    // The answer names what is missing, so that the person is told what to look for.
    void selectionNeedsXTestAndTheActiveWindow()
    {
        QFETCH(QStringList, serverOptions);
        QFETCH(QStringList, announced);
        QFETCH(SelectionShortfall, shortfall);

        BareServer server(serverOptions);
        QVERIFY2(!server.display().isEmpty(), "the second X server did not start");
        if (!announced.isEmpty())
            server.announce(announced);
        X11Permissions permissions(server.display());
        QVERIFY(permissions.screenCaptureAllowed());
        QCOMPARE(permissions.selectionShortfall(), shortfall);
        QCOMPARE(permissions.selectionAccessAllowed(), shortfall == SelectionShortfall::none);
    }

    void answersFollowTheDesktop()
    {
        // Asked again, the probe sees a window manager that started after the first answer.
        BareServer server;
        QVERIFY(!server.display().isEmpty());
        X11Permissions permissions(server.display());
        QVERIFY(!permissions.selectionAccessAllowed());
        server.announce({"_NET_ACTIVE_WINDOW"});
        QVERIFY(permissions.selectionAccessAllowed());

        // A server that has gone grants nothing, and asking is harmless.
        server.stop();
        QVERIFY(!permissions.screenCaptureAllowed());
        QVERIFY(!permissions.selectionAccessAllowed());
    }

    void noServerGrantsNothing()
    {
        X11Permissions permissions(QByteArrayLiteral(":4094"));
        QVERIFY(!permissions.screenCaptureAllowed());
        QVERIFY(!permissions.selectionAccessAllowed());
        QCOMPARE(permissions.selectionShortfall(), SelectionShortfall::session);
        // Nothing to say about a window manager where there is no desktop at all.
        QVERIFY(permissions.windowManagerRunning());
    }

    void aWindowManagerIsOneThatAnswers_data()
    {
        QTest::addColumn<int>("announcement");
        QTest::addColumn<bool>("running");

        QTest::newRow("none") << 0 << false;
        QTest::newRow("left behind by one that has gone") << 1 << false;
        QTest::newRow("one that runs") << 2 << true;
    }

    void aWindowManagerIsOneThatAnswers()
    {
        QFETCH(int, announcement);
        QFETCH(bool, running);

        BareServer server;
        QVERIFY2(!server.display().isEmpty(), "the second X server did not start");
        if (announcement)
            server.announceRunning(announcement == 2);
        X11Permissions permissions(server.display());
        QCOMPARE(permissions.windowManagerRunning(), running);
        QVERIFY(X11Permissions().windowManagerRunning());
    }

    void aRealWindowManagerStartingLaterIsSeen()
    {
        // A desktop started without a window manager, as when the program is run on a bare X server.
        BareServer server;
        QVERIFY2(!server.display().isEmpty(), "the second X server did not start");
        X11Permissions permissions(server.display());
        QVERIFY(!permissions.windowManagerRunning());
        QVERIFY(!permissions.selectionAccessAllowed());

        QProcess manager;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(server.display()));
        manager.setProcessEnvironment(environment);
        manager.setProcessChannelMode(QProcess::MergedChannels);
        manager.start(QStringLiteral("openbox"), {});
        QVERIFY2(manager.waitForStarted(20000), "openbox did not start");
        QTRY_VERIFY_WITH_TIMEOUT(permissions.windowManagerRunning(), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(permissions.selectionAccessAllowed(), 20000);

        // It stops: its announcement goes with it.
        manager.terminate();
        QVERIFY(manager.waitForFinished(20000));
        QTRY_VERIFY_WITH_TIMEOUT(!permissions.windowManagerRunning(), 20000);
    }
};

LORVANE_TEST_MAIN(TestPermissionsX11)
#include "tst_permissions_x11.moc"
