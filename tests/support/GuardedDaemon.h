#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A FUSE daemon of a test, run in the foreground under a guard process.
namespace GuardedDaemon {

// Runs `arguments` (the program first) as the grandchild of a guard that waits
// until either the daemon ends or `*lifeline` closes, then kills the daemon,
// reaps it and ends too. The order matters: when the daemon is the last
// process in its namespace and dies, the kernel unmounts while the daemon is
// still bound to the drive and waits for the daemon's own answer forever.
// With the guard still there, the daemon goes first, and the unmount that
// follows finds its connection closed. The daemon's output goes to `log`.
// Returns the guard's pid, or -1 with errno set.
pid_t start(const QStringList &arguments, const QString &log, int *lifeline);

// Whether `path` is the top of a mount: its device differs from its parent's.
bool isMountPoint(const QString &path);

} // namespace GuardedDaemon
