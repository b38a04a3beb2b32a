#pragma once

#include "support/GuardedDaemon.h"

#include <QString>

#include <sys/types.h>

// A small exFAT drive on a loop image, mounted for one test: the file system
// of most camera cards and USB disks, which ignores letter case. Mounting
// needs root, exfatprogs and a mount namespace of the program's own
// (MountNamespace); the kernel's exfat driver is tried first, then exfat-fuse
// on a loop device. Unmounted when the object goes; when the program dies
// instead, the kernel releases the mount and the loop device by itself.
class ExfatDrive
{
public:
    // The image and the mount point are made inside `folder`.
    explicit ExfatDrive(const QString &folder);
    ~ExfatDrive();
    ExfatDrive(const ExfatDrive &) = delete;
    ExfatDrive &operator=(const ExfatDrive &) = delete;

    bool isMounted() const { return m_mounted; }
    // Unmounts the drive and mounts it again, as a card taken out and put back
    // in is: its files keep their names and contents, not their numbers.
    // False with the reason in whyNotMounted() when it is not mounted again.
    bool remount();
    QString mountPoint() const { return m_mountPoint; }
    // Why the drive could not be mounted, for the skip message.
    QString whyNotMounted() const { return m_whyNot; }

private:
    bool mount();
    bool attach();
    bool unmount();

    QString m_image;
    QString m_mountPoint;
    QString m_log;
    // exfat-fuse, ended on unmount or when this program dies.
    GuardedDaemon m_daemon;
    QString m_whyNot;
    bool m_mounted = false;
};
