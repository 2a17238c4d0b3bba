#include "text/ListParagraphs.h"

#include "text/TextConventions.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace lorvane::ListParagraphs {

qsizetype markerLength(const QString& text)
{
    static const QRegularExpression marker(QStringLiteral("^\\t[^\\t]{1,16}\\t"));
    const auto match = marker.match(text);
    return match.hasMatch() ? match.capturedLength() : 0;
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

Layout layout(const QTextDocument& document)
{
    Layout result;
    int current = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        std::optional<Item> list = item(block);
        if (list) {
            bool restart = current < 0;
            if (!restart) {
                const std::optional<bool>& level = result.lists[std::size_t(current)][std::size_t(list->depth)];
                restart = level && *level != list->numbered;
            }
            if (restart) {
                result.lists.emplace_back();
                current = static_cast<int>(result.lists.size()) - 1;
            }
            result.lists[std::size_t(current)][std::size_t(list->depth)] = list->numbered;
            list->list = current;
        } else if (!block.text().isEmpty()) {
            current = -1;
        }
        result.blocks.push_back(list);
    }
    return result;
}

} // namespace lorvane::ListParagraphs
