#pragma once

#include <QPainterPath>
#include <QRegion>
#include <QSize>

class QWidget;

namespace lorvane {

/// Masks that cut widgets to the rounded shapes their parents draw. A mask has no smoothing: it keeps a pixel
/// or drops it. So the shape is drawn smoothed by the parent (or the window itself), and the mask keeps
/// exactly the pixels whose centres lie inside that same shape, the ones the smoothed drawing covers at least
/// half; nothing square shows beyond the drawn edge, and no edge is cut inside it.
namespace ShapeMask {

/// The pixels of a `size` area whose centres lie inside `shape`.
QRegion region(const QPainterPath& shape, const QSize& size);

/// A rounded rectangle over the whole of `rect`.
QPainterPath rounded(const QRectF& rect, qreal radius);

/// Keeps `parent`'s children cut to the rounded rectangle of `radius` over it, one pixel in from its edge (where
/// its border runs), following their moves and resizes: the parent draws its own smoothed edge, and its
/// children never cover that edge with square corners. Children in `except` (the border above) stay uncut.
void clipChildren(QWidget* parent, qreal radius, QList<const QWidget*> except = {});

} // namespace ShapeMask

} // namespace lorvane
