#pragma once

#include "support/GuardedDaemon.h"

#include <QString>

// A small drive on an image file, mounted for one test: NTFS through ntfs-3g
// (a FUSE daemon, so the drive can be pulled out by ending it), or btrfs
// through the kernel on a loop device (its data blocks carry checksums, so a
// block spoilt on the image is one the kernel refuses to read, EIO, while
// the drive answers as ever). Mounting needs root, the Debian package
// (ntfs-3g, btrfs-progs) and a mount namespace of the program's own
// (MountNamespace). Unmounted when the object goes; when the program dies
// instead, the kernel takes the mount down with the namespace.
class DiskImage
{
public:
    enum class Kind { Ntfs, Btrfs };

    // The image and the mount point are made inside `folder`.
    DiskImage(Kind kind, const QString &folder);
    ~DiskImage();
    DiskImage(const DiskImage &) = delete;
    DiskImage &operator=(const DiskImage &) = delete;

    bool isMounted() const { return m_mounted; }
    QString mountPoint() const { return m_mountPoint; }
    // Why the drive could not be mounted, for the skip message.
    QString whyNotMounted() const { return m_whyNot; }

    // NTFS: ends ntfs-3g at once, as a drive pulled out while in use.
    void pull() { m_daemon.end(); }
    // Fills the drive until `room` bytes or less are left.
    bool fill(qint64 room);
    // btrfs: makes the block on the image that holds the first 4 KiB of
    // `file` unreadable; false with the reason where it cannot be found.
    bool spoilFirstBlock(const QString &file, QString *why);

private:
    QString m_image;
    QString m_mountPoint;
    GuardedDaemon m_daemon;
    QString m_whyNot;
    bool m_mounted = false;
};
