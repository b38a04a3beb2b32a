#include "platform/FileSystem.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <cerrno>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#endif

namespace FileSystem {

namespace {
// Less room than this, with a cut-off movie still on the drive, is a full drive:
// the tool writes in pieces of up to a few hundred KiB.
constexpr quint64 NearlyFullBytes = 1024 * 1024;
} // namespace

bool removeFile(const QString &path)
{
    return Paths::isUsable(path) && QFile::remove(path);
}

#ifdef Q_OS_WIN
namespace {
// "\\?\C:\..." or "\\?\UNC\server\share\...": the form in which the system
// takes paths longer than 260 characters. The prefix also turns off the
// system's own clean-up of the path ("." and ".." parts, "/"), so it is done
// here first. A relative path, or one already in a prefixed form, stays as it is.
QString longPathForm(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const bool onDrive = native.size() >= 3 && native.at(0).isLetter() && native.at(1) == u':' && native.at(2) == u'\\';
    const bool onShare = native.startsWith(QLatin1String("\\\\")) && !native.startsWith(QLatin1String("\\\\?\\"))
                         && !native.startsWith(QLatin1String("\\\\.\\"));
    if (!onDrive && !onShare)
        return native;
    // A share's two leading separators stay out of the clean-up, which would merge them.
    if (onShare)
        return QLatin1String("\\\\?\\UNC\\") + QDir::toNativeSeparators(QDir::cleanPath(path.mid(2)));
    return QLatin1String("\\\\?\\") + QDir::toNativeSeparators(QDir::cleanPath(path));
}
} // namespace
#endif

#ifdef Q_OS_WIN
bool replaceFile(const QString &from, const QString &to, QString *why)
{
    const QString source = longPathForm(from);
    const QString target = longPathForm(to);
    // Write-through: the new name is on the disk when this returns.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                      reinterpret_cast<const wchar_t *>(target.utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = qt_error_string(int(::GetLastError()));
    return false;
}
#endif

#ifdef Q_OS_WIN

bool moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays)
{
    if (fromStays)
        *fromStays = false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    const QString source = longPathForm(from);
    const QString target = longPathForm(to);
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()), reinterpret_cast<const wchar_t *>(target.utf16()),
                      MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = qt_error_string(int(::GetLastError()));
    return false;
}

Exchange exchange(const QString &, const QString &, QString *)
{
    return Exchange::Unsupported;
}

bool syncFile(const QString &path, QString *why, std::optional<uint> permissionBits)
{
    const QString native = longPathForm(path);
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()),
                                      GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    bool synced = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file);
    if (!synced && why)
        *why = qt_error_string(int(::GetLastError()));
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    // Windows keeps only whether the file is read-only, and a read-only file
    // cannot be opened for the flush: so it comes after.
    if (synced && permissionBits) {
        const int mode = (*permissionBits & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD;
        synced = _wchmod(reinterpret_cast<const wchar_t *>(native.utf16()), mode) == 0;
        if (!synced && why)
            *why = qt_error_string(errno);
    }
    return synced;
}

bool syncFolder(const QString &, QString *)
{
    // A move with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
    return true;
}

bool nameFits(const QString &path)
{
    return QFileInfo(path).fileName().size() <= 255;
}

bool mayWrite(const QString &path)
{
    return QFileInfo(path).isWritable();
}

bool driveIsFull(const QString &folder)
{
    ULARGE_INTEGER available;
    return ::GetDiskFreeSpaceExW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(folder).utf16()),
                                 &available, nullptr, nullptr)
        && available.QuadPart < NearlyFullBytes;
}

#else

bool syncDescriptor(int fd)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

int openRetrying(const QByteArray &path, int flags)
{
    int fd;
    do {
        fd = ::open(path.constData(), flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool isNearlyFull(const struct statvfs &drive)
{
    return quint64(drive.f_bavail) * quint64(drive.f_frsize) < NearlyFullBytes;
}

// Syncs and closes `fd`; some drives report a failed write only on the close.
bool syncAndClose(int fd, QString *why)
{
    const bool synced = syncDescriptor(fd);
    const int syncError = errno;
    const bool closed = ::close(fd) == 0;
    if (synced && closed)
        return true;
    if (why)
        *why = systemReason(synced ? errno : syncError);
    return false;
}
} // namespace

bool moveWithoutReplacingAt(int folder, const QString &from, const QString &to, QString *why, bool *fromStays)
{
    if (fromStays)
        *fromStays = false;
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(folder, source.constData(), folder, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    // Drives that cannot rename so (FUSE ones, some network shares): a new
    // hard link fails just as surely when the name is taken.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        if (::linkat(folder, source.constData(), folder, target.constData(), 0) == 0) {
            if (::unlinkat(folder, source.constData(), 0) != 0) {
                if (fromStays)
                    *fromStays = true;
                if (why)
                    *why = systemReason(errno);
            }
            return true;
        }
        error = errno;
        // No hard links either (FAT, exFAT): look, then rename. Only a file
        // made in the moment between the two is still replaced.
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            struct stat info;
            if (::fstatat(folder, target.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)
                error = EEXIST;
            else if (::renameat(folder, source.constData(), folder, target.constData()) == 0)
                return true;
            else
                error = errno;
        }
    }
    if (why)
        *why = systemReason(error);
    return false;
}

Exchange exchangeAt(int folder, const QString &a, const QString &b, QString *why)
{
    if (::renameat2(folder, QFile::encodeName(a).constData(), folder, QFile::encodeName(b).constData(), RENAME_EXCHANGE)
        == 0)
        return Exchange::Done;
    const int error = errno;
    if (why)
        *why = systemReason(error);
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ? Exchange::Unsupported : Exchange::Failed;
}

bool replaceFileAt(int folder, const QString &from, const QString &to, QString *why)
{
    if (::renameat(folder, QFile::encodeName(from).constData(), folder, QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = systemReason(errno);
    return false;
}

bool removeAt(int folder, const QString &name, bool emptyFolder)
{
    return Paths::isUsable(name) && ::unlinkat(folder, QFile::encodeName(name).constData(), emptyFolder ? AT_REMOVEDIR : 0) == 0;
}

bool syncFileAt(int folder, const QString &name, QString *why, std::optional<uint> permissionBits)
{
    int fd;
    do {
        fd = ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (why)
            *why = systemReason(errno);
        return false;
    }
    // A drive without permissions (FAT) refuses this; the movie is still whole.
    if (permissionBits)
        ::fchmod(fd, mode_t(*permissionBits & 0777));
    return syncAndClose(fd, why);
}

bool syncOpenFolder(int folder, QString *why)
{
    if (syncDescriptor(folder))
        return true;
    if (why)
        *why = systemReason(errno);
    return false;
}

bool replaceFile(const QString &from, const QString &to, QString *why)
{
    return replaceFileAt(AT_FDCWD, from, to, why);
}

bool moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays)
{
    return moveWithoutReplacingAt(AT_FDCWD, from, to, why, fromStays);
}

Exchange exchange(const QString &a, const QString &b, QString *why)
{
    return exchangeAt(AT_FDCWD, a, b, why);
}

bool syncFile(const QString &path, QString *why, std::optional<uint> permissionBits)
{
    return syncFileAt(AT_FDCWD, path, why, permissionBits);
}

bool syncFolder(const QString &folder, QString *why)
{
    const int fd = openRetrying(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = systemReason(errno);
        return false;
    }
    return syncAndClose(fd, why);
}

bool nameFits(const QString &path)
{
    const QFileInfo file(path);
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    errno = 0;
    long longestName = ::pathconf(folder.constData(), _PC_NAME_MAX);
    if (longestName < 0)
        longestName = NAME_MAX;
    return QFile::encodeName(file.fileName()).size() <= longestName
        && QFile::encodeName(file.absoluteFilePath()).size() < PATH_MAX;
}

bool mayWrite(const QString &path)
{
    // The effective user, as the rename and any writer would be checked.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool driveIsFull(const QString &folder)
{
    struct statvfs drive;
    return ::statvfs(QFile::encodeName(folder).constData(), &drive) == 0 && isNearlyFull(drive);
}

bool driveIsFullAt(int folder)
{
    struct statvfs drive;
    return ::fstatvfs(folder, &drive) == 0 && isNearlyFull(drive);
}

#endif

} // namespace FileSystem
