#include "platform/linux/X11Clipboard.h"

#include "platform/linux/X11SelectionReader.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvane {

namespace {

bool isKeptTextType(const QString& type)
{
    static const QStringList kept{QStringLiteral("text/html"), QStringLiteral("text/rtf"),
                                  QStringLiteral("application/rtf"), QStringLiteral("text/richtext"),
                                  QStringLiteral("text/uri-list")};
    return type.startsWith(QLatin1String("text/plain")) || kept.contains(type);
}

// Owners that hold an image offer it in every format they can convert to; one copy is enough, and each
// conversion of a large image takes time. PNG loses nothing.
QString keptImageType(const QStringList& types)
{
    if (types.contains(QLatin1String("image/png")))
        return QStringLiteral("image/png");
    for (const QString& type : types) {
        if (type.startsWith(QLatin1String("image/")))
            return type;
    }
    return QString();
}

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
    const QString image = keptImageType(types);
    QElapsedTimer clock;
    clock.start();
    qsizetype total = 0;
    std::vector<std::pair<QString, QByteArray>> item;
    for (const QString& type : types) {
        if (clock.elapsed() > kSaveBudgetMs)
            break;
        if (!isKeptTextType(type) && type != image)
            continue;
        const QByteArray bytes = data->data(type);
        if (bytes.isEmpty() || total + bytes.size() > kMaxSavedBytes)
            continue;
        total += bytes.size();
        item.emplace_back(type, bytes);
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
    auto data = std::make_unique<QMimeData>();
    for (const auto& item : saved) {
        for (const auto& [type, bytes] : item) {
            if (!data->hasFormat(type))
                data->setData(type, bytes);
        }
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
