#include "platform/FileSwap.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace lorvane::FileSwap {

bool exchange(const QString& first, const QString& second, QString* error)
{
    const QByteArray from = QFile::encodeName(first);
    const QByteArray to = QFile::encodeName(second);
    // RENAME_EXCHANGE swaps both directory entries atomically; a plain rename would need a moment in which
    // one of the names is missing.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace lorvane::FileSwap
