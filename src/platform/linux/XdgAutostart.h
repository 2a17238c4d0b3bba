#pragma once

#include "platform/LaunchAtLogin.h"

#include <QStringList>

namespace lorvane {

/// Launch at login on a freedesktop.org desktop: an autostart entry "<bundle identifier>.desktop" in the
/// user's autostart folder. An entry the user switched off (Hidden=true) counts as not registered, and
/// registering replaces it. Desktops approve nothing, so `requiresApproval` never comes up.
class XdgAutostart final : public LaunchAtLogin
{
public:
    /// `folder` empty means "$XDG_CONFIG_HOME/autostart"; `command` empty means this program.
    explicit XdgAutostart(QString folder = {}, QStringList command = {});

    Status status() override;
    bool setEnabled(bool enabled, QString* error = nullptr) override;

    /// The entry's file.
    QString entryPath() const;
    /// The Exec value that runs `command`, each argument quoted as the desktop entry format asks.
    static QString execLine(const QStringList& command);

private:
    QString m_folder;
    QStringList m_command;
};

} // namespace lorvane
