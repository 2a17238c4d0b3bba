#pragma once

#include "core/document/RichDocument.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <optional>

// Conversion between the document model and the editor's attributed text (a QTextDocument following
// TextConventions). Stateless; used on the GUI thread. HTML enters through `HtmlSanitizer`, the clipboard
// through `Pasteboard`.
namespace lorvane::RichBridge {

/// The base font: the system font at 15 px, created once on first use.
const QFont& baseFont();

/// The font of a heading block type ("h1" … "h6"): semibold system font at 24 − 2·N px.
QFont headingFont(const QString& type);

/// Editor text to document. Never fails.
RichDocument document(const QTextDocument& text);

/// The text `document` gives one Qt block: the texts of the document blocks made of it, joined by "\n\n"
/// (list markers and embedded objects left out). Words never span two Qt blocks, so counting the words of
/// each block's text and adding them up gives the words of the whole document's text.
QString blockText(const QTextBlock& block);

/// Document to a new editor text. Also safe for documents that never passed validation.
std::unique_ptr<QTextDocument> attributed(const RichDocument& document);

/// "#rrggbb" of the colour in sRGB, components truncated; absent for an invalid colour.
std::optional<QString> hex(const QColor& color);

/// The colour a "#rrggbb" string stands for; black when the digits do not parse.
QColor color(const QString& hexString);

} // namespace lorvane::RichBridge
