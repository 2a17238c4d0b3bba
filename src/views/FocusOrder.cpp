#include "views/FocusOrder.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

void startAt(QWidget* control)
{
    // On an inactive window this only marks the control as the one the window gives the keyboard to.
    control->setFocus(Qt::OtherFocusReason);
    // Hidden and shown again before the X server's focus had moved elsewhere, a window stays the system's focus
    // window throughout, so no activation follows; but Qt's widgets forgot it as their active window when it
    // hid, and nothing in it has the focus, though the keys reach it. Once it has shown, the widgets learn
    // again that it is active, and the control gets the keyboard as on any activation.
    QTimer::singleShot(0, control, [control = QPointer<QWidget>(control)] {
        if (!control || !control->isVisible())
            return;
        QWidget* window = control->window();
        if (window->windowHandle() && window->windowHandle() == QGuiApplication::focusWindow() &&
            QApplication::activeWindow() != window && !QApplication::activePopupWidget())
            QApplication::setActiveWindow(window);
    });
}

} // namespace lorvane::FocusOrder
