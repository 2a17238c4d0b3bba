#pragma once

#include <QKeyCombination>
#include <QObject>

namespace lorvane {

/// One system-wide shortcut: pressed anywhere on the desktop, it reaches this application even when
/// another one has the keyboard. Main thread only.
class GlobalHotKey : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        registered,
        /// Another application holds this combination.
        inUse,
        /// The combination cannot be grabbed here (no such key, no desktop that supports it).
        failed,
    };

    using QObject::QObject;

    /// Grabs `keys` in place of the combination held so far, which is released first, whatever the outcome.
    virtual Result registerKeys(QKeyCombination keys) = 0;
    /// Releases the combination; nothing when none is held.
    virtual void unregisterKeys() = 0;

Q_SIGNALS:
    /// The combination was pressed.
    void activated();
};

} // namespace lorvane
