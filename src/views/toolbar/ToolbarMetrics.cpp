/*
 * Converts between the fixed canvas, a toolbar of a given width and the floating panel, and tells
 * draggable background from buttons. Panel presses go through panelPointToCanvas() and then
 * isDragPoint(), which works in canvas units only.
 */
#include "views/toolbar/ToolbarMetrics.h"

#include "views/brand/palette/Brand.h"

#include <algorithm>
#include <cmath>

namespace lorvane::ToolbarMetrics {

QColor ink()
{
    static const QColor colour = Brand::grey(0.43);
    return colour;
}

QRectF cellRect(ToolbarCell cell)
{
    for (const CellSpan& entry : kCells)
        if (entry.cell == cell)
            return {entry.span.start, 0, entry.span.width, kCanvasHeight};
    return {};
}

QRectF controlRect(ToolbarCell cell)
{
    switch (cell) {
    case ToolbarCell::hide:
        return {kHideStart, kBand, kHideEnd - kHideStart, kButtonHeight};
    case ToolbarCell::leadingSeparator:
    case ToolbarCell::trailingSeparator:
        return {};
    default:
        break;
    }
    const QRectF whole = cellRect(cell);
    // For ravizezu the cell (92, 0, 224, 96) becomes (96, 8, 216, 80).
    return whole.adjusted(kButtonInset, kBand, -kButtonInset, -kBand);
}

QRectF separatorLine(ToolbarCell cell)
{
    const QRectF whole = cellRect(cell);
    return {whole.center().x() - 0.5, (kCanvasHeight - 72) / 2, 1, 72};
}

QRectF updateBadgeRect()
{
    const QRectF settings = cellRect(ToolbarCell::settings);
    // The cell ends at 876, so the badge spans 854 to 868 across.
    return {settings.right() - 8 - 14, 14, 14, 14};
}

bool isDragPoint(qreal x, qreal y)
{
    if (!std::isfinite(x) || !std::isfinite(y))
        return false;
    if (x < 0 || x > kCanvasWidth || y < 0 || y > kCanvasHeight)
        return false;
    if (y < kBand || y > kCanvasHeight - kBand)
        return true;
    // The ends 14 and 70 themselves belong to the Hide button.
    if (x < 76)
        return x < kHideStart || x > kHideEnd;
    for (const Span& span : kControlSpans) {
        // Half-open spans give a shared edge to the later cell: 316 falls in the second tool's
        // span, at offset 0, and so drags.
        if (span.start <= x && x < span.start + span.width) {
            const qreal offset = x - span.start;
            return offset < kButtonInset || offset > span.width - kButtonInset;
        }
    }
    // Left over are the separators and x = 876, which the last half-open span leaves out.
    return true;
}

QTransform canvasTransform(qreal toolbarWidth)
{
    // A negative width collapses to zero instead of mirroring the strip.
    return QTransform::fromScale(std::max<qreal>(0, toolbarWidth) / kCanvasWidth, kVerticalScale);
}

QRectF toToolbar(const QRectF& canvasRect, qreal toolbarWidth)
{
    return canvasTransform(toolbarWidth).mapRect(canvasRect);
}

std::optional<QPointF> toCanvas(const QPointF& inToolbar, qreal toolbarWidth)
{
    if (!(toolbarWidth > 0) || !std::isfinite(toolbarWidth))
        return std::nullopt;
    return QPointF(inToolbar.x() * kCanvasWidth / toolbarWidth, inToolbar.y() / kVerticalScale);
}

qreal toolbarWidthInPanel(qreal panelWidth)
{
    // A panel 300 wide gives 276 and one of 500 gives 394.2; below 24 the result is negative, so
    // callers must check it.
    return std::min(panelWidth - 2 * kPanelPadding, kPanelToolbarWidth);
}

std::optional<QPointF> panelPointToCanvas(const QPointF& inPanel, qreal panelWidth)
{
    const qreal width = toolbarWidthInPanel(panelWidth);
    // A panel no wider than its padding has no toolbar to hit; dividing by its width would give infinities.
    if (!(width > 0) || !std::isfinite(width))
        return std::nullopt;
    // Slack goes to the leading side: a panel 500 wide starts the toolbar at 93.8.
    const qreal leading = panelWidth - kPanelPadding - width;
    // The panel's decimal sizes are not exact in binary: without rounding, a press on the toolbar's very
    // edge can land a hair off the canvas and be refused.
    const auto tidy = [](qreal value) { return std::round(value * 1e9) / 1e9; };
    return QPointF(tidy((inPanel.x() - leading) * kCanvasWidth / width),
                   tidy((inPanel.y() - kPanelPadding) * kCanvasHeight / kPanelToolbarHeight));
}

bool isPanelDragPoint(const QPointF& inPanel, qreal panelWidth)
{
    const std::optional<QPointF> canvas = panelPointToCanvas(inPanel, panelWidth);
    return canvas && isDragPoint(canvas->x(), canvas->y());
}

} // namespace lorvane::ToolbarMetrics
