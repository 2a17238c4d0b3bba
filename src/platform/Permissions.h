#pragma once

namespace lorvane {

/// What keeps the selected text of other applications out of reach, when something does.
enum class SelectionShortfall {
    none,
    /// The session's display server does not let the application reach the others at all (no X11 session).
    session,
    /// The display server cannot send other applications keystrokes (copy, paste).
    keystrokes,
    /// The window manager does not tell which window is active.
    activeWindow,
    /// Both of the last two.
    keystrokesAndActiveWindow,
};

/// What the desktop lets the application do that it cannot simply ask for: read the screen (region capture)
/// and reach other applications (their selected text and keystrokes for the global shortcut). Each answer is
/// probed afresh on every call, without prompting the user, since the desktop may change its mind at any time.
class Permissions
{
public:
    virtual ~Permissions() = default;

    /// True when a capture of the screen succeeds now.
    virtual bool screenCaptureAllowed() = 0;
    /// True when the selected text of another application can be read and replaced.
    virtual bool selectionAccessAllowed() = 0;
    /// What keeps the selected text out of reach now; none when `selectionAccessAllowed` would say true.
    virtual SelectionShortfall selectionShortfall()
    {
        return selectionAccessAllowed() ? SelectionShortfall::none : SelectionShortfall::session;
    }
    /// False when the desktop plainly has no window manager running: windows then neither show as the
    /// application asks nor tell which one is active. True where the desktop cannot say.
    virtual bool windowManagerRunning() { return true; }
};

} // namespace lorvane
