#pragma once

#include "platform/LaunchAtLogin.h"

#include <QStringList>

namespace lorvane {

/// A login item whose status a test sets. It records every registration call ("register", "unregister") and
/// fails them while `fails` is set, keeping its status then, as the desktop's does.
class FakeLaunchAtLogin final : public LaunchAtLogin
{
public:
    Status current = Status::notRegistered;
    bool fails = false;
    QStringList calls;

    Status status() override { return current; }

    bool setEnabled(bool enabled, QString* error = nullptr) override
    {
        calls << (enabled ? QStringLiteral("register") : QStringLiteral("unregister"));
        if (fails) {
            if (error)
                *error = QString::fromLatin1(enabled ? kEnableFailed : kDisableFailed);
            return false;
        }
        current = enabled ? Status::enabled : Status::notRegistered;
        return true;
    }
};

} // namespace lorvane
