#pragma once

#include "shell/placement/ScreenSpace.h"
#include "shell/windows/ShellWindow.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

#include <functional>
#include <optional>

class QTimer;
class QWidget;

namespace lorvane {

class AppState;

/// Puts the toolbar panel and its attached windows on screen: the panel's first place and the corner it
/// keeps, the editor above or below it, the attached windows (settings, history) with their remembered sizes, and
/// the moves that a change of screens calls for. The geometry itself is `PanelPlacement`'s; this class
/// reads the screens and the windows, converts through `ScreenSpace`, and remembers what the user chose.
class WindowPlacement : public QObject
{
    Q_OBJECT

public:
    /// How long a window's size must stay put before a resize by the user counts as finished.
    static constexpr int kResizeSettleMs = 350;

    explicit WindowPlacement(AppState& state, QObject* parent = nullptr);

    /// Where the screens and the pointer are read from; tests give fixed desktops.
    void setDesktop(std::function<Desktop()> desktop);

    void setPanel(QWidget* panel) { m_panel = panel; }
    void setEditor(QWidget* editor) { m_editor = editor; }
    /// Places `window` beside the panel from now on, whenever `presented` says it is, and takes its size from
    /// the preferences and follows its resizing. Forgotten when the window goes.
    void attach(QWidget* window, AttachedPlacement placement, std::function<bool()> presented = {});

    bool hasPlacedPanel() const { return m_hasPlacedPanel; }
    /// The panel's trailing-bottom corner in placement coordinates; none before the first placement.
    std::optional<QPointF> panelAnchor() const { return m_panelAnchor; }
    /// Whether an account was signed in when the editor was last sized.
    bool editorAccountAvailable() const { return m_editorAccountAvailable; }
    /// The size an attached window is given, once it is remembered.
    std::optional<QSizeF> attachedWindowSize(const QWidget* window) const;

    /// Gives the panel its first frame: the remembered corner where it lies on a screen, else the bottom-
    /// right corner of the screen under the pointer. Only the first call does anything.
    void placePanel();
    /// Centres a window on the main screen's visible frame, fitted to it where the window is larger.
    void centre(QWidget* window);
    /// Remembers the panel's current trailing-bottom corner, here and in the preferences.
    void savePanelPosition();
    /// A step or the end of the user's drag of the panel: the corner is kept and the windows follow.
    void panelDragged();
    /// The end of a drag: brings the toolbar back within reach where it was left partly off the screens,
    /// then saves its corner.
    void panelDragEnded();
    /// The screens changed: the panel goes back inside its screen, keeping its corner where it can.
    void screenChanged();
    /// Sizes and places the editor beside the panel.
    void positionEditor();
    /// The editor and whichever attached window is presented.
    void positionAttachedWindows();
    /// Places an attached window beside the panel.
    void positionAttachedWindow(QWidget* window);
    /// The user finished resizing an attached window: its size is remembered and stored.
    void windowDidEndLiveResize(QWidget* window);

    /// Whether a resize by the user is under way (its end not yet taken).
    bool followingResize(const QWidget* window) const;

    /// The outer frame of a window in placement coordinates.
    QRectF frameOf(const QWidget* window) const;
    /// Moves a window to an outer frame given in placement coordinates; false when it was there already.
    bool setFrame(QWidget* window, const QRectF& frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// How often, and how many times, a window just shown is checked for the window manager's frame.
    static constexpr int kFramingCheckMs = 50;
    static constexpr int kFramingChecks = 60;
    /// Places an attached window again once the window manager's frame around it is known.
    void placeOnceFramed(QPointer<QWidget> window, int checksLeft);


private:
    /// The visible frame, in placement coordinates, of the screen that holds most of the panel, else of
    /// the screen under the pointer.
    QRectF panelScreenVisible(const Desktop& desktop) const;
    QRectF pointerScreenVisible(const Desktop& desktop) const;
    /// Takes a new attached window's size from the preferences and follows its resizing.
    void rememberAttachedWindow(QWidget* window);

    struct Attached
    {
        AttachedPlacement placement;
        std::function<bool()> presented;
    };
    const Attached* attachedOf(const QWidget* window) const;

    AppState& m_state;
    std::function<Desktop()> m_desktop;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_editor;
    /// The attached windows, in the order they were attached.
    QList<QPair<QPointer<QWidget>, Attached>> m_attached;
    bool m_hasPlacedPanel = false;
    std::optional<QPointF> m_panelAnchor;
    bool m_editorAccountAvailable = false;
    QHash<const QWidget*, QSizeF> m_attachedSizes;
    /// The geometry each window was last given here, so that its own resize is not taken for the user's.
    QHash<const QWidget*, QRect> m_applied;
    /// The window manager's frame margins each window was last placed with.
    QHash<const QWidget*, QMargins> m_appliedMargins;
    QHash<const QWidget*, QTimer*> m_resizeSettling;
};

} // namespace lorvane
