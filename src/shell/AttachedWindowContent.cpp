#include "shell/AttachedWindowContent.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace lorvane {

AttachedWindowContent::AttachedWindowContent(QWidget* content, int minimumHeight, QWidget* parent)
    : QScrollArea(parent), m_minimumHeight(minimumHeight)
{
    setObjectName(QStringLiteral("attachedWindowContent"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWidget(content);
    fitContent();
}

void AttachedWindowContent::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    fitContent();
}

void AttachedWindowContent::fitContent()
{
    QWidget* content = widget();
    if (!content)
        return;
    // The width of the view, the height of the view but never less than the minimum: the content scrolls
    // only where the window is shorter than that.
    const int height = std::max(m_minimumHeight, viewport()->height());
    content->resize(viewport()->width(), height);
}

} // namespace lorvane
