#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace lorvane {

/// The small line symbols the windows show ("gearshape", "chevron.down", …), drawn by our own painter so
/// they look the same on every desktop, whatever its icon theme. Each is drawn on a 24-unit grid fitted
/// into the given box, in one colour.
namespace Symbols {

/// Whether a symbol of this name can be drawn.
bool has(const QString& name);

/// Draws the symbol centred in `box`, scaled to its smaller side. An unknown name draws nothing.
void draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour);

/// Draws the symbol like `draw`, its lines `stroke` pixels wide whatever the box's size: a line symbol scaled down
/// to a label's size would thin out to a hairline, where the text beside it is semibold.
void drawWeighted(QPainter& painter, const QString& name, const QRectF& box, const QColor& colour, qreal stroke);

/// Which way a bold chevron points.
enum class Chevron {
    down,
    up,
};

/// The bold chevron of the drop-down buttons and the options button, centred on `centre` and sized for a
/// bold symbol of `pointSize` points. Its stroke keeps the same weight at every size: the line symbols'
/// chevrons, scaled down to a label's size, thin out to hairlines.
void drawChevron(QPainter& painter, Chevron direction, QPointF centre, qreal pointSize, const QColor& colour);

/// The symbol as an icon of the given size in logical pixels, for buttons and menus.
QIcon icon(const QString& name, const QColor& colour, int size = 16);

} // namespace Symbols

} // namespace lorvane
