#include "shell/windows/WindowShape.h"

#include "views/ShapeMask.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace lorvane {

namespace {

/// How many pixels of a row are cut off at each end by a corner of `radius`, for the row `fromEdge` rows in
/// from the top or bottom edge.
int cornerInset(qreal radius, int fromEdge)
{
    // The pixel's outer corner is what leaves the arc first; the arc's centre lies `radius` in from both edges.
    const qreal dy = radius - fromEdge;
    if (dy <= 0)
        return 0;
    const qreal reach = radius + WindowShape::kEdgeSlack;
    const qreal dx = std::sqrt(std::max<qreal>(0, reach * reach - dy * dy));
    // A hair of tolerance, so that a pixel whose corner lies exactly on the arc counts as inside.
    return std::max(0, int(std::ceil(radius - dx - 1e-9)));
}

} // namespace

WindowShape::WindowShape(QWidget* window, QWidget* surface, qreal radius)
    : QObject(window), m_window(window), m_surface(surface), m_radius(radius)
{
    watch();
}

void WindowShape::watch()
{
    // The surface moves with every widget between it and the window.
    for (QWidget* widget = m_surface; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        if (widget == m_window)
            break;
    }
}

void WindowShape::setOutline(std::function<QPainterPath()> outline)
{
    m_outline = std::move(outline);
    if (m_shaped)
        apply();
}

void WindowShape::setShaped(bool shaped)
{
    if (m_shaped == shaped)
        return;
    m_shaped = shaped;
    apply();
    // A shaped window paints its edge pixels opaque, a whole one smoothed: either way it is drawn anew.
    if (m_window)
        m_window->update();
}

bool WindowShape::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        if (m_shaped)
            apply();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowShape::apply()
{
    if (!m_window)
        return;
    if (!m_shaped || !m_surface) {
        m_window->clearMask();
        return;
    }
    const QRect surface(m_surface->mapTo(m_window, QPoint(0, 0)), m_surface->size());
    const QRegion region = m_outline ? ShapeMask::region(m_outline(), m_window->size())
                                     : roundedRegion(surface.intersected(m_window->rect()), m_radius);
    // An empty mask would mean no shape at all, the whole window black; a surface out of sight keeps the last.
    if (!region.isEmpty())
        m_window->setMask(region);
}

QRegion WindowShape::roundedRegion(const QRect& rect, qreal radius)
{
    if (rect.isEmpty())
        return {};
    const qreal r = std::clamp<qreal>(radius, 0, std::min(rect.width(), rect.height()) / 2.0);
    QRegion region;
    int row = 0;
    while (row < rect.height()) {
        const int inset = cornerInset(r, std::min(row, rect.height() - 1 - row));
        // Rows with the same inset make one rectangle.
        int rows = 1;
        while (row + rows < rect.height() &&
               cornerInset(r, std::min(row + rows, rect.height() - 1 - row - rows)) == inset)
            ++rows;
        if (rect.width() > 2 * inset)
            region += QRect(rect.left() + inset, rect.top() + row, rect.width() - 2 * inset, rows);
        row += rows;
    }
    return region;
}

} // namespace lorvane
