#pragma once

#include <QWidget>

#include <functional>

namespace lorvane {

class AppState;
class TaskPopoverView;

/// The frameless window of the tip over the toolbar and of the popover from the tray item: the task view on
/// a window that stands above the panel and never takes the keyboard from the application the user types in.
class NoticeWindow : public QWidget
{
    Q_OBJECT

public:
    /// The card's corner radius, to which the window is cut without a compositor.
    static constexpr qreal kCornerRadius = 12;

    explicit NoticeWindow(AppState& state, QWidget* parent = nullptr);

    TaskPopoverView* view() const { return m_view; }

    /// "Show window" and the outcome line.
    std::function<void()> open;
    /// The close mark.
    std::function<void()> dismiss;

private:
    TaskPopoverView* m_view;
};

} // namespace lorvane
