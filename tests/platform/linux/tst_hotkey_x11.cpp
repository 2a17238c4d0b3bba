/*
 * Runs X11HotKey against a real X server: xdotool types the combinations, a signal spy counts
 * activations, and OtherClient plays a competing program. The X server lets only one client hold a
 * given key and modifier combination, so whether OtherClient can grab it shows if X11HotKey holds
 * it. Grabs end with their client's connection, which makes the lifetime of each OtherClient part
 * of the test.
 */
#include "platform/linux/X11HotKey.h"

#include "support/TestMain.h"
#include "support/X11Fixtures.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

using namespace lorvane;
using namespace lorvane::test;

namespace {

// Another X client that holds Ctrl+Alt+T, as a desktop's own shortcut would.
class OtherClient
{
public:
    // Connects to the display named by DISPLAY, on a connection separate from the one Qt uses.
    OtherClient() : m_connection(xcb_connect(nullptr, nullptr)) {}
    // Disconnecting makes the server drop this client's grabs, so a temporary OtherClient frees
    // the combination at the end of its statement.
    ~OtherClient() { xcb_disconnect(m_connection); }

    // Returns false when the server refuses the grab, as it does when another client holds the
    // same key and modifiers.
    bool grab(xcb_keysym_t keysym, std::uint16_t modifiers)
    {
        xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(m_connection);
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, keysym);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        // The checked request waits for the server's verdict; a null error means the grab was
        // granted.
        xcb_generic_error_t* error =
            xcb_request_check(m_connection, xcb_grab_key_checked(m_connection, 1, root, modifiers, codes[0],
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

// Control is 4 and Mod1, which stands for Alt here, is 8, so the mask is 12.
constexpr std::uint16_t kControlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;

} // namespace

class TestHotKeyX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A failure here makes QtTest skip the remaining tests.
    void initTestCase() { QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb")); }

    // Runs after a failed test too, so a key left down cannot change the modifiers of the next
    // one.
    void cleanup() { runToEnd(QStringLiteral("xdotool"), {"keyup", "Control_L", "Alt_L", "Caps_Lock"}); }

    void pressReachesTheApplicationUntilReleased()
    {
        X11HotKey hotKey;
        QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
        QCOMPARE(hotKey.registerKeys(Qt::ControlModifier | Qt::AltModifier | Qt::Key_T),
                 GlobalHotKey::Result::registered);
        runToEnd(QStringLiteral("xdotool"), {"key", "ctrl+alt+t"});
        QTRY_COMPARE(activated.size(), 1);

        // Another combination, or the key without its modifiers, is not the shortcut.
        runToEnd(QStringLiteral("xdotool"), {"key", "ctrl+t"});
        // A second registration replaces the first: only the new combination works from now on.
        QCOMPARE(hotKey.registerKeys(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space),
                 GlobalHotKey::Result::registered);
        runToEnd(QStringLiteral("xdotool"), {"key", "ctrl+alt+t"});
        runToEnd(QStringLiteral("xdotool"), {"key", "ctrl+alt+space"});
        // One activation from the first combination and one from Ctrl+Alt+Space make 2.
        QTRY_COMPARE(activated.size(), 2);
        // Succeeds only if the second registration gave up Ctrl+Alt+T. Latin-1 keysyms equal their
        // character codes, so 't' serves as the keysym.
        QVERIFY(OtherClient().grab('t', kControlAlt));

        hotKey.unregisterKeys();
        QVERIFY(OtherClient().grab(' ', kControlAlt));
    }

    // NumLock and CapsLock are modifiers to X; a shortcut must work whatever their state.
    void worksWithNumLock()
    {
        X11HotKey hotKey;
        QSignalSpy activated(&hotKey, &GlobalHotKey::activated);
        QCOMPARE(hotKey.registerKeys(Qt::ControlModifier | Qt::AltModifier | Qt::Key_T),
                 GlobalHotKey::Result::registered);
        // Every lock variant is grabbed: another client can grab none of them.
        for (const int lock : {0, int(XCB_MOD_MASK_LOCK), int(XCB_MOD_MASK_2), XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2})
            QVERIFY(!OtherClient().grab('t', std::uint16_t(kControlAlt | lock)));
        // Caps_Lock stays down during the shortcut, so the key arrives with the lock bit set; the
        // NumLock variants are covered by the grabs above.
        runToEnd(QStringLiteral("xdotool"), {"keydown", "Caps_Lock", "key", "ctrl+alt+t", "keyup", "Caps_Lock"});
        QTRY_VERIFY(activated.size() >= 1);
    }

    void heldByAnotherClientIsInUse()
    {
        // A named object, unlike the temporaries elsewhere, keeps its grab until the test ends.
        OtherClient other;
        QVERIFY(other.grab('t', kControlAlt));
        X11HotKey hotKey;
        QCOMPARE(hotKey.registerKeys(Qt::ControlModifier | Qt::AltModifier | Qt::Key_T), GlobalHotKey::Result::inUse);
        // Nothing of the failed grab stays behind.
        QCOMPARE(hotKey.registerKeys(Qt::ControlModifier | Qt::AltModifier | Qt::Key_Space),
                 GlobalHotKey::Result::registered);
    }

    void unsupportedKeyFails()
    {
        X11HotKey hotKey;
        // A key that cannot be registered reports failed, distinct from the inUse of a combination
        // somebody else holds.
        QCOMPARE(hotKey.registerKeys(Qt::ControlModifier | Qt::Key_F13), GlobalHotKey::Result::failed);
    }
};

LORVANE_TEST_MAIN(TestHotKeyX11)
#include "tst_hotkey_x11.moc"
