#include "platform/TemporaryFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane::TemporaryFolder {

QString userPrivate()
{
    // The shared temporary folder is writable by everyone, so the per-user folder may already exist as
    // someone else's folder or link; it is used only when it is a real folder of ours, closed to others.
    const QString path = QDir::tempPath() + QStringLiteral("/Lorvane-") + QString::number(::geteuid());
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return {};
    struct stat status
    {};
    if (::lstat(name.constData(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        return {};
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 && ::chmod(name.constData(), S_IRWXU) != 0)
        return {};
    return path;
}

bool isPrivate(const QString& path)
{
    struct stat status
    {};
    const QByteArray name = QFile::encodeName(path);
    return !path.isEmpty() && ::lstat(name.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid() && (status.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

} // namespace lorvane::TemporaryFolder
