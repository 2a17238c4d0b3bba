#pragma once

#include <QPoint>
#include <QWidget>

namespace lorvane {

/// A surface that moves its window when the user drags it with the left button, with the open-hand
/// cursor over it. It draws nothing, so whatever its parent draws shows through.
///
/// The window is moved by the application itself rather than handed to the window manager, because only
/// then does the application see the drag end: `dragFinished()` is emitted when the button is released,
/// and the floating panel saves its position and places its attached windows again on it.
class PanelDragArea : public QWidget
{
    Q_OBJECT

public:
    explicit PanelDragArea(QWidget* parent = nullptr);

    /// Whether a drag is under way.
    bool dragging() const { return m_dragging; }

Q_SIGNALS:
    /// The user has released the button after pressing on this area; the window may have moved.
    void dragFinished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_dragging = false;
    /// Where the pointer grabbed the window, from the window's top-left corner.
    QPoint m_grab;
};

} // namespace lorvane
