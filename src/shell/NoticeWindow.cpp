/*
 * Wraps the task card in a frameless window that stays on top and refuses focus, and passes the
 * card's two requests to the callbacks its owner sets.
 */
#include "shell/NoticeWindow.h"

#include "shell/WindowShape.h"
#include "views/progress/TaskPopoverView.h"

#include <QVBoxLayout>

namespace lorvane {

NoticeWindow::NoticeWindow(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Lorvane activity"));
    // The window flag declines focus; this attribute keeps `show` itself from activating the
    // window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    m_view = new TaskPopoverView(&state, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The window is as large as the card, which sets its own size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_view);
    connect(m_view, &TaskPopoverView::openRequested, this, [this] {
        // Tested at the click, so the callback may be set or replaced after construction.
        if (open)
            open();
    });
    connect(m_view, &TaskPopoverView::dismissRequested, this, [this] {
        if (dismiss)
            dismiss();
    });
    new WindowShape(this, m_view, kCornerRadius);
}

} // namespace lorvane
