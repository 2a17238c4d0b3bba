#pragma once

#include "core/jobs/ToolMode.h"
#include "shell/windows/EditorPresentation.h"
#include "shell/windows/ShellWindow.h"
#include "text/documents/DocumentFile.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

namespace lorvane {

class AppState;
class FilePanels;
class WindowPlacement;

/// Shows, hides and toggles the panel and the windows registered with it: the editor, the attached windows
/// (at most one of them at a time, never with the editor) and the notices, keeping the state's presentation
/// flags (`expanded`, `editorRevealed`, `editorFrontmost` and each window's presented flag) in step with what
/// is on screen. Every operation that concerns "the windows" loops over what is registered; a window is made
/// on first use and kept. Where windows go is `WindowPlacement`'s.
class WindowPresentation : public QObject
{
    Q_OBJECT

public:
    /// How long a window takes to fade in.
    static constexpr int kFadeInMs = 220;

    WindowPresentation(AppState& state, WindowPlacement& placement, QObject* parent = nullptr);
    ~WindowPresentation() override;

    void setPanel(QWidget* panel);
    /// Adds a window; its name must be new. Nothing is built before the window is first asked for.
    void registerWindow(ShellWindow window);
    void setFilePanels(FilePanels* panels) { m_filePanels = panels; }
    /// Shows onboarding when a permission is missing or it was never completed; true when it did.
    void setOnboarding(std::function<bool()> showIfNeeded) { m_onboarding = std::move(showIfNeeded); }
    /// Whether motion is reduced (the desktop's setting or the animations preference) and whether windows
    /// can fade (a compositor runs). By default: the preference alone, and fading possible.
    void setMotionReduced(std::function<bool()> reduced) { m_motionReduced = std::move(reduced); }
    void setFadeAvailable(std::function<bool()> available) { m_fadeAvailable = std::move(available); }

    QWidget* panel() const { return m_panel; }
    /// A registered window once it was made; none before, and none for a name never registered.
    QWidget* window(const QString& name) const;
    /// A registered window, made now if it was not yet; none for a name never registered.
    QWidget* makeWindow(const QString& name);
    /// The windows made so far, in the order they registered.
    QList<QWidget*> windows() const;
    QWidget* editorWindow() const;
    /// Whether the window is presented, by its flag.
    bool presented(const QString& name) const;
    /// Whether a window of this kind is on screen.
    bool anyVisible(WindowKind kind) const;
    bool hiddenToTray() const { return m_hiddenToTray; }
    bool toolbarClickWasCovered() const { return m_toolbarClickWasCovered; }
    int presentationRevision() const { return m_presentation.revision(); }

    /// When the editor of an expanded state comes: with the panel, or once `presentDueEditor` is called.
    enum class EditorTiming { withPanel, later };
    void show(EditorTiming timing = EditorTiming::withPanel);
    /// Presents the editor a `show` left for later, unless anything was presented, dismissed or hidden since
    /// or the editor is no longer expanded.
    void presentDueEditor();
    void hideToTray();
    void bringOpenWindowForward();
    /// Whether `bringOpenWindowForward` has a window to bring forward that is not the key window already.
    bool openWindowBehind() const;
    void presentEditor(bool animated);
    void dismissEditor(bool animated);
    void toggleTool(ToolMode mode);
    /// An attached window: presents it beside the panel, in front, in place of the editor and of any other.
    void showWindow(const QString& name);
    /// A toolbar click on an attached window's button: closes it when it is in front, else shows it.
    void toggleWindow(const QString& name);
    void hideWindow(const QString& name);
    /// A standalone window: orders out the panel, the editor and the attached windows and brings it to the
    /// front, centred on the screen the first time.
    void showAlone(const QString& name);
    /// Orders a window out and lets it go; the next showing makes it anew.
    void releaseWindow(const QString& name);
    /// Orders every notice out.
    void closeNotices();
    /// Asks for a document and takes it into the tool that was shown when the command was given.
    void openFile();
    /// Asks where to save and writes the document that was shown when the command was given.
    void exportFile(ExportFormat format);
    /// Asks for writing samples for the style page, as a file dialog of the program.
    QList<QUrl> openSamples(QWidget* from);
    /// Whether one of the program's file dialogs is open: until it closes, the panel, the tray and the other
    /// windows change nothing underneath it, and asking for a window brings the dialog forward instead.
    bool fileDialogOpen() const { return m_fileDialogOpen; }
    /// While a file dialog is open: brings it forward and returns true, so the caller does nothing else.
    bool deferToFileDialog();
    void fadeIn(QWidget* window);

    /// A mouse-down on the toolbar, before it is delivered: a click that lands while the open window is
    /// covered brings that window forward instead of toggling it.
    void willInteract();
    /// The state is about to expand the editor: the other companions go.
    void willShowEditor();
    /// Hides every window around a screen capture, or shows them again.
    void captureVisibility(bool visible);
    /// The user closed a window (Escape, its title bar, the keyboard or the window manager): the one path that
    /// every registered window's close takes.
    void windowClosed(QWidget* window);
    /// Gives every made window its title in the current interface language.
    void retitle();
    /// Remembers the application in front when it is another one: once the last of the program's windows that
    /// take the keyboard has gone, the keyboard goes back to it.
    void rememberFrontApplication();

    /// The window title of the editor for the current tool.
    QString editorTitle() const;

Q_SIGNALS:
    /// The panel was placed for the first time.
    void panelPlaced();
    /// A registered window was made: it follows the appearance and the preferences from now on.
    void windowMade(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Registered;

    Registered* find(const QString& name) const;
    Registered* find(const QWidget* window) const;
    Registered* editorEntry() const;
    QWidget* make(Registered& entry);
    bool presented(const Registered& entry) const;
    void setPresented(Registered& entry, bool presented);
    /// Orders an attached window out and clears its flag.
    void dismiss(Registered& entry);
    void dismissAttached();

    bool motionReduced() const;
    bool applicationActive() const;
    static bool isKey(const QWidget* window);
    void activate(QWidget* window);
    void orderOut(QWidget* window);
    void orderPanelFront();
    /// The window the browser sign-in attaches to when no companion is in front: the editor, else the panel.
    QWidget* fallbackAnchor() const;
    /// The window a dialog opened now belongs to.
    QWidget* dialogOwner() const;
    void setAnchor(QWidget* window);
    /// Whether windows of this kind take the keyboard when they show.
    static bool takesKeyboard(WindowKind kind);
    void keyboardWindowActivated(QWidget* window);
    /// A window of the program that had the keyboard went: the keyboard goes to the one of the program's
    /// windows that had it last and still shows, else to the application that had it before the program.
    void returnKeyboard();

    AppState& m_state;
    WindowPlacement& m_placement;
    QPointer<QWidget> m_panel;
    std::vector<std::unique_ptr<Registered>> m_windows;
    FilePanels* m_filePanels = nullptr;
    std::function<bool()> m_onboarding;
    std::function<bool()> m_motionReduced;
    std::function<bool()> m_fadeAvailable;
    EditorPresentation m_presentation;
    bool m_hiddenToTray = false;
    /// The presentation revision whose editor `show` left for later.
    std::optional<int> m_editorDue;
    bool m_toolbarClickWasCovered = false;
    /// The window whose close is under way, until it hides.
    QPointer<QWidget> m_closing;
    bool m_fileDialogOpen = false;
    /// The window of the program that had the keyboard last.
    QPointer<QWidget> m_keyboardWindow;
    /// The windows that took the keyboard or were asked to, the latest last.
    QList<QPointer<QWidget>> m_keyboardOrder;
    /// The process of the application in front before the program took the keyboard.
    std::optional<qint64> m_previousApplication;
};

} // namespace lorvane
