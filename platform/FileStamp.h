#pragma once

#include <QString>

// What a file looked like at one moment: tells whether anything wrote it since.
struct FileStamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // milliseconds since the epoch

    static FileStamp of(const QString &path);
    bool operator==(const FileStamp &other) const = default;
};
