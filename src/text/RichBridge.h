#pragma once

#include "core/RichDocument.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

// Conversion between the document model and the editor's attributed text (a QTextDocument following
// TextConventions), HTML sanitising, and the clipboard. Stateless apart from the RTF codec the text layer
// installs; used on the GUI thread.
namespace lorvane::RichBridge {

/// The base font: the system font at 15 px, created once on first use.
const QFont& baseFont();

/// The font of a heading block type ("h1" … "h6"): semibold system font at 24 − 2·N px.
QFont headingFont(const QString& type);

/// Editor text to document. Never fails.
RichDocument document(const QTextDocument& text);

/// Document to a new editor text. Also safe for documents that never passed validation.
std::unique_ptr<QTextDocument> attributed(const RichDocument& document);

/// "#rrggbb" of the colour in sRGB, components truncated; absent for an invalid colour.
std::optional<QString> hex(const QColor& color);

/// The colour a "#rrggbb" string stands for; black when the digits do not parse.
QColor color(const QString& hexString);

/// Untrusted HTML cut down to the whitelisted tags and styles, wrapped and encoded as UTF-8.
QByteArray sanitizedHTML(const QString& html);

/// Reads sanitised HTML into a new document: no resource (image, style sheet, file, URL) is ever loaded
/// and no object replacement character is kept.
std::unique_ptr<QTextDocument> readSanitizedHTML(const QByteArray& sanitized);

/// The RTF codec the clipboard uses: our own RTF reader and writer unless a test installs another.
struct RtfCodec
{
    /// RTF bytes to editor text; nullptr when the data cannot be read.
    std::function<std::unique_ptr<QTextDocument>(const QByteArray& rtf)> read;
    /// Editor text to RTF bytes; absent when it cannot be written.
    std::function<std::optional<QByteArray>(const QTextDocument& text)> write;
};
/// Our own RTF reader and writer, the codec in use until another is installed.
RtfCodec ourRtfCodec();
void installRtfCodec(RtfCodec codec);

/// Clipboard formats and the limits of what is read.
inline constexpr const char* kRtfMimeType = "text/rtf";
inline constexpr const char* kHtmlMimeType = "text/html";
inline constexpr const char* kPlainMimeType = "text/plain";
constexpr qsizetype kMaxRtfBytes = 1000000;
constexpr qsizetype kMaxHtmlBytes = 1000000;

/// Normalised editor text of clipboard or drag data, preferring RTF, then HTML, then plain text; nullptr
/// when none of them is usable.
std::unique_ptr<QTextDocument> read(const QMimeData* data);

/// The clipboard's content as normalised editor text; nullptr when it holds nothing usable.
std::unique_ptr<QTextDocument> paste();

/// The document as clipboard data: plain text, RTF (when a codec is installed), HTML.
std::unique_ptr<QMimeData> mimeData(const RichDocument& document);

/// Replaces the clipboard's content with the document.
void copy(const RichDocument& document);

} // namespace lorvane::RichBridge
