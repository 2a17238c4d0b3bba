#pragma once

#include <QtGlobal>

namespace lorvane {

/// The designs' text styles, in points (one point is one logical pixel): one scale for every window, so a
/// caption or a callout reads the same wherever it stands. Sizes a single view draws for itself stay with it.
namespace TypeScale {

inline constexpr qreal kCaption = 10;
inline constexpr qreal kCallout = 12;
inline constexpr qreal kBody = 13;
/// Drawn in a heavier weight than the body.
inline constexpr qreal kHeadline = 13;
inline constexpr qreal kTitle3 = 15;
inline constexpr qreal kTitle2 = 17;

} // namespace TypeScale

} // namespace lorvane
