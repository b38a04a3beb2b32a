#include "support/FuseView.h"

#include "support/GuardedDaemon.h"
#include "support/MountNamespace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

FuseView::FuseView(Tool tool, const QString &folder, const QString &place)
    : m_place(place)
    , m_log(QFileInfo(place).absolutePath() + QStringLiteral("/.") + QFileInfo(place).fileName()
            + QStringLiteral(".fuse.log"))
{
    const QString name = tool == Tool::Bindfs ? QStringLiteral("bindfs") : QStringLiteral("mergerfs");
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("a FUSE view through %1 is mounted here only as root").arg(name);
        return;
    }
    if (!MountNamespace::isOwn(&m_whyNot))
        return;
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) {
        m_whyNot = QStringLiteral("%1 (Debian package %1) is not installed").arg(name);
        return;
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = QStringLiteral("this machine has no /dev/fuse");
        return;
    }
    QDir().mkpath(m_place);
    // -f: in the foreground, as the guard's child.
    m_guard = GuardedDaemon::start({program, QStringLiteral("-f"), folder, m_place}, m_log, &m_lifeline);
    if (m_guard < 0) {
        m_whyNot = QStringLiteral("starting %1: %2").arg(name, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
    bool guardEnded = false;
    for (const QDeadlineTimer deadline(30000);
         !GuardedDaemon::isMountPoint(m_place) && !guardEnded && !deadline.hasExpired();) {
        guardEnded = ::waitpid(m_guard, nullptr, WNOHANG) == m_guard;
        ::usleep(20 * 1000);
    }
    if (!guardEnded && GuardedDaemon::isMountPoint(m_place)) {
        m_mounted = true;
        return;
    }
    if (guardEnded) {
        ::close(m_lifeline);
        m_guard = -1;
    }
    endDaemon();
    QFile output(m_log);
    output.open(QIODevice::ReadOnly);
    m_whyNot = QStringLiteral("%1 could not mount: ").arg(name) + QString::fromLocal8Bit(output.read(4096)).trimmed();
    output.remove();
}

FuseView::~FuseView()
{
    if (m_mounted) {
        // A FUSE drive can stay busy for a moment after its last file closes.
        bool unmounted = false;
        for (int attempt = 0; attempt < 50 && !unmounted; ++attempt) {
            unmounted = ::umount(QFile::encodeName(m_place).constData()) == 0;
            if (!unmounted)
                ::usleep(100 * 1000);
        }
        if (!unmounted)
            ::umount2(QFile::encodeName(m_place).constData(), MNT_DETACH);
    }
    endDaemon();
    QFile::remove(m_log);
}

void FuseView::endDaemon()
{
    if (m_guard < 0)
        return;
    ::close(m_lifeline);
    ::waitpid(m_guard, nullptr, 0);
    m_guard = -1;
}
