#pragma once

#include "core/document/RichDocument.h"

#include <QByteArray>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>

class QMimeData;

// Editor text on the clipboard and in drags: one item with plain text, RTF and HTML, read back preferring
// RTF, then HTML (always sanitised), then plain text. Stateless apart from the RTF codec the text layer
// installs; used on the GUI thread.
namespace lorvane::Pasteboard {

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

/// Editor text as HTML for other applications: Qt's HTML without the styles only Qt reads.
QString html(const QTextDocument& text);

/// The document as clipboard data: plain text, RTF (when a codec is installed), HTML.
std::unique_ptr<QMimeData> mimeData(const RichDocument& document);

/// Replaces the clipboard's content with the document.
void copy(const RichDocument& document);

} // namespace lorvane::Pasteboard
