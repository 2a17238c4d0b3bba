#pragma once

#include <QString>

#include <array>
#include <optional>
#include <vector>

class QRegularExpression;
class QTextBlock;
class QTextDocument;

// The list paragraphs of the editor's text as the RTF and DOCX writers number them, so that a word processor
// shows the numbers the editor shows: consecutive items share one list definition while the numbers it would
// count match the editor's markers. A paragraph with text ends a list, and so does an item whose level changes
// between bullets and numbers; where the editor's numbering restarts or goes on past a bullet, a new definition
// starts at the number shown. The empty paragraphs between the editor's blocks do not interrupt a list.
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
    /// The number each level of each list definition starts at.
    std::vector<std::array<int, kLevels>> starts;
};

/// The length of the visible marker at the start of a list paragraph: a tab, the marker, a tab; 0 for none.
qsizetype markerLength(const QString& text);

/// The markers the bridge takes off a list paragraph when it reads editor text: a tab, digits with an
/// optional "." or ")", or one of the bullets "•", "◦", "▪", "‣", "⁃", "-", and a tab.
const QRegularExpression& markerPattern();

/// One marker to write: `removed` characters at `position` (the marker shown now, if any) give way to `marker`.
struct MarkerChange
{
    int position = 0;
    int removed = 0;
    QString marker;
    bool operator==(const MarkerChange&) const = default;
};

/// The marker changes that make the list around the stretch `from`..`to` show what the bridge gives it when the
/// text leaves the editor (a copy, an export, the saved draft): every paragraph of a list shows a marker, and a
/// numbered one the count of its depth, as `RichBridge::attributed` counts. Only that list is looked at, from its
/// first item to where its numbers can no longer change. In document order.
std::vector<MarkerChange> markerChanges(const QTextDocument& document, int from, int to);

/// The list item of one block, without its list; none unless the block shows a marker, as in the editor.
std::optional<Item> item(const QTextBlock& block);

/// The number a numbered item's marker shows; none for a bullet or no marker.
std::optional<int> shownNumber(const QString& text);

/// Takes out the empty paragraph the editor keeps between two list items, so that a copied or exported list
/// is not double-spaced; the paragraphs between other blocks stay.
void joinItems(QTextDocument& document);

Layout layout(const QTextDocument& document);

} // namespace lorvane::ListParagraphs
