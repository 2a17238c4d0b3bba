#pragma once

#include "core/jobs/ToolMode.h"

#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace lorvane {

/// The line glyph of each tool, drawn from fixed vector coordinates so that it looks the same at every size
/// and on every desktop: the Ravizezu is a page with two lines of text and a magnifying glass, the Zezurezez
/// a quill over a base line.
namespace ToolArtwork {

/// A glyph fitted into a rectangle: the path to stroke and the width of its stroke.
struct Drawing
{
    QPainterPath path;
    qreal lineWidth = 0;
};

/// The stroke width of the glyph at its own size; it scales with the glyph.
inline constexpr qreal kLineWidth = 2.2;
/// How far the bounds are grown on every side before fitting, so the stroke is not clipped.
inline constexpr qreal kStrokeMargin = 1.1;
/// The side of the tray and menu image, in logical pixels.
inline constexpr int kMenuBarImageSize = 18;

/// The glyph in its own coordinates (x to the right, y downwards), built afresh at every call.
QPainterPath path(ToolMode mode);

/// The glyph scaled to fit `rect` with its aspect ratio kept and centred in it. An empty rectangle gives a
/// scale, and so a line width, of 0.
Drawing drawing(ToolMode mode, const QRectF& rect);

/// Strokes the glyph fitted into `rect` with round caps and joins. A line width of 0 draws nothing (Qt
/// would otherwise draw a one-pixel cosmetic line).
void stroke(QPainter& painter, ToolMode mode, const QRectF& rect, const QColor& colour);

/// Draws the tray and menu image into `rect` (inset by half a pixel, as the image does). False, with nothing
/// drawn, when there is no active painter to draw with.
bool drawMenuBarImage(QPainter* painter, ToolMode mode, const QRectF& rect, const QColor& colour);

/// The 18 × 18 tray and menu image of the glyph. It holds no bitmap: the glyph is stroked whenever the
/// image is drawn, in `tint`, or, without one, in the palette's text colour of that moment, so that it
/// follows light and dark menus without a second image. Marked as a mask image for platforms that tint those.
QIcon menuBarImage(ToolMode mode, const QColor& tint = QColor());

} // namespace ToolArtwork

} // namespace lorvane
