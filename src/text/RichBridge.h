#pragma once

#include "core/document/RichDocument.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// Conversion between the document model and the editor's attributed text (a QTextDocument following
// TextConventions). Stateless; used on the GUI thread, except where a function says otherwise. HTML enters
// through `HtmlSanitizer`, the clipboard through `Pasteboard`.
namespace lorvane::RichBridge {

/// The base font: the system font at 15 px, created once on first use.
const QFont& baseFont();

/// The font of a heading block type ("h1" … "h6"): semibold system font at 24 − 2·N px.
QFont headingFont(const QString& type);

/// Editor text to document. Never fails.
RichDocument document(const QTextDocument& text);

/// What `document` reads of an editor text, copied out of it: the blocks' texts, their formatted stretches
/// (formats are shared, not copied) and the block properties the document model keeps. Taking it is the only
/// part of the conversion that needs the text itself; the rest may run on any thread.
struct TextCapture
{
    struct Fragment
    {
        qsizetype start;
        qsizetype end;
        QTextCharFormat format;
    };
    struct Block
    {
        QString text;
        /// In order, back to back, offsets into `text`.
        std::vector<Fragment> fragments;
        qint64 listLevels = 0;
        bool decimalList = false;
        qreal headIndent = 0;
        Qt::Alignment alignment;
    };
    /// Never changed once captured, so a block's capture can be kept and shared until the block changes.
    std::vector<std::shared_ptr<const Block>> blocks;
};

/// Copies what `document` reads of `text`; call it on the thread that owns the text.
TextCapture capture(const QTextDocument& text);

/// Copies what `document` reads of one Qt block; call it on the thread that owns the text.
TextCapture::Block capture(const QTextBlock& block);

/// The document of a captured editor text, the same `document` gives for the text itself; safe on any thread.
RichDocument document(const TextCapture& text);

/// The text `document` gives one Qt block: the texts of the document blocks made of it, joined by "\n\n"
/// (list markers and embedded objects left out). Words never span two Qt blocks, so counting the words of
/// each block's text and adding them up gives the words of the whole document's text.
QString blockText(const QTextBlock& block);
/// The same for a block captured before; safe on any thread.
QString blockText(const TextCapture::Block& block);

/// Writes a document into an editor text paragraph by paragraph, the text `attributed` makes of it, so that a long
/// document can go in a part at a time. The text must start out empty, and take nothing else meanwhile.
class Writer
{
public:
    explicit Writer(QTextDocument* text);
    /// Writes the blocks `from` up to `to` as one edit, after those written before.
    void write(const std::vector<RichBlock>& blocks, size_t from, size_t to);
    /// Once every block is written: a text that received none gets the format typing starts with.
    void finish();

private:
    void write(const RichBlock& block);

    QTextCursor m_cursor;
    QTextCharFormat m_separatorFormat;
    // One counter per depth. Any other block ends the list, an empty one too; bulleted and numbered items count
    // alike, so a numbered item after a bullet shows its place in the list.
    std::map<qint64, qint64> m_counters;
    bool m_firstBlock = true;
};

/// Document to a new editor text. Also safe for documents that never passed validation, and on any thread.
std::unique_ptr<QTextDocument> attributed(const RichDocument& document);

/// "#rrggbb" of the colour in sRGB, components truncated; absent for an invalid colour.
std::optional<QString> hex(const QColor& color);

/// The colour a "#rrggbb" string stands for; black when the digits do not parse.
QColor color(const QString& hexString);

} // namespace lorvane::RichBridge
