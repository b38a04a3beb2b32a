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
    bool identityLasts = true; // false on a drive that numbers its files anew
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
    // The name in the open folder `folder`, as of(), on a drive that keeps
    // its numbers or not (FileIdentity::driveOf()).
    static FileStamp in(int folder, const QString &name, bool numbersLast);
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
        if (identityLasts && other.identityLasts)
            return identity == other.identity && modifiedNanoseconds == other.modifiedNanoseconds;
        return true;
    }
};
