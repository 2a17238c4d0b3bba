/*
 * Shared paint helpers for the option rows: each takes the on or off state and the scheme and
 * keeps nothing between calls.
 */
#include "views/options/OptionRow.h"

#include "views/brand/palette/ColourPairs.h"
#include "views/brand/artwork/Symbols.h"

#include <QPainter>
#include <QPainterPath>

namespace lorvane::OptionRow {

QColor foreground(bool active, ColorScheme scheme)
{
    return active ? Brand::ink(scheme) : Brand::lineInk(scheme);
}

void paintBackground(QPainter& painter, const QRectF& box, bool active, ColorScheme scheme)
{
    if (!active)
        return;
    QPainterPath shape;
    shape.addRoundedRect(box, kRadius, kRadius);
    // The fill tints what is already there, so callers paint it before the check box and the text,
    // which then keep their full colour.
    painter.fillPath(shape, Brand::withOpacity(Brand::ink(scheme), 0.08));
}

void paintCheckBox(QPainter& painter, const QRectF& box, bool on, ColorScheme scheme)
{
    Symbols::draw(painter, on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"), box,
                  on ? Brand::ink(scheme) : Brand::mutedInk(scheme));
}

} // namespace lorvane::OptionRow
