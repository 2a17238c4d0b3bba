/*
 * Decides whether a widget's focus should be visible and strokes the ring for it.
 */
#include "views/brand/FocusRing.h"

#include "views/brand/Brand.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace lorvane::FocusRing {

bool shown(const QWidget* widget)
{
    return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

void paint(QPainter& painter, const QRectF& rect, qreal radius)
{
    QPainterPath ring;
    // The pen is 2 wide and centred on the path, so an inset of 1 puts its outer edge exactly on
    // rect; a radius below 1 becomes a square corner instead of going negative.
    ring.addRoundedRect(rect.adjusted(1, 1, -1, -1), std::max<qreal>(radius - 1, 0), std::max<qreal>(radius - 1, 0));
    painter.save();
    // Keeps the ring at full strength when the caller is painting a dimmed control.
    painter.setOpacity(1.0);
    painter.strokePath(ring, QPen(Brand::cobalt(), 2));
    painter.restore();
}

} // namespace lorvane::FocusRing
