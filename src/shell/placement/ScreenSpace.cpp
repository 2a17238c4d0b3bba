/*
 * Flips rectangles and points between placement and screen coordinates around the main screen's
 * lower edge. Desktop::current() takes a snapshot of the screens and the pointer, and
 * Desktop::space() builds the converter from it. A converter keeps the main screen it was built
 * with, so a changed desktop needs a new one.
 */
#include "shell/placement/ScreenSpace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace lorvane {

QRectF ScreenSpace::toPlacement(const QRectF& screenRect) const
{
    // QRect::bottom() would be one pixel short of this edge.
    const qreal mainBottom = m_main.y() + m_main.height();
    return QRectF(screenRect.x() - m_main.x(), mainBottom - (screenRect.y() + screenRect.height()), screenRect.width(),
                  screenRect.height());
}

QPointF ScreenSpace::toPlacement(const QPointF& screenPoint) const
{
    return {screenPoint.x() - m_main.x(), m_main.y() + m_main.height() - screenPoint.y()};
}

QRect ScreenSpace::toScreen(const QRectF& frame) const
{
    // The conversion is its own inverse.
    const QRectF flipped = toPlacement(frame);
    // toPlacement() subtracts the main screen's x where the way back must add it, hence twice:
    // with that x at 100, a frame x of 50 becomes -50, then 150.
    return QRect(qRound(flipped.x() + 2 * m_main.x()), qRound(flipped.y()), qRound(frame.width()),
                 qRound(frame.height()));
}

QRect ScreenSpace::clientGeometry(const QRectF& frame, const QMargins& margins) const
{
    return toScreen(frame).marginsRemoved(margins);
}

QRectF ScreenSpace::outerFrame(const QRect& geometry, const QMargins& margins) const
{
    return toPlacement(QRectF(geometry.marginsAdded(margins)));
}

Desktop Desktop::current()
{
    Desktop desktop;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (const QScreen* screen : screens)
        desktop.screens.append({screen->geometry(), screen->availableGeometry()});
    desktop.mainScreen = std::max<int>(0, screens.indexOf(QGuiApplication::primaryScreen()));
    desktop.pointer = QCursor::pos();
    return desktop;
}

ScreenSpace Desktop::space() const
{
    // std::clamp needs an upper bound not below the lower one, which an empty list would break.
    if (screens.isEmpty())
        return ScreenSpace(QRect());
    return ScreenSpace(screens.at(std::clamp<int>(mainScreen, 0, int(screens.size()) - 1)).geometry);
}

} // namespace lorvane
