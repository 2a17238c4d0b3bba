#pragma once

#include <QtGlobal>

namespace lorvane::LocalPeer {

/// Whether the process at the other end of a connected local socket runs as the same user as this one.
/// False when the system cannot tell.
bool isSameUser(qintptr socketDescriptor);

} // namespace lorvane::LocalPeer
