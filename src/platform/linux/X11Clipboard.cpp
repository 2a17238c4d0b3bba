#include "platform/linux/X11Clipboard.h"

#include "platform/linux/ClipboardTypes.h"
#include "platform/linux/X11SelectionReader.h"
#include "platform/linux/XcbReply.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <xcb/xcb.h>

#include <cstdlib>

namespace lorvane {

namespace {

xcb_connection_t* connection()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t clipboardAtom(xcb_connection_t* xcb)
{
    static const char name[] = "CLIPBOARD";
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(xcb, xcb_intern_atom(xcb, 0, uint16_t(sizeof name - 1), name), nullptr));
    return atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Whether anyone holds the clipboard now. Qt reports an owner that exits or closes its window as a
// change as well, but nothing was written then: the clipboard is simply empty.
bool owned(xcb_connection_t* xcb, xcb_atom_t clipboard)
{
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(xcb, xcb_get_selection_owner(xcb, clipboard), nullptr));
    return !owner || owner->owner != XCB_WINDOW_NONE;
}

/// Clipboard data that hands out exactly the bytes it was given. `QMimeData` itself parses a
/// "text/uri-list" into URLs and writes them back with its own line ends, so a restored clipboard would
/// no longer be the one that was saved.
class SavedMimeData final : public QMimeData
{
public:
    /// The first data of a type wins.
    void add(const QString& type, const QByteArray& bytes)
    {
        if (m_types.contains(type))
            return;
        m_types.append(type);
        m_data.append(bytes);
    }

    bool hasFormat(const QString& type) const override { return m_types.contains(type); }
    QStringList formats() const override { return m_types; }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        const qsizetype index = m_types.indexOf(type);
        return index < 0 ? QVariant() : QVariant(m_data.at(index));
    }

private:
    QStringList m_types;
    QList<QByteArray> m_data;
};

/// The data of a write, as it was given, noting when it is first asked for.
class ObservedMimeData final : public QMimeData
{
public:
    ObservedMimeData(std::unique_ptr<QMimeData> data, std::shared_ptr<bool> read)
        : m_data(std::move(data)), m_read(std::move(read))
    {}

    bool hasFormat(const QString& type) const override { return m_data->hasFormat(type); }
    QStringList formats() const override { return m_data->formats(); }

protected:
    QVariant retrieveData(const QString& type, QMetaType) const override
    {
        if (!m_data->hasFormat(type))
            return QVariant();
        *m_read = true;
        return QVariant(m_data->data(type));
    }

private:
    std::unique_ptr<QMimeData> m_data;
    std::shared_ptr<bool> m_read;
};

} // namespace

X11Clipboard::X11Clipboard(QObject* parent) : QObject(parent)
{
    // Qt reports a write of ours while we already own the clipboard; our writes and clears are counted
    // where they are made. Another application's copy is counted here. An owner that goes away (an
    // application quitting, or one that gave up on a transfer) leaves the clipboard to nobody and is no
    // copy: counted, it would end the wait for the copy keystroke with an empty clipboard, and the
    // user's clipboard put back then would stand in the way of the copy arriving a moment later.
    QClipboard* clipboard = QGuiApplication::clipboard();
    xcb_connection_t* xcb = connection();
    const xcb_atom_t selection = xcb ? clipboardAtom(xcb) : xcb_atom_t(XCB_ATOM_NONE);
    connect(clipboard, &QClipboard::changed, this, [this, clipboard, xcb, selection](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard || clipboard->ownsClipboard())
            return;
        if (xcb && selection != XCB_ATOM_NONE && !owned(xcb, selection))
            return;
        ++m_changes;
    });
}

X11Clipboard::~X11Clipboard() = default;

qint64 X11Clipboard::changeCount()
{
    return m_changes;
}

SavedClipboard X11Clipboard::save()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Another application's clipboard is read with our own deadline and size cap; our own is right here,
    // as is any clipboard on a platform other than X (the offscreen one of the unit tests).
    if (QGuiApplication::platformName() == QLatin1String("xcb") && !clipboard->ownsClipboard()) {
        if (!m_reader)
            m_reader = X11SelectionReader::open();
        if (m_reader)
            return m_reader->read(kMaxSavedBytes, std::chrono::milliseconds(kSavePatienceMs),
                                  std::chrono::milliseconds(kSaveCeilingMs));
    }
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    if (!data)
        return {};
    const QStringList types = data->formats();
    if (types.isEmpty())
        return {};
    QElapsedTimer clock;
    clock.start();
    qsizetype total = 0;
    std::vector<std::optional<std::pair<QString, QByteArray>>> fetched(size_t(types.size()));
    for (const qsizetype i : ClipboardTypes::fetchOrder(types)) {
        if (clock.elapsed() > kSaveCeilingMs)
            break;
        const QByteArray bytes = data->data(types.at(i));
        if (bytes.isEmpty() || total + bytes.size() > kMaxSavedBytes)
            continue;
        total += bytes.size();
        fetched[size_t(i)].emplace(types.at(i), bytes);
    }
    std::vector<std::pair<QString, QByteArray>> item;
    for (auto& pair : fetched) {
        if (pair)
            item.push_back(std::move(*pair));
    }
    return {item};
}

std::function<SavedClipboard()> X11Clipboard::saver()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb") || QGuiApplication::clipboard()->ownsClipboard())
        return Clipboard::saver();
    // Opened here, so that a display that cannot be reached leaves the copy to `save` rather than to nothing.
    std::shared_ptr<X11SelectionReader> reader = X11SelectionReader::open();
    if (!reader)
        return Clipboard::saver();
    return [reader = std::move(reader)] {
        return reader->read(kMaxSavedBytes, std::chrono::milliseconds(kSavePatienceMs),
                            std::chrono::milliseconds(kSaveCeilingMs));
    };
}

void X11Clipboard::restore(const SavedClipboard& saved)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (saved.empty()) {
        clipboard->clear(QClipboard::Clipboard);
        ++m_changes;
        return;
    }
    // Taking the selection over replaces whatever was there, so clearing first would only add a change.
    auto data = std::make_unique<SavedMimeData>();
    for (const auto& item : saved) {
        for (const auto& [type, bytes] : item)
            data->add(type, bytes);
    }
    clipboard->setMimeData(data.release(), QClipboard::Clipboard);
    ++m_changes;
}

std::optional<QString> X11Clipboard::plainText()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

void X11Clipboard::write(std::unique_ptr<QMimeData> data)
{
    m_writeRead = std::make_shared<bool>(false);
    QGuiApplication::clipboard()->setMimeData(new ObservedMimeData(std::move(data), m_writeRead),
                                              QClipboard::Clipboard);
    ++m_changes;
}

bool X11Clipboard::writeRead()
{
    return !m_writeRead || *m_writeRead;
}

std::function<SelectionText()> X11Clipboard::textReader(Selection selection, qsizetype maxBytes, qint32 ownerProcess)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return Clipboard::textReader(selection, maxBytes, ownerProcess);
    return [selection, maxBytes, ownerProcess] {
        SelectionText read;
        const std::unique_ptr<X11SelectionReader> reader = X11SelectionReader::open();
        if (!reader)
            return read;
        const X11SelectionReader::Text text = reader->readText(
            selection == Selection::primary ? "PRIMARY" : "CLIPBOARD", maxBytes,
            std::chrono::milliseconds(kSavePatienceMs), std::chrono::milliseconds(kSaveCeilingMs), ownerProcess);
        read.tooLarge = text.tooLarge;
        if (text.utf8)
            read.text = QString::fromUtf8(*text.utf8);
        return read;
    };
}

} // namespace lorvane
