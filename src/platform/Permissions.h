#pragma once

namespace lorvane {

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
    /// False when the desktop plainly has no window manager running: windows then neither show as the
    /// application asks nor tell which one is active. True where the desktop cannot say.
    virtual bool windowManagerRunning() { return true; }
};

} // namespace lorvane
