#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

class QTextBlock;
class QTextDocument;

// The list paragraphs of the editor's text as the RTF and DOCX writers number them: consecutive items share
// one list definition; the empty paragraphs between the editor's blocks do not interrupt a list, any other
// paragraph does, and so does an item whose level changes between bullets and numbers.
namespace lorvane::ListParagraphs {

/// The levels a list definition has.
inline constexpr int kLevels = 9;

struct Item
{
    int depth = 0;
    bool numbered = false;
    /// Which list definition: a new one wherever numbering restarts.
    int list = -1;
};

/// Whether each level of one list definition is numbered; unset for a level no item uses.
using Definition = std::array<std::optional<bool>, kLevels>;

struct Layout
{
    /// The item of each block, in order; none for a block that is no list item.
    std::vector<std::optional<Item>> blocks;
    std::vector<Definition> lists;
};

/// The length of the visible marker at the start of a list paragraph: a tab, the marker, a tab; 0 for none.
qsizetype markerLength(const QString& text);

/// The list item of one block, without its list; none unless the block shows a marker, as in the editor.
std::optional<Item> item(const QTextBlock& block);

Layout layout(const QTextDocument& document);

} // namespace lorvane::ListParagraphs
