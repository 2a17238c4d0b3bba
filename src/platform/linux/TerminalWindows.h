#pragma once

#include <QString>

namespace lorvane::TerminalWindows {

/// Whether a window with this WM_CLASS (instance and class name) is a terminal emulator. Terminals read
/// Control+C as "interrupt the running command" and take Control+Shift+C and Control+Shift+V for copy
/// and paste.
bool isTerminal(const QString& instanceName, const QString& className);

} // namespace lorvane::TerminalWindows
