/*
 * Builds a sparse image file, formats it as NTFS or btrfs and mounts it. btrfs is mounted by the
 * kernel with mount -o loop; NTFS is mounted by ntfs-3g run through GuardedDaemon. Each failed
 * precondition stores its reason in m_whyNot and returns with m_mounted still false. fill uses up
 * the drive's free space with one filler file. spoilFirstBlock finds a file's first block on the
 * image by its content and writes its inverse in place.
 */
#include "support/DiskImage.h"

#include "support/MountNamespace.h"
#include "support/Programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The amount read from the file and the step of the image scan, so only 4096-aligned image offsets
// are compared.
constexpr qint64 BlockSize = 4096;

} // namespace

DiskImage::DiskImage(Kind kind, const QString &folder)
    : m_image(folder + (kind == Kind::Ntfs ? QStringLiteral("/ntfs.img") : QStringLiteral("/btrfs.img")))
    , m_mountPoint(folder + (kind == Kind::Ntfs ? QStringLiteral("/ntfs") : QStringLiteral("/btrfs")))
{
    const QString package = kind == Kind::Ntfs ? QStringLiteral("ntfs-3g") : QStringLiteral("btrfs-progs");
    if (::geteuid() != 0) {
        m_whyNot = QStringLiteral("mounting a drive image needs root");
        return;
    }
    if (!MountNamespace::isOwn(&m_whyNot))
        return;
    const QString mkfs = Programs::find(kind == Kind::Ntfs ? QStringLiteral("mkntfs") : QStringLiteral("mkfs.btrfs"));
    // btrfs is mounted through the plain "mount" command, so only NTFS needs its driver found.
    const QString driver = kind == Kind::Ntfs ? Programs::find(QStringLiteral("ntfs-3g")) : QStringLiteral("mount");
    if (mkfs.isEmpty() || (kind == Kind::Ntfs && driver.isEmpty())) {
        m_whyNot = QStringLiteral("%1 (Debian package %1) is not installed").arg(package);
        return;
    }
    if (kind == Kind::Ntfs && !QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
        m_whyNot = QStringLiteral("this machine has no /dev/fuse");
        return;
    }
    // btrfs takes no less than about 114 MiB; the image stays sparse.
    QFile image(m_image);
    // Resizing a fresh empty file makes it sparse: 16 MiB for NTFS and 128 MiB for btrfs.
    if (!image.open(QIODevice::WriteOnly) || !image.resize((kind == Kind::Ntfs ? 16 : 128) * 1024 * 1024)) {
        m_whyNot = QStringLiteral("could not make the image file ") + m_image;
        return;
    }
    image.close();
    QString output;
    const QStringList mkfsArguments = kind == Kind::Ntfs ? QStringList{QStringLiteral("-F"), QStringLiteral("-f"),
                                                                      QStringLiteral("-q"), m_image}
                                                         : QStringList{QStringLiteral("-q"), m_image};
    // output collects what mkfs said, for the failure reason.
    if (!Programs::run(mkfs, mkfsArguments, &output)) {
        m_whyNot = QFileInfo(mkfs).fileName() + QStringLiteral(" failed: ") + output;
        return;
    }
    QDir().mkpath(m_mountPoint);
    if (kind == Kind::Btrfs) {
        // mount -o loop asks the kernel to detach the loop device on unmount.
        m_mounted = Programs::run(driver, {QStringLiteral("-t"), QStringLiteral("btrfs"), QStringLiteral("-o"),
                                 QStringLiteral("loop"), m_image, m_mountPoint},
                        &output);
        if (!m_mounted)
            m_whyNot = QStringLiteral("mounting btrfs refused: ") + output;
        return;
    }
    // no_detach: in the foreground, as the guard's child.
    const QString log = folder + QStringLiteral("/ntfs-3g.log");
    // The daemon's mount call writes its own reason into m_whyNot, and the lines below prefix it.
    m_mounted = m_daemon.mount({driver, QStringLiteral("-o"), QStringLiteral("no_detach"), m_image, m_mountPoint}, log,
                               m_mountPoint, &m_whyNot);
    if (!m_mounted)
        m_whyNot = QStringLiteral("ntfs-3g could not mount: ") + m_whyNot;
}

DiskImage::~DiskImage()
{
    // The mount goes before the daemon is ended. end() runs whether or not the mount succeeded or
    // pull() already ran.
    if (m_mounted)
        unmountRetrying(m_mountPoint);
    m_daemon.end();
    QFile::remove(m_image);
}

bool DiskImage::fill(qint64 room)
{
    struct statvfs drive;
    if (::statvfs(QFile::encodeName(m_mountPoint).constData(), &drive) != 0)
        return false;
    // Free bytes are available blocks times fragment size. For example, 10 MiB free with room 1
    // MiB writes 9 MiB in 64 KiB pieces. When room is at least the free space, the loop does not
    // run and an empty filler file is left.
    qint64 left = qint64(drive.f_bavail) * qint64(drive.f_frsize) - room;
    QFile filler(m_mountPoint + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(64 * 1024, '\0');
    while (left > 0) {
        const qint64 piece = std::min<qint64>(left, block.size());
        // A short write means the drive filled up sooner than statvfs said.
        if (filler.write(block.constData(), piece) != piece)
            return false;
        left -= piece;
    }
    // fsync makes the filler's blocks really taken on the drive before the test goes on.
    return filler.flush() && ::fsync(filler.handle()) == 0;
}

bool DiskImage::spoilFirstBlock(const QString &file, QString *why)
{
    QFile spoilt(file);
    // fsync on the read-only handle pushes the file's pending data to the drive, so its block
    // exists on the image before the scan.
    if (!spoilt.open(QIODevice::ReadOnly) || ::fsync(spoilt.handle()) != 0) {
        *why = QStringLiteral("the file could not be brought to the drive");
        return false;
    }
    const QByteArray first = spoilt.read(BlockSize);
    // Its pages go, so the next read asks the drive.
    ::posix_fadvise(spoilt.handle(), 0, 0, POSIX_FADV_DONTNEED);
    spoilt.close();
    // A file shorter than 4096 bytes cannot match a whole block on the image.
    if (first.size() != BlockSize) {
        *why = QStringLiteral("the file is shorter than a block");
        return false;
    }
    QFile image(m_image);
    if (!image.open(QIODevice::ReadWrite)) {
        *why = QStringLiteral("the image could not be opened");
        return false;
    }
    qint64 found = -1;
    // 1 MiB is a multiple of BlockSize, so block offsets stay aligned across chunks. A second
    // match makes the target ambiguous, and nothing is written.
    for (qint64 at = 0; at < image.size(); at += 1024 * 1024) {
        image.seek(at);
        const QByteArray chunk = image.read(1024 * 1024);
        for (qint64 block = 0; block + BlockSize <= chunk.size(); block += BlockSize) {
            if (QByteArrayView(chunk).sliced(block, BlockSize) != first)
                continue;
            if (found >= 0) {
                *why = QStringLiteral("the block is on the image twice");
                return false;
            }
            found = at + block;
        }
    }
    if (found < 0) {
        *why = QStringLiteral("the block is not on the image");
        return false;
    }
    // Inverting every byte makes each byte differ from the original, so the block no longer
    // matches its checksum. Because its pages were dropped above, the next read through the mount
    // goes to the drive.
    QByteArray bad = first;
    for (char &byte : bad)
        byte = char(~byte);
    return image.seek(found) && image.write(bad) == BlockSize && image.flush() && ::fsync(image.handle()) == 0;
}
