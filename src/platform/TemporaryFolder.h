#pragma once

#include <QString>

namespace lorvane::TemporaryFolder {

/// A folder for temporary files that only the current user can enter (created with permissions 0700),
/// made on first use. Empty when it cannot be made or a folder of that name is not safely ours.
QString userPrivate();

/// Whether `path` is a real folder (not a link) of the current user that nobody else may enter or change.
bool isPrivate(const QString& path);

} // namespace lorvane::TemporaryFolder
