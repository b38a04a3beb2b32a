#include "support/MountNamespace.h"

#include "support/ThisProgram.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

namespace {
bool entered = false;
QString refusal = QStringLiteral("this test program did not ask for a mount namespace of its own");
} // namespace

namespace MountNamespace {

void enter()
{
    if (entered)
        return;
    // unshare() would move the calling thread alone and leave the others,
    // the watchdog's among them, among the system's mounts.
    if (QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() != 1) {
        refusal = QStringLiteral("the program already runs threads when it asks for a mount namespace of its own");
        return;
    }
    ThisProgram::noteFile();
    if (::unshare(CLONE_NEWNS) != 0) {
        refusal = QStringLiteral("unshare(CLONE_NEWNS) was refused: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // The copy starts out sharing with the system's mounts in both directions.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        // A chroot into a plain folder has no mount at its root.
        const bool noMountAtRoot = errno == EINVAL;
        refusal = QStringLiteral("making the mounts private was refused: ")
            + QString::fromLocal8Bit(std::strerror(errno))
            + (noMountAtRoot ? QStringLiteral(" (the root is no mount point, as in a chroot into a folder)") : QString());
        return;
    }
    entered = true;
}

bool isOwn(QString *why)
{
    if (!entered && why)
        *why = refusal;
    return entered;
}

} // namespace MountNamespace
