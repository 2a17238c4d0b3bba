#pragma once

#include <QWidget>

#include <functional>

namespace lorvane {

/// The window of the attached editor and of the history: an ordinary window that takes keyboard focus,
/// where Escape asks its owner to collapse it.
class EditorWindow : public QWidget
{
    Q_OBJECT

public:
    explicit EditorWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    /// Called when Escape reaches the window; without it Escape does nothing.
    std::function<void()> collapse;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace lorvane
