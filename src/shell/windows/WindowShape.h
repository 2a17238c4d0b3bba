#pragma once

#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRegion>

#include <functional>

class QWidget;

namespace lorvane {

/// Cuts a frameless window to the rounded surface it shows. Without a compositor the window's transparent
/// pixels paint black, so the window is shaped instead: its margin leaves the screen beneath visible, and
/// clicks there reach the windows beneath. With a compositor the window stays whole and draws its margin
/// transparent. The shape follows the surface whenever it moves or changes size inside the window.
class WindowShape : public QObject
{
    Q_OBJECT

public:
    /// How far past the rounded edge a pixel's outer corner may reach for the pixel to count as inside. A
    /// pixel the edge cuts deeper is drawn partly transparent and would show dark on a shaped window.
    static constexpr qreal kEdgeSlack = 0.2;

    /// Keeps `window` shaped to `surface`, a widget inside it drawn as a rectangle with corners of `radius`.
    /// The window stays whole until `setShaped(true)`. The shape belongs to the window.
    WindowShape(QWidget* window, QWidget* surface, qreal radius);

    /// The window's outline in its own coordinates, for a window whose shape is more than its surface's rounded
    /// rectangle (a popover's arrow): the pixels whose centres lie inside it are kept. The window then paints
    /// opaque edge pixels while shaped, as there is no smoothing to blend them with the screen beneath.
    void setOutline(std::function<QPainterPath()> outline);

    /// Whether the window is cut to its surface.
    void setShaped(bool shaped);
    bool shaped() const { return m_shaped; }

    /// The whole pixels of `rect` with its corners rounded by `radius`, a radius past half the shorter side
    /// taken as half of it.
    static QRegion roundedRegion(const QRect& rect, qreal radius);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch();
    void apply();

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_surface;
    qreal m_radius;
    std::function<QPainterPath()> m_outline;
    bool m_shaped = false;
};

} // namespace lorvane
