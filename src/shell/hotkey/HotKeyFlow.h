#pragma once

#include "text/selection/SelectionCommand.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QMenu;

namespace lorvane {

class AppState;
struct RichDocument;
struct SelectionSource;

/// The global hot key and the selected text it brings in from the application the user works in, and the
/// paste of a result back over that selection.
class HotKeyFlow : public QObject
{
    Q_OBJECT

public:
    /// How long a read of the selection runs before the program shows that it is at work: reads through
    /// accessibility are done well before, the copy keystroke's wait is not.
    static constexpr int kReadingIndicatorDelayMs = 120;
    /// Shown by `setup` when the combination cannot be grabbed, whether another client holds it or the desktop
    /// refuses it. Not translated, like the other texts the shell writes into the state's error.
    static constexpr const char* kInUseMessage = "The global shortcut is already in use. Choose another in Settings.";

    explicit HotKeyFlow(AppState& state, QObject* parent = nullptr);
    ~HotKeyFlow() override;

    /// The selected-text flow runs.
    bool selectingText() const { return m_selectingText; }

    /// Grabs the shortcut the preferences name, in place of the one held so far.
    void setup();
    /// The last `setup` could not grab the shortcut: none answers until the next one succeeds.
    bool registrationFailed() const { return m_registrationFailed; }
    /// Releases the shortcut; nothing when none is held.
    void release();
    /// Pastes `document` over the selection it came from.
    QCoro::Task<void> replaceSelection(SelectionSource source, RichDocument document);

    /// Answers one press of the shortcut: reads the front application's selection, takes it into the editor
    /// for the chosen command and runs the tool. Never fails: what goes wrong is shown through the state.
    QCoro::Task<void> checkSelectedText();

    /// The commands of the pop-up menu in their order; none stands for the separator.
    static std::vector<std::optional<SelectionCommand>> menuCommands();

    /// The pop-up menu of `menuCommands`, each item's data its position in that list.
    static std::unique_ptr<QMenu> commandMenu();

    /// Asks the user for a command; none when the menu was dismissed. The pop-up menu at the pointer unless
    /// a test put something else here.
    std::function<std::optional<SelectionCommand>()> chooseCommand;

Q_SIGNALS:
    /// The shortcut was pressed while this application is in front: what a click on its icon would do.
    void reopenRequested();
    /// The panel is to be shown.
    void showRequested();
    /// The selection could not be read for lack of permission: the onboarding is to be shown.
    void onboardingRequested();
    /// Reading the selection takes long enough to show that the program is at work (the copy keystroke's
    /// wait), or has ended.
    void readingSelection(bool reading);

private Q_SLOTS:
    void pressed();

private:
    /// The pop-up menu of commands at the mouse pointer; returns when it closes.
    std::optional<SelectionCommand> chooseSelectionCommand();
    static QCoro::Task<void> answer(QPointer<HotKeyFlow> flow);

    AppState& m_state;
    bool m_selectingText = false;
    /// Counts the reads, so that a timer of a read that has ended shows nothing.
    quint64 m_reads = 0;
    bool m_registrationFailed = false;
    /// The session stored at launch has been read back, or found unusable: later restores follow sign-ins.
    bool m_restoreAnswered = false;
};

} // namespace lorvane
