#pragma once

#include <QList>

class QWidget;

namespace lorvane::FocusOrder {

/// Puts the keyboard's Tab order of a window into reading order: the controls follow one another as listed.
/// A listed widget that takes no focus itself stands for the focusable controls inside it, in the order they
/// were made (a segmented control's segments, a page's text). Call again when controls inside a listed
/// widget are made anew; Tab skips hidden ones, so every state of a window can share one order.
void chain(const QList<QWidget*>& widgets);

/// Makes `control` the first stop of its window as the window comes forward: the window hands it the keyboard
/// once active, or at once when it is active already. Call as the window shows.
void startAt(QWidget* control);

} // namespace lorvane::FocusOrder
