#include "views/brand/palette/ColourPairs.h"

namespace lorvane::Brand {

QColor ink(ColorScheme scheme)
{
    return pick(scheme, rgb(0.141, 0.141, 0.239), rgb(0.93, 0.95, 0.96));
}

QColor mutedInk(ColorScheme scheme)
{
    return pick(scheme, rgb(0.38, 0.4, 0.48), rgb(0.7, 0.73, 0.8));
}

QColor lineInk(ColorScheme scheme)
{
    return pick(scheme, rgb(0.14, 0.15, 0.24), rgb(0.95, 0.95, 0.95));
}

QColor cardFill(ColorScheme scheme)
{
    return pick(scheme, white(), rgb(0.14, 0.16, 0.21));
}

QColor windowBackground(ColorScheme scheme)
{
    return pick(scheme, rgb(0.965, 0.969, 0.984), rgb(0.095, 0.11, 0.15));
}

QColor successText(ColorScheme scheme)
{
    return pick(scheme, rgb(0.128, 0.51, 0.238), successGreen(ColorScheme::dark));
}

QColor successGreen(ColorScheme scheme)
{
    // The light scheme's green is deep enough for a mark on white (3:1); a brighter one faded into the page.
    return pick(scheme, rgb(0.15, 0.6, 0.28), rgb(0.188, 0.82, 0.345));
}

QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

} // namespace lorvane::Brand
