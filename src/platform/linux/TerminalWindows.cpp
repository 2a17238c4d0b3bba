#include "platform/linux/TerminalWindows.h"

#include <QStringList>

namespace lorvane::TerminalWindows {

bool isTerminal(const QString& instanceName, const QString& className)
{
    // Terminals whose copy and paste shortcuts are Control+Shift+C and V, by the names they give
    // themselves in WM_CLASS, compared without case. xterm and rxvt are not among them: they have no copy
    // shortcut, and Control+Shift+C reaches the command there as Control+C.
    static const QStringList terminals{QStringLiteral("gnome-terminal"),
                                       QStringLiteral("gnome-terminal-server"),
                                       QStringLiteral("org.gnome.console"),
                                       QStringLiteral("kgx"),
                                       QStringLiteral("org.gnome.ptyxis"),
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
                                       QStringLiteral("wezterm"),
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
                                       QStringLiteral("warp")};
    return terminals.contains(instanceName, Qt::CaseInsensitive) || terminals.contains(className, Qt::CaseInsensitive);
}

} // namespace lorvane::TerminalWindows
