#pragma once

#include "platform/FileIdentity.h"

#include <QFileDevice>
#include <QString>

// What stands under a name at one moment: enough to tell whether it is still
// the same file, unchanged, a moment later.
struct FileStamp
{
    enum class Kind { Nothing, File, Folder, Link, Other };

    Kind kind = Kind::Nothing;
    FileIdentity identity;
    // What its drive is: whether it keeps file numbers, whether it may show
    // files that lie on other devices.
    FileIdentity::Drive drive;
    qint64 size = 0;
    // Apart, so that any time the drive stores fits: in nanoseconds alone a
    // signed 64-bit number ends in 2262.
    qint64 modifiedSeconds = 0; // since 1970, rounded down
    qint64 modifiedNanoseconds = 0; // within that second, 0 to 999999999
    uint permissions = 0; // read, write and execute for owner, group and others (0777), on every system

    // The name itself: a link is a link here.
    static FileStamp of(const QString &path);
    // What the path leads to: links followed.
    static FileStamp following(const QString &path);
#ifdef Q_OS_UNIX
    // The name in the open folder `folder`, as of(), on the drive `drive`
    // (FileIdentity::driveOf()).
    static FileStamp in(int folder, const QString &name, const FileIdentity::Drive &drive);
#endif
    // Qt's permission flags as the bits above.
    static uint permissionBits(QFileDevice::Permissions permissions);

    bool exists() const { return kind != Kind::Nothing; }
    // One file, with the same size and modification time: another file that
    // took over a freed inode, or the same file rewritten, is not the same.
    // Where a drive numbers its files anew, the number says nothing, and the
    // time counts in whole seconds: a remount reads it back as the drive
    // stored it, which can be coarser than it was in memory.
    bool sameFileUnchanged(const FileStamp &other) const
    {
        if (kind != other.kind || size != other.size)
            return false;
        if (modifiedSeconds != other.modifiedSeconds)
            return false;
        if (drive.numbersLast && other.drive.numbersLast)
            return identity == other.identity && modifiedNanoseconds == other.modifiedNanoseconds;
        return true;
    }

    // Whether this and `other`, stamped at one moment, can be one file.
    enum class OneFile { No, Yes, IfSameBytes };
    // Files of different sizes are two. On one device, numbers decide where
    // the drive keeps them; elsewhere only the bytes can tell. Two devices are
    // two files, unless one of them may show a file of the other: a FUSE view
    // or pool, a network share of this machine's folder, an overlay.
    OneFile oneFileWith(const FileStamp &other) const
    {
        if (kind != Kind::File || other.kind != Kind::File || size != other.size)
            return OneFile::No;
        if (identity.device == other.identity.device) {
            if (drive.numbersLast && other.drive.numbersLast)
                return identity == other.identity ? OneFile::Yes : OneFile::No;
            return OneFile::IfSameBytes;
        }
        return drive.leadsElsewhere || other.drive.leadsElsewhere ? OneFile::IfSameBytes : OneFile::No;
    }
};
