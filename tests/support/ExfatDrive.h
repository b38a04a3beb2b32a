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
    // How the drive is taken out for a remount: once nothing on it is open, or
    // at once with files on it still open, as a card pulled out while in use:
    // the mount is detached and its daemon ended, so what holds a file or
    // folder on it finds the drive gone. Only exfat-fuse can be pulled out so:
    // the kernel's driver keeps a detached drive working.
    enum class Removal { Clean, Pulled };
    // Whether remount(Removal::Pulled) can be done here.
    bool canBePulled() const { return m_mounted && m_throughDaemon; }
    // Unmounts the drive and mounts it again, as a card taken out and put back
    // in is: its files keep their names and contents, not their numbers.
    // False with the reason in whyNotMounted() when it is not mounted again.
    bool remount(Removal removal = Removal::Clean);
    // Unmounts the drive lazily, as `umount -l` does: what holds a file or
    // folder on it goes on using it, though no path leads to it any more.
    bool detach();
    QString mountPoint() const { return m_mountPoint; }
    // Why the drive could not be mounted, for the skip message.
    QString whyNotMounted() const { return m_whyNot; }

private:
    bool mount();
    bool attach();
    bool unmount(Removal removal);

    QString m_image;
    QString m_mountPoint;
    QString m_log;
    // exfat-fuse, ended on unmount or when this program dies.
    GuardedDaemon m_daemon;
    QString m_whyNot;
    bool m_mounted = false;
    bool m_throughDaemon = false;
};
