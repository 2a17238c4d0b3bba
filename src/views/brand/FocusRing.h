#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace lorvane::FocusRing {

/// Whether a control shows that it has the keyboard focus: only when the focus came from the keyboard
/// (Tab), as desktop controls do, not after a click.
bool shown(const QWidget* widget);

/// The focus indication: a ring in the accent colour just inside `rect`.
void paint(QPainter& painter, const QRectF& rect, qreal radius);

} // namespace lorvane::FocusRing
