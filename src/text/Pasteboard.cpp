#include "text/Pasteboard.h"

#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"
#include "text/rtf/RtfReader.h"
#include "text/rtf/RtfWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace lorvane::Pasteboard {

namespace {

RtfCodec& rtfCodec()
{
    static RtfCodec codec = ourRtfCodec();
    return codec;
}

std::unique_ptr<QTextDocument> normalised(const QTextDocument& text)
{
    return RichBridge::attributed(RichBridge::document(text));
}

} // namespace

RtfCodec ourRtfCodec()
{
    return {
        [](const QByteArray& rtf) -> std::unique_ptr<QTextDocument> {
            auto text = std::make_unique<QTextDocument>();
            if (RtfReader::read(rtf, *text) != RtfReader::Status::ok)
                return nullptr;
            return text;
        },
        [](const QTextDocument& text) -> std::optional<QByteArray> { return RtfWriter::write(text); },
    };
}

void installRtfCodec(RtfCodec codec)
{
    rtfCodec() = std::move(codec);
}

std::unique_ptr<QTextDocument> read(const QMimeData* data)
{
    if (!data)
        return nullptr;
    const RtfCodec& codec = rtfCodec();
    if (codec.read && data->hasFormat(QLatin1String(kRtfMimeType))) {
        const QByteArray rtf = data->data(QLatin1String(kRtfMimeType));
        if (rtf.size() <= kMaxRtfBytes) {
            if (const auto text = codec.read(rtf))
                return normalised(*text);
        }
    }
    if (data->hasHtml()) {
        const QString html = data->html();
        // UTF-8 never takes fewer bytes than UTF-16 code units, so a long string is refused unencoded.
        if (html.size() <= kMaxHtmlBytes && html.toUtf8().size() <= kMaxHtmlBytes)
            return normalised(*HtmlSanitizer::read(HtmlSanitizer::sanitize(html)));
    }
    if (data->hasText())
        return RichBridge::attributed(RichDocument::fromText(data->text()));
    return nullptr;
}

std::unique_ptr<QTextDocument> paste()
{
    return read(QGuiApplication::clipboard()->mimeData());
}

std::unique_ptr<QMimeData> mimeData(const RichDocument& document)
{
    const auto text = RichBridge::attributed(document);
    auto data = std::make_unique<QMimeData>();
    data->setText(document.text());
    if (const RtfCodec& codec = rtfCodec(); codec.write) {
        if (const auto rtf = codec.write(*text))
            data->setData(QLatin1String(kRtfMimeType), *rtf);
    }
    data->setHtml(text->toHtml());
    return data;
}

void copy(const RichDocument& document)
{
    QGuiApplication::clipboard()->setMimeData(mimeData(document).release());
}
} // namespace lorvane::Pasteboard
