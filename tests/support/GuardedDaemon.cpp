/*
 * Starts a test's FUSE daemon under a forked guard process and tracks it through the guard's pid
 * and the write end of a pipe, the lifeline. start() forks the guard, which forks and execs the
 * daemon, then blocks in poll until the lifeline reaches end of file or the daemon exits, kills
 * and reaps the daemon and exits with its code. mount() calls start() and polls for the mount to
 * appear, taking the daemon's log as the reason when none does; end() closes the lifeline and
 * reaps the guard.
 */
#include "support/GuardedDaemon.h"

#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

bool GuardedDaemon::start(const QStringList &arguments, const QString &log)
{
    // The byte arrays must outlive argv, whose pointers point into them, and are built before fork
    // so the child never has to allocate.
    std::vector<QByteArray> encoded;
    for (const QString &argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // O_CLOEXEC keeps the log and the pipe out of other children the test forks meanwhile; dup2
    // onto 0, 1 and 2 in the guard clears the flag on those copies.
    const int output = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int ends[2];
    if (output < 0 || ::pipe2(ends, O_CLOEXEC) != 0) {
        if (output >= 0)
            ::close(output);
        return false;
    }
    const pid_t guard = ::fork();
    if (guard == 0) {
        // Only async-signal-safe calls here: the test may run threads. A
        // session of its own keeps a signal to the test's process group from
        // hitting the daemon before the test.
        ::setsid();
        // Closed by name too: on a kernel without close_range the guard would
        // hold the lifeline open itself and never see it close.
        ::close(ends[1]);
        ::dup2(ends[0], 0);
        ::dup2(output, 1);
        ::dup2(output, 2);
        // When pipe2 handed out fd 0 itself, dup2 onto 0 did nothing, and closing fd 0 would drop
        // the lifeline.
        if (ends[0] > 2)
            ::close(ends[0]);
        ::close_range(3, ~0U, 0);
        const pid_t daemon = ::fork();
        if (daemon == 0) {
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (daemon < 0)
            ::_exit(1);
        // The lifeline on stdin turns readable at end of file once every write end is closed; the
        // daemon's pidfd turns readable when it exits. A failed pidfd_open leaves -1, which poll
        // ignores.
        pollfd waits[2] = {{0, POLLIN, 0}, {int(::syscall(SYS_pidfd_open, daemon, 0)), POLLIN, 0}};
        // Only an interrupted poll is retried; any other error falls through to the kill.
        while (::poll(waits, 2, -1) < 0 && errno == EINTR) {
        }
        ::kill(daemon, SIGKILL);
        // The guard exits with the daemon's exit code, so 127 when exec failed; a death by signal
        // gives 1.
        int status = 0;
        ::waitpid(daemon, &status, 0);
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 1);
    }
    // Saved before close can overwrite it, so the caller's strerror reports the fork failure.
    const int error = errno;
    ::close(output);
    ::close(ends[0]);
    if (guard < 0) {
        ::close(ends[1]);
        errno = error;
        return false;
    }
    m_guard = guard;
    m_lifeline = ends[1];
    return true;
}

bool GuardedDaemon::mount(const QStringList &arguments, const QString &log, const QString &mountPoint, QString *why)
{
    // Stops any earlier daemon so its pid and lifeline are not overwritten.
    end();
    if (!start(arguments, log)) {
        *why = QStringLiteral("starting ") + arguments.value(0) + QStringLiteral(": ")
            + QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(log);
        return false;
    }
    bool guardEnded = false;
    // Checks every 20 ms for up to 30 s, and stops early once the guard has been reaped, as when
    // exec failed.
    for (const QDeadlineTimer deadline(30000); !isMountPoint(mountPoint) && !guardEnded && !deadline.hasExpired();) {
        guardEnded = ::waitpid(m_guard, nullptr, WNOHANG) == m_guard;
        ::usleep(20 * 1000);
    }
    if (!guardEnded && isMountPoint(mountPoint))
        return true;
    // A guard already reaped by WNOHANG must not be waited on again in end(), so only its lifeline
    // is closed and the pid cleared.
    if (guardEnded) {
        ::close(m_lifeline);
        m_guard = -1;
    }
    // With the guard alive but nothing mounted, this kills the daemon before its log is read.
    end();
    QFile output(log);
    output.open(QIODevice::ReadOnly);
    *why = QString::fromLocal8Bit(output.read(4096)).trimmed();
    // Only the log's first 4096 bytes are kept; an empty log falls back to naming which of the two
    // ways it failed.
    if (why->isEmpty())
        *why = guardEnded ? QStringLiteral("it ended without a word") : QStringLiteral("nothing was mounted within 30 s");
    output.remove();
    return false;
}

void GuardedDaemon::end()
{
    // Closing the lifeline wakes the guard's poll; the blocking waitpid returns once the guard has
    // killed and reaped the daemon.
    if (m_guard < 0)
        return;
    ::close(m_lifeline);
    ::waitpid(m_guard, nullptr, 0);
    m_guard = -1;
}

bool isMountPoint(const QString &path)
{
    struct stat inside, above;
    // For "/" itself, "/.." is "/" again, so the devices match and the result is false.
    return ::stat(QFile::encodeName(path).constData(), &inside) == 0
        && ::stat(QFile::encodeName(path + QStringLiteral("/..")).constData(), &above) == 0
        && inside.st_dev != above.st_dev;
}

bool unmountRetrying(const QString &mountPoint)
{
    const QByteArray place = QFile::encodeName(mountPoint);
    // Up to 50 tries 100 ms apart, about 5 s; then a lazy detach takes it out of the tree anyway,
    // and false says plain unmounting never worked.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::umount(place.constData()) == 0)
            return true;
        ::usleep(100 * 1000);
    }
    ::umount2(place.constData(), MNT_DETACH);
    return false;
}
