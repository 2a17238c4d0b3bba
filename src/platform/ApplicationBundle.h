#pragma once

#include <QString>
#include <QStringList>

/// The installed form of the running application: where it lives, which build it is and how to start it.
namespace lorvane::ApplicationBundle {

/// The folder that holds the running application and that an update replaces as a whole. Worked out at the
/// first call and kept, so it still names the installed place after the files were swapped underneath.
QString path();

/// The running application's build number as text, unparsed; empty when it cannot be told.
QString buildText();

/// The program and arguments that start the application kept in the bundle at `bundle`.
QStringList launchCommand(const QString& bundle);

/// Whether the running copy was put in place by the system's package manager, which then also installs the
/// next version; otherwise it was built and installed by hand, or runs from where it was built.
bool packaged();

} // namespace lorvane::ApplicationBundle
