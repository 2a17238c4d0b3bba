#pragma once

// Another program's write lease on a file, as a program holds one while it writes: whoever opens the file then
// waits, for as long as the kernel's lease-break time (45 s), unless it opens without waiting.
#include <QFile>
#include <QString>

#include <atomic>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace lorvane::test {

class FileLease
{
public:
    explicit FileLease(const QString& path)
    {
        // The holder is told of every open that breaks the lease by SIGIO, which would end the test.
        std::signal(SIGIO, SIG_IGN);
        m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileLease() { release(); }
    FileLease(const FileLease&) = delete;
    FileLease& operator=(const FileLease&) = delete;

    bool isHeld() const { return m_fd >= 0; }

    /// Gives the lease up, letting whoever waits for the file go on; any thread may call it.
    void release()
    {
        if (const int fd = m_fd.exchange(-1); fd >= 0) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            ::close(fd);
        }
    }

private:
    std::atomic<int> m_fd{-1};
};

} // namespace lorvane::test
