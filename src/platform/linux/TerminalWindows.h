#pragma once

#include <QString>
#include <QStringList>

namespace lorvane::TerminalWindows {

/// The copy and paste keystrokes a window takes.
enum class EditShortcuts {
    /// Control+C and Control+V: every application that is not a terminal.
    control,
    /// Control+Shift+C and Control+Shift+V: terminals, which read Control+C as "interrupt the command".
    controlShift,
    /// None that can be sent: terminals of the xterm kind have no copy shortcut, and Control+Shift+C
    /// reaches their command as Control+C all the same.
    none,
};

/// The shortcuts of a window, known by its WM_CLASS (instance and class name) or by the file name of its
/// program, compared without case. `control` for a name that names no known terminal.
EditShortcuts byName(const QString& instanceName, const QString& className, const QString& program = {});

/// Whether the desktop entries in `applicationFolders` list `program` (the path of the window's program)
/// or the window's class as a "TerminalEmulator": an entry whose Exec or TryExec names the program, or
/// whose StartupWMClass or file name is the class.
bool listedAsTerminal(const QString& program, const QString& className, const QStringList& applicationFolders);

/// The shortcuts of a window: by its names first; a window of a program whose desktop entry calls it a
/// terminal emulator gets Control+Shift, the shortcut terminals share. Desktop entries are read once per
/// program and class.
EditShortcuts forWindow(const QString& instanceName, const QString& className, const QString& program);

} // namespace lorvane::TerminalWindows
