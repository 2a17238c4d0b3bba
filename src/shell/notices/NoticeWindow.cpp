#include "shell/notices/NoticeWindow.h"

#include "shell/windows/WindowShape.h"
#include "views/brand/menus/PopupOutline.h"
#include "views/progress/TaskPopoverView.h"

#include <QPainter>
#include <QVBoxLayout>

namespace lorvane {

NoticeWindow::NoticeWindow(AppState& state, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Lorvane activity"));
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
        if (open)
            open();
    });
    connect(m_view, &TaskPopoverView::dismissRequested, this, [this] {
        if (dismiss)
            dismiss();
    });
    // The window draws the card, so that its arrow and the card share one outline.
    m_view->setCardDrawn(false);
    m_shape = new WindowShape(this, m_view, kCornerRadius);
    m_shape->setOutline([this] { return outline(); });
}

void NoticeWindow::setArrow(std::optional<PopupPlacement::Edge> edge, qreal arrowAt)
{
    m_arrowEdge = edge;
    m_arrowAt = arrowAt;
    layout()->setContentsMargins(edge ? PopupOutline::margins(*edge) : QMargins());
    layout()->activate();
    update();
}

QPainterPath NoticeWindow::outline(qreal inset) const
{
    const QRectF card(m_view->geometry());
    if (m_arrowEdge)
        return PopupOutline::path(card, *m_arrowEdge, m_arrowAt, kCornerRadius, inset);
    const QRectF body = card.adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(body, kCornerRadius - inset, kCornerRadius - inset);
    return path;
}

void NoticeWindow::paintEvent(QPaintEvent*)
{
    // The window's translucent ground is cleared before each paint; the card and its arrow go over it.
    QPainter painter(this);
    // Cut to its shape, the window keeps whole pixels only: the ones the smoothed edge would half cover are
    // filled whole, as a half-transparent pixel shows dark where nothing composites it with the screen.
    QPainterPath fill;
    if (m_shape->shaped())
        fill.addRect(QRectF(rect()));
    else
        fill = outline();
    TaskPopoverView::paintCard(painter, fill, outline(0.5));
}

} // namespace lorvane
