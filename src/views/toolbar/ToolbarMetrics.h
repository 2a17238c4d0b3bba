#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <array>
#include <optional>

namespace lorvane {

/// The cells of the toolbar strip, leading to trailing.
enum class ToolbarCell {
    hide,
    leadingSeparator,
    ravizezu,
    zezurezez,
    capture,
    history,
    trailingSeparator,
    settings,
};

/// The geometry of the floating toolbar. The strip is laid out on a fixed canvas of 876 × 96 units and
/// scaled down to the panel: horizontally by the width it is given, vertically always by 0.45. The layout of
/// the cells and the drag hit-test below describe the same canvas and must stay in step.
namespace ToolbarMetrics {

inline constexpr qreal kCanvasWidth = 876;
inline constexpr qreal kCanvasHeight = 96;
/// The vertical scale of the strip, whatever the height it is given.
inline constexpr qreal kVerticalScale = 0.45;
/// The toolbar's frame in the floating panel, in logical pixels (0.45 of the canvas both ways).
inline constexpr qreal kPanelToolbarWidth = 394.2;
inline constexpr qreal kPanelToolbarHeight = 43.2;
/// The floating panel's padding around the toolbar.
inline constexpr qreal kPanelPadding = 12;
/// The height of a button, centred in the strip, and the background band left above and below it.
inline constexpr qreal kButtonHeight = 80;
inline constexpr qreal kBand = (kCanvasHeight - kButtonHeight) / 2;
/// The background between a button and the edges of its cell.
inline constexpr qreal kButtonInset = 4;
/// The Hide button's frame in the first cell.
inline constexpr qreal kHideStart = 14;
inline constexpr qreal kHideEnd = 70;

/// The colour of the Hide symbol: white 0.43.
QColor ink();

struct Span
{
    qreal start;
    qreal width;
};

/// The controls' spans: the two tool buttons, Capture, History and Settings.
inline constexpr std::array<Span, 5> kControlSpans{{{92, 224}, {316, 204}, {520, 76}, {596, 76}, {688, 188}}};

/// Every cell of the strip in order, with its span; the widths add up to the canvas width.
struct CellSpan
{
    ToolbarCell cell;
    Span span;
};
inline constexpr std::array<CellSpan, 8> kCells{{
    {ToolbarCell::hide, {0, 76}},
    {ToolbarCell::leadingSeparator, {76, 16}},
    {ToolbarCell::ravizezu, {92, 224}},
    {ToolbarCell::zezurezez, {316, 204}},
    {ToolbarCell::capture, {520, 76}},
    {ToolbarCell::history, {596, 76}},
    {ToolbarCell::trailingSeparator, {672, 16}},
    {ToolbarCell::settings, {688, 188}},
}};

/// A cell's whole rectangle on the canvas.
QRectF cellRect(ToolbarCell cell);
/// The clickable rectangle of a cell's control on the canvas: the button (80 high, inset 4 from its cell's
/// sides) or the Hide button; an empty rectangle for the separators.
QRectF controlRect(ToolbarCell cell);
/// The 1 × 72 line drawn in the centre of a separator cell.
QRectF separatorLine(ToolbarCell cell);
/// The update badge over the Settings cell's top-trailing corner: 14 × 14, inset 14 from the top and 8 from
/// the trailing edge.
QRectF updateBadgeRect();

/// Whether a press at this canvas point (x from the leading edge, 0 to 876; y 0 to 96, from either edge)
/// moves the panel: the bands above and below the buttons, the drag handle around the Hide button, the
/// separators and the outer inset of each button do; the buttons and the Hide button do not. Points off
/// the canvas, and coordinates that are not numbers, do not.
bool isDragPoint(qreal x, qreal y);

/// The scale from the canvas to a toolbar of this width: width / 876 across, 0.45 down.
QTransform canvasTransform(qreal toolbarWidth);
/// A rectangle of the canvas in the coordinates of a toolbar of this width.
QRectF toToolbar(const QRectF& canvasRect, qreal toolbarWidth);
/// A point of a toolbar of this width in canvas units; none when the toolbar has no width.
std::optional<QPointF> toCanvas(const QPointF& inToolbar, qreal toolbarWidth);

/// The toolbar's width in a floating panel of this width: the panel less its padding, at most 394.2.
qreal toolbarWidthInPanel(qreal panelWidth);
/// A point of the floating panel (y from the top) in canvas units, with the toolbar at the panel's
/// trailing side inside its 12-point padding; none when the panel is too narrow to hold any toolbar.
std::optional<QPointF> panelPointToCanvas(const QPointF& inPanel, qreal panelWidth);
/// Whether a press at this point of the floating panel falls on the toolbar canvas where it moves the panel.
/// False for a panel too narrow to hold a toolbar.
bool isPanelDragPoint(const QPointF& inPanel, qreal panelWidth);

} // namespace ToolbarMetrics

} // namespace lorvane
