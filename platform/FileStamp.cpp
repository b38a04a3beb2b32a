#include "platform/FileStamp.h"

#include "platform/Paths.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

#ifdef Q_OS_UNIX
FileStamp stampOf(const QString &path, bool followLinks)
{
    FileStamp stamp;
    struct stat info;
    const QByteArray native = QFile::encodeName(path);
    if (!Paths::isUsable(path) || (followLinks ? ::stat(native.constData(), &info) : ::lstat(native.constData(), &info)) != 0)
        return stamp;
    if (S_ISREG(info.st_mode))
        stamp.kind = FileStamp::Kind::File;
    else if (S_ISDIR(info.st_mode))
        stamp.kind = FileStamp::Kind::Folder;
    else if (S_ISLNK(info.st_mode))
        stamp.kind = FileStamp::Kind::Link;
    else
        stamp.kind = FileStamp::Kind::Other;
    stamp.identity = {true, quint64(info.st_dev), quint64(info.st_ino)};
    stamp.size = qint64(info.st_size);
    stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.permissions = uint(info.st_mode & 07777);
    return stamp;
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
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.permissions = uint(info.permissions());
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
