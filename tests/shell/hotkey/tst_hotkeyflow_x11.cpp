// The shortcut on a real X server: a combination another client holds is reported, and the program goes on
// working with another one.
#include "shell/hotkey/HotKeyFlow.h"

#include "core/Preferences.h"
#include "platform/GlobalHotKey.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/X11Applications.h"
#include "session/service/APIClient.h"
#include "session/state/AppState.h"
#include "session/storage/EncryptedStore.h"
#include "support/FakeService.h"
#include "support/MemorySecretStore.h"
#include "support/StateRecords.h"
#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// Another X client holding a combination, as a desktop's own shortcut would.
class OtherClient
{
public:
    // Null arguments make xcb take the display from DISPLAY and use its default screen. The
    // connection belongs to this object alone, so to the server it is a client apart from the
    // program under test.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    // Nothing ungrabs the key explicitly: the server drops a client's grabs when its connection
    // closes, so the end of the holder's scope is what frees the combination.
    ~OtherClient() { xcb_disconnect(m_connection); }
    // A copy would disconnect the same connection a second time.
    OtherClient(const OtherClient&) = delete;
    OtherClient& operator=(const OtherClient&) = delete;

    // Takes Ctrl+Alt plus the given key on the root window and tells whether the server granted
    // it. X grants such a grab to one client at a time, so while this one stands another client
    // asking for the same combination gets an access error.
    bool grab(xcb_keysym_t keysym)
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        // Grabs work on keycodes, not keysyms, so the key is looked up in the current keyboard
        // map; the first code found is the one grabbed.
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The checked request waits for the server's answer, so the combination is already held,
        // or refused, when grab() returns. The asynchronous modes keep the keyboard from freezing
        // while the grab is active.
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, root, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, codes[0],
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        const bool grabbed = !error;
        std::free(error);
        std::free(codes);
        xcb_key_symbols_free(symbols);
        return grabbed;
    }

private:
    xcb_connection_t* m_connection;
};

} // namespace

// Each test gets its own preferences, store folder, fake service, client, state and flow, while
// the desktop's platform is made once and copied into each of them.
class TestHotKeyFlowX11 : public QObject
{
    Q_OBJECT

    Platform m_desktop;
    X11Applications m_applications;
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<APIClient> m_client;
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<HotKeyFlow> m_flow;

    AppState& state() { return *m_state; }

    bool inFront(qint64 pid) { return test::comesToFront(m_applications, pid); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // Key grabs need the X server; on another Qt platform the run stops here instead of
        // failing later for unclear reasons.
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        m_desktop = LinuxPlatform::create();
    }

    void cleanupTestCase() { m_desktop = {}; }

    void init()
    {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        Preferences::useFile(m_home->filePath(QStringLiteral("preferences.ini")));
        EncryptedStore::setFolder(m_home->filePath(QStringLiteral("data")));
        Platform platform = m_desktop;
        // Only the secret store is replaced, so keys stay in memory while the shortcut remains the
        // desktop's real one.
        platform.secretStore = std::make_shared<MemorySecretStore>();
        Platform::install(platform);
        m_service = std::make_unique<FakeService>();
        m_client = std::make_unique<APIClient>(m_service->origin());
        // The client starts with tokens the fake service issued itself, which gives
        // restoreSession() a session to restore.
        m_client->store(TokenSet::fromJson(m_service->issueTokens()));
        m_state = std::make_unique<AppState>(false, true, m_client.get());
        // The requested delay is ignored in favour of one millisecond, but the stop token is
        // passed on, so a wait can still be cancelled.
        state().setWait([](double, std::stop_token stop) {
            return AppState::sleep(std::chrono::milliseconds(1), std::move(stop));
        });
        state().setAccount(Account::fromJson(m_service->account));
        m_flow = std::make_unique<HotKeyFlow>(state());
    }

    void cleanup()
    {
        // Lifts the modifiers in case a keystroke was cut short; held down, they would alter the
        // keys sent by the next test.
        runToEnd(QStringLiteral("xdotool"), {"keyup", "Control_L", "Alt_L"});
        if (m_flow)
            m_flow->release();
        // Taken down in reverse of init(): the flow uses the state, the state holds a bare pointer
        // to the client, and the client talks to the service.
        m_flow.reset();
        m_state.reset();
        m_client.reset();
        m_service.reset();
        Platform::install({});
        EncryptedStore::setFolder({});
        Preferences::useFile({});
        m_home.reset();
    }

    void combinationHeldElsewhereIsReported()
    {
        {
            OtherClient holder;
            // Latin-1 keysyms equal their character codes, so 't' serves as one. The preferences
            // file is new, so setup() goes by the default key.
            QVERIFY(holder.grab('t'));
            m_flow->setup();
            QCOMPARE(state().error(), std::optional(QString::fromLatin1(HotKeyFlow::kInUseMessage)));
        }
        // The program goes on: another combination is grabbed when the settings say so, and answers.
        state().setError(std::nullopt);
        Preferences::setSelectionAction(QStringLiteral("ravizezu"));
        Preferences::setHotkey(QStringLiteral("space"));
        m_flow->setup();
        QCOMPARE(state().error(), std::nullopt);
        QSignalSpy pressed(Platform::current().hotKey.get(), &GlobalHotKey::activated);
        // Has to be announced before the keystroke; Qt Test also fails the test if the message
        // never comes.
        QTest::ignoreMessage(QtInfoMsg, "Selected-text shortcut invoked");
        runToEnd(QStringLiteral("xdotool"), {"key", "ctrl+alt+space"});
        QTRY_COMPARE_WITH_TIMEOUT(pressed.size(), 1, 20000);
    }
    // With the combination held by another client, the launch says so whatever else it does, and stops saying so
    // once another combination works.
    void heldCombinationIsToldAtLaunch_data()
    {
        QTest::addColumn<QString>("launch");
        QTest::newRow("job pending at quit") << "pending";
        QTest::newRow("session ended") << "expired";
        QTest::newRow("another combination chosen") << "space";
    }

    void heldCombinationIsToldAtLaunch()
    {
        QFETCH(QString, launch);
        const std::optional<QString> message = QString::fromLatin1(HotKeyFlow::kInUseMessage);
        if (launch == QLatin1String("pending")) {
            PendingJob job = jobOf(ToolMode::ravizezu, QStringLiteral("Some words to look at again later on"));
            job.accountID = state().account()->id;
            state().setPending(job);
            state().persist();
        } else if (launch == QLatin1String("expired")) {
            // The reply is queued before restoreSession() asks for the account.
            m_service->script("GET", QStringLiteral("/account"),
                              {FakeReply::detail(401, QStringLiteral("Session expired."))});
        }
        OtherClient holder;
        QVERIFY(holder.grab('t'));
        m_flow->setup();
        QCOMPARE(state().error(), message);
        if (launch == QLatin1String("space")) {
            Preferences::setHotkey(QStringLiteral("space"));
            // The holder still has its grab and the error was not cleared by hand, so setup()
            // itself has to take the message back.
            m_flow->setup();
            QVERIFY(!m_flow->registrationFailed());
            QCOMPARE(state().error(), std::nullopt);
            return;
        }
        // Both spies exist before the restore starts, so an end reported early is not missed.
        QSignalSpy resumed(m_state.get(), &AppState::jobResumed);
        QSignalSpy failed(m_state.get(), &AppState::sessionRestoreFailed);
        state().restoreSession();
        QTRY_VERIFY_WITH_TIMEOUT(resumed.count() + failed.count() > 0, 60000);
        // The refused session must not replace the message about the shortcut.
        QCOMPARE(state().error(), message);
    }
};

LORVANE_TEST_MAIN(TestHotKeyFlowX11)
#include "tst_hotkeyflow_x11.moc"
