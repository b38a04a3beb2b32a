#include "platform/FileStamp.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// `path` alone, or a name in the open folder `folder` on the drive `drive`.
FileStamp stampOf(int folder, const QString &path, bool followLinks, const FileIdentity::Drive &drive = {})
{
    FileStamp stamp;
    struct stat info;
    if (!Paths::isUsable(path)
        || ::fstatat(folder, QFile::encodeName(path).constData(), &info, followLinks ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return stamp;
    if (S_ISREG(info.st_mode))
        stamp.kind = FileStamp::Kind::File;
    else if (S_ISDIR(info.st_mode))
        stamp.kind = FileStamp::Kind::Folder;
    else if (S_ISLNK(info.st_mode))
        stamp.kind = FileStamp::Kind::Link;
    else
        stamp.kind = FileStamp::Kind::Other;
    stamp.identity = {.exists = true, .device = quint64(info.st_dev), .index = quint64(info.st_ino)};
    stamp.size = qint64(info.st_size);
    stamp.modifiedSeconds = qint64(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = qint64(info.st_mtim.tv_nsec);
    stamp.permissions = uint(info.st_mode & 0777);
    // A link's number is given by the drive it lies on, not the one it leads to.
    stamp.drive = folder != AT_FDCWD
        ? drive
        : FileIdentity::driveAt(stamp.kind == FileStamp::Kind::Link ? QFileInfo(path).absolutePath() : path,
                                quint64(info.st_dev));
    return stamp;
}

FileStamp stampOf(const QString &path, bool followLinks)
{
    return stampOf(AT_FDCWD, path, followLinks);
}
#else
FileStamp stampOf(const QString &path, bool followLinks)
{
    FileStamp stamp;
    const QFileInfo info(path);
    if (!Paths::isUsable(path) || (!info.exists() && !info.isSymLink()))
        return stamp;
    if (!followLinks && info.isSymLink())
        stamp.kind = FileStamp::Kind::Link;
    else if (info.isDir())
        stamp.kind = FileStamp::Kind::Folder;
    else if (info.isFile())
        stamp.kind = FileStamp::Kind::File;
    else
        stamp.kind = FileStamp::Kind::Other;
    stamp.identity = FileIdentity::of(path);
    stamp.size = info.size();
    const qint64 ms = info.lastModified().toMSecsSinceEpoch();
    // Rounded down, so that a time before 1970 keeps its whole second.
    const qint64 seconds = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    stamp.modifiedSeconds = seconds;
    stamp.modifiedNanoseconds = (ms - seconds * 1000) * 1000000;
    stamp.permissions = FileStamp::permissionBits(info.permissions());
    stamp.drive = FileIdentity::driveAt(info.absolutePath(), stamp.identity.device);
    return stamp;
}
#endif

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    return stampOf(path, false);
}

FileStamp FileStamp::following(const QString &path)
{
    return stampOf(path, true);
}

#ifdef Q_OS_UNIX
FileStamp FileStamp::in(int folder, const QString &name, const FileIdentity::Drive &drive)
{
    return stampOf(folder, name, false, drive);
}
#endif

uint FileStamp::permissionBits(QFileDevice::Permissions permissions)
{
    // Qt keeps a hex digit for each of owner, user, group and others: ReadOwner is 0x4000.
    const uint flags = uint(permissions.toInt());
    return ((flags >> 12) & 07) << 6 | ((flags >> 4) & 07) << 3 | (flags & 07);
}
