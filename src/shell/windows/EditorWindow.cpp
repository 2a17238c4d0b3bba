#include "shell/windows/EditorWindow.h"

#include "views/Accessibility.h"

#include <QKeyEvent>

namespace lorvane {

EditorWindow::EditorWindow(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags | Qt::Window)
{
    Accessibility::mark(this, Accessibility::Kind::window);
}

void EditorWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape arrives here when no control inside the window used it, as a cancel operation would.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (collapse)
            collapse();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace lorvane
