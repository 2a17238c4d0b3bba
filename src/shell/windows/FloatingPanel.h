#pragma once

#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

namespace lorvane {

/// The always-on-top toolbar strip. A click never makes it active, so typing stays with the application the
/// user works in; only a request from the keyboard (`takeKeyboard`) lets it take the focus, until another
/// window has it again. It ignores Escape; a press on a drag zone of the toolbar artwork moves the panel with the
/// pointer, while presses on the toolbar's controls reach the hosted view.
///
/// The panel keeps the frame it was given and puts itself back there: under X a frameless tool window can
/// be reported at (0, 0), or be sent there when its content changes, while the window manager has it
/// elsewhere.
class FloatingPanel : public QWidget
{
    Q_OBJECT

public:
    /// The panel's designed size in points; its frame is whole pixels (see `setFrame`).
    static constexpr qreal kWidth = 418.2;
    static constexpr qreal kHeight = 67.2;
    /// The transparent margin around the toolbar.
    static constexpr qreal kMargin = 12;
    /// The toolbar artwork's canvas and the scale it is shown at.
    static constexpr qreal kCanvasWidth = 876;
    static constexpr qreal kCanvasHeight = 96;
    static constexpr qreal kCanvasScale = 0.45;
    /// Presses in the leading part of the canvas only count as toolbar interaction on a drag zone.
    static constexpr qreal kLeadingZone = 76;

    /// Whether a canvas point (x from the left, y from the bottom) lies on a drag zone of the toolbar.
    using DragZone = std::function<bool(qreal x, qreal y)>;

    explicit FloatingPanel(QWidget* parent = nullptr);
    ~FloatingPanel() override;

    /// Called after each step of a drag of the panel, once the panel has moved.
    std::function<void()> dragMoved;
    /// Called when a drag of the panel ends.
    std::function<void()> didFinishDrag;
    /// Called on a press on the toolbar, before the hosted view sees it.
    std::function<void()> willInteract;
    /// The toolbar's drag test; without one, nothing drags the panel.
    DragZone dragZone;

    /// The view that fills the panel. It never resizes the panel: its size follows the panel's.
    void setContentView(QWidget* view);
    QWidget* contentView() const { return m_content; }

    /// Places the panel. The frame is rounded to whole pixels once, here; the position is saved from the
    /// rounded frame, so it does not creep from one launch to the next. A geometry set directly
    /// (`setGeometry`, `move`) becomes the frame to keep as well.
    void setFrame(const QRectF& frame);
    /// The frame the panel keeps, in Qt's screen coordinates.
    QRect frame() const { return m_frame; }

    bool isDragging() const { return m_dragAnchor.has_value(); }

    /// The person asked for the panel from the keyboard: it becomes the active window with its first control
    /// focused, so that Tab and the arrow keys move between its controls and Space or Enter runs one. It
    /// gives the focus up for good as soon as another window takes it (while the window manager still has time to
    /// answer the request, only a window of the program counts): clicks never make it active.
    void takeKeyboard();
    /// Whether the panel holds the keyboard after `takeKeyboard`.
    bool holdsKeyboard() const { return m_keyboard; }

    /// Where a point of the window (Qt's coordinates, y down) lies on the toolbar canvas (y up), for a panel
    /// of the given size. The toolbar's right edge is pinned 12 points inside the panel's right edge, and a
    /// narrower panel shows the toolbar narrower.
    static QPointF canvasPoint(const QPointF& windowPoint, const QSizeF& panelSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct DragAnchor
    {
        QPointF pointer;
        QPoint origin;
    };

    /// Handles a press, move or release of the panel's window; true when the event was used up.
    bool handleMouse(QEvent* event);
    void followGeometry(const QEvent* event);
    /// Puts the window back on its frame, once the event loop has settled, if it is elsewhere.
    void scheduleFrameCheck();
    void checkFrame();
    /// Lets the window system give the panel the focus, or keeps it from doing so.
    void acceptFocus(bool accept);
    void releaseKeyboard();
    void focusFirstControl();

    std::optional<DragAnchor> m_dragAnchor;
    QPointer<QWidget> m_content;
    QRect m_frame;
    bool m_frameCheckScheduled = false;
    /// Corrections in a row that did not stick; past a few, the window manager's placement is taken.
    int m_corrections = 0;
    bool m_keyboard = false;
    /// Runs from a request from the keyboard until the window manager has had its time to grant it.
    QTimer m_keyboardGrant;
};

} // namespace lorvane
