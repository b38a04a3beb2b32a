/*
 * Mounts bindfs or mergerfs on `place` as a foreground daemon kept by GuardedDaemon. With
 * daemonsOwn, the command is wrapped in unshare and a small shell script that bind-mounts each
 * (folder, place) pair and then execs the tool. In that case `place` is first bound onto itself
 * and made shared, so the daemon's mount propagates back into this namespace. The destructor
 * unmounts the view, ends the daemon, then removes the self-bind.
 */
#include "support/FuseView.h"

#include "support/MountNamespace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

FuseView::FuseView(Tool tool, const QString &folder, const QString &place, const QStringList &options,
                   const QList<std::pair<QString, QString>> &daemonsOwn)
    : m_place(place)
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
    QStringList arguments;
    if (!daemonsOwn.isEmpty()) {
        // This program runs threads and cannot move into another namespace:
        // the daemon moves instead, through unshare, keeping the propagation of
        // the mounts it copies, so that its mount on the shared place comes back.
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        if (unshare.isEmpty()) {
            m_whyNot = QStringLiteral("unshare (Debian package util-linux) is not installed");
            return;
        }
        const QByteArray at = QFile::encodeName(m_place);
        // Binding the place onto itself makes it a mount point, which MS_SHARED requires.
        // m_sharedPlace is set at once so the destructor undoes the bind even when sharing fails.
        if (::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
            m_whyNot = QStringLiteral("binding the mount point onto itself was refused: ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        m_sharedPlace = true;
        if (::mount(nullptr, at.constData(), nullptr, MS_SHARED, nullptr) != 0) {
            m_whyNot = QStringLiteral("sharing the mount point was refused: ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        // The script bind-mounts "$1" on "$2" pair by pair until it reaches "--", exiting 1 on any
        // failure. It then execs the tool in place of the shell. For example, "a b -- bindfs -f x
        // y" runs mount --bind a b, then bindfs -f x y. "sh" fills $0.
        arguments << unshare << QStringLiteral("-m") << QStringLiteral("--propagation") << QStringLiteral("unchanged")
                  << QStringLiteral("--") << QStringLiteral("/bin/sh") << QStringLiteral("-c")
                  << QStringLiteral("while [ \"$1\" != -- ]; do mount --bind -- \"$1\" \"$2\" || exit 1; shift 2; "
                                    "done; shift; exec \"$@\"")
                  << QStringLiteral("sh");
        for (const auto &[own, ownPlace] : daemonsOwn) {
            QDir().mkpath(ownPlace);
            arguments << own << ownPlace;
        }
        arguments << QStringLiteral("--");
    }
    // Beside the mount point, so the view does not show it.
    const QString log = QFileInfo(place).absolutePath() + QStringLiteral("/.") + QFileInfo(place).fileName()
        + QStringLiteral(".fuse.log");
    // -f: in the foreground, as the guard's child.
    arguments << program << QStringLiteral("-f");
    if (!options.isEmpty())
        arguments << QStringLiteral("-o") << options.join(QLatin1Char(','));
    // The tool takes the source folder, then the mount point, as its last two arguments.
    m_mounted = m_daemon.mount(arguments << folder << m_place, log, m_place, &m_whyNot);
    if (!m_mounted)
        m_whyNot = QStringLiteral("%1 could not mount: ").arg(name) + m_whyNot;
    QFile::remove(log);
}

FuseView::~FuseView()
{
    // The view is unmounted before its daemon ends. The self-bind is unmounted last, once the view
    // on top of it is gone.
    if (m_mounted)
        unmountRetrying(m_place);
    m_daemon.end();
    if (m_sharedPlace)
        unmountRetrying(m_place);
}
