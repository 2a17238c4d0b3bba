#pragma once

#include "shell/notices/NoticeRules.h"
#include "views/brand/menus/PopupPlacement.h"

#include <QPainterPath>
#include <QWidget>

#include <functional>
#include <optional>

namespace lorvane {

class AppState;
class TaskPopoverView;
class WindowShape;

/// The frameless window of the tip over the toolbar and of the popover from the tray item: the task view on
/// a window that stands above the panel and never takes the keyboard from the application the user types in.
class NoticeWindow : public QWidget
{
    Q_OBJECT

public:
    /// The card's corner radius, to which the window is cut without a compositor.
    static constexpr qreal kCornerRadius = NoticeRules::kCornerRadius;

    explicit NoticeWindow(AppState& state, QWidget* parent = nullptr);

    TaskPopoverView* view() const { return m_view; }

    /// Gives the card an arrow on the side facing what the window belongs to (the window stands on that
    /// `edge` side of it), its tip `arrowAt` along that side from the window's left or top; none leaves the
    /// card without one (the tip over the toolbar, a popover with no icon to point at).
    void setArrow(std::optional<PopupPlacement::Edge> edge, qreal arrowAt = 0);
    std::optional<PopupPlacement::Edge> arrowEdge() const { return m_arrowEdge; }

    /// The card and its arrow, in the window's coordinates, drawn `inset` inside the outline.
    QPainterPath outline(qreal inset = 0) const;

    /// "Show window" and the outcome line.
    std::function<void()> open;
    /// The close mark.
    std::function<void()> dismiss;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TaskPopoverView* m_view;
    WindowShape* m_shape;
    std::optional<PopupPlacement::Edge> m_arrowEdge;
    qreal m_arrowAt = 0;
};

} // namespace lorvane
