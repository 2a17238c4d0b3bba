/*
 * Turns a left-button press, move and release into a window drag: the press stores where the
 * window was grabbed, moves keep that offset, and the release ends it.
 */
#include "views/toolbar/PanelDragArea.h"

#include <QMouseEvent>

namespace lorvane {

PanelDragArea::PanelDragArea(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("panelDragArea"));
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void PanelDragArea::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = true;
    m_grab = event->globalPosition().toPoint() - window()->pos();
    event->accept();
}

void PanelDragArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        event->ignore();
        return;
    }
    // Global coordinates stay steady while the widget travels with its window: grab (30, 10),
    // pointer (200, 100), corner (170, 90).
    window()->move(event->globalPosition().toPoint() - m_grab);
    event->accept();
}

void PanelDragArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    m_dragging = false;
    event->accept();
    Q_EMIT dragFinished();
}

} // namespace lorvane
