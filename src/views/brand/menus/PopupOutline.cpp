/*
 * Computes the shape of a popup as pure geometry, without keeping any state. margins() decides
 * which side of the window the arrow takes, card() removes that strip, arrowAt() picks a tip
 * position clear of the corners, and path() joins card and arrow into one outline.
 */
#include "views/brand/menus/PopupOutline.h"

#include <QPolygonF>

#include <algorithm>

namespace lorvane::PopupOutline {

QMargins margins(PopupPlacement::Edge edge)
{
    switch (edge) {
    case PopupPlacement::Edge::below:
        return {0, kArrowHeight, 0, 0};
    case PopupPlacement::Edge::above:
        return {0, 0, 0, kArrowHeight};
    case PopupPlacement::Edge::right:
        return {kArrowHeight, 0, 0, 0};
    case PopupPlacement::Edge::left:
        return {0, 0, kArrowHeight, 0};
    }
    return {};
}

QRectF card(const QRectF& window, PopupPlacement::Edge edge)
{
    return window.marginsRemoved(QMarginsF(margins(edge)));
}

// The tip position is used directly as a coordinate, so it equals the offset along the side only
// for a card that starts at 0 on that axis.
QPainterPath path(const QRectF& card, PopupPlacement::Edge edge, qreal arrowAt, qreal radius, qreal inset)
{
    // The radius shrinks with the inset so that the inner corners stay concentric with the outer
    // ones: 10 with an inset of 0.5 gives 9.5.
    const qreal r = radius - inset;
    const QRectF body = card.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(body, r, r);
    const qreal half = kArrowWidth / 2 - inset;
    const qreal height = kArrowHeight;
    // The base reaches a pixel into the card, so the two shapes join without a seam.
    QPolygonF arrow;
    // For a popup below its anchor with the card's top at 7 and an inset of 0.5, the body starts
    // at 7.5, the tip lies at 0.5 and the base at 8.5.
    switch (edge) {
    case PopupPlacement::Edge::below:
        arrow << QPointF(arrowAt - half, body.top() + 1) << QPointF(arrowAt, body.top() - height)
              << QPointF(arrowAt + half, body.top() + 1);
        break;
    case PopupPlacement::Edge::above:
        arrow << QPointF(arrowAt - half, body.bottom() - 1) << QPointF(arrowAt, body.bottom() + height)
              << QPointF(arrowAt + half, body.bottom() - 1);
        break;
    case PopupPlacement::Edge::right:
        arrow << QPointF(body.left() + 1, arrowAt - half) << QPointF(body.left() - height, arrowAt)
              << QPointF(body.left() + 1, arrowAt + half);
        break;
    case PopupPlacement::Edge::left:
        arrow << QPointF(body.right() - 1, arrowAt - half) << QPointF(body.right() + height, arrowAt)
              << QPointF(body.right() - 1, arrowAt + half);
        break;
    }
    QPainterPath tip;
    tip.addPolygon(arrow);
    tip.closeSubpath();
    return path.united(tip);
}

qreal arrowAt(qreal length, qreal towards, qreal radius)
{
    // With a radius of 10 the tip stays at least 18 from either end: on a side of 200, 5 becomes
    // 18 and 190 becomes 182. A side of 30 is shorter than 36 and gets 15; testing this first also
    // keeps the clamp's bounds in order.
    const qreal lowest = radius + kArrowWidth / 2;
    return length < 2 * lowest ? length / 2 : std::clamp(towards, lowest, length - lowest);
}

} // namespace lorvane::PopupOutline
