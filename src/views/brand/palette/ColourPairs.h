#pragma once

#include "views/brand/palette/Brand.h"

#include <QColor>

namespace lorvane::Brand {

// The shared colour pairs of the windows: each is one opaque colour for the light scheme and one for the dark.

/// Primary marks, selected items, the panel's tint.
QColor ink(ColorScheme scheme);
/// Secondary text, dates, unselected marks.
QColor mutedInk(ColorScheme scheme);
/// Borders and faint backgrounds at low opacity, ordinary control text.
QColor lineInk(ColorScheme scheme);
/// Chosen segments, cards, popovers and lists.
QColor cardFill(ColorScheme scheme);
/// The background of the larger windows.
QColor windowBackground(ColorScheme scheme);
/// The green of a completed step or job.
QColor successGreen(ColorScheme scheme);
/// The green of a small text that says something is granted or ready: in the light scheme a deeper shade of the
/// mark's green, which reaches 4.5:1 on white and on the window background only as a mark's 3:1.
QColor successText(ColorScheme scheme);

/// `colour` with its opacity replaced.
QColor withOpacity(QColor colour, double opacity);

} // namespace lorvane::Brand
