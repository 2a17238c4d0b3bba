#include "views/toolbar/ToolbarBackdrop.h"

#include "views/brand/palette/Brand.h"

#include <QPainter>
#include <QPolygon>

namespace lorvane {

ToolbarBackdrop::ToolbarBackdrop(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("toolbarBackdrop"));
}

void ToolbarBackdrop::setReduceTransparency(bool reduce)
{
    if (reduce == m_reduceTransparency)
        return;
    m_reduceTransparency = reduce;
    update();
}

QPainterPath ToolbarBackdrop::shape(const QRectF& rect)
{
    QPainterPath path;
    path.addRoundedRect(rect, kCornerRadius, kCornerRadius);
    return path;
}

QRegion ToolbarBackdrop::mask(const QRect& rect)
{
    // A region is made of whole pixels: the outline's pixels that are at least half covered belong to it.
    return QRegion(shape(QRectF(rect)).toFillPolygon().toPolygon());
}

QColor ToolbarBackdrop::material()
{
    // The light popover material as it looks over a plain desktop: a pale grey that lets some through.
    return Brand::grey(0.93, 0.78);
}

QColor ToolbarBackdrop::materialOverlay()
{
    return Brand::white(0.55);
}

QColor ToolbarBackdrop::opaqueFill()
{
    return Brand::grey(0.94);
}

QColor ToolbarBackdrop::border()
{
    return Brand::black(0.19);
}

void ToolbarBackdrop::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const QPainterPath outline = shape(bounds);
    if (m_reduceTransparency) {
        painter.fillPath(outline, opaqueFill());
    } else {
        painter.fillPath(outline, material());
        painter.fillPath(outline, materialOverlay());
    }
    // An inner border: the stroke lies wholly inside the outline.
    const qreal half = kBorderWidth / 2;
    painter.setPen(QPen(border(), kBorderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape(bounds.adjusted(half, half, -half, -half)));
}

} // namespace lorvane
