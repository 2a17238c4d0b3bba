#pragma once

#include <QList>
#include <QWidget>

namespace lorvane::test {

/// The controls Tab visits from `from` round its window, in order, as Qt picks them: shown, enabled and
/// taking focus by Tab. `from` comes first.
inline QList<QWidget*> focusChain(QWidget* from)
{
    QList<QWidget*> chain{from};
    QWidget* window = from->window();
    for (QWidget* next = from->nextInFocusChain(); next && next != from; next = next->nextInFocusChain()) {
        if (next != window && (next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(window) &&
            next->isEnabled())
            chain << next;
    }
    return chain;
}

} // namespace lorvane::test
