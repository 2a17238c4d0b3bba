#pragma once

#include "platform/Permissions.h"

#include <QByteArray>

#include <memory>
#include <mutex>

namespace lorvane {

/// What an X11 desktop lets the application do. X asks no one's leave, so each answer is a probe of what
/// works now: a capture of the root window for the screen; for other applications, the XTest extension that
/// sends them keystrokes and a window manager that names the active window. Opens its own X connection on
/// first use, so the probes also answer while the application itself draws elsewhere (offscreen).
class X11Permissions final : public Permissions
{
public:
    /// `display` names the X server, as DISPLAY does; empty for DISPLAY itself.
    explicit X11Permissions(QByteArray display = {});
    ~X11Permissions() override;

    bool screenCaptureAllowed() override;
    bool selectionAccessAllowed() override;
    SelectionShortfall selectionShortfall() override;
    /// A window manager announces itself on the root window (_NET_SUPPORTING_WM_CHECK); the window it names
    /// names itself back while the manager runs, so an announcement left behind by one that has gone does
    /// not count. True under Wayland and without a server, where there is nothing to tell.
    bool windowManagerRunning() override;

private:
    class Connection;
    Connection* connection();

    QByteArray m_display;
    // The probes may be asked from any thread; one X connection serves them one at a time.
    std::mutex m_mutex;
    std::unique_ptr<Connection> m_connection;
};

} // namespace lorvane
