#pragma once

#include <QString>

// A small exFAT drive on a loop image, mounted for one test: the file system
// of most camera cards and USB disks, which ignores letter case. Mounting
// needs root and exfatprogs; the kernel's exfat driver is tried first, then
// exfat-fuse on a loop device. Unmounted when the object goes.
class ExfatDrive
{
public:
    // The image and the mount point are made inside `folder`.
    explicit ExfatDrive(const QString &folder);
    ~ExfatDrive();
    ExfatDrive(const ExfatDrive &) = delete;
    ExfatDrive &operator=(const ExfatDrive &) = delete;

    bool isMounted() const { return m_mounted; }
    QString mountPoint() const { return m_mountPoint; }
    // Why the drive could not be mounted, for the skip message.
    QString whyNotMounted() const { return m_whyNot; }

private:
    bool mount();

    QString m_image;
    QString m_mountPoint;
    QString m_loopDevice;
    QString m_whyNot;
    bool m_mounted = false;
};
