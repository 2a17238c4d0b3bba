#pragma once

#include "core/jobs/ToolMode.h"
#include "views/toolbar/ToolbarMetrics.h"

#include <QWidget>

class QAbstractButton;
class QShortcut;

namespace lorvane {

class AppState;
class PanelDragArea;
class ToolbarTool;

/// The floating panel's strip: a drag handle with the Hide button, the two tool buttons, Capture, History
/// and Settings (with a badge while an update is available), separated by two drag areas. Laid out on the
/// 876 × 96 canvas and scaled to its width across and by 0.45 down.
///
/// It reads the state and calls the state's operations and hooks; a hook the shell has not installed makes
/// its button do nothing. Presses on the strip's background (the bands above and below the buttons and the
/// insets beside them) are left to the window that hosts it, which moves the panel where
/// `ToolbarMetrics::isDragPoint` says so; the drag areas move the window themselves and report the end of
/// each drag through `dragFinished()`. Its controls take the keyboard focus by Tab and the arrow keys, in
/// the order they stand, never by a click.
///
/// Children are named for tests and found by assistive technology through the help texts: "tool.ravizezu",
/// "tool.zezurezez", "xmark.circle.fill" (Hide), "viewfinder.rectangular" (Capture),
/// "clock.arrow.circlepath" (History), "gearshape" (Settings), "updateBadge" and "panelDragArea".
class MainToolbar : public QWidget
{
    Q_OBJECT

public:
    explicit MainToolbar(AppState& state, QWidget* parent = nullptr);

    /// The toolbar's size for a given width: the strip is always 0.45 of the canvas high (43.2, rounded up
    /// to whole pixels).
    static QSize sizeForWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    /// The child that draws a cell's control, for hosts and tests; none for the separators.
    QWidget* control(ToolbarCell cell) const;

    /// Works the controls' states out from the state now, instead of at the next turn of the event loop.
    void refresh();

Q_SIGNALS:
    /// A drag of the panel by one of the toolbar's drag areas has ended.
    void dragFinished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    ToolbarTool* addTool(const QString& symbol, const std::optional<QString>& title, const QString& help,
                         std::optional<ToolMode> tool);
    PanelDragArea* addDragArea(ToolbarCell cell);
    void layoutCells();
    void capture();

    AppState& m_state;
    QAbstractButton* m_hide = nullptr;
    ToolbarTool* m_ravizezu = nullptr;
    ToolbarTool* m_zezurezez = nullptr;
    ToolbarTool* m_capture = nullptr;
    ToolbarTool* m_history = nullptr;
    ToolbarTool* m_settings = nullptr;
    QWidget* m_badge = nullptr;
    QShortcut* m_settingsShortcut = nullptr;
    std::vector<std::pair<ToolbarCell, PanelDragArea*>> m_dragAreas;
};

} // namespace lorvane
