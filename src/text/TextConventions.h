#pragma once

#include <QTextFormat>

// How editor text carries what the document model needs beyond Qt's own formats. Every reader and writer
// of editor text (the bridge, the pasteboard, RTF, document files, the editor) uses these and nothing else.
namespace lorvane::TextConventions {

/// "LorvaneBlock" (QString): the block type ("p", "blockquote", "li", "h1" … "h6"). A character-format
/// property set on every character of a block except the "\n\n" separators between blocks.
constexpr int BlockProperty = QTextFormat::UserProperty + 1;

/// "LorvaneIndent" (qint64): the block's indent in points, 0 when it has none. Set on the same characters.
constexpr int IndentProperty = QTextFormat::UserProperty + 2;

/// Block-format property (int): how many nested text lists the paragraph belongs to (depth + 1); absent
/// for a paragraph outside any list. Our markers are text, so Qt's own QTextList is never used for them
/// and Qt never draws a second marker.
constexpr int ListLevelsProperty = QTextFormat::UserProperty + 3;

/// Block-format property (bool): the paragraph's innermost text list numbers its items (decimal markers);
/// false or absent means bullets.
constexpr int ListDecimalProperty = QTextFormat::UserProperty + 4;

/// Block-format property (qint64): a list item's indent in points, for writers of files, which see no
/// private keys. Set where the item has an indent (printable text for export).
constexpr int ListIndentProperty = QTextFormat::UserProperty + 5;

/// Names of the two private keys where they travel outside Qt (for example in our own RTF).
inline constexpr const char* BlockKeyName = "LorvaneBlock";
inline constexpr const char* IndentKeyName = "LorvaneIndent";

} // namespace lorvane::TextConventions
