#include "platform/linux/X11Clipboard.h"

#include "platform/linux/ClipboardTypes.h"
#include "platform/linux/X11SelectionReader.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvane {

namespace {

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

} // namespace

X11Clipboard::X11Clipboard(QObject* parent) : QObject(parent)
{
    // Qt reports a write of ours while we already own the clipboard; those are counted where they are
    // made. Every change that leaves the clipboard to someone else (another application's copy, or our
    // own clear, which Qt reports once more when the server confirms it) is counted here.
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard())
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
            return m_reader->read(kMaxSavedBytes, std::chrono::milliseconds(kSaveBudgetMs));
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
        if (clock.elapsed() > kSaveBudgetMs)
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

void X11Clipboard::restore(const SavedClipboard& saved)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (saved.empty()) {
        clipboard->clear(QClipboard::Clipboard);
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
    QGuiApplication::clipboard()->setMimeData(data.release(), QClipboard::Clipboard);
    ++m_changes;
}

} // namespace lorvane
