/*
 * Bind-mounts a folder at a second place for as long as the object lives, only as root and in a
 * mount namespace of its own; otherwise nothing is mounted and m_whyNot says why.
 */
#include "support/BindMount.h"

#include "support/MountNamespace.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

BindMount::BindMount(const QString &folder, const QString &secondPlace)
    : m_place(secondPlace)
{
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("a bind mount needs root");
        return;
    }
    if (!MountNamespace::isOwn(&m_whyNot))
        return;
    QDir().mkpath(m_place);
    if (::mount(QFile::encodeName(folder).constData(), QFile::encodeName(m_place).constData(), nullptr, MS_BIND,
                nullptr)
        != 0) {
        m_whyNot = QStringLiteral("mount --bind was refused: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

BindMount::~BindMount()
{
    // m_mounted is set only after mount() succeeded, so a refused or skipped mount leaves nothing
    // to undo.
    if (!m_mounted)
        return;
    // The drive below may still be busy for a moment; detach it then.
    if (::umount(QFile::encodeName(m_place).constData()) != 0)
        ::umount2(QFile::encodeName(m_place).constData(), MNT_DETACH);
}
