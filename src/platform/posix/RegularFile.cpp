#include "platform/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane::RegularFile {

namespace {

/// Closes the descriptor when the read ends, whichever way.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Contents read(const QString& path, qint64 limit)
{
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer; O_NOCTTY: a terminal named
    // here never becomes the program's controlling terminal.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return {errno == ENOENT || errno == ENOTDIR ? Outcome::missing : Outcome::failed, {}};
    struct stat status = {};
    if (::fstat(file.get(), &status) != 0)
        return {Outcome::failed, {}};
    if (!S_ISREG(status.st_mode))
        return {Outcome::notRegular, {}};
    if (status.st_size > limit)
        return {Outcome::tooLarge, {}};
    // Not waiting was for the open only: the reads below wait for their bytes, never ending short with EAGAIN.
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return {Outcome::failed, {}};

    // One byte more than the size tells a file that gives more than it said.
    const qint64 size = status.st_size;
    QByteArray bytes;
    bytes.resize(static_cast<qsizetype>(size) + 1);
    qsizetype total = 0;
    while (total < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {Outcome::failed, {}};
        if (got == 0)
            break;
        total += got;
    }
    if (total > size)
        return {Outcome::tooLarge, {}};
    bytes.truncate(total);
    return {Outcome::read, std::move(bytes)};
}

} // namespace lorvane::RegularFile
