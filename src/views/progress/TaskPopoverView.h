#pragma once

#include "views/progress/TaskProgress.h"

#include <QWidget>

class QAbstractButton;
class QPainter;
class QPainterPath;

namespace lorvane {

class ActivitySpinner;
class AppState;
class BrandActionButton;
class BrandLabel;

/// The content of the menu-bar popover and of the tip over the toolbar: while a job runs, what runs with "Show
/// window" and "Stop process"; after it ended, how it ended with "Show window" and a close mark; with neither,
/// an empty card. Always drawn in the light scheme, whatever the desktop's.
class TaskPopoverView : public QWidget
{
    Q_OBJECT

public:
    explicit TaskPopoverView(AppState* state, QWidget* parent = nullptr);

    TaskProgress::PopoverContent content() const { return m_content; }

    QSize sizeHint() const override;

    /// Whether the view draws the rounded card it stands on; a window that draws the card around it, with an
    /// arrow, turns that off and draws it with `paintCard`.
    void setCardDrawn(bool drawn);
    /// Fills `fill` in the card's colour and draws `border` (half a pixel inside the card's edge) as its hairline.
    static void paintCard(QPainter& painter, const QPainterPath& fill, const QPainterPath& border);

Q_SIGNALS:
    /// Bring back the window that shows the job or its result.
    void openRequested();
    /// Close the popover or the tip.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void fitButtons();

    AppState* m_state;
    TaskProgress::PopoverContent m_content = TaskProgress::PopoverContent::empty;
    bool m_cardDrawn = true;

    QWidget* m_running;
    ActivitySpinner* m_spinner;
    BrandLabel* m_runningTitle;
    BrandLabel* m_runningStatus;
    BrandActionButton* m_runningShow;
    BrandActionButton* m_stop;

    QWidget* m_finished;
    QAbstractButton* m_outcome;
    QAbstractButton* m_dismiss;
    BrandActionButton* m_finishedShow;
};

} // namespace lorvane
