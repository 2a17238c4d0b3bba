#pragma once

// What the updater's tests publish on the update host: the build that runs now, and where the manifest and the
// disk image are found.
#include "session/update/AppUpdate.h"

#include <QString>

namespace lorvane::test {

inline constexpr qint64 kRunningBuild = 100;
inline const QString kManifestPath = QString::fromLatin1(AppUpdate::kManifestPath);
inline const QString kImagePath = QStringLiteral("/desktop/Lorvane-2.0.dmg");

} // namespace lorvane::test
