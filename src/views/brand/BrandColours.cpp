/*
 * Pairs a light value with a dark one for each colour role and lets Brand::pick choose by scheme,
 * light first. BrandActionStyle spells out several of the same values itself, so a change here
 * does not reach its buttons.
 */
#include "views/brand/BrandColours.h"

namespace lorvane::BrandColour {

QColor ink(ColorScheme scheme, qreal opacity)
{
    return Brand::pick(scheme, Brand::rgb(0.141, 0.141, 0.239, opacity), Brand::rgb(0.93, 0.95, 0.96, opacity));
}

QColor mutedInk(ColorScheme scheme, qreal opacity)
{
    return Brand::pick(scheme, Brand::rgb(0.38, 0.4, 0.48, opacity), Brand::rgb(0.7, 0.73, 0.8, opacity));
}

QColor lineInk(ColorScheme scheme, qreal opacity)
{
    return Brand::pick(scheme, Brand::rgb(0.14, 0.15, 0.24, opacity), Brand::grey(0.95, opacity));
}

QColor cardFill(ColorScheme scheme)
{
    return Brand::pick(scheme, Brand::white(), Brand::rgb(0.14, 0.16, 0.21));
}

} // namespace lorvane::BrandColour
