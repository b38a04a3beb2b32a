#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringList>

#include <optional>

// Which file a path names, as the file system tells files apart: device and
// inode on POSIX, volume serial number and file index on Windows. Every name
// of one file (a hard link, a link, another letter case on a drive that
// ignores it) has the same identity, where the file system keeps one.
// Some drives number their files anew (see Drive): there an identity
// tells two files apart at one moment, never over time.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 index = 0;

    // Follows links. A missing file, or a path that no file can have, has none.
    static FileIdentity of(const QString &path);
    // What a drive is, as far as telling its files apart goes.
    struct Drive
    {
        // Whether it keeps a file's number for the file's life. FAT and exFAT
        // (in the kernel and through FUSE) hand numbers out anew after a
        // remount or when the kernel drops a file from its cache, and a FUSE
        // driver may make its numbers up; every other drive keeps them. A
        // drive that cannot be asked counts as one that keeps them.
        bool numbersLast = true;
        // A path on it may lead to a file that lies on another device: FUSE
        // views, pools and shares, network and overlay drives. A FUSE driver
        // of a disk (exFAT, NTFS) shows only that disk's files.
        bool leadsElsewhere = false;
        bool fuse = false;      // its answers pass through the kernel's cache
        long longestName = 255; // a file name's, in bytes
    };
    // The drive holding `path`, whose files have the device number `device`.
    static Drive driveAt(const QString &path, quint64 device);
#ifdef Q_OS_UNIX
    // The drive of an open folder, in one question to the drive itself (two
    // on a FUSE drive); nothing when it does not answer (a FUSE drive that
    // lost the folder, or stopped answering), with errno set.
    static std::optional<Drive> driveOf(int folder);
    // A pool of drives (mergerfs) keeps one name on several drives and shows
    // one of them, while its rename and unlink take the name off every drive.
    // The path of every entry, whatever it is (a file, a link, a folder), that
    // stands under `name` on the drives behind the open folder `folder` on
    // `drive`; a drive's folder that is itself in a pool is asked again. None
    // where the folder is in no pool or shows nothing under the name; nothing
    // where a drive behind it cannot be examined.
    static std::optional<QStringList> entriesUnder(int folder, const Drive &drive, const QString &name);
#endif
    // Whether the folder `folder` is in a pool of drives, or may be.
    static bool inPool(const QString &folder);

    friend bool operator==(const FileIdentity &a, const FileIdentity &b) = default;
};

size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept;
