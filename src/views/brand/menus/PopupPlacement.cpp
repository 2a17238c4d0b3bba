/*
 * Works out where a popup goes from rectangles alone. place() first settles the side by comparing
 * the room there with the popup's extent in that direction, then centres the popup on the anchor,
 * and last pushes it back inside the available area. The side is not chosen again after that push.
 */
#include "views/brand/menus/PopupPlacement.h"

#include <algorithm>

namespace lorvane::PopupPlacement {

namespace {

/// Keeps a span of `length` starting at `start` inside [low, low + room); a span longer than the room
/// starts at `low`.
int clampSpan(int start, int length, int low, int room)
{
    // This has to come before the clamp, whose upper bound would otherwise fall below its lower
    // one, which std::clamp does not allow.
    if (length >= room)
        return low;
    return std::clamp(start, low, low + room - length);
}

bool vertical(Edge edge)
{
    return edge == Edge::below || edge == Edge::above;
}

/// The room between the anchor and the area's edge on that side, less the gap.
int roomOn(Edge edge, const QRect& anchor, const QRect& available, int gap)
{
    // The far edges are built from position plus size because QRect's right() and bottom() lie one
    // pixel short of them.
    switch (edge) {
    case Edge::below:
        return (available.y() + available.height()) - (anchor.y() + anchor.height()) - gap;
    case Edge::above:
        return anchor.y() - available.y() - gap;
    case Edge::right:
        return (available.x() + available.width()) - (anchor.x() + anchor.width()) - gap;
    case Edge::left:
        return anchor.x() - available.x() - gap;
    }
    return 0;
}

} // namespace

Edge opposite(Edge edge)
{
    switch (edge) {
    case Edge::below:
        return Edge::above;
    case Edge::above:
        return Edge::below;
    case Edge::right:
        return Edge::left;
    case Edge::left:
        return Edge::right;
    }
    return Edge::below;
}

Placement place(const QRect& anchor, const QSize& size, const QRect& available, Edge preferred, int gap)
{
    const int depth = vertical(preferred) ? size.height() : size.width();
    Edge edge = preferred;
    // In an area 1000 high, an anchor at y 900 with height 30 and a gap of 6 leaves 64 below and
    // 894 above, so a popup 200 high flips to above. When neither side fits and both have equal
    // room, the preferred side stays.
    if (roomOn(preferred, anchor, available, gap) < depth) {
        const Edge other = opposite(preferred);
        const int otherRoom = roomOn(other, anchor, available, gap);
        if (otherRoom >= depth || otherRoom > roomOn(preferred, anchor, available, gap))
            edge = other;
    }

    QPoint topLeft;
    switch (edge) {
    case Edge::below:
        topLeft = {anchor.x() + (anchor.width() - size.width()) / 2, anchor.y() + anchor.height() + gap};
        break;
    case Edge::above:
        topLeft = {anchor.x() + (anchor.width() - size.width()) / 2, anchor.y() - gap - size.height()};
        break;
    case Edge::right:
        topLeft = {anchor.x() + anchor.width() + gap, anchor.y() + (anchor.height() - size.height()) / 2};
        break;
    case Edge::left:
        topLeft = {anchor.x() - gap - size.width(), anchor.y() + (anchor.height() - size.height()) / 2};
        break;
    }
    // Both axes are clamped, so a popup that fits on neither side of the anchor may end up
    // covering part of it.
    topLeft.setX(clampSpan(topLeft.x(), size.width(), available.x(), available.width()));
    topLeft.setY(clampSpan(topLeft.y(), size.height(), available.y(), available.height()));
    return {topLeft, edge};
}

} // namespace lorvane::PopupPlacement
