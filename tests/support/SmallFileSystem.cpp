/*
 * Mounts a size-limited tmpfs with the mount command, only as root and only in the program's own
 * mount namespace, and fills it until writes hit ENOSPC. The folder is kept after a successful
 * mount so the destructor can unmount it; fill() writes into that folder, so mount() must have
 * succeeded first.
 */
#include "support/SmallFileSystem.h"

#include "support/MountNamespace.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
// Output is taken even after a timeout or failure, for the reason given to the caller.
bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool ended = process.waitForFinished(30000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

SmallFileSystem::~SmallFileSystem()
{
    // An empty folder means mount() never succeeded, so there is nothing to unmount.
    if (!m_folder.isEmpty())
        run(QStringLiteral("umount"), {m_folder}, nullptr);
}

bool SmallFileSystem::mount(const QString &folder, int kibibytes, QString *why)
{
    if (::geteuid() != 0) {
        *why = QStringLiteral("mounting a small tmpfs needs root");
        return false;
    }
    if (!MountNamespace::isOwn(why))
        return false;
    QDir().mkpath(folder);
    QString output;
    // kibibytes 64 gives the option "size=64k,mode=0755".
    if (!run(QStringLiteral("mount"),
             {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
              QStringLiteral("size=%1k,mode=0755").arg(kibibytes), QStringLiteral("tmpfs"), folder},
             &output)) {
        *why = QStringLiteral("mount -t tmpfs was refused: ") + output;
        return false;
    }
    m_folder = folder;
    return true;
}

bool SmallFileSystem::fill()
{
    const QByteArray path = QFile::encodeName(QDir(m_folder).filePath(QStringLiteral("filler")));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0)
        return false;
    const char block[4096] = {};
    // Whole blocks first, then single bytes into the last block.
    for (size_t size : {sizeof block, size_t(1)}) {
        // Each pass writes until a write comes back short or fails; with O_APPEND, single bytes
        // then fill the space left after the whole blocks.
        while (::write(fd, block, size) == ssize_t(size)) {
        }
    }
    // Reports full only when the final write failed with ENOSPC; any other error gives false.
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}
