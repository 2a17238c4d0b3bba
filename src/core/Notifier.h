#pragma once

#include <QObject>
#include <QString>

namespace lorvane {

/// The application-wide notifications: one object, observed by anyone with no sender filter. Any thread may
/// emit; observers on the GUI thread are called there.
class Notifier final : public QObject
{
    Q_OBJECT

public:
    static Notifier& instance();

Q_SIGNALS:
    /// "LorvaneShortcutChanged": the settings wrote the "hotkey" preference; the shell registers the global
    /// hot key again.
    void shortcutChanged();
    /// "LorvaneLanguageChanged": the interface language changed; the shell re-titles its menus and windows.
    void languageChanged();
    /// A preference was written or removed (`Preferences`' key constants), whether or not its value differs.
    void preferenceChanged(const QString& key);

private:
    Notifier() = default;
};

} // namespace lorvane
