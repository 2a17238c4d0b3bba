#include "views/editor/StatusLabel.h"

#include "views/Accessibility.h"
#include "views/brand/palette/Brand.h"
#include "views/brand/palette/ColourPairs.h"

#include <QAccessible>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace lorvane {

namespace {

/// The widest a status grows before it wraps: a message is never worth more of the row than this.
constexpr int kNaturalWidth = 320;

} // namespace

StatusLabel::StatusLabel(int maximumLines, QWidget* parent) : QWidget(parent), m_maximumLines(maximumLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Qt offers no live region on Linux; a status bar is what readers look for to hear the status.
    Accessibility::mark(this, Accessibility::Kind::status);
}

void StatusLabel::setText(const QString& text)
{
    if (m_text == text)
        return;
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    // The message changes while the user works: tell a screen reader each time.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    updateGeometry();
    update();
}

QStringList StatusLabel::linesFor(int width) const
{
    QStringList lines;
    if (m_text.isEmpty() || width <= 0)
        return lines;
    // Line breaks in a service message are not honoured: the status is one flowing text.
    QString flowing = m_text;
    flowing.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics(font());
    QTextLayout layout(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maximumLines) {
            // The last line takes the rest of the text, cut at the tail.
            lines << metrics.elidedText(flowing.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        lines << flowing.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QStringList StatusLabel::shownLines() const
{
    return linesFor(contentsRect().width());
}

QSize StatusLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int width = std::min(metrics.horizontalAdvance(m_text) + 1, kNaturalWidth);
    return {width, heightForWidth(width)};
}

QSize StatusLabel::minimumSizeHint() const
{
    // Never so narrow that the message no longer fits its lines whole: squeezed further, it broke inside its
    // words into a column of letters. Past the natural width it yields and is cut at the tail.
    const QFontMetrics metrics(font());
    int low = metrics.horizontalAdvance(QStringLiteral("…"));
    int high = std::max(low, kNaturalWidth);
    if (fitsWhole(high)) {
        while (low < high) {
            const int middle = (low + high) / 2;
            if (fitsWhole(middle))
                high = middle;
            else
                low = middle + 1;
        }
    }
    return {high, heightForWidth(high)};
}

bool StatusLabel::fitsWhole(int width) const
{
    QString flowing = m_text;
    flowing.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flowing, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    bool fits = true;
    while (fits) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        fits = ++lines <= m_maximumLines && line.naturalTextWidth() <= width;
    }
    layout.endLayout();
    return fits;
}

int StatusLabel::heightForWidth(int width) const
{
    const QFontMetrics metrics(font());
    const auto lines = std::max<qsizetype>(1, linesFor(width).size());
    return int(lines) * metrics.lineSpacing();
}

void StatusLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Brand::mutedInk(Brand::schemeOf(this)));
    const QFontMetrics metrics(font());
    const QStringList lines = shownLines();
    const int height = int(lines.size()) * metrics.lineSpacing();
    int y = contentsRect().top() + std::max(0, (contentsRect().height() - height) / 2);
    for (const QString& line : lines) {
        painter.drawText(QRect(contentsRect().left(), y, contentsRect().width(), metrics.lineSpacing()),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
        y += metrics.lineSpacing();
    }
}

} // namespace lorvane
