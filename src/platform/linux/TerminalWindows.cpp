#include "platform/linux/TerminalWindows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace lorvane::TerminalWindows {

namespace {

// Terminals whose copy and paste shortcuts are Control+Shift+C and V, by the names they give themselves
// in WM_CLASS or their program's file name.
const QStringList& shiftedTerminals()
{
    static const QStringList names{QStringLiteral("gnome-terminal"),
                                   QStringLiteral("gnome-terminal-server"),
                                   QStringLiteral("org.gnome.console"),
                                   QStringLiteral("kgx"),
                                   QStringLiteral("org.gnome.ptyxis"),
                                   QStringLiteral("ptyxis"),
                                   QStringLiteral("konsole"),
                                   QStringLiteral("org.kde.konsole"),
                                   QStringLiteral("yakuake"),
                                   QStringLiteral("xfce4-terminal"),
                                   QStringLiteral("mate-terminal"),
                                   QStringLiteral("lxterminal"),
                                   QStringLiteral("qterminal"),
                                   QStringLiteral("terminator"),
                                   QStringLiteral("tilix"),
                                   QStringLiteral("com.gexperts.tilix"),
                                   QStringLiteral("guake"),
                                   QStringLiteral("tilda"),
                                   QStringLiteral("sakura"),
                                   QStringLiteral("terminology"),
                                   QStringLiteral("kitty"),
                                   QStringLiteral("alacritty"),
                                   QStringLiteral("foot"),
                                   QStringLiteral("footclient"),
                                   QStringLiteral("wezterm"),
                                   QStringLiteral("wezterm-gui"),
                                   QStringLiteral("org.wezfurlong.wezterm"),
                                   QStringLiteral("st"),
                                   QStringLiteral("st-256color"),
                                   QStringLiteral("cool-retro-term"),
                                   QStringLiteral("deepin-terminal"),
                                   QStringLiteral("io.elementary.terminal"),
                                   QStringLiteral("termite"),
                                   QStringLiteral("contour"),
                                   QStringLiteral("ghostty"),
                                   QStringLiteral("com.mitchellh.ghostty"),
                                   QStringLiteral("tabby"),
                                   QStringLiteral("hyper"),
                                   QStringLiteral("cosmic-term"),
                                   QStringLiteral("com.system76.cosmicterm"),
                                   QStringLiteral("warp"),
                                   QStringLiteral("dev.warp.warp"),
                                   QStringLiteral("zutty"),
                                   QStringLiteral("rio"),
                                   QStringLiteral("blackbox"),
                                   QStringLiteral("com.raggesilver.blackbox"),
                                   QStringLiteral("roxterm"),
                                   QStringLiteral("terminal"),
                                   QStringLiteral("x-terminal-emulator"),
                                   QStringLiteral("lxqt-terminal"),
                                   QStringLiteral("termit"),
                                   QStringLiteral("lilyterm"),
                                   QStringLiteral("evilvte"),
                                   QStringLiteral("extraterm"),
                                   QStringLiteral("germinal"),
                                   QStringLiteral("kermit"),
                                   QStringLiteral("wayst"),
                                   QStringLiteral("terminus")};
    return names;
}

// Terminals of the xterm kind: no copy shortcut, and Control+Shift+C sends the same interrupt as
// Control+C. Nothing can be copied from them by keystroke.
const QStringList& unshortcutTerminals()
{
    static const QStringList names{
        QStringLiteral("xterm"),      QStringLiteral("uxterm"),     QStringLiteral("lxterm"),
        QStringLiteral("koi8rxterm"), QStringLiteral("urxvt"),      QStringLiteral("urxvtc"),
        QStringLiteral("urxvtd"),     QStringLiteral("rxvt"),       QStringLiteral("rxvt-unicode"),
        QStringLiteral("rxvt-xpm"),   QStringLiteral("rxvt-xterm"), QStringLiteral("eterm"),
        QStringLiteral("aterm"),      QStringLiteral("kterm"),      QStringLiteral("mlterm"),
        QStringLiteral("9term"),      QStringLiteral("wterm"),      QStringLiteral("xvt"),
        QStringLiteral("pterm")};
    return names;
}

/// The program an Exec or TryExec value starts: its first word, quotes taken off.
QString execProgram(const QString& exec)
{
    const QString text = exec.trimmed();
    if (!text.startsWith(QLatin1Char('"')))
        return text.section(QLatin1Char(' '), 0, 0);
    QString program;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            program += text.at(++i);
        } else if (c == QLatin1Char('"')) {
            break;
        } else {
            program += c;
        }
    }
    return program;
}

bool namesProgram(const QString& exec, const QString& program)
{
    const QString named = execProgram(exec);
    if (named.isEmpty() || program.isEmpty())
        return false;
    if (named.contains(QLatin1Char('/'))) {
        const QString canonical = QFileInfo(named).canonicalFilePath();
        return !canonical.isEmpty() && canonical == QFileInfo(program).canonicalFilePath();
    }
    return named == QFileInfo(program).fileName();
}

} // namespace

EditShortcuts byName(const QString& instanceName, const QString& className, const QString& program)
{
    const QString programName = program.isEmpty() ? QString() : QFileInfo(program).fileName();
    const auto named = [&](const QStringList& names) {
        for (const QString& name : {instanceName, className, programName}) {
            if (!name.isEmpty() && names.contains(name, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };
    if (named(unshortcutTerminals()))
        return EditShortcuts::none;
    if (named(shiftedTerminals()))
        return EditShortcuts::controlShift;
    return EditShortcuts::control;
}

bool listedAsTerminal(const QString& program, const QString& className, const QStringList& applicationFolders)
{
    for (const QString& folder : applicationFolders) {
        QDir dir(folder);
        const QStringList entries = dir.entryList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Readable);
        for (const QString& entry : entries) {
            QFile file(dir.filePath(entry));
            // Desktop entries are a few kilobytes; anything far larger is not one.
            if (file.size() > 256 * 1024 || !file.open(QIODevice::ReadOnly))
                continue;
            bool inMainGroup = false;
            bool terminal = false;
            bool matches = !className.isEmpty() &&
                           QFileInfo(entry).completeBaseName().compare(className, Qt::CaseInsensitive) == 0;
            for (const QByteArray& raw : file.readAll().split('\n')) {
                const QString line = QString::fromUtf8(raw).trimmed();
                if (line.startsWith(QLatin1Char('['))) {
                    inMainGroup = line == QLatin1String("[Desktop Entry]");
                    continue;
                }
                if (!inMainGroup)
                    continue;
                const qsizetype equals = line.indexOf(QLatin1Char('='));
                if (equals <= 0)
                    continue;
                const QString key = line.left(equals).trimmed();
                const QString value = line.mid(equals + 1).trimmed();
                if (key == QLatin1String("Categories"))
                    terminal = value.split(QLatin1Char(';')).contains(QLatin1String("TerminalEmulator"));
                else if (key == QLatin1String("Exec") || key == QLatin1String("TryExec"))
                    matches = matches || namesProgram(value, program);
                else if (key == QLatin1String("StartupWMClass"))
                    matches = matches || (!className.isEmpty() && value.compare(className, Qt::CaseInsensitive) == 0);
            }
            if (matches && terminal)
                return true;
        }
    }
    return false;
}

EditShortcuts forWindow(const QString& instanceName, const QString& className, const QString& program)
{
    const EditShortcuts named = byName(instanceName, className, program);
    if (named != EditShortcuts::control)
        return named;
    // A terminal the names do not know: Control+Shift is what terminals share, and Control+C would
    // interrupt the user's command.
    static QHash<QString, bool> listed;
    const QString key = program + QLatin1Char('\n') + className;
    auto found = listed.constFind(key);
    if (found == listed.constEnd())
        found = listed.insert(
            key, listedAsTerminal(program, className,
                                  QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)));
    return *found ? EditShortcuts::controlShift : EditShortcuts::control;
}

} // namespace lorvane::TerminalWindows
