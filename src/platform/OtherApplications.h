#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace lorvane {

/// An application with a window on the desktop, known by its process.
struct RunningApplication
{
    qint32 processIdentifier = 0;
    /// The name the desktop shows for it.
    QString localizedName;

    bool operator==(const RunningApplication& other) const = default;
};

/// What accessibility tells about the element that has the keyboard focus in an application.
struct FocusedElement
{
    /// A password field: nothing may be read from it, and no keystroke is sent to it.
    bool secure = false;
    /// Its selected text; empty when the element has text but none of it is selected, absent when it
    /// cannot be read or the element has no text.
    std::optional<QString> selectedText;
};

/// The edit shortcuts sent to another application.
enum class EditKey { copy, paste };

/// What kind of window an application has in front, as far as its selection and the edit shortcuts go.
enum class EditingWindow {
    /// An application that copies and pastes with Control+C and V.
    application,
    /// A terminal: its selection is the primary selection, and it copies and pastes with Control+Shift.
    terminal,
    /// A terminal with no copy or paste shortcut (of the xterm kind): its selection can only be read,
    /// and nothing can be pasted into it by keystroke.
    terminalWithoutShortcuts,
};

/// Reading and driving the other applications of the desktop: which one is in front, what its focused
/// element holds, and keystrokes to it. Every call is synchronous and bounded by a short timeout, so an
/// application that hangs cannot hang the caller.
class OtherApplications
{
public:
    virtual ~OtherApplications() = default;

    /// Whether this process may read other applications' selections and send them keystrokes.
    virtual bool trusted() = 0;
    /// The application whose window is active; none when no window is.
    virtual std::optional<RunningApplication> frontmostApplication() = 0;
    /// The application of this process if it still runs and has a window; none once it has quit.
    virtual std::optional<RunningApplication> runningApplication(qint32 processIdentifier) = 0;
    /// Asks the window manager to bring the application's window to the front; returns at once.
    virtual void activate(qint32 processIdentifier) = 0;
    /// The application's focused element through accessibility; none when there is no answer.
    virtual std::optional<FocusedElement> focusedElement(qint32 processIdentifier) = 0;
    /// Whether Shift, Control, Alt or Super is still held down.
    virtual bool modifiersHeld() = 0;
    /// Sends the shortcut (Control with C or V; Control+Shift in a terminal) to the front application,
    /// releasing any modifier the user still holds first; false when the keystroke cannot be made.
    virtual bool sendKeystroke(EditKey key, qint32 processIdentifier) = 0;
    /// Starts asking the application in front whether it has handled everything sent to it so far, a
    /// keystroke included. The function returned tells, without waiting, whether it has answered yet; it
    /// never does where the application cannot be asked.
    virtual std::function<bool()> inputHandled(qint32 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return [] { return false; };
    }
    /// The kind of the application's active window; `application` when none of its windows is active.
    virtual EditingWindow windowKind(qint32 processIdentifier)
    {
        Q_UNUSED(processIdentifier);
        return EditingWindow::application;
    }
};

} // namespace lorvane
