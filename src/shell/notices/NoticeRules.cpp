/*
 * Decides which notice a job's end or run calls for and computes where the notice windows stand.
 * The functions keep no state: the caller gathers the flags and screen rectangles and applies the
 * result. Each placement centres the frame on its anchor and clamps it sideways; the vertical side
 * follows from the room above or, for the popover, from the icon's half of the screen.
 */
#include "shell/notices/NoticeRules.h"

#include "views/brand/menus/PopupOutline.h"
#include "views/toolbar/ToolbarMetrics.h"

#include <algorithm>

namespace lorvane::NoticeRules {

namespace {

/// `x` pulled inside the free area sideways; the leading margin wins when the area is too narrow.
qreal clampX(qreal x, qreal width, const QRectF& visible)
{
    // In a free area from 0 to 1000, a width of 300 turns an x of 900 into 692.
    x = std::min(x, visible.right() - width - kScreenMargin);
    return std::max(x, visible.left() + kScreenMargin);
}

/// `y` pulled inside the free area; the popover keeps close to the icon it hangs from.
qreal clampY(qreal y, qreal height, const QRectF& visible)
{
    y = std::min(y, visible.bottom() - height);
    return std::max(y, visible.top());
}

} // namespace

Finished finished(const FinishedSituation& situation)
{
    // Tested first, so an open question holds back the popover even while the panel is hidden.
    if (situation.confirmingStop)
        return Finished::nothing;
    if (situation.hiddenToTray || !situation.panelVisible)
        return Finished::popover;
    if (situation.editorFrontmost && situation.sameTool)
        return Finished::close;
    return Finished::tip;
}

bool runningTipDue(const RunningSituation& situation)
{
    return situation.pending && !situation.editorFrontmost && situation.panelVisible &&
           !situation.attachedWindowVisible && !situation.confirmingStop;
}

QRectF tipFrame(const QRectF& toolbar, ToolMode mode, const QSizeF& size, const QRectF& visible)
{
    const QRectF button = ToolbarMetrics::toToolbar(
        ToolbarMetrics::cellRect(mode == ToolMode::ravizezu ? ToolbarCell::ravizezu : ToolbarCell::zezurezez),
        toolbar.width());
    const qreal x = clampX(toolbar.left() + button.center().x() - size.width() / 2, size.width(), visible);
    qreal y = toolbar.top() - size.height();
    if (y < visible.top())
        y = toolbar.bottom();
    return {QPointF(x, y), size};
}

Popover popover(const std::optional<QRectF>& trayIcon, const QSizeF& size, const QRectF& screen, const QRectF& visible)
{
    if (!trayIcon || trayIcon->isEmpty() || !screen.intersects(*trayIcon))
        return {QRectF(QPointF(visible.right() - size.width() - kScreenMargin, visible.top() + kScreenMargin), size),
                std::nullopt};
    const QSizeF frame = size.grownBy(QMarginsF(PopupOutline::margins(PopupPlacement::Edge::below)));
    const qreal x = clampX(trayIcon->center().x() - frame.width() / 2, frame.width(), visible);
    const bool bottomPanel = trayIcon->center().y() > screen.center().y();
    const PopupPlacement::Edge edge = bottomPanel ? PopupPlacement::Edge::above : PopupPlacement::Edge::below;
    const qreal y = bottomPanel ? trayIcon->top() - kTrayGap - frame.height() : trayIcon->bottom() + kTrayGap;
    const QRectF placed(QPointF(x, clampY(y, frame.height(), visible)), frame);
    // Measured from the clamped x, so the arrow stays on the icon when the frame is pushed aside:
    // icon centre 980, frame at 692, offset 288.
    return {placed, edge, PopupOutline::arrowAt(frame.width(), trayIcon->center().x() - x, kCornerRadius)};
}

QRectF confirmationFrame(const QRectF& notice, const QSizeF& size, const QRectF& visible)
{
    const qreal x = clampX(notice.center().x() - size.width() / 2, size.width(), visible);
    qreal y = notice.top() - kConfirmationGap - size.height();
    if (y < visible.top())
        y = notice.bottom() + kConfirmationGap;
    // The clamp matters when neither side has room: with a free area from 0 to 600, a notice from
    // 100 to 500 and a height of 150, y goes from 508 to 450, over the notice.
    return {QPointF(x, clampY(y, size.height(), visible)), size};
}

} // namespace lorvane::NoticeRules
