#include "platform/linux/X11Applications.h"

#include "platform/linux/TerminalWindows.h"
#include "platform/linux/XcbReply.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtGlobal>

#include <atspi/atspi.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcApplications, "app.lorvane.desktop.applications")

namespace lorvane {

namespace {

struct KeySymbolsDeleter
{
    void operator()(xcb_key_symbols_t* symbols) const { xcb_key_symbols_free(symbols); }
};

struct GObjectDeleter
{
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectDeleter>;

struct GFreeDeleter
{
    void operator()(gpointer pointer) const { g_free(pointer); }
};

// Owns the GError a call may set and logs it once.
class GErrorSlot
{
public:
    ~GErrorSlot() { g_clear_error(&m_error); }
    GError** out() { return &m_error; }
    bool failed(const char* call)
    {
        if (!m_error)
            return false;
        qCDebug(lcApplications) << call << "failed:" << m_error->message;
        g_clear_error(&m_error);
        return true;
    }

private:
    GError* m_error = nullptr;
};

constexpr xcb_keysym_t kKeysymC = 0x0063;
constexpr xcb_keysym_t kKeysymV = 0x0076;
constexpr xcb_keysym_t kKeysymShiftL = 0xffe1;
constexpr xcb_keysym_t kKeysymShiftR = 0xffe2;
constexpr xcb_keysym_t kKeysymControlL = 0xffe3;
constexpr xcb_keysym_t kKeysymControlR = 0xffe4;

// Shift, Control, Alt, Super and AltGr: the modifiers a shortcut may hold and a keystroke must not carry.
constexpr uint16_t kShortcutModifierMask =
    XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | XCB_MOD_MASK_5;
constexpr std::array<int, 5> kShortcutModifierIndexes{XCB_MAP_INDEX_SHIFT, XCB_MAP_INDEX_CONTROL, XCB_MAP_INDEX_1,
                                                      XCB_MAP_INDEX_4, XCB_MAP_INDEX_5};

// A hung application answers no accessibility call; these bound each call and the whole search, so
// the shortcut falls back to the copy keystroke instead of freezing the panel.
constexpr int kAtspiCallTimeoutMs = 250;
constexpr int kAtspiStartupTimeoutMs = 1000;
constexpr qint64 kFocusSearchBudgetMs = 1000;
constexpr int kFocusSearchNodes = 3000;

bool waylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE").compare(QLatin1String("wayland"), Qt::CaseInsensitive) == 0;
}

bool atspiReady()
{
    static const bool ready = [] {
        // 0: connected now; 1: someone in this process already did.
        const int status = atspi_init();
        if (status > 1) {
            qCWarning(lcApplications) << "The accessibility bus cannot be reached";
            return false;
        }
        atspi_set_timeout(kAtspiCallTimeoutMs, kAtspiStartupTimeoutMs);
        return true;
    }();
    return ready;
}

bool hasState(AtspiAccessible* node, AtspiStateType state)
{
    GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node));
    return states && atspi_state_set_contains(states.get(), state);
}

// The focused descendant of an application: a bounded depth-first search through what is showing,
// active windows first. AT-SPI has no direct "focused element" query, and Qt implements no collection
// interface to ask for one.
GObjectPtr<AtspiAccessible> findFocused(AtspiAccessible* application)
{
    QElapsedTimer clock;
    clock.start();
    std::vector<GObjectPtr<AtspiAccessible>> pending;
    GErrorSlot error;
    const int windows = atspi_accessible_get_child_count(application, error.out());
    if (error.failed("child count"))
        return nullptr;
    std::vector<GObjectPtr<AtspiAccessible>> inactive;
    for (int i = 0; i < windows; ++i) {
        GObjectPtr<AtspiAccessible> window(atspi_accessible_get_child_at_index(application, i, error.out()));
        if (error.failed("window") || !window)
            return nullptr;
        (hasState(window.get(), ATSPI_STATE_ACTIVE) ? pending : inactive).push_back(std::move(window));
    }
    // The stack is popped from the back: inactive windows go underneath.
    for (auto& window : inactive)
        pending.insert(pending.begin(), std::move(window));

    int visited = 0;
    while (!pending.empty()) {
        if (++visited > kFocusSearchNodes || clock.elapsed() > kFocusSearchBudgetMs)
            return nullptr;
        GObjectPtr<AtspiAccessible> node = std::move(pending.back());
        pending.pop_back();
        GObjectPtr<AtspiStateSet> states(atspi_accessible_get_state_set(node.get()));
        if (!states)
            continue;
        if (atspi_state_set_contains(states.get(), ATSPI_STATE_FOCUSED))
            return node;
        // Hidden subtrees cannot hold the focus; lists and tables that manage their descendants may have
        // millions of them.
        if (!atspi_state_set_contains(states.get(), ATSPI_STATE_SHOWING) ||
            atspi_state_set_contains(states.get(), ATSPI_STATE_MANAGES_DESCENDANTS))
            continue;
        const int children = atspi_accessible_get_child_count(node.get(), error.out());
        if (error.failed("child count"))
            return nullptr;
        for (int i = children - 1; i >= 0; --i) {
            GObjectPtr<AtspiAccessible> child(atspi_accessible_get_child_at_index(node.get(), i, error.out()));
            if (error.failed("child"))
                return nullptr;
            if (child)
                pending.push_back(std::move(child));
        }
    }
    return nullptr;
}

std::optional<QString> selectedText(AtspiAccessible* node)
{
    GObjectPtr<AtspiText> text(atspi_accessible_get_text_iface(node));
    if (!text)
        return std::nullopt;
    GErrorSlot error;
    const int selections = atspi_text_get_n_selections(text.get(), error.out());
    if (error.failed("selection count"))
        return std::nullopt;
    // The application has told that nothing is selected.
    if (selections < 1)
        return QString();
    std::unique_ptr<AtspiRange, GFreeDeleter> range(atspi_text_get_selection(text.get(), 0, error.out()));
    if (error.failed("selection") || !range || range->end_offset <= range->start_offset)
        return std::nullopt;
    std::unique_ptr<gchar, GFreeDeleter> content(
        atspi_text_get_text(text.get(), range->start_offset, range->end_offset, error.out()));
    if (error.failed("text") || !content)
        return std::nullopt;
    return QString::fromUtf8(content.get());
}

QString processName(qint32 processIdentifier)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(processIdentifier));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace

class X11Applications::Display
{
public:
    static std::unique_ptr<Display> open()
    {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return nullptr;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem) {
            xcb_disconnect(connection);
            return nullptr;
        }
        return std::unique_ptr<Display>(new Display(connection, screens.data->root));
    }

    ~Display() { xcb_disconnect(m_connection); }

    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }

    bool hasXTest() const
    {
        const xcb_query_extension_reply_t* extension = xcb_get_extension_data(m_connection, &xcb_test_id);
        return extension && extension->present;
    }

    xcb_atom_t atom(const char* name)
    {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The 32-bit values of a window property; empty when it is missing or of another type.
    std::vector<uint32_t> cardinals(xcb_window_t window, const char* name, xcb_atom_t type)
    {
        const xcb_atom_t property = atom(name);
        if (property == XCB_ATOM_NONE)
            return {};
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, 0, 4096), nullptr));
        if (!reply || reply->type != type || reply->format != 32)
            return {};
        const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        return std::vector<uint32_t>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    std::optional<qint32> processOf(xcb_window_t window)
    {
        const auto pid = cardinals(window, "_NET_WM_PID", XCB_ATOM_CARDINAL);
        if (pid.empty() || pid.front() == 0)
            return std::nullopt;
        return qint32(pid.front());
    }

    // WM_CLASS: the instance and the class name ("gedit", "Gedit"); empty ones when the window has none.
    std::pair<QString, QString> windowClass(xcb_window_t window)
    {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr));
        if (!reply || reply->format != 8)
            return {};
        const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply.get()));
        const QList<QByteArray> parts = QByteArray(bytes, xcb_get_property_value_length(reply.get())).split('\0');
        return {QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
    }

    // The class part of WM_CLASS ("Gedit", "firefox"), the closest thing X has to an application name;
    // else the process's own name.
    QString applicationName(xcb_window_t window, qint32 processIdentifier)
    {
        const QString name = windowClass(window).second;
        return name.isEmpty() ? processName(processIdentifier) : name;
    }

    std::optional<xcb_window_t> activeWindow()
    {
        const auto active = cardinals(m_root, "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW);
        if (active.empty() || active.front() == XCB_WINDOW_NONE)
            return std::nullopt;
        return active.front();
    }

    // The application's client windows, topmost last.
    std::vector<xcb_window_t> windowsOf(qint32 processIdentifier)
    {
        std::vector<uint32_t> clients = cardinals(m_root, "_NET_CLIENT_LIST_STACKING", XCB_ATOM_WINDOW);
        if (clients.empty())
            clients = cardinals(m_root, "_NET_CLIENT_LIST", XCB_ATOM_WINDOW);
        std::vector<xcb_window_t> windows;
        for (const uint32_t window : clients) {
            if (processOf(window) == processIdentifier)
                windows.push_back(window);
        }
        return windows;
    }

    std::optional<xcb_keycode_t> keycode(xcb_key_symbols_t* symbols, xcb_keysym_t keysym)
    {
        // Searches every column of the keyboard map, so a key is found in any layout group.
        XcbReply<xcb_keycode_t> codes(xcb_key_symbols_get_keycode(symbols, keysym));
        if (!codes || *codes == XCB_NO_SYMBOL)
            return std::nullopt;
        return *codes;
    }

    void fakeKey(uint8_t type, xcb_keycode_t keycode)
    {
        xcb_test_fake_input(m_connection, type, keycode, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    // Fake releases for the modifier keys that are down now. The user may still hold the shortcut's
    // Control and Alt, and the server would add them to our Control+C.
    void releaseHeldModifiers()
    {
        XcbReply<xcb_query_keymap_reply_t> keymap(
            xcb_query_keymap_reply(m_connection, xcb_query_keymap(m_connection), nullptr));
        XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(
            xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
        if (!keymap || !modifiers)
            return;
        const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const int perModifier = modifiers->keycodes_per_modifier;
        for (const int index : kShortcutModifierIndexes) {
            for (int i = 0; i < perModifier; ++i) {
                const xcb_keycode_t code = codes[index * perModifier + i];
                if (code != 0 && (keymap->keys[code / 8] & (1 << (code % 8))))
                    fakeKey(XCB_KEY_RELEASE, code);
            }
        }
    }

    TerminalWindows::EditShortcuts shortcutsOf(xcb_window_t window)
    {
        const auto [instanceName, className] = windowClass(window);
        const auto pid = processOf(window);
        const QString program = pid ? QFileInfo(QStringLiteral("/proc/%1/exe").arg(*pid)).symLinkTarget() : QString();
        return TerminalWindows::forWindow(instanceName, className, program);
    }

    // A round trip, so the server has handled everything sent before it returns.
    void sync()
    {
        XcbReply<xcb_get_input_focus_reply_t> reply(
            xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

private:
    Display(xcb_connection_t* connection, xcb_window_t root) : m_connection(connection), m_root(root) {}

    xcb_connection_t* m_connection;
    xcb_window_t m_root;
};

namespace {

// Whether an application has handled the input sent to it so far, told by the window manager's ping
// (_NET_WM_PING), on a connection of its own. Toolkits answer a ping from their event loop, in turn with the
// events before it; but some answer as they read the event, before they handle the keystrokes read with it.
// A second ping, sent once the first is answered, can only be read after those keystrokes were handled.
class PingProbe
{
public:
    static std::shared_ptr<PingProbe> start(std::unique_ptr<X11Applications::Display> x, qint32 processIdentifier);

    bool answered()
    {
        while (m_answers < kPings) {
            XcbReply<xcb_generic_event_t> event(xcb_poll_for_event(m_x->connection()));
            if (!event)
                break;
            if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                continue;
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type != m_protocols || message->format != 32 || message->data.data32[0] != m_ping ||
                message->data.data32[1] != m_token + uint32_t(m_answers) || message->data.data32[2] != m_window)
                continue;
            if (++m_answers < kPings)
                send();
        }
        return m_answers == kPings;
    }

private:
    static constexpr int kPings = 2;

    PingProbe(std::unique_ptr<X11Applications::Display> x, xcb_window_t window)
        : m_x(std::move(x)), m_window(window), m_protocols(m_x->atom("WM_PROTOCOLS")), m_ping(m_x->atom("_NET_WM_PING"))
    {
        // The answer is sent to the root window, for the window manager; a client listening there sees it too.
        static std::atomic<uint32_t> tokens{1};
        m_token = tokens.fetch_add(kPings);
    }

    void send()
    {
        xcb_client_message_event_t event;
        std::memset(&event, 0, sizeof event);
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = m_window;
        event.type = m_protocols;
        event.data.data32[0] = m_ping;
        // Where the window manager puts a time, each ping carries a number of its own to be told apart by.
        event.data.data32[1] = m_token + uint32_t(m_answers);
        event.data.data32[2] = m_window;
        xcb_send_event(m_x->connection(), 0, m_window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        xcb_flush(m_x->connection());
    }

    std::unique_ptr<X11Applications::Display> m_x;
    xcb_window_t m_window;
    xcb_atom_t m_protocols;
    xcb_atom_t m_ping;
    uint32_t m_token = 0;
    int m_answers = 0;
};

std::shared_ptr<PingProbe> PingProbe::start(std::unique_ptr<X11Applications::Display> x, qint32 processIdentifier)
{
    if (!x)
        return nullptr;
    const auto active = x->activeWindow();
    if (!active || x->processOf(*active) != processIdentifier)
        return nullptr;
    // Only a window that takes part in the protocol answers.
    const xcb_atom_t protocols = x->atom("WM_PROTOCOLS");
    const xcb_atom_t ping = x->atom("_NET_WM_PING");
    const std::vector<uint32_t> offered = x->cardinals(*active, "WM_PROTOCOLS", XCB_ATOM_ATOM);
    if (protocols == XCB_ATOM_NONE || ping == XCB_ATOM_NONE ||
        std::find(offered.begin(), offered.end(), ping) == offered.end())
        return nullptr;
    const uint32_t listen = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x->connection(), x->root(), XCB_CW_EVENT_MASK, &listen);
    std::shared_ptr<PingProbe> probe(new PingProbe(std::move(x), *active));
    probe->send();
    return probe;
}

} // namespace

X11Applications::X11Applications() = default;
X11Applications::~X11Applications() = default;

X11Applications::Display* X11Applications::display()
{
    if (!m_display && !waylandSession())
        m_display = Display::open();
    return m_display.get();
}

bool X11Applications::trusted()
{
    // On Wayland neither the keystroke nor the clipboard reaches other applications this way.
    if (waylandSession())
        return false;
    Display* x = display();
    return x && x->hasXTest();
}

std::optional<RunningApplication> X11Applications::frontmostApplication()
{
    Display* x = display();
    if (!x)
        return std::nullopt;
    const auto active = x->activeWindow();
    if (!active)
        return std::nullopt;
    const auto pid = x->processOf(*active);
    if (!pid)
        return std::nullopt;
    return RunningApplication{*pid, x->applicationName(*active, *pid)};
}

std::optional<RunningApplication> X11Applications::runningApplication(qint32 processIdentifier)
{
    Display* x = display();
    if (!x)
        return std::nullopt;
    const auto windows = x->windowsOf(processIdentifier);
    if (windows.empty())
        return std::nullopt;
    return RunningApplication{processIdentifier, x->applicationName(windows.back(), processIdentifier)};
}

void X11Applications::activate(qint32 processIdentifier)
{
    Display* x = display();
    if (!x)
        return;
    const auto windows = x->windowsOf(processIdentifier);
    if (windows.empty())
        return;
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = windows.back();
    event.type = x->atom("_NET_ACTIVE_WINDOW");
    // Source 2, a pager: window managers apply no focus-stealing prevention to a request the user made.
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(x->connection(), 0, x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(x->connection());
}

std::optional<FocusedElement> X11Applications::focusedElement(qint32 processIdentifier)
{
    if (!atspiReady())
        return std::nullopt;
    GObjectPtr<AtspiAccessible> desktop(atspi_get_desktop(0));
    if (!desktop)
        return std::nullopt;
    GErrorSlot error;
    const int applications = atspi_accessible_get_child_count(desktop.get(), error.out());
    if (error.failed("application count"))
        return std::nullopt;
    for (int i = 0; i < applications; ++i) {
        GObjectPtr<AtspiAccessible> application(atspi_accessible_get_child_at_index(desktop.get(), i, error.out()));
        if (error.failed("application") || !application)
            continue;
        const guint pid = atspi_accessible_get_process_id(application.get(), error.out());
        if (error.failed("process") || pid != guint(processIdentifier))
            continue;
        // States and children cached from an earlier shortcut are stale by now.
        atspi_accessible_clear_cache(application.get());
        GObjectPtr<AtspiAccessible> focused = findFocused(application.get());
        if (!focused)
            continue;
        const AtspiRole role = atspi_accessible_get_role(focused.get(), error.out());
        if (error.failed("role"))
            return std::nullopt;
        FocusedElement element;
        element.secure = role == ATSPI_ROLE_PASSWORD_TEXT;
        if (!element.secure)
            element.selectedText = selectedText(focused.get());
        return element;
    }
    return std::nullopt;
}

bool X11Applications::modifiersHeld()
{
    Display* x = display();
    if (!x)
        return false;
    XcbReply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(x->connection(), xcb_query_pointer(x->connection(), x->root()), nullptr));
    return pointer && (pointer->mask & kShortcutModifierMask);
}

bool X11Applications::sendKeystroke(EditKey key, qint32 processIdentifier)
{
    // X delivers keystrokes to the focused window, not to a process; the caller has just checked that
    // the application in front is the one meant.
    Q_UNUSED(processIdentifier);
    Display* x = display();
    if (!x || !x->hasXTest())
        return false;
    // The keyboard map is read afresh: the user may have switched layouts since the last keystroke.
    std::unique_ptr<xcb_key_symbols_t, KeySymbolsDeleter> symbols(xcb_key_symbols_alloc(x->connection()));
    if (!symbols)
        return false;
    const auto letter = x->keycode(symbols.get(), key == EditKey::copy ? kKeysymC : kKeysymV);
    auto control = x->keycode(symbols.get(), kKeysymControlL);
    if (!control)
        control = x->keycode(symbols.get(), kKeysymControlR);
    if (!letter || !control)
        return false;
    // In a terminal Control+C would interrupt the user's command, and Control+V pastes nothing.
    std::optional<xcb_keycode_t> shift;
    if (const auto active = x->activeWindow()) {
        const TerminalWindows::EditShortcuts shortcuts = x->shortcutsOf(*active);
        if (shortcuts == TerminalWindows::EditShortcuts::none) {
            qCInfo(lcApplications) << "no copy or paste keystroke for the terminal" << x->windowClass(*active).second;
            return false;
        }
        if (shortcuts == TerminalWindows::EditShortcuts::controlShift) {
            shift = x->keycode(symbols.get(), kKeysymShiftL);
            if (!shift)
                shift = x->keycode(symbols.get(), kKeysymShiftR);
            if (!shift)
                return false;
        }
    }
    x->releaseHeldModifiers();
    x->fakeKey(XCB_KEY_PRESS, *control);
    if (shift)
        x->fakeKey(XCB_KEY_PRESS, *shift);
    x->fakeKey(XCB_KEY_PRESS, *letter);
    x->fakeKey(XCB_KEY_RELEASE, *letter);
    if (shift)
        x->fakeKey(XCB_KEY_RELEASE, *shift);
    x->fakeKey(XCB_KEY_RELEASE, *control);
    x->sync();
    return true;
}

std::function<bool()> X11Applications::inputHandled(qint32 processIdentifier)
{
    if (waylandSession())
        return OtherApplications::inputHandled(processIdentifier);
    std::shared_ptr<PingProbe> probe = PingProbe::start(Display::open(), processIdentifier);
    if (!probe)
        return OtherApplications::inputHandled(processIdentifier);
    return [probe] { return probe->answered(); };
}

EditingWindow X11Applications::windowKind(qint32 processIdentifier)
{
    Display* x = display();
    if (!x)
        return EditingWindow::application;
    const auto active = x->activeWindow();
    if (!active || x->processOf(*active) != processIdentifier)
        return EditingWindow::application;
    switch (x->shortcutsOf(*active)) {
    case TerminalWindows::EditShortcuts::control:
        return EditingWindow::application;
    case TerminalWindows::EditShortcuts::controlShift:
        return EditingWindow::terminal;
    case TerminalWindows::EditShortcuts::none:
        return EditingWindow::terminalWithoutShortcuts;
    }
    return EditingWindow::application;
}

} // namespace lorvane
