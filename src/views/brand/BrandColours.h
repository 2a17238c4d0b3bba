#pragma once

#include "views/brand/Brand.h"

#include <QColor>

namespace lorvane {

/// The colour pairs every branded control draws with, each picked by the scheme the control draws in.
namespace BrandColour {

/// Primary marks, selected items.
QColor ink(ColorScheme scheme, qreal opacity = 1.0);
/// Secondary text and unselected marks.
QColor mutedInk(ColorScheme scheme, qreal opacity = 1.0);
/// Ordinary control text, and borders and faint backgrounds at low opacity.
QColor lineInk(ColorScheme scheme, qreal opacity = 1.0);
/// Chosen segments, cards, popovers and lists.
QColor cardFill(ColorScheme scheme);

} // namespace BrandColour

} // namespace lorvane
