#include "platform/LocalPeer.h"

#include <sys/socket.h>
#include <unistd.h>

namespace lorvane::LocalPeer {

bool isSameUser(qintptr socketDescriptor)
{
    // The kernel records the peer's credentials when the connection is made; the peer cannot forge them.
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (socketDescriptor < 0 ||
        ::getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == ::geteuid();
}

} // namespace lorvane::LocalPeer
