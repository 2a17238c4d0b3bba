/*
 * Works out, by geometry alone, where the toolbar panel and the windows beside it go; it reads no
 * screen and keeps no state between calls. The corner from firstAnchor() goes into frame(), which
 * gives the panel's frame, and reachable() brings a frame that has strayed back onto a screen.
 * editorFrame() and attachedFrame() start from the panel's frame, strip its transparent margin and
 * let chooseSide() pick above or below. Limits are applied one after the other, so where two
 * cannot both hold, the last one wins.
 */
#include "shell/placement/PanelPlacement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lorvane::PanelPlacement {

namespace {

// In placement coordinates y grows upwards: a rectangle's y() is its lower edge.
qreal minY(const QRectF& r)
{
    return r.y();
}

qreal maxY(const QRectF& r)
{
    return r.y() + r.height();
}

qreal maxX(const QRectF& r)
{
    return r.x() + r.width();
}

QRectF inset(const QRectF& r, qreal by)
{
    return QRectF(r.x() + by, r.y() + by, r.width() - 2 * by, r.height() - 2 * by);
}

struct Vertical
{
    qreal y;
    qreal height;
};

// Above when the window fits there, or when it fits below neither and above has at least as much room.
Vertical chooseSide(qreal aboveY, qreal belowTop, const QRectF& area, qreal wanted)
{
    // aboveY is the lower edge of a window placed above, belowTop the upper edge of one placed
    // below. Either may lie outside the area, and negative room then counts as none.
    const qreal spaceAbove = std::max<qreal>(0, maxY(area) - aboveY);
    const qreal spaceBelow = std::max<qreal>(0, belowTop - minY(area));
    // With 300 points above and 400 below, a wanted height of 350 goes below in full, and 620 goes
    // below cut to 400.
    const bool above = wanted <= spaceAbove || (spaceBelow < wanted && spaceBelow <= spaceAbove);
    const qreal height = std::min(wanted, std::max<qreal>(1, above ? spaceAbove : spaceBelow));
    return {above ? aboveY : belowTop - height, height};
}

} // namespace

QSizeF editorSize(bool signedIn)
{
    return {kEditorWidth, signedIn ? kEditorHeightSignedIn : kEditorHeightSignedOut};
}

QRectF frame(QPointF anchor, QSizeF size, QRectF visible)
{
    const qreal width = std::min(size.width(), visible.width() - 2 * kScreenMargin);
    const qreal height = std::min(size.height(), visible.height() - 2 * kScreenMargin);
    qreal x = anchor.x() - width;
    // On a frame from 0 to 1440, a 418.2 wide panel anchored at x 1500 starts at 1081.8 and is
    // pulled back to 1005.8. The left limit comes last, as the lower one does for y.
    x = std::min(x, maxX(visible) - width - kScreenMargin);
    x = std::max(x, visible.x() + kScreenMargin);
    qreal y = anchor.y();
    y = std::min(y, maxY(visible) - height - kScreenMargin);
    y = std::max(y, minY(visible) + kScreenMargin);
    return QRectF(x, y, width, height);
}

QRectF editorFrame(QRectF toolbar, QSizeF size, QRectF visible)
{
    const QRectF area = inset(visible, kScreenMargin);
    const QRectF inner = inset(toolbar, kToolbarMargin);
    // The editor's own transparent margin takes up 12 points of the gap on either side.
    const qreal aboveY = maxY(inner) + kGap - kToolbarMargin;
    // With the panel's lower edge at 16 the visible toolbar spans 28 to 71.2, so an editor above
    // starts at 67.2 and one below ends at 32.
    const qreal belowTop = minY(inner) - kGap + kToolbarMargin;
    const Vertical vertical = chooseSide(aboveY, belowTop, area, size.height());
    const qreal width = std::min(size.width(), std::max<qreal>(1, area.width()));
    const qreal x = std::max(area.x(), std::min(maxX(area) - width, maxX(inner) + kToolbarMargin - width));
    return QRectF(x, vertical.y, width, vertical.height);
}

QRectF reachable(QRectF panel, const QList<QRectF>& visibleFrames)
{
    const QRectF toolbar = inset(panel, kToolbarMargin);
    const QRectF* chosen = nullptr;
    qreal sharedArea = 0;
    qreal nearest = std::numeric_limits<qreal>::infinity();
    for (const QRectF& visible : visibleFrames) {
        if (visible.contains(toolbar))
            return panel;
        const QRectF shared = visible.intersected(toolbar);
        const qreal area = shared.width() * shared.height();
        // Each gap is 0 where the two ranges overlap on that axis, so the distance is the straight
        // line between the rectangles' closest points.
        const qreal dx = std::max({visible.x() - maxX(toolbar), toolbar.x() - maxX(visible), qreal(0)});
        const qreal dy = std::max({minY(visible) - maxY(toolbar), minY(toolbar) - maxY(visible), qreal(0)});
        const qreal distance = std::hypot(dx, dy);
        // Overlap beats distance: once a screen shares area with the toolbar, only a larger share
        // replaces it. Until then the nearer screen wins, and a tie keeps the earlier one.
        if (area > sharedArea || (sharedArea == 0 && area == 0 && distance < nearest)) {
            chosen = &visible;
            sharedArea = area;
            nearest = distance;
        }
    }
    if (!chosen)
        return panel;
    const QRectF& visible = *chosen;
    // The leading edge holds the hide button and the upper band the drag zone: they win where both ends
    // cannot fit.
    const qreal x = std::max(visible.x(), std::min(toolbar.x(), maxX(visible) - toolbar.width()));
    // A toolbar 43.2 high whose upper edge is at 23.2, on a frame starting at 0, is raised to
    // 43.2. The panel then starts at -12: only its transparent margin may hang over the edge.
    const qreal top = std::min(maxY(visible), std::max(maxY(toolbar), minY(visible) + toolbar.height()));
    return QRectF(x - kToolbarMargin, top - toolbar.height() - kToolbarMargin, panel.width(), panel.height());
}

AttachedFrame attachedFrame(QRectF panel, QSizeF size, QRectF visible, qreal minimumWidth)
{
    const QRectF area = inset(visible, kScreenMargin);
    const QRectF inner = inset(panel, kToolbarMargin);
    const Vertical vertical = chooseSide(maxY(inner) + kGap, minY(inner) - kGap, area, size.height());
    const qreal width = std::min(size.width(), std::max<qreal>(1, area.width()));
    const qreal x = std::max(area.x(), std::min(maxX(area) - width, maxX(inner) - width));
    // The minimum is capped at the size actually given; a larger one would stop the window from
    // fitting a small screen.
    return {QRectF(x, vertical.y, width, vertical.height),
            QSizeF(std::min(minimumWidth, width), std::min(kAttachedMinimumHeight, vertical.height))};
}

AttachedStanding standing(QRectF window, QRectF panel, QRectF visible)
{
    return {minY(window) >= maxY(panel) - kToolbarMargin, maxY(window) <= minY(panel) + kToolbarMargin,
            visible.contains(window)};
}

QPointF defaultAnchor(QRectF visible)
{
    return {maxX(visible) - kScreenMargin, minY(visible) + kScreenMargin};
}

QPointF firstAnchor(QRectF pointerVisible, std::optional<QPointF> remembered, const QList<QRectF>& visibleFrames)
{
    if (remembered && std::isfinite(remembered->x()) && std::isfinite(remembered->y())) {
        for (const QRectF& visible : visibleFrames)
            if (containsPoint(visible, *remembered))
                return *remembered;
    }
    return defaultAnchor(pointerVisible);
}

int screenAtPointer(const QList<QRectF>& frames, QPointF pointer, int mainScreen)
{
    // Because the upper and right edges are excluded, a point on the border between two adjoining
    // screens matches one of them, not both.
    for (int index = 0; index < frames.size(); ++index)
        if (containsPoint(frames.at(index), pointer))
            return index;
    if (mainScreen >= 0 && mainScreen < frames.size())
        return mainScreen;
    return frames.isEmpty() ? -1 : 0;
}

QSizeF rememberedSize(std::optional<QSizeF> stored, QSizeF minimum, QSizeF current)
{
    // `current` is returned as it is, without being raised to the minimum. A stored 700 by 500
    // with a minimum of 780 by 320 gives 780 by 500.
    if (!stored || !std::isfinite(stored->width()) || !std::isfinite(stored->height()) || stored->width() <= 0 ||
        stored->height() <= 0)
        return current;
    return {std::max(stored->width(), minimum.width()), std::max(stored->height(), minimum.height())};
}

bool containsPoint(QRectF rect, QPointF point)
{
    return point.x() >= rect.x() && point.x() < maxX(rect) && point.y() >= minY(rect) && point.y() < maxY(rect);
}

} // namespace lorvane::PanelPlacement
