#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>

namespace lorvane {

/// The one place where placement coordinates (points, origin at the bottom-left of the main screen, y up;
/// see `PanelPlacement`) meet the screen coordinates windows are moved in (origin at the top-left of the
/// virtual desktop, y down). Frames on the placement side are outer frames; a window's geometry is its
/// client area, so the window manager's frame margins are taken off on the way there and added back on the
/// way back.
class ScreenSpace
{
public:
    /// `mainScreen` is the main screen's geometry in screen coordinates.
    explicit ScreenSpace(QRect mainScreen) : m_main(mainScreen) {}

    QRectF toPlacement(const QRectF& screenRect) const;
    QPointF toPlacement(const QPointF& screenPoint) const;
    /// The frame in screen coordinates, rounded once to whole pixels so that reading it back and placing it
    /// again lands on the same pixels.
    QRect toScreen(const QRectF& frame) const;

    /// A window's geometry for the outer frame `frame`.
    QRect clientGeometry(const QRectF& frame, const QMargins& margins) const;
    /// The outer frame, in placement coordinates, of a window whose geometry is `geometry`.
    QRectF outerFrame(const QRect& geometry, const QMargins& margins) const;

private:
    QRect m_main;
};

/// The screens as they are now, in screen coordinates: what the placement of the windows reads.
struct Desktop
{
    struct Screen
    {
        /// The whole screen.
        QRect geometry;
        /// The screen without the desktop's panels and docks.
        QRect available;
    };

    QList<Screen> screens;
    /// The index of the main (primary) screen in `screens`.
    int mainScreen = 0;
    QPoint pointer;

    /// The application's screens and the pointer's position.
    static Desktop current();

    ScreenSpace space() const;
};

} // namespace lorvane
