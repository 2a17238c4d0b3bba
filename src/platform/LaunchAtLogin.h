#pragma once

#include <QString>

namespace lorvane {

/// The application's registration as a program the desktop starts when the user logs in.
class LaunchAtLogin
{
public:
    enum class Status {
        /// The application starts at login.
        enabled,
        /// Registered, but the user must approve it in the system's settings first.
        requiresApproval,
        /// Not registered.
        notRegistered,
    };

    virtual ~LaunchAtLogin() = default;

    /// The registration as the system sees it now.
    virtual Status status() = 0;
    /// Registers (`enabled` true) or unregisters the application. False when that failed; `error` then
    /// holds the system's reason, in English.
    virtual bool setEnabled(bool enabled, QString* error = nullptr) = 0;
};

} // namespace lorvane
