#pragma once

#include <functional>

class QObject;
class QWidget;

namespace lorvane {

/// Calls `then` once, on the turn of the event loop after `widget` is first painted, or after a second when it
/// has not been painted by then (another window took its place). Nothing is called once `owner` is gone.
void afterFirstFrame(QWidget* widget, QObject* owner, std::function<void()> then);

} // namespace lorvane
