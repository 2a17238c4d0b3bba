/*
 * Answers each question about the desktop by trying it out on an X connection of its own. The
 * public probes take `m_mutex`, fetch the connection through `connection()` and wait for the
 * server's replies. That helper opens the connection when needed, replaces a broken one and gives
 * null under Wayland or without a server; each probe turns null into its own answer. It does no
 * locking itself, so it must be called with the mutex held.
 */
#include "platform/linux/X11Permissions.h"

#include "platform/linux/XcbReply.h"

#include <QString>
#include <QtGlobal>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <cstring>

namespace lorvane {

namespace {

// Under Wayland the X server only sees the windows of other X clients: a capture of its root shows none of
// the rest, and XTest reaches none of them.
bool waylandSession()
{
    // Either variable is enough: with WAYLAND_DISPLAY set, the session counts as Wayland even if
    // XDG_SESSION_TYPE says x11. An empty WAYLAND_DISPLAY counts as unset.
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Owns one xcb connection, from `open` to the destructor, and the root window of the display's
// default screen, which the probes ask about.
class X11Permissions::Connection
{
public:
    static std::unique_ptr<Connection> open(const QByteArray& display)
    {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
        // xcb_connect returns an object even when it fails, so the error has to be asked for, and
        // the failed object still has to be disconnected to free it.
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // The screen number comes from the display name: ":0.1" gives 1, so the iterator moves on
        // once. Running out of screens leaves `rem` at 0, which is refused below.
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<Connection>(new Connection(connection, screens.data->root));
    }

    ~Connection() { xcb_disconnect(m_connection); }

    /// False once the server has gone: the next probe connects afresh.
    bool alive() const { return !xcb_connection_has_error(m_connection); }

    // Fetches the single pixel at 0,0 in all planes: enough to learn whether the server hands out
    // the root's image, without the cost of a full capture.
    bool captureRoot()
    {
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            m_connection, xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_root, 0, 0, 1, 1, ~0u), &error));
        // An error returned through the pointer belongs to the caller; it is null after a success,
        // which free accepts.
        std::free(error);
        return image && xcb_get_image_data_length(image.get()) > 0;
    }

    bool hasXTest()
    {
        // Asked of the server each time rather than from xcb's cache, which keeps the first answer forever.
        static constexpr char kName[] = "XTEST";
        XcbReply<xcb_query_extension_reply_t> extension(xcb_query_extension_reply(
            m_connection, xcb_query_extension(m_connection, uint16_t(std::strlen(kName)), kName), nullptr));
        // The server replies for an absent extension too, so a reply alone proves nothing.
        return extension && extension->present;
    }

    bool windowManagerNamesActiveWindow()
    {
        const xcb_atom_t supported = atom("_NET_SUPPORTED");
        const xcb_atom_t active = atom("_NET_ACTIVE_WINDOW");
        if (supported == XCB_ATOM_NONE || active == XCB_ATOM_NONE)
            return false;
        // The window manager lists every hint it maintains; a few hundred at most.
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
        // A missing property comes back with type XCB_ATOM_NONE, and one of another type with that
        // type and no data; neither may be read as a list of atoms.
        if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
            return false;
        const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        // The length is in bytes and each atom takes four: 240 bytes hold 60 atoms.
        const int count = xcb_get_property_value_length(reply.get()) / 4;
        for (int i = 0; i < count; ++i) {
            if (atoms[i] == active)
                return true;
        }
        return false;
    }

    bool windowManagerAnnounced()
    {
        const xcb_atom_t check = atom("_NET_SUPPORTING_WM_CHECK");
        if (check == XCB_ATOM_NONE)
            return false;
        const xcb_window_t child = windowProperty(m_root, check);
        return child != XCB_WINDOW_NONE && windowProperty(child, check) == child;
    }

private:
    Connection(xcb_connection_t* connection, xcb_window_t root) : m_connection(connection), m_root(root) {}

    // Creates the atom if no client has used the name yet, so XCB_ATOM_NONE here means that the
    // request itself failed.
    xcb_atom_t atom(const char* name)
    {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    /// A window-valued property; none when it is missing, of another type, or the window does not exist.
    xcb_window_t windowProperty(xcb_window_t window, xcb_atom_t property)
    {
        xcb_generic_error_t* error = nullptr;
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, XCB_ATOM_WINDOW, 0, 1), &error));
        std::free(error);
        if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
            xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

X11Permissions::X11Permissions(QByteArray display) : m_display(std::move(display)) {}
X11Permissions::~X11Permissions() = default;

X11Permissions::Connection* X11Permissions::connection()
{
    // Checked on every call and before the stored connection, so one opened earlier is not used
    // once the environment says Wayland.
    if (waylandSession())
        return nullptr;
    if (m_connection && !m_connection->alive())
        m_connection.reset();
    // A failed open leaves the pointer null, and the next probe tries again.
    if (!m_connection)
        m_connection = Connection::open(m_display);
    return m_connection.get();
}

bool X11Permissions::screenCaptureAllowed()
{
    const std::lock_guard lock(m_mutex);
    Connection* x = connection();
    return x && x->captureRoot();
}

bool X11Permissions::selectionAccessAllowed()
{
    // Must not lock `m_mutex` here: `selectionShortfall` does, and a std::mutex locked twice by
    // one thread is undefined behaviour, typically a deadlock.
    return selectionShortfall() == SelectionShortfall::none;
}

SelectionShortfall X11Permissions::selectionShortfall()
{
    const std::lock_guard lock(m_mutex);
    Connection* x = connection();
    if (!x)
        return SelectionShortfall::session;
    const bool keystrokes = x->hasXTest();
    const bool activeWindow = x->windowManagerNamesActiveWindow();
    if (keystrokes && activeWindow)
        return SelectionShortfall::none;
    if (!keystrokes && !activeWindow)
        return SelectionShortfall::keystrokesAndActiveWindow;
    // Exactly one of the two is missing by now: with XTest present, it is the active window.
    return keystrokes ? SelectionShortfall::activeWindow : SelectionShortfall::keystrokes;
}

bool X11Permissions::windowManagerRunning()
{
    const std::lock_guard lock(m_mutex);
    Connection* x = connection();
    return !x || x->windowManagerAnnounced();
}

} // namespace lorvane
