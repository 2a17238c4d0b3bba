#include "views/brand/controls/BrandLabel.h"

#include <QPainter>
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

QSize BrandLabel::minimumSizeHint() const
{
    if (!m_elided)
        return QLabel::minimumSizeHint();
    return QSize(fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height());
}

void BrandLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour());
    const QRect box = contentsRect();
    QString shown = text();
    int flags = int(QStyle::visualAlignment(layoutDirection(), alignment()));
    if (m_elided)
        shown = fontMetrics().elidedText(shown, Qt::ElideRight, box.width());
    else if (wordWrap())
        flags |= Qt::TextWordWrap;
    style()->drawItemText(&painter, box, flags, palette, isEnabled(), shown, QPalette::WindowText);
}

} // namespace lorvane
