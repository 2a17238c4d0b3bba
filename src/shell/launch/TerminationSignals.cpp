#include "shell/launch/TerminationSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <mutex>
#include <chrono>
#include <csignal>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTermination, "app.lorvane.desktop.termination")

namespace lorvane {

namespace {

int g_pipe[2] = {-1, -1};
/// The watchdog's own pipe, open for the life of the process: a signal byte arms it, a zero byte disarms it.
int g_watch[2] = {-1, -1};
std::once_flag g_watchdogStarted;

void onSignal(int signal)
{
    // Only what is safe in a signal handler: two writes, errno kept.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    if (g_watch[1] >= 0)
        written = ::write(g_watch[1], &byte, 1);
    errno = saved;
}

unsigned char readByte(int fd)
{
    unsigned char byte = 0;
    while (::read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    return byte;
}

/// Waits for a termination signal, then for the window to quit. A window that does not come to it within the
/// grace period (busy or hung in its event loop) would keep the process alive against the person's or the
/// session's wish: the process then ends the way it would without a handler, by the signal itself. What was
/// saved before stays on disk; saves replace files whole, so none is left half written.
void watchdog()
{
    for (;;) {
        const unsigned char signal = readByte(g_watch[0]);
        if (signal == 0)
            continue;
        const auto deadline = std::chrono::steady_clock::now() + TerminationSignals::kGracePeriod;
        bool disarmed = false;
        while (!disarmed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd watched{g_watch[0], POLLIN, 0};
            if (::poll(&watched, 1, static_cast<int>(left.count())) > 0 && readByte(g_watch[0]) == 0)
                disarmed = true;
        }
        if (disarmed)
            continue;
        ::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
        ::_exit(128 + signal);
    }
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    if (g_pipe[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_pipe) != 0) {
        qCWarning(lcTermination) << "termination signals cannot be watched";
        return;
    }
    ::fcntl(g_pipe[1], F_SETFL, ::fcntl(g_pipe[1], F_GETFL) | O_NONBLOCK);
    std::call_once(g_watchdogStarted, [] {
        if (::pipe2(g_watch, O_CLOEXEC) != 0) {
            qCWarning(lcTermination) << "a hung window cannot be ended by a termination signal";
            g_watch[0] = g_watch[1] = -1;
            return;
        }
        ::fcntl(g_watch[1], F_SETFL, ::fcntl(g_watch[1], F_GETFL) | O_NONBLOCK);
        std::thread(watchdog).detach();
    });
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        if (::read(g_pipe[0], &byte, 1) == 1)
            Q_EMIT terminationRequested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    // The terminal or session the program was started from going away: quit and save like the others.
    ::sigaction(SIGHUP, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    delete m_notifier;
    // The watchdog stays armed: the window has quit, but the process has not ended yet.
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::disarm()
{
    if (g_watch[1] >= 0) {
        const unsigned char disarm = 0;
        [[maybe_unused]] const ssize_t written = ::write(g_watch[1], &disarm, 1);
    }
}

} // namespace lorvane
