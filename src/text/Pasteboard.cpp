/*
 * Turns clipboard or drag data into editor text, and a document into clipboard data. Reading tries
 * the formats from richest to plainest, and the one that succeeds goes through the document model,
 * so the result carries the editor's own formatting conventions. Writing renders the model once
 * and derives both RTF and HTML from that rendering. The installed RTF codec is the one piece of
 * changeable state; both directions look it up on each call, so a replacement takes effect with
 * the next read or write.
 */
#include "text/Pasteboard.h"

#include "text/ListParagraphs.h"
#include "text/RichBridge.h"
#include "text/html/HtmlSanitizer.h"
#include "text/rtf/RtfReader.h"
#include "text/rtf/RtfWriter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>

namespace lorvane::Pasteboard {

namespace {

RtfCodec& rtfCodec()
{
    static RtfCodec codec = ourRtfCodec();
    return codec;
}

// The round trip through the model is what normalises: formatting the model cannot express is
// lost, and the rest comes back with the fonts, spacing and list markers that the bridge writes.
std::unique_ptr<QTextDocument> normalised(const QTextDocument& text)
{
    return RichBridge::attributed(RichBridge::document(text));
}

// One style attribute without Qt's private declarations. A line height Qt marks as its own kind is dropped
// with the mark: read as plain CSS, the editor's 4-pixel line distance is four times the font size.
QString portableStyle(const QString& style)
{
    // Two passes are needed because the mark may stand after the line height it belongs to, so
    // nothing can be kept until all declarations have been seen.
    QStringList kept;
    bool qtLineHeight = false;
    const QStringList declarations = style.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& declaration : declarations) {
        const QString property = declaration.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (property == QLatin1String("-qt-line-height-type"))
            qtLineHeight = true;
    }
    for (const QString& declaration : declarations) {
        const QString property = declaration.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        if (property.isEmpty() || property.startsWith(QLatin1String("-qt-")) ||
            (qtLineHeight && property == QLatin1String("line-height")))
            continue;
        kept << declaration.trimmed();
    }
    return kept.join(QStringLiteral("; "));
}

} // namespace

QString html(const QTextDocument& text)
{
    static const QRegularExpression styleAttribute(QStringLiteral(" style=\"([^\"]*)\""));
    static const QRegularExpression privateMeta(QStringLiteral("<meta name=\"qrichtext\"[^>]*>"));
    QString written = text.toHtml();
    written.remove(privateMeta);
    QString result;
    result.reserve(written.size());
    qsizetype copied = 0;
    // Everything between two matches is copied unchanged, with `copied` marking the end of the
    // last attribute handled. The pattern includes the space before the attribute, so one that
    // ends up empty disappears without leaving a gap in its tag.
    for (auto it = styleAttribute.globalMatch(written); it.hasNext();) {
        const auto match = it.next();
        result += QStringView(written).mid(copied, match.capturedStart() - copied);
        const QString style = portableStyle(match.captured(1));
        if (!style.isEmpty())
            result += QStringLiteral(" style=\"") + style + QLatin1Char('"');
        copied = match.capturedEnd();
    }
    result += QStringView(written).mid(copied);
    return result;
}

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

// Either function may be left empty: `read` then passes over RTF data and `mimeData` offers no
// RTF.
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
        // RTF that is too large or that the codec cannot read is no failure of the whole read:
        // control falls through to HTML and then to plain text.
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
    // The editor's space between two items would double-space the list wherever it is pasted.
    ListParagraphs::joinItems(*text);
    // The plain text comes from the model itself, while RTF and HTML share the joined rendering.
    // If the codec cannot write the text, the other two formats are still offered.
    auto data = std::make_unique<QMimeData>();
    data->setText(document.text());
    if (const RtfCodec& codec = rtfCodec(); codec.write) {
        if (const auto rtf = codec.write(*text))
            data->setData(QLatin1String(kRtfMimeType), *rtf);
    }
    data->setHtml(html(*text));
    return data;
}

void copy(const RichDocument& document)
{
    // The clipboard takes ownership of the data, hence the release.
    QGuiApplication::clipboard()->setMimeData(mimeData(document).release());
}
} // namespace lorvane::Pasteboard
