#include "text/ListParagraphs.h"

#include "text/TextConventions.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <map>

namespace lorvane::ListParagraphs {

qsizetype markerLength(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("^\\t[^\\t]{1,16}\\t"));
    const auto match = marker.match(text);
    return match.hasMatch() ? match.capturedLength() : 0;
}

const QRegularExpression& markerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\t(?:[0-9]+[.)]?|[•◦▪‣⁃-])\\t"));
    Q_ASSERT(pattern.isValid());
    return pattern;
}

std::vector<MarkerChange> markerChanges(const QTextDocument& document, int from, int to)
{
    // The bridge's reading: a paragraph with list levels is an item, an empty paragraph without them is
    // skipped, and any other paragraph ends the list and its counters.
    const auto levelsOf = [](const QTextBlock& block) {
        return block.blockFormat().property(TextConventions::ListLevelsProperty).toInt();
    };
    QTextBlock block = document.findBlock(std::max(0, from));
    if (!block.isValid())
        block = document.lastBlock();
    while (block.previous().isValid() && (levelsOf(block.previous()) > 0 || block.previous().length() == 1))
        block = block.previous();

    constexpr int kMaxDepth = 5;
    std::vector<MarkerChange> changes;
    std::map<int, int> counters;
    for (; block.isValid(); block = block.next()) {
        const bool afterChange = block.position() > to;
        const int levels = levelsOf(block);
        if (levels <= 0) {
            if (block.length() == 1)
                continue;
            if (afterChange)
                break;
            counters.clear();
            continue;
        }
        const int depth = std::min(levels - 1, kMaxDepth);
        const bool numbered = block.blockFormat().boolProperty(TextConventions::ListDecimalProperty);
        counters.erase(counters.upper_bound(depth), counters.end());
        const int number = ++counters[depth];
        const QString marker = QLatin1Char('\t') +
                               (numbered ? QString::number(number) + QLatin1Char('.') : QStringLiteral("•")) +
                               QLatin1Char('\t');
        const QString text = block.text();
        const auto shown = markerPattern().match(text);
        const int shownLength = shown.hasMatch() ? int(shown.capturedLength()) : 0;
        if (QStringView(text).left(shownLength) != marker)
            changes.push_back({block.position(), shownLength, marker});
        else if (afterChange && depth == 0 && numbered)
            break; // the text was numbered before the change, and from here on it counts as it did
    }
    return changes;
}

std::optional<Item> item(const QTextBlock& block)
{
    const int levels = block.blockFormat().property(TextConventions::ListLevelsProperty).toInt();
    if (levels <= 0 || markerLength(block.text()) == 0)
        return std::nullopt;
    Item info;
    info.depth = std::min(levels - 1, kLevels - 1);
    info.numbered = block.blockFormat().boolProperty(TextConventions::ListDecimalProperty);
    return info;
}

std::optional<int> shownNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^\\t([0-9]{1,9})\\.\\t"));
    const auto match = number.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toInt();
}

Layout layout(const QTextDocument& document)
{
    Layout result;
    int current = -1;
    // The number a word processor would give the current list's next item at each level: it counts on from
    // the level's start, and an item restarts the levels below it.
    std::array<int, kLevels> next{};
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        std::optional<Item> list = item(block);
        if (list) {
            const auto depth = std::size_t(list->depth);
            // The number the item shows, if any, read once into plain values (GCC takes the optional for
            // uninitialised further down).
            const std::optional<int> shown = list->numbered ? shownNumber(block.text()) : std::nullopt;
            const bool showsNumber = shown.has_value();
            const int number = shown.value_or(1);
            bool restart = current < 0;
            if (!restart) {
                const std::optional<bool>& level = result.lists[std::size_t(current)][depth];
                restart = (level && *level != list->numbered) || (level && showsNumber && next[depth] != number);
            }
            if (restart) {
                result.lists.emplace_back();
                std::array<int, kLevels> starts;
                starts.fill(1);
                result.starts.push_back(starts);
                current = static_cast<int>(result.lists.size()) - 1;
            }
            auto& levels = result.lists[std::size_t(current)];
            auto& starts = result.starts[std::size_t(current)];
            if (!levels[depth]) {
                levels[depth] = list->numbered;
                starts[depth] = number;
                next[depth] = starts[depth];
            }
            ++next[depth];
            for (std::size_t deeper = depth + 1; deeper < std::size_t(kLevels); ++deeper)
                next[deeper] = starts[deeper];
            list->list = current;
        } else if (!block.text().isEmpty()) {
            current = -1;
        }
        result.blocks.push_back(list);
    }
    return result;
}

void joinItems(QTextDocument& document)
{
    std::vector<int> separators;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.length() != 1 || !block.previous().isValid() || !block.next().isValid())
            continue;
        if (item(block.previous()) && item(block.next()))
            separators.push_back(block.position());
    }
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // From the end, so that the positions found stay right.
    for (auto it = separators.rbegin(); it != separators.rend(); ++it) {
        cursor.setPosition(*it);
        // The break before the empty paragraph goes: the item before takes it in, and both items keep their
        // formats.
        cursor.deletePreviousChar();
    }
    cursor.endEditBlock();
}

} // namespace lorvane::ListParagraphs
