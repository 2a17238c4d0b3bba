#pragma once

#include "views/brand/palette/Brand.h"

#include <QColor>
#include <QRectF>

class QPainter;

namespace lorvane {

/// The look of the rewrite options' rows: type, colours, padding, height and highlight, the same for every row
/// whose option is on (or chosen) and for every row whose option is off.
namespace OptionRow {

inline constexpr qreal kRadius = 7;
inline constexpr qreal kHeight = 38;
inline constexpr qreal kPadding = 10;
inline constexpr qreal kCheckBox = 20;
inline constexpr qreal kFontSize = 13;

/// Ink while the row's option is on, line ink while it is off.
QColor foreground(bool active, ColorScheme scheme);
/// Ink at a low opacity on the row's rounded rectangle while its option is on; nothing while it is off.
void paintBackground(QPainter& painter, const QRectF& box, bool active, ColorScheme scheme);
/// The check box of an option: a filled checked square in ink when on, an empty one in muted ink when off.
void paintCheckBox(QPainter& painter, const QRectF& box, bool on, ColorScheme scheme);

} // namespace OptionRow

} // namespace lorvane
