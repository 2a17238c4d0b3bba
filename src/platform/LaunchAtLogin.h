#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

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

    /// The messages of a failed change, in English; the interface shows them through `tr`.
    static constexpr const char* kEnableFailed =
        "Launch at login could not be turned on: the autostart folder cannot be written.";
    static constexpr const char* kDisableFailed =
        "Launch at login could not be turned off: the autostart entry cannot be removed.";

    virtual ~LaunchAtLogin() = default;

    /// The registration as the system sees it now.
    virtual Status status() = 0;
    /// Registers (`enabled` true) or unregisters the application. False when that failed; `error` then
    /// holds the message for the user, in English (one of the two above).
    virtual bool setEnabled(bool enabled, QString* error = nullptr) = 0;
};

/// A change of the registration that failed, carrying the message for the user.
class LaunchAtLoginError : public std::exception
{
public:
    explicit LaunchAtLoginError(QString description)
        : m_description(std::move(description)), m_what(m_description.toUtf8())
    {}

    const QString& description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};

} // namespace lorvane
