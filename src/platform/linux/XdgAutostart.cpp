#include "platform/linux/XdgAutostart.h"

#include "core/Bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

Q_LOGGING_CATEGORY(lcAutostart, "app.lorvane.desktop.autostart")

namespace lorvane {

namespace {

// The user sees a fixed sentence the interface can translate; the path and the system's reason go to the log.
bool fail(QString* error, const char* message, const QString& detail)
{
    qCWarning(lcAutostart).noquote() << detail;
    if (error)
        *error = QString::fromLatin1(message);
    return false;
}

} // namespace

XdgAutostart::XdgAutostart(QString folder, QStringList command)
    : m_folder(std::move(folder)), m_command(std::move(command))
{
    if (m_folder.isEmpty())
        m_folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    if (m_command.isEmpty())
        m_command = {QCoreApplication::applicationFilePath()};
}

QString XdgAutostart::entryPath() const
{
    return m_folder + QLatin1Char('/') + QString::fromLatin1(kBundleIdentifier) + QStringLiteral(".desktop");
}

LaunchAtLogin::Status XdgAutostart::status()
{
    QFile file(entryPath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Status::notRegistered;
    QTextStream stream(&file);
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1String("Hidden=")) && line.mid(7).trimmed() == QLatin1String("true"))
            return Status::notRegistered;
    }
    return Status::enabled;
}

bool XdgAutostart::setEnabled(bool enabled, QString* error)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile entry(path);
        if (!entry.exists() || entry.remove())
            return true;
        return fail(error, kDisableFailed,
                    QStringLiteral("The autostart entry %1 could not be removed: %2").arg(path, entry.errorString()));
    }
    if (!QDir().mkpath(m_folder))
        return fail(error, kEnableFailed, QStringLiteral("The autostart folder %1 could not be made.").arg(m_folder));
    // Written beside the entry and renamed over it, so a failed write never leaves half an entry behind.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=Lorvane\nExec=%1\n"
                                             "X-GNOME-Autostart-enabled=true\n")
                                  .arg(execLine(m_command));
        file.write(entry.toUtf8());
        if (file.commit())
            return true;
    }
    return fail(error, kEnableFailed,
                QStringLiteral("The autostart entry %1 could not be written: %2").arg(path, file.errorString()));
}

QString XdgAutostart::execLine(const QStringList& command)
{
    // Every argument is quoted, so spaces and reserved characters need no case of their own; inside quotes
    // the format escapes ", `, $ and \ with a backslash, and the value as a whole escapes every backslash
    // once more. A literal % is written %%, since the launcher expands field codes.
    QStringList quoted;
    for (const QString& argument : command) {
        QString text;
        for (const QChar c : argument) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$'))
                text += QStringLiteral("\\\\") + c;
            else if (c == QLatin1Char('\\'))
                text += QStringLiteral("\\\\\\\\");
            else if (c == QLatin1Char('%'))
                text += QStringLiteral("%%");
            else if (c == QLatin1Char('\n'))
                text += QStringLiteral("\\n");
            else
                text += c;
        }
        quoted << QLatin1Char('"') + text + QLatin1Char('"');
    }
    // GLib looks the program up before it turns "%%" back into "%", so a program path with a "%" would never
    // be found and the entry would not start: env, which it finds, starts the program instead. (env would take
    // a path with "=" for a variable; such a path keeps the plain form.)
    if (!command.isEmpty() && command.first().contains(QLatin1Char('%')) && !command.first().contains(QLatin1Char('=')))
        quoted.prepend(QStringLiteral("env"));
    return quoted.join(QLatin1Char(' '));
}

} // namespace lorvane
