#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A FUSE daemon of a test, run in the foreground as the grandchild of a guard
// that waits until either the daemon ends or the guard's lifeline closes,
// then kills the daemon, reaps it and ends too. The order matters: when the
// daemon is the last process in its namespace and dies, the kernel unmounts
// while the daemon is still bound to the drive and waits for the daemon's own
// answer forever. With the guard still there, the daemon goes first, and the
// unmount that follows finds its connection closed. The lifeline closes on
// end(), or when the test program dies.
class GuardedDaemon
{
public:
    GuardedDaemon() = default;
    ~GuardedDaemon() { end(); }
    GuardedDaemon(const GuardedDaemon &) = delete;
    GuardedDaemon &operator=(const GuardedDaemon &) = delete;

    // Runs `arguments` (the program first), its output going to `log`, and
    // waits up to 30 s for it to mount `mountPoint`. False, the daemon ended
    // and why in `why` (its own words when it said any), when it did not.
    bool mount(const QStringList &arguments, const QString &log, const QString &mountPoint, QString *why);
    // Ends the daemon, if it runs, and waits for it.
    void end();

private:
    bool start(const QStringList &arguments, const QString &log);

    pid_t m_guard = -1;
    int m_lifeline = -1;
};

// Whether `path` is the top of a mount: its device differs from its parent's.
bool isMountPoint(const QString &path);
// Unmounts `mountPoint`, retrying while a FUSE drive is still busy for a
// moment after its last file closed, then detaching it; false in that case.
bool unmountRetrying(const QString &mountPoint);
