#pragma once

#include <QHash>
#include <QStringList>
#include <QStyledItemDelegate>

class QFontMetrics;

namespace lorvane {

/// Paints one row of the history list: the tool's icon and name with the status symbol, two lines of the
/// submitted text and the save time, on a rounded ground when the row is the one shown. Rows are painted,
/// not widgets, so a long list costs nothing until it is scrolled into view.
class HistoryRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int kPadding = 12;
    static constexpr int kLineSpacing = 8;
    static constexpr int kIconSize = 15;
    static constexpr int kIconSpacing = 7;
    static constexpr int kCornerRadius = 10;
    /// The gap between two rows.
    static constexpr int kRowSpacing = 4;
    /// The list's padding at its sides.
    static constexpr int kSideInset = 10;
    static constexpr qreal kNameSize = 12;
    static constexpr qreal kExcerptSize = 13;
    static constexpr qreal kDateSize = 11;

    explicit HistoryRowDelegate(QObject* parent = nullptr);

    /// The interface language the dates are written in.
    void setLanguage(const QString& language) { m_language = language; }

    /// The height of every row, its gap below included.
    static int rowHeight();
    /// The rounded row drawn inside an item's rectangle, without the list's side padding and the gap below.
    static QRect rowRect(const QRect& item) { return item.adjusted(kSideInset, 0, -kSideInset, -kRowSpacing); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    /// The excerpt's lines as drawn at a row width: at most two, the second cut with an ellipsis.
    static QStringList excerptLines(const QString& excerpt, int rowWidth);

private:
    /// How much of the excerpt is laid out first: two lines of the widest row in all but the narrowest letters.
    static constexpr qsizetype kFirstLayoutLength = 160;
    /// How far past the second line's text its elision looks, so as to be sure the stretch does not fit.
    static constexpr qsizetype kElisionSlack = 48;

    /// The second line: the rest of the excerpt from it on, cut with an ellipsis where it stops fitting `width`.
    /// `fits` is how many of its characters the line took.
    static QString elidedLine(const QString& rest, qsizetype fits, const QFontMetrics& metrics, int width);

    /// The lines of an excerpt at a row width, as last found for it.
    const QStringList& shownLines(const QString& excerpt, int rowWidth) const;
    /// More rows than the archive keeps: the lines of excerpts no longer listed go now and then.
    static constexpr qsizetype kRememberedLines = 256;

    QString m_language;
    mutable QHash<QString, QStringList> m_lines;
    mutable int m_linesWidth = -1;
};

} // namespace lorvane
