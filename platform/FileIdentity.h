#pragma once

#include <QHashFunctions>
#include <QString>

// Which file a path names, as the file system tells files apart: device and
// inode on POSIX, volume serial number and file index on Windows. Every name
// of one file (a hard link, a link, another letter case on a drive that
// ignores it) has the same identity, where the file system keeps one.
struct FileIdentity
{
    bool exists = false;
    quint64 device = 0;
    quint64 index = 0;

    // Follows links. A missing file, or a path that no file can have, has none.
    static FileIdentity of(const QString &path);

    friend bool operator==(const FileIdentity &a, const FileIdentity &b) = default;
};

size_t qHash(const FileIdentity &identity, size_t seed = 0) noexcept;
