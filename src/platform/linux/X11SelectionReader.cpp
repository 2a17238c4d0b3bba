#include "platform/linux/X11SelectionReader.h"

#include "platform/linux/ClipboardTypes.h"
#include "platform/linux/XcbReply.h"

#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace lorvane {

namespace {

// Plain text in the encodings owners offer it, best first. STRING is Latin-1.
const QStringList kPlainTargets{QStringLiteral("UTF8_STRING"), QStringLiteral("text/plain;charset=utf-8"),
                                QStringLiteral("text/plain"), QStringLiteral("STRING")};

QString plainTarget(const QStringList& targets)
{
    for (const QString& candidate : kPlainTargets) {
        if (targets.contains(candidate))
            return candidate;
    }
    return QString();
}

} // namespace

// When a wait for the owner ends: after `patience` without its answer, and at the ceiling in any case. An
// owner that keeps answering may take longer than `patience` over all: a large transfer on a busy machine
// is slow, not hung.
struct X11SelectionReader::Deadlines
{
    std::chrono::milliseconds patience;
    QDeadlineTimer ceiling;
    bool ownerSilent = false;

    QDeadlineTimer nextAnswer() const
    {
        const QDeadlineTimer answer(patience);
        return answer.deadline() < ceiling.deadline() ? answer : ceiling;
    }
    bool over() const { return ownerSilent || ceiling.hasExpired(); }
};

class X11SelectionReader::Connection
{
public:
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    /// The last conversion was refused for being over its byte cap.
    bool overCap = false;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }

    xcb_atom_t atom(const char* name)
    {
        XcbReply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // A property of its own for each conversion, so that the pieces of a transfer given up on cannot mix
    // with the next one.
    xcb_atom_t nextProperty(int& conversions)
    {
        return atom(QByteArray("LORVANE_CLIPBOARD_" + QByteArray::number(conversions++)).constData());
    }

    // The names of the atoms of a TARGETS list, in its order; an empty name for one without.
    QStringList names(const QByteArray& targetList)
    {
        const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targetList.constData());
        const qsizetype atomCount = targetList.size() / qsizetype(sizeof(xcb_atom_t));
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (qsizetype i = 0; i < atomCount; ++i)
            cookies.push_back(xcb_get_atom_name(c, atoms[i]));
        QStringList targets;
        for (const auto& cookie : cookies) {
            XcbReply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, cookie, nullptr));
            targets << (name ? QString::fromLatin1(xcb_get_atom_name_name(name.get()),
                                                   xcb_get_atom_name_name_length(name.get()))
                             : QString());
        }
        return targets;
    }

    // The process of the top-level window that `window` belongs to: toolkits own selections with inner
    // windows, and only the top-level one carries _NET_WM_PID.
    std::optional<qint32> processOf(xcb_window_t window)
    {
        const xcb_atom_t pidAtom = atom("_NET_WM_PID");
        for (int depth = 0; depth < 32 && window != XCB_WINDOW_NONE && window != root; ++depth) {
            XcbReply<xcb_get_property_reply_t> pid(
                xcb_get_property_reply(c, xcb_get_property(c, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            if (pid && pid->type == XCB_ATOM_CARDINAL && pid->format == 32 &&
                xcb_get_property_value_length(pid.get()) == 4)
                return qint32(*static_cast<const uint32_t*>(xcb_get_property_value(pid.get())));
            XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
            if (!tree)
                return std::nullopt;
            window = tree->parent;
        }
        return std::nullopt;
    }

    // The next event on this connection, or none once the deadline has passed; an owner that stayed
    // silent that long is not waited for again.
    XcbReply<xcb_generic_event_t> nextEvent(const QDeadlineTimer& deadline, Deadlines& deadlines)
    {
        for (;;) {
            if (xcb_generic_event_t* event = xcb_poll_for_event(c))
                return XcbReply<xcb_generic_event_t>(event);
            if (xcb_connection_has_error(c))
                return nullptr;
            const qint64 left = deadline.remainingTime();
            if (left == 0) {
                deadlines.ownerSilent = true;
                return nullptr;
            }
            pollfd descriptor{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&descriptor, 1, int(left));
        }
    }

    // Reads and deletes the property once its size is known to fit; none when it does not.
    std::optional<QByteArray> take(xcb_window_t window, xcb_atom_t property, qsizetype maxBytes)
    {
        XcbReply<xcb_get_property_reply_t> size(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
        if (!size || size->type == XCB_ATOM_NONE)
            return std::nullopt;
        if (qsizetype(size->bytes_after) > maxBytes) {
            overCap = true;
            xcb_delete_property(c, window, property);
            return std::nullopt;
        }
        XcbReply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, (size->bytes_after + 3) / 4),
            nullptr));
        if (!value)
            return std::nullopt;
        return QByteArray(static_cast<const char*>(xcb_get_property_value(value.get())),
                          xcb_get_property_value_length(value.get()));
    }

    // One conversion of the selection to `target`, through the owner's INCR transfer when it sends one.
    std::optional<QByteArray> convert(xcb_window_t window, xcb_atom_t selection, xcb_atom_t target, xcb_atom_t property,
                                      xcb_atom_t incr, qsizetype maxBytes, Deadlines& deadlines)
    {
        overCap = false;
        xcb_delete_property(c, window, property);
        xcb_convert_selection(c, window, selection, target, property, XCB_CURRENT_TIME);
        xcb_flush(c);
        const QDeadlineTimer answer = deadlines.nextAnswer();
        for (;;) {
            const auto event = nextEvent(answer, deadlines);
            if (!event)
                return std::nullopt;
            if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event.get());
            if (notify->requestor != window || notify->target != target ||
                (notify->property != property && notify->property != XCB_ATOM_NONE))
                continue;
            if (notify->property == XCB_ATOM_NONE)
                return std::nullopt;
            break;
        }
        XcbReply<xcb_get_property_reply_t> announcement(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        if (!announcement || announcement->type != incr)
            return take(window, property, maxBytes);
        // An incremental transfer announces its size, at least. One that is too big is never started:
        // the owner begins only once the announcement is deleted.
        if (xcb_get_property_value_length(announcement.get()) >= 4) {
            quint32 announced = 0;
            std::memcpy(&announced, xcb_get_property_value(announcement.get()), 4);
            if (qsizetype(announced) > maxBytes) {
                overCap = true;
                return std::nullopt;
            }
        }
        xcb_delete_property(c, window, property);
        xcb_flush(c);
        QByteArray data;
        QDeadlineTimer nextPiece = deadlines.nextAnswer();
        for (;;) {
            const auto event = nextEvent(nextPiece, deadlines);
            if (!event)
                return std::nullopt;
            if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                continue;
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
            if (notify->window != window || notify->atom != property || notify->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            const auto piece = take(window, property, maxBytes - data.size());
            xcb_flush(c);
            if (!piece)
                return std::nullopt;
            if (piece->isEmpty())
                return data;
            data.append(*piece);
            nextPiece = deadlines.nextAnswer();
        }
    }
};

// A window of its own for each reading: an owner still sending a transfer we gave up on ends up writing to
// a window that is gone.
struct X11SelectionReader::Requestor
{
    Connection& x;
    xcb_window_t window;

    explicit Requestor(Connection& connection) : x(connection), window(xcb_generate_id(connection.c))
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(x.c, XCB_COPY_FROM_PARENT, window, x.root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    }
    ~Requestor()
    {
        xcb_destroy_window(x.c, window);
        xcb_flush(x.c);
    }
    Requestor(const Requestor&) = delete;
    Requestor& operator=(const Requestor&) = delete;
};

X11SelectionReader::X11SelectionReader(std::unique_ptr<Connection> connection) : m_connection(std::move(connection)) {}

X11SelectionReader::~X11SelectionReader() = default;

std::unique_ptr<X11SelectionReader> X11SelectionReader::open()
{
    auto connection = std::make_unique<Connection>();
    int screenNumber = 0;
    connection->c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection->c))
        return nullptr;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection->c));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    if (!screens.rem)
        return nullptr;
    connection->root = screens.data->root;
    return std::unique_ptr<X11SelectionReader>(new X11SelectionReader(std::move(connection)));
}

SavedClipboard X11SelectionReader::read(qsizetype maxBytes, std::chrono::milliseconds patience,
                                        std::chrono::milliseconds ceiling)
{
    Connection& x = *m_connection;
    Deadlines deadlines{patience, QDeadlineTimer(ceiling)};
    const xcb_atom_t clipboard = x.atom("CLIPBOARD");
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, clipboard), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};

    const xcb_atom_t incr = x.atom("INCR");
    int conversions = 0;
    const auto nextProperty = [&x, &conversions] { return x.nextProperty(conversions); };
    const Requestor requestor(x);
    const xcb_window_t window = requestor.window;

    std::vector<std::pair<QString, QByteArray>> item;
    const auto targetList = x.convert(window, clipboard, x.atom("TARGETS"), nextProperty(), incr, 64 * 1024, deadlines);
    if (!targetList)
        return {item};
    const auto* atoms = reinterpret_cast<const xcb_atom_t*>(targetList->constData());
    const QStringList targets = x.names(*targetList);

    const QString plain = plainTarget(targets);
    // Every type the owner offers (files a file manager copied, an application's own formats, text under a
    // MIME name) comes back with its own bytes, in the owner's order. X's own text encodings and a
    // "text/plain" of unknown encoding give way to the best UTF-8 text, kept as "text/plain".
    const QString plainType = QStringLiteral("text/plain");
    std::vector<std::vector<std::pair<QString, QByteArray>>> fetched(size_t(targets.size()));
    qsizetype total = 0;
    for (const qsizetype i : ClipboardTypes::fetchOrder(targets)) {
        const QString& target = targets.at(i);
        const bool isPlain = target == plain;
        if (!isPlain && (target == plainType || ClipboardTypes::isXTextEncoding(target)))
            continue;
        auto bytes = x.convert(window, clipboard, atoms[i], nextProperty(), incr, maxBytes - total, deadlines);
        if (deadlines.over())
            break;
        if (!bytes)
            continue;
        total += bytes->size();
        std::vector<std::pair<QString, QByteArray>>& kept = fetched[size_t(i)];
        if (isPlain)
            kept.emplace_back(plainType,
                              target == QLatin1String("STRING") ? QString::fromLatin1(*bytes).toUtf8() : *bytes);
        if (!ClipboardTypes::isXTextEncoding(target) && target != plainType)
            kept.emplace_back(target, *bytes);
    }
    for (auto& pairs : fetched) {
        for (auto& pair : pairs)
            item.push_back(std::move(pair));
    }
    return {item};
}

X11SelectionReader::Text X11SelectionReader::readText(const char* selection, qsizetype maxBytes,
                                                      std::chrono::milliseconds patience,
                                                      std::chrono::milliseconds ceiling, qint32 ownerProcess)
{
    Connection& x = *m_connection;
    Deadlines deadlines{patience, QDeadlineTimer(ceiling)};
    const xcb_atom_t name = x.atom(selection);
    XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x.c, xcb_get_selection_owner(x.c, name), nullptr));
    if (!owner || owner->owner == XCB_WINDOW_NONE)
        return {};
    if (ownerProcess != 0 && x.processOf(owner->owner) != ownerProcess)
        return {};

    const xcb_atom_t incr = x.atom("INCR");
    int conversions = 0;
    const Requestor requestor(x);
    const auto targetList =
        x.convert(requestor.window, name, x.atom("TARGETS"), x.nextProperty(conversions), incr, 64 * 1024, deadlines);
    if (!targetList)
        return {};
    const QString plain = plainTarget(x.names(*targetList));
    if (plain.isEmpty())
        return {};
    const auto bytes = x.convert(requestor.window, name, x.atom(plain.toLatin1().constData()),
                                 x.nextProperty(conversions), incr, maxBytes, deadlines);
    Text text;
    text.tooLarge = x.overCap;
    if (bytes)
        text.utf8 = plain == QLatin1String("STRING") ? QString::fromLatin1(*bytes).toUtf8() : *bytes;
    return text;
}

} // namespace lorvane
