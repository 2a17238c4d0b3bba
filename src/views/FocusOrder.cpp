#include "views/FocusOrder.h"

#include <QWidget>

namespace lorvane::FocusOrder {

namespace {

void collectFocusable(QWidget* widget, QList<QWidget*>& into)
{
    if (widget->focusPolicy() & Qt::TabFocus) {
        into << widget;
        return;
    }
    for (QObject* child : widget->children()) {
        auto* inner = qobject_cast<QWidget*>(child);
        if (inner && !inner->isWindow())
            collectFocusable(inner, into);
    }
}

} // namespace

void chain(const QList<QWidget*>& widgets)
{
    QList<QWidget*> order;
    for (QWidget* widget : widgets) {
        if (widget)
            collectFocusable(widget, order);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

} // namespace lorvane::FocusOrder
