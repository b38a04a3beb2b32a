#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The first and the last few KiB of a file. With its size, they tell a copy of
// a file from another file where file numbers cannot: on a drive that numbers
// its files anew, or across two devices, as through a pool of several drives.
namespace FileEnds {

// Bytes read at each end; a file of up to twice this is read whole.
constexpr qint64 EndBytes = 4096;

// The ends of the regular file `path` (links followed), or nothing when it
// cannot be read.
std::optional<QByteArray> of(const QString &path);
#ifdef Q_OS_UNIX
// The same for the name `name` in the open folder `folder`, links not followed.
std::optional<QByteArray> in(int folder, const QString &name);
#endif

} // namespace FileEnds
