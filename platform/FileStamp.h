#pragma once

#include "platform/FileIdentity.h"

#include <QString>

// What stands under a name at one moment: enough to tell whether it is still
// the same file, unchanged, a moment later.
struct FileStamp
{
    enum class Kind { Nothing, File, Folder, Link, Other };

    Kind kind = Kind::Nothing;
    FileIdentity identity;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    uint permissions = 0; // the mode's permission bits (07777)

    // The name itself: a link is a link here.
    static FileStamp of(const QString &path);
    // What the path leads to: links followed.
    static FileStamp following(const QString &path);

    bool exists() const { return kind != Kind::Nothing; }
    // One file, with the same size and modification time: another file that
    // took over a freed inode, or the same file rewritten, is not the same.
    bool sameFileUnchanged(const FileStamp &other) const
    {
        return kind == other.kind && identity == other.identity && size == other.size
            && modifiedNs == other.modifiedNs;
    }
};
