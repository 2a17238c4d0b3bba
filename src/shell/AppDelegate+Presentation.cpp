// Showing and hiding the shell's windows. The editor, settings and history windows arrive with their
// views; until then their commands have nothing to show.
#include "shell/AppDelegate.h"

#include "shell/EditorWindow.h"
#include "shell/FloatingPanel.h"

#include "core/Localization.h"
#include "session/AppState.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPresentation, "app.lorvane.desktop.window-presentation")

namespace lorvane {

void AppDelegate::show()
{
    if (!m_panel)
        return;
    // Onboarding takes the panel's place here while it is incomplete, once it exists.
    if (!m_hasPlacedPanel)
        placePanelFirstTime();
    m_hiddenToTray = false;
    m_panel->setWindowState(m_panel->windowState() & ~Qt::WindowMinimized);
    m_panel->show();
    m_panel->raise();
}

void AppDelegate::hideToTray()
{
    m_hiddenToTray = true;
    for (QWidget* window : {static_cast<QWidget*>(m_panel.get()), static_cast<QWidget*>(m_editorWindow.get()),
                            m_settingsWindow.get(), static_cast<QWidget*>(m_historyWindow.get())})
        if (window)
            window->hide();
    try {
        m_state->persist();
    } catch (const std::exception& error) {
        qCWarning(lcPresentation) << "the workspace could not be saved on hiding:" << error.what();
        m_state->setError(QStringLiteral("Your draft could not be saved securely."));
    }
}

void AppDelegate::presentEditor(bool) {}
void AppDelegate::dismissEditor(bool) {}
void AppDelegate::showSettings() {}
void AppDelegate::toggleSettingsWindow() {}
void AppDelegate::toggleHistoryWindow() {}
void AppDelegate::toggleTool(ToolMode) {}
void AppDelegate::openFile() {}
void AppDelegate::exportFile(ExportFormat) {}
void AppDelegate::willShowEditor() {}
void AppDelegate::setCaptureVisibility(bool) {}
void AppDelegate::bringOpenWindowForward() {}
void AppDelegate::toolbarWillInteract() {}

} // namespace lorvane
