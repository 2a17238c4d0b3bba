#pragma once

#include <QString>

namespace lorvane::TemporaryFolder {

/// A folder for temporary files that only the current user can enter (created with permissions 0700),
/// made on first use. Empty when it cannot be made or a folder of that name is not safely ours.
QString userPrivate();

} // namespace lorvane::TemporaryFolder
