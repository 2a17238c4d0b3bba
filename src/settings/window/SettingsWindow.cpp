#include "settings/window/SettingsWindow.h"

#include "settings/window/SettingsRules.h"
#include "settings/window/SettingsView.h"

#include "views/Accessibility.h"
#include "views/AttachedWindowContent.h"

#include <QEvent>
#include <QVBoxLayout>

namespace lorvane {

SettingsWindow::SettingsWindow(AppState& state, SettingsModel* model, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    Accessibility::mark(this, Accessibility::Kind::window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SettingsView(state, model);
    // The view's minimum is the window's, except on a screen too small for it, where the placement fits the
    // window to the screen and the view, kept at its minimum, scrolls inside it.
    layout->addWidget(new AttachedWindowContent(m_view, SettingsView::kMinimumSize.height(), this));
    setMinimumSize(SettingsView::kMinimumSize);
    setWindowTitle(SettingsRules::windowTitle());
    resize(kInitialSize);
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(SettingsRules::windowTitle());
}

} // namespace lorvane
