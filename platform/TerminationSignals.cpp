#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <iterator>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace TerminationSignals {

#ifdef Q_OS_UNIX
namespace {

constexpr int Handled[] = {SIGTERM, SIGINT, SIGHUP};

// The handler only writes a byte into this pipe (write is safe in a signal
// handler); the event loop reads it and does the rest.
int s_pipe[2] = {-1, -1};
QSocketNotifier *s_notifier = nullptr;
std::function<void()> s_end;
// What each signal did before the program took it over, to give back later.
struct sigaction s_previous[std::size(Handled)];
bool s_taken[std::size(Handled)] = {};

void onSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &byte, 1);
    errno = saved;
}

bool openPipe()
{
    if (s_pipe[0] >= 0)
        return true;
    if (::pipe(s_pipe) != 0)
        return false;
    for (int fd : s_pipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A full pipe already says "end": a further byte may be dropped.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void drainPipe()
{
    char bytes[64];
    while (::read(s_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

} // namespace

void handle(std::function<void()> end)
{
    if (!openPipe())
        return;
    s_end = std::move(end);
    if (!s_notifier) {
        s_notifier = new QSocketNotifier(s_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(s_notifier, &QSocketNotifier::activated, [] {
            drainPipe();
            if (s_end)
                s_end();
        });
        QObject::connect(s_notifier, &QObject::destroyed, [] { s_notifier = nullptr; });
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(Handled); ++i) {
        if (s_taken[i])
            continue;
        struct sigaction previous = {};
        // A signal ignored when the program started stays ignored: nohup
        // ignores SIGHUP, a shell ignores SIGINT in a background job.
        if (::sigaction(Handled[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(Handled[i], &action, &s_previous[i]) == 0)
            s_taken[i] = true;
    }
}

void restore()
{
    for (std::size_t i = 0; i < std::size(Handled); ++i) {
        if (s_taken[i])
            ::sigaction(Handled[i], &s_previous[i], nullptr);
        s_taken[i] = false;
    }
    s_end = {};
    if (s_pipe[0] >= 0)
        drainPipe();
}

#else

// Windows sends a windowed program no such signals; at a logout Qt asks its
// windows to close.
void handle(std::function<void()> end)
{
    Q_UNUSED(end);
}

void restore()
{
}

#endif

} // namespace TerminationSignals
