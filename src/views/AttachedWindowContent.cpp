#include "views/AttachedWindowContent.h"

#include "views/brand/controls/BrandScrollBar.h"

#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

namespace lorvane {

AttachedWindowContent::AttachedWindowContent(QWidget* content, int minimumHeight, QWidget* parent)
    : QScrollArea(parent), m_minimumHeight(minimumHeight)
{
    setObjectName(QStringLiteral("attachedWindowContent"));
    // Not a control: Tab goes straight to the content's controls, and the area scrolls to the one reached.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Sideways only on a screen narrower than the content's minimum (a small display at a large scale).
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    BrandScrollBar::apply(verticalScrollBar());
    BrandScrollBar::apply(horizontalScrollBar());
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
    // only where the window is shorter than that, or narrower than the content can be.
    const int height = std::max(m_minimumHeight, viewport()->height());
    content->resize(std::max(content->minimumWidth(), viewport()->width()), height);
}

} // namespace lorvane
