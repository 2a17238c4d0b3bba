#include "settings/controls/InView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QWidget>

namespace lorvane::InView {

void reveal(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    // A message shown a moment ago has no place yet: its layouts, and the scroll area's size of its content,
    // wait for the event loop. Placed now, the scroll areas know where it is.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget* around = widget->parentWidget(); around; around = around->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(around))
            area->ensureWidgetVisible(widget, 0, kMargin);
}

} // namespace lorvane::InView
