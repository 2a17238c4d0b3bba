#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace lorvane {

/// Where a popover or menu window stands beside the control it belongs to. Pure geometry in Qt's screen
/// coordinates (y grows downwards), so every popup of the application places itself the same way.
namespace PopupPlacement {

/// The side of the anchor the popup stands on.
enum class Edge {
    below,
    above,
    right,
    left,
};

/// The distance between the anchor and the popup.
inline constexpr int kGap = 6;

struct Placement
{
    /// The popup's top-left corner.
    QPoint topLeft;
    /// The side it ended up on: the preferred one, or the opposite one when only that has room.
    Edge edge;

    bool operator==(const Placement&) const = default;
};

/// Places a popup of `size` on the `preferred` side of `anchor`, centred on the anchor along that side.
/// When that side has no room and the opposite one has, it flips; when neither has, it takes the side with
/// more room. Whatever happens, the popup is moved back inside `available` (the screen's free area); one
/// larger than the area keeps its top-left corner at the area's top-left corner.
Placement place(const QRect& anchor, const QSize& size, const QRect& available, Edge preferred, int gap = kGap);

/// The side opposite to `edge`.
Edge opposite(Edge edge);

} // namespace PopupPlacement

} // namespace lorvane
