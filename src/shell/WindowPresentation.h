#pragma once

#include "core/ToolMode.h"
#include "shell/EditorPresentation.h"
#include "text/documents/DocumentFile.h"

#include <QList>
#include <QMimeType>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace lorvane {

class AppState;
class WindowPlacement;

/// The open and save panels. Behind this interface so that tests answer them without a modal dialog.
class FilePanels
{
public:
    virtual ~FilePanels() = default;
    /// Asks for one document of the given types to import; nothing when the user cancels.
    virtual std::optional<QUrl> openDocument(const QList<QMimeType>& types) = 0;
    /// Asks where to save a document of `type`, proposing `name`; nothing when the user cancels.
    virtual std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name) = 0;
};

/// The desktop's own file dialogs.
class DialogFilePanels : public FilePanels
{
public:
    std::optional<QUrl> openDocument(const QList<QMimeType>& types) override;
    std::optional<QUrl> saveDocument(const QMimeType& type, const QString& name) override;

    /// The open dialog's one filter: every name ending an import reads, so that all the documents one can
    /// open show at once. A filter per content type showed plain text alone at first, offered endings of
    /// those types that no import reads, and missed endings the type database does not know.
    static QString documentFilter();
    /// Where the dialogs start: the user's documents folder, else the home folder, never the folder the
    /// program happened to be started from.
    static QString startFolder();
};

/// Shows, hides and toggles the panel's companions: the editor, the settings window and the history window,
/// at most one at a time, keeping the state's presentation flags (`expanded`, `editorRevealed`,
/// `editorFrontmost`, `settingsPresented`, `historyPresented`) in step with what is on screen. The windows
/// are made on first use by the factories the owner gives, and kept; where they go is `WindowPlacement`'s.
class WindowPresentation : public QObject
{
    Q_OBJECT

public:
    /// How long a window takes to fade in.
    static constexpr int kFadeInMs = 220;

    WindowPresentation(AppState& state, WindowPlacement& placement, QObject* parent = nullptr);

    void setPanel(QWidget* panel);
    /// Factories of the three companion windows, each called once, on first use.
    void setEditorFactory(std::function<QWidget*()> make) { m_makeEditor = std::move(make); }
    void setSettingsFactory(std::function<QWidget*()> make) { m_makeSettings = std::move(make); }
    void setHistoryFactory(std::function<QWidget*()> make) { m_makeHistory = std::move(make); }
    void setFilePanels(FilePanels* panels) { m_filePanels = panels; }
    /// Closes the task popover and the toolbar tip.
    void setCloseNotices(std::function<void()> close) { m_closeNotices = std::move(close); }
    /// Shows onboarding when a permission is missing or it was never completed; true when it did.
    void setOnboarding(std::function<bool()> showIfNeeded) { m_onboarding = std::move(showIfNeeded); }
    /// Whether motion is reduced (the desktop's setting or the animations preference) and whether windows
    /// can fade (a compositor runs). By default: the preference alone, and fading possible.
    void setMotionReduced(std::function<bool()> reduced) { m_motionReduced = std::move(reduced); }
    void setFadeAvailable(std::function<bool()> available) { m_fadeAvailable = std::move(available); }

    QWidget* editorWindow() const { return m_editor; }
    QWidget* settingsWindow() const { return m_settings; }
    QWidget* historyWindow() const { return m_history; }
    bool hiddenToTray() const { return m_hiddenToTray; }
    bool toolbarClickWasCovered() const { return m_toolbarClickWasCovered; }
    int presentationRevision() const { return m_presentation.revision(); }

    void show();
    void hideToTray();
    void bringOpenWindowForward();
    void presentEditor(bool animated);
    void dismissEditor(bool animated);
    void toggleTool(ToolMode mode);
    void showSettings();
    void toggleSettingsWindow();
    void hideSettings();
    void showHistory();
    void toggleHistoryWindow();
    void hideHistory();
    void openFile();
    void exportFile(ExportFormat format);
    void fadeIn(QWidget* window);

    /// A mouse-down on the toolbar, before it is delivered: a click that lands while the open window is
    /// covered brings that window forward instead of toggling it.
    void willInteract();
    /// The state is about to expand the editor: the other companions go.
    void willShowEditor();
    /// Hides every window around a screen capture, or shows them again.
    void captureVisibility(bool visible);
    /// The user closed a window.
    void windowClosed(QWidget* window);

    /// The window title of the editor for the current tool.
    QString editorTitle() const;

Q_SIGNALS:
    /// The panel was placed for the first time.
    void panelPlaced();

private:
    bool motionReduced() const;
    bool applicationActive() const;
    static bool isKey(const QWidget* window);
    void activate(QWidget* window);
    void orderOut(QWidget* window);
    void orderPanelFront();
    void closeNotices();
    /// The window the browser sign-in attaches to when no companion is in front: the editor, else the panel.
    QWidget* fallbackAnchor() const;
    void setAnchor(QWidget* window);

    AppState& m_state;
    WindowPlacement& m_placement;
    QPointer<QWidget> m_panel;
    QPointer<QWidget> m_editor;
    QPointer<QWidget> m_settings;
    QPointer<QWidget> m_history;
    std::function<QWidget*()> m_makeEditor;
    std::function<QWidget*()> m_makeSettings;
    std::function<QWidget*()> m_makeHistory;
    FilePanels* m_filePanels = nullptr;
    std::function<void()> m_closeNotices;
    std::function<bool()> m_onboarding;
    std::function<bool()> m_motionReduced;
    std::function<bool()> m_fadeAvailable;
    EditorPresentation m_presentation;
    bool m_hiddenToTray = false;
    bool m_toolbarClickWasCovered = false;
};

} // namespace lorvane
