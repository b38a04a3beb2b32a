#include "support/FuseView.h"

#include "support/MountNamespace.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

FuseView::FuseView(Tool tool, const QString &folder, const QString &place, const QStringList &options)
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
    // Beside the mount point, so the view does not show it.
    const QString log = QFileInfo(place).absolutePath() + QStringLiteral("/.") + QFileInfo(place).fileName()
        + QStringLiteral(".fuse.log");
    // -f: in the foreground, as the guard's child.
    QStringList arguments{program, QStringLiteral("-f")};
    if (!options.isEmpty())
        arguments << QStringLiteral("-o") << options.join(QLatin1Char(','));
    m_mounted = m_daemon.mount(arguments << folder << m_place, log, m_place, &m_whyNot);
    if (!m_mounted)
        m_whyNot = QStringLiteral("%1 could not mount: ").arg(name) + m_whyNot;
    QFile::remove(log);
}

FuseView::~FuseView()
{
    if (m_mounted)
        unmountRetrying(m_place);
    m_daemon.end();
}
