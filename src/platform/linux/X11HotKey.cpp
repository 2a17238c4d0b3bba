/*
 * Grabs a key combination on the root window and turns its presses into `activated`. Registration
 * goes from Qt key to keysym to keycodes and keeps the keycodes and modifiers it grabbed; the
 * event filter matches presses against them, and unregistering releases the same set. An empty
 * `m_keycodes` means that nothing is registered, and the filter then lets every event pass.
 */
#include "platform/linux/X11HotKey.h"

#include "platform/linux/XcbReply.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace lorvane {

namespace {

struct SymbolsDeleter
{
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

// CapsLock and NumLock (Mod2 on every common layout) change the state of a key press without changing
// what the user means by it.
constexpr std::uint16_t kLockMasks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
constexpr std::uint16_t kIgnoredMasks = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootWindow(xcb_connection_t* xcb)
{
    const xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(xcb));
    return screen.rem ? screen.data->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Letters, digits and the space bar: the keys a shortcut of this application uses. Latin-1 keysyms equal
// their characters, and X names letters by their lowercase keysym.
std::optional<xcb_keysym_t> keysymOf(Qt::Key key)
{
    // Qt::Key_C lies two past Qt::Key_A, so it becomes 'a' + 2, the keysym of lowercase c.
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return xcb_keysym_t('a' + (key - Qt::Key_A));
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Space)
        return xcb_keysym_t(key);
    return std::nullopt;
}

// Takes Alt as Mod1 and Meta as Mod4. Control with Shift gives 4 | 1 = 5; Qt modifiers other than
// these four, such as the keypad flag, are dropped.
std::uint16_t maskOf(Qt::KeyboardModifiers modifiers)
{
    std::uint16_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & Qt::AltModifier)
        mask |= XCB_MOD_MASK_1;
    if (modifiers & Qt::MetaModifier)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

} // namespace

X11HotKey::X11HotKey(QObject* parent) : GlobalHotKey(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11HotKey::~X11HotKey()
{
    unregisterKeys();
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

GlobalHotKey::Result X11HotKey::registerKeys(QKeyCombination keys)
{
    // The old combination is given up before the new one is looked at, so each failure below
    // leaves nothing registered.
    unregisterKeys();
    xcb_connection_t* xcb = connection();
    const std::optional<xcb_keysym_t> keysym = keysymOf(keys.key());
    if (!xcb || !keysym)
        return Result::failed;
    const xcb_window_t root = rootWindow(xcb);
    const std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter> symbols(xcb_key_symbols_alloc(xcb));
    if (root == XCB_WINDOW_NONE || !symbols)
        return Result::failed;
    // The list ends with XCB_NO_SYMBOL; finding it in first place means that no key of the current
    // layout produces the keysym.
    const XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols.get(), *keysym));
    if (!codes || *codes == XCB_NO_SYMBOL)
        return Result::failed;

    const std::uint16_t modifiers = maskOf(keys.keyboardModifiers());
    std::vector<xcb_void_cookie_t> cookies;
    std::vector<std::uint8_t> keycodes;
    // The grabs are sent without waiting for answers: a keysym on two keycodes makes eight
    // requests, whose cookies are checked together below.
    for (const xcb_keycode_t* code = codes.get(); *code != XCB_NO_SYMBOL; ++code) {
        keycodes.push_back(*code);
        for (const std::uint16_t lock : kLockMasks)
            cookies.push_back(
                xcb_grab_key_checked(xcb, 1, root, modifiers | lock, *code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    }
    // Stored before the answers are known, because `unregisterKeys` reads both members to release
    // the grabs that succeeded when another one was refused.
    m_keycodes = keycodes;
    m_modifiers = modifiers;

    Result result = Result::registered;
    for (const xcb_void_cookie_t cookie : cookies) {
        // Waits for the server's verdict on this grab. The first error decides the result; later
        // ones are still collected and freed.
        const XcbReply<xcb_generic_error_t> error(xcb_request_check(xcb, cookie));
        if (error && result == Result::registered)
            result = error->error_code == XCB_ACCESS ? Result::inUse : Result::failed;
    }
    // A partial grab would leave the combination half working and block it for the client that holds it.
    if (result != Result::registered)
        unregisterKeys();
    return result;
}

void X11HotKey::unregisterKeys()
{
    xcb_connection_t* xcb = connection();
    if (xcb && !m_keycodes.empty()) {
        const xcb_window_t root = rootWindow(xcb);
        for (const std::uint8_t code : m_keycodes)
            for (const std::uint16_t lock : kLockMasks)
                xcb_ungrab_key(xcb, code, root, m_modifiers | lock);
        // Ungrabbing has no reply to wait for, so without the flush the requests could stay in the
        // output buffer and the keys stay grabbed.
        xcb_flush(xcb);
    }
    m_keycodes.clear();
    m_modifiers = 0;
    m_heldKeycode = 0;
    m_releasedKeycode = 0;
}

bool X11HotKey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (m_keycodes.empty() || eventType != "xcb_generic_event_t")
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events that a client sent with SendEvent; the type is in the other
    // seven.
    const std::uint8_t type = event->response_type & ~0x80;
    if (type == XCB_KEY_RELEASE) {
        const auto* release = static_cast<const xcb_key_release_event_t*>(message);
        // Modifiers are not compared here, since the user may let go of them before the key.
        if (m_heldKeycode == 0 || release->detail != m_heldKeycode)
            return false;
        m_heldKeycode = 0;
        m_releasedKeycode = release->detail;
        m_releaseTime = release->time;
        return true;
    }
    if (type != XCB_KEY_PRESS)
        return false;
    const auto* press = static_cast<const xcb_key_press_event_t*>(message);
    // Control with NumLock on arrives as 0x14; without the ignored bits 0x12 that leaves 0x04,
    // plain Control. A further modifier such as Shift stays in and prevents the match.
    if ((press->state & ~kIgnoredMasks) != m_modifiers)
        return false;
    for (const std::uint8_t code : m_keycodes) {
        if (press->detail == code) {
            // Holding the combination down starts the flow once.
            const bool repeat = m_heldKeycode == code || (m_releasedKeycode == code && m_releaseTime == press->time);
            // Set for repeats too, as the release before may have cleared it. After a release
            // stamped 5000, a press stamped 5000 is a repeat, while one stamped 5200 emits again.
            m_heldKeycode = code;
            if (!repeat)
                Q_EMIT activated();
            // Leaving at once also keeps the loop off `m_keycodes` if a slot has just changed it
            // by registering or unregistering keys.
            return true;
        }
    }
    return false;
}

} // namespace lorvane
