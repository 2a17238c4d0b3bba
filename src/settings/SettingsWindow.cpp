/*
 * A top-level window that wraps one settings view, keeps its title in the interface language and
 * reports when it has closed.
 */
#include "settings/SettingsWindow.h"

#include "settings/SettingsRules.h"
#include "settings/SettingsView.h"

#include "views/Accessibility.h"

#include <QCloseEvent>
#include <QEvent>
#include <QVBoxLayout>

namespace lorvane {

// The window flag keeps this a separate window even when it has a parent.
SettingsWindow::SettingsWindow(AppState& state, SettingsModel* model, QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settingsWindow"));
    Accessibility::mark(this, Accessibility::Kind::window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new SettingsView(state, model, this);
    layout->addWidget(m_view);
    setWindowTitle(SettingsRules::windowTitle());
    resize(kInitialSize);
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The base handler runs first, because a close that was ignored leaves the window open and
    // must not be announced.
    if (event->isAccepted())
        Q_EMIT closed();
}

void SettingsWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        setWindowTitle(SettingsRules::windowTitle());
}

} // namespace lorvane
