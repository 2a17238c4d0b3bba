#pragma once

#include "views/brand/palette/Brand.h"

#include <QRectF>

class QPainter;
class QWidget;

namespace lorvane::FocusRing {

/// Lets `widget` tell focus that came from the keyboard (Tab, Shift+Tab, a shortcut) from focus that came
/// from a click: it remembers how it last took the focus. Focus coming back from a popup, another window or
/// the program itself keeps what the control had, so a control reached by Tab keeps its ring after a popup
/// it opened closes. Call once, in the control's constructor.
void follow(QWidget* widget);

/// Whether a followed control shows that it has the keyboard focus: only while it has the focus and that
/// focus came from the keyboard, as desktop controls do; never after a click.
bool shown(const QWidget* widget);

/// The ring's colour, which stands out from the surfaces of the scheme and from the fills of its controls.
QColor colour(ColorScheme scheme);

/// The focus indication: a ring in the scheme's ring colour just inside `rect`.
void paint(QPainter& painter, const QRectF& rect, qreal radius, ColorScheme scheme);

/// Paints the ring along the inside of a control's rounded shape when `shown(widget)`.
void paintIfShown(QPainter& painter, const QWidget* widget, qreal radius);

} // namespace lorvane::FocusRing
