#pragma once

#include "views/brand/menus/PopupPlacement.h"

#include <QMargins>
#include <QPainterPath>
#include <QRectF>

namespace lorvane {

/// The outline every popover of the application shares: a rounded card with an arrow on the side facing the
/// control or icon it belongs to, pointing at that control's middle.
namespace PopupOutline {

/// How far the arrow stands out from the card, and how wide its base is.
inline constexpr int kArrowHeight = 7;
inline constexpr qreal kArrowWidth = 16;

/// The strip around the card that the arrow takes, on the side facing the anchor: the popup stands on the
/// anchor's `edge` side.
QMargins margins(PopupPlacement::Edge edge);

/// The card in a window of `window` whose arrow stands out on the side facing the anchor: the popup stands on
/// the anchor's `edge` side, so the arrow takes the strip of the window nearest the anchor.
QRectF card(const QRectF& window, PopupPlacement::Edge edge);

/// The card with corners of `radius` and its arrow, whose tip lies `arrowAt` along the side facing the anchor
/// (from the card's left or top), drawn `inset` inside the outline (half a pixel for a hairline along it).
QPainterPath path(const QRectF& card, PopupPlacement::Edge edge, qreal arrowAt, qreal radius, qreal inset = 0);

/// Where the arrow's tip goes along a side of `length`: at `towards`, as far as the card's corners of
/// `radius` let it; in the middle of a side too short to hold the arrow beside both corners.
qreal arrowAt(qreal length, qreal towards, qreal radius);

} // namespace PopupOutline

} // namespace lorvane
