/*
 * Compares the score with rising limits, the label check standing between the second and the
 * third.
 */
#include "views/gauge/SignalBand.h"

#include <algorithm>
#include <cmath>

namespace lorvane::SignalBand {

int band(std::optional<double> score, const std::optional<QString>& label, double line)
{
    if (!score || !std::isfinite(*score))
        return 0;
    const double c = std::clamp(*score, 0.0, 1.0);
    // Written as a negation so that a NaN line also becomes 0.5.
    if (!(line > 0 && line < 1))
        line = 0.5;
    if (c < line / 2)
        return 1;
    if (c < line)
        return 2;
    if (label && *label != QLatin1String("AI signal"))
        return 2;
    // For a line of 0.5 the upper limits are 0.75 and 0.9.
    if (c < line + 0.5 * (1 - line))
        return 3;
    if (c < line + 0.8 * (1 - line))
        return 4;
    return 5;
}

} // namespace lorvane::SignalBand
