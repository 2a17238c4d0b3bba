#pragma once

#include "platform/OtherApplications.h"

#include <memory>

namespace lorvane {

/// The other applications of an X11 desktop: the front one and activation through the window manager's
/// EWMH properties, the focused element through AT-SPI, keystrokes through XTest. Opens its own X
/// connection on first use. Not for Wayland sessions, where it reports itself untrusted.
class X11Applications final : public OtherApplications
{
public:
    X11Applications();
    ~X11Applications() override;

    bool trusted() override;
    std::optional<RunningApplication> frontmostApplication() override;
    std::optional<RunningApplication> runningApplication(qint32 processIdentifier) override;
    void activate(qint32 processIdentifier) override;
    std::optional<FocusedElement> focusedElement(qint32 processIdentifier) override;
    bool modifiersHeld() override;
    bool sendKeystroke(EditKey key, qint32 processIdentifier) override;
    /// Through the window manager's ping, sent to the active window when it is the application's.
    std::function<bool()> inputHandled(qint32 processIdentifier) override;
    /// Terminals are known by their window's class or their program's desktop entry.
    EditingWindow windowKind(qint32 processIdentifier) override;

    class Display;

private:
    Display* display();

    std::unique_ptr<Display> m_display;
};

} // namespace lorvane
