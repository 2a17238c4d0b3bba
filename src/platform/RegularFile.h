#pragma once

#include <QByteArray>
#include <QString>

namespace lorvane::RegularFile {

/// How reading a file ended.
enum class Outcome {
    /// `bytes` holds the whole file.
    read,
    /// Nothing of that name.
    missing,
    /// Not a regular file: a folder, a device, a pipe or socket.
    notRegular,
    /// Larger than the limit, or giving more than its size said while being read: a file that grew, or a file
    /// of the kernel's (/proc/self/environ says 0 bytes), whose size says nothing of what reading it gives.
    tooLarge,
    /// Not readable, or failed while being read.
    failed,
};

struct Contents
{
    Outcome outcome = Outcome::failed;
    QByteArray bytes;
};

/// Reads the file at `path` whole when it is a regular file of at most `limit` bytes. The file is opened
/// first, without waiting (a pipe put in its place, or another program's lease on the file, cannot hang the
/// caller), and what was opened is then checked, so nothing can be swapped in between the check and the read;
/// at most `limit` + 1 bytes are read. A link is followed to what it names.
Contents read(const QString& path, qint64 limit);

} // namespace lorvane::RegularFile
