#pragma once

class QScrollBar;

namespace lorvane::BrandScrollBar {

/// How wide a vertical scroll bar in the house look is (how high a horizontal one).
inline constexpr int kExtent = 10;

/// Gives a scroll bar the house look: a slim rounded thumb on a clear track and no arrow buttons; a press on
/// the track pages towards it, a drag moves the thumb. The thumb is drawn in the ink of the scheme the bar
/// draws in.
void apply(QScrollBar* bar);

} // namespace lorvane::BrandScrollBar
