#include "views/history/HistoryRowDelegate.h"

#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"
#include "views/brand/artwork/Symbols.h"
#include "views/brand/artwork/ToolArtwork.h"
#include "views/history/HistoryListModel.h"
#include "views/history/HistoryRules.h"

#include "core/Localization.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace lorvane {

namespace {

QFont nameFont()
{
    return Brand::font(HistoryRowDelegate::kNameSize, QFont::DemiBold);
}

QFont excerptFont()
{
    return Brand::font(HistoryRowDelegate::kExcerptSize);
}

QFont dateFont()
{
    return Brand::font(HistoryRowDelegate::kDateSize);
}

int headLineHeight()
{
    return std::max(HistoryRowDelegate::kIconSize, QFontMetrics(nameFont()).height());
}

} // namespace

HistoryRowDelegate::HistoryRowDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int HistoryRowDelegate::rowHeight()
{
    return kPadding + headLineHeight() + kLineSpacing + 2 * QFontMetrics(excerptFont()).lineSpacing() + kLineSpacing +
           QFontMetrics(dateFont()).height() + kPadding + kRowSpacing;
}

QSize HistoryRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), rowHeight()};
}

QStringList HistoryRowDelegate::excerptLines(const QString& excerpt, int rowWidth)
{
    QStringList lines;
    const int width = rowWidth - 2 * kSideInset - 2 * kPadding;
    if (excerpt.isEmpty() || width <= 0)
        return lines;
    const QFont font = excerptFont();
    const QFontMetrics metrics(font);
    // Shaping costs as much as the text is long, and a row shows two lines of a much longer excerpt: the lines
    // are found in a start of it long enough that the second ends before that start does, which breaks them
    // exactly where the whole excerpt would (a word cut at the start's end would have reached it).
    for (qsizetype length = std::min(excerpt.size(), kFirstLayoutLength);;
         length = std::min(excerpt.size(), 2 * length)) {
        const QString start = excerpt.left(length);
        QTextLayout layout(start, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine first = layout.createLine();
        first.setLineWidth(width);
        QTextLine second = layout.createLine();
        if (second.isValid())
            second.setLineWidth(width);
        layout.endLayout();
        const qsizetype end = second.isValid() ? second.textStart() + second.textLength() : start.size();
        if (end >= start.size() && length < excerpt.size())
            continue;
        lines.clear();
        lines << excerpt.mid(first.textStart(), first.textLength()).trimmed();
        if (second.isValid())
            lines << elidedLine(excerpt.mid(second.textStart()), second.textLength(), metrics, width);
        return lines;
    }
}

QString HistoryRowDelegate::elidedLine(const QString& rest, qsizetype fits, const QFontMetrics& metrics, int width)
{
    // The ellipsis goes where the line stops fitting: a stretch some way past the line's own text is cut at the
    // same place as the whole rest, provided it is cut at all.
    const qsizetype stretch = fits + kElisionSlack;
    if (rest.size() > stretch) {
        const QString start = rest.left(stretch);
        const QString elided = metrics.elidedText(start, Qt::ElideRight, width);
        if (elided != start)
            return elided;
    }
    return metrics.elidedText(rest, Qt::ElideRight, width);
}

const QStringList& HistoryRowDelegate::shownLines(const QString& excerpt, int rowWidth) const
{
    // A row is painted again at every change of the selection, the focus or the scroll position, with the same
    // lines as before while the list keeps its width.
    if (rowWidth != m_linesWidth || m_lines.size() > kRememberedLines) {
        m_lines.clear();
        m_linesWidth = rowWidth;
    }
    auto found = m_lines.find(excerpt);
    if (found == m_lines.end())
        found = m_lines.insert(excerpt, excerptLines(excerpt, rowWidth));
    return *found;
}

void HistoryRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const ColorScheme scheme = Brand::schemeOf(option.widget);
    const bool shown = index.data(HistoryListModel::ShownRole).toBool();
    const QRect row = rowRect(option.rect);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (shown) {
        QPainterPath ground;
        ground.addRoundedRect(QRectF(row), kCornerRadius, kCornerRadius);
        painter->fillPath(ground, Brand::withOpacity(Brand::ink(scheme), 0.1));
    }

    const QRect content = row.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QColor headColour = shown ? Brand::ink(scheme) : Brand::mutedInk(scheme);
    const int head = headLineHeight();
    const auto mode = ToolMode(index.data(HistoryListModel::ModeRole).toInt());

    // The head line: icon, tool name, and the status symbol at the trailing edge.
    const QRectF icon(content.left(), content.top() + (head - kIconSize) / 2.0, kIconSize, kIconSize);
    ToolArtwork::stroke(*painter, mode, icon, headColour);
    int nameRight = content.right();
    if (const auto symbol = HistoryRules::rowStatusSymbol(index.data(HistoryListModel::StatusRole).toString())) {
        const QRectF box(content.right() - kIconSize + 1, content.top() + (head - kIconSize) / 2.0, kIconSize,
                         kIconSize);
        Symbols::draw(*painter, *symbol, box, headColour);
        nameRight = int(box.left()) - 4;
    }
    const QRect name(int(icon.right()) + kIconSpacing, content.top(), nameRight - int(icon.right()) - kIconSpacing,
                     head);
    painter->setFont(nameFont());
    painter->setPen(headColour);
    const QString toolName = lorvane::tr(HistoryRules::toolName(mode));
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(nameFont()).elidedText(toolName, Qt::ElideRight, name.width()));

    // Two lines of the text.
    const QFontMetrics excerptMetrics(excerptFont());
    painter->setFont(excerptFont());
    painter->setPen(Brand::lineInk(scheme));
    int y = content.top() + head + kLineSpacing;
    for (const QString& line : shownLines(index.data(HistoryListModel::ExcerptRole).toString(), option.rect.width())) {
        painter->drawText(QRect(content.left(), y, content.width(), excerptMetrics.lineSpacing()),
                          Qt::AlignLeft | Qt::AlignVCenter, line);
        y += excerptMetrics.lineSpacing();
    }

    // The save time under them.
    const int dateTop = content.top() + head + kLineSpacing + 2 * excerptMetrics.lineSpacing() + kLineSpacing;
    painter->setFont(dateFont());
    painter->setPen(Brand::mutedInk(scheme));
    painter->drawText(QRect(content.left(), dateTop, content.width(), QFontMetrics(dateFont()).height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      HistoryRules::rowDate(index.data(HistoryListModel::SavedAtRole).toDateTime(), m_language));
    painter->restore();
}

} // namespace lorvane
