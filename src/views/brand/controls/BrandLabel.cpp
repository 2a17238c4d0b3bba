#include "views/brand/controls/BrandLabel.h"

#include "views/brand/palette/LineBreaks.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <QStyle>

namespace lorvane {

BrandLabel::BrandLabel(const QString& text, QFont font, Colour colour, QWidget* parent)
    : QLabel(text, parent), m_colour(std::move(colour))
{
    setTextFormat(Qt::PlainText);
    setFont(font);
}

void BrandLabel::setColour(Colour colour)
{
    m_colour = std::move(colour);
    update();
}

QColor BrandLabel::colour() const
{
    return m_colour ? m_colour(Brand::schemeOf(this)) : palette().color(foregroundRole());
}

void BrandLabel::setElided(bool elided)
{
    m_elided = elided;
    if (elided)
        setWordWrap(false);
    updateGeometry();
    update();
}

void BrandLabel::setTabularDigits(bool tabular)
{
    m_tabular = tabular;
    updateGeometry();
    update();
}

namespace {

qreal digitAdvance(const QFontMetricsF& metrics)
{
    qreal widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(QChar(digit)));
    return widest;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

qreal BrandLabel::tabularWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal digit = digitAdvance(metrics);
    qreal width = 0;
    qsizetype run = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isDigit(text.at(i)))
            continue;
        width += metrics.horizontalAdvance(text.mid(run, i - run));
        if (i < text.size())
            width += digit;
        run = i + 1;
    }
    return width;
}

void BrandLabel::drawTabular(QPainter& painter, QPointF origin, const QString& text)
{
    const QFontMetricsF metrics(painter.font());
    const qreal digit = digitAdvance(metrics);
    qreal x = origin.x();
    qsizetype run = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !isDigit(text.at(i)))
            continue;
        const QString between = text.mid(run, i - run);
        if (!between.isEmpty()) {
            painter.drawText(QPointF(x, origin.y()), between);
            x += metrics.horizontalAdvance(between);
        }
        if (i < text.size()) {
            const QString one(text.at(i));
            painter.drawText(QPointF(x + (digit - metrics.horizontalAdvance(one)) / 2, origin.y()), one);
            x += digit;
        }
        run = i + 1;
    }
}

QSize BrandLabel::sizeHint() const
{
    const QSize natural = QLabel::sizeHint();
    if (!m_tabular || wordWrap())
        return natural;
    const QMargins margins = contentsMargins();
    return {qCeil(tabularWidth(text(), font())) + margins.left() + margins.right(), natural.height()};
}

QSize BrandLabel::minimumSizeHint() const
{
    if (m_tabular && !m_elided && !wordWrap())
        return sizeHint();
    if (!m_elided)
        return QLabel::minimumSizeHint();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

int BrandLabel::heightForWidth(int width) const
{
    // A window lays out all its wrapped labels again whenever any of its widgets changes size, a word count
    // beside them on each word typed, and its layouts ask at several widths: the text is wrapped again only
    // when it, its font, its margins or its screen's resolution changed, or at a width not asked for before.
    const Wrapping now{text(), font(), contentsMargins(), margin(), indent(), alignment(), wordWrap(), logicalDpiY()};
    if (!(now == m_measuredFrom)) {
        m_measuredFrom = now;
        m_heights.clear();
    }
    for (const auto& [measured, height] : m_heights) {
        if (measured == width)
            return height;
    }
    const int height = QLabel::heightForWidth(width);
    // A window asks at a few widths; one resized by hand asks at new ones, and the oldest go.
    constexpr size_t kWidthsKept = 8;
    if (m_heights.size() == kWidthsKept)
        m_heights.erase(m_heights.begin());
    m_heights.emplace_back(width, height);
    return height;
}

void BrandLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour());
    const QRect box = contentsRect();
    QString shown = text();
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (m_tabular && !wordWrap() && tabularWidth(shown, font()) <= box.width()) {
        // Placed as the one line of text would be, by the alignment, then drawn digit by digit.
        const QFontMetricsF metrics(font());
        const qreal width = tabularWidth(shown, font());
        qreal x = box.left();
        if (flags & Qt::AlignRight)
            x = box.right() + 1 - width;
        else if (flags & Qt::AlignHCenter)
            x = box.left() + (box.width() - width) / 2;
        qreal y = box.top() + (box.height() - metrics.height()) / 2;
        if (flags & Qt::AlignTop)
            y = box.top();
        else if (flags & Qt::AlignBottom)
            y = box.bottom() + 1 - metrics.height();
        painter.setFont(font());
        painter.setPen(colour());
        drawTabular(painter, QPointF(x, y + metrics.ascent()), shown);
        return;
    }
    if (m_elided)
        shown = fontMetrics().elidedText(shown, Qt::ElideRight, box.width());
    else if (wordWrap()) {
        flags |= Qt::TextWordWrap;
        // Only what is drawn changes: the wrapped lines stay as many, so the height the label asked for holds.
        shown = LineBreaks::keepLastWordsTogether(shown, QFontMetricsF(font()), box.width());
    }
    style()->drawItemText(&painter, box, flags, palette, isEnabled(), shown, QPalette::WindowText);
}

} // namespace lorvane
