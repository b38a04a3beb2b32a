#include "platform/FileSystem.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include "platform/LongPath.h"

#include <cerrno>
#include <cstring>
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

#if defined(Q_OS_UNIX) && !defined(Q_OS_LINUX)
// The POSIX code of platform/ asks Linux's own questions. A port to another
// Unix needs its answers to: renaming without replacing and swapping two names
// in one step, or doing without (renameat2); which kind a drive is, whether it
// keeps its file numbers and whether it may show files of other devices
// (statfs's f_type); how a pool of drives names its drives (mergerfs's
// attributes, the mount table); and the kernel's names of open folders (/proc).
#error "platform/ is written for Linux and Windows: see the comment above for what another Unix needs"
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
// Qt's qt_error_string() takes a few codes as errno values and the rest as
// Win32 ones, so each kind gets its own reader here.
QString windowsReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM
                                              | FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    const QString reason = length ? QString::fromWCharArray(text, int(length)).trimmed()
                                  : QStringLiteral("system error %1").arg(error);
    ::LocalFree(text);
    return reason;
}

// After a call of the C runtime, which reports through errno.
QString runtimeReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace
#endif

#ifdef Q_OS_WIN
bool replaceFile(const QString &from, const QString &to, QString *why)
{
    // Named, so that nothing is freed between the call and GetLastError().
    const QString source = LongPath::of(from);
    const QString target = LongPath::of(to);
    // Write-through: the new name is on the disk when this returns.
    if (::MoveFileExW(LongPath::wide(source), LongPath::wide(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = windowsReason(::GetLastError());
    return false;
}
#endif

#ifdef Q_OS_WIN

bool moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays)
{
    if (fromStays)
        *fromStays = false;
    // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` exists.
    const QString source = LongPath::of(from);
    const QString target = LongPath::of(to);
    if (::MoveFileExW(LongPath::wide(source), LongPath::wide(target), MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = windowsReason(::GetLastError());
    return false;
}

Exchange exchange(const QString &, const QString &, QString *)
{
    return Exchange::Unsupported;
}

bool syncFile(const QString &path, QString *why, std::optional<uint> permissionBits)
{
    const QString native = LongPath::of(path);
    const HANDLE file = ::CreateFileW(LongPath::wide(native), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                      nullptr);
    bool synced = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file);
    if (!synced && why)
        *why = windowsReason(::GetLastError());
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    // Windows keeps only whether the file is read-only, and a read-only file
    // cannot be opened for the flush: so it comes after.
    if (synced && permissionBits) {
        const int mode = (*permissionBits & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD;
        synced = _wchmod(LongPath::wide(native), mode) == 0;
        if (!synced && why)
            *why = runtimeReason(errno);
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
    // A share's folder is taken only with a separator at its end.
    QString native = LongPath::of(folder);
    if (!native.endsWith(u'\\'))
        native += u'\\';
    ULARGE_INTEGER available;
    return ::GetDiskFreeSpaceExW(LongPath::wide(native), &available, nullptr, nullptr)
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

bool removeAt(int folder, const QString &name, bool emptyFolder, QString *why)
{
    if (!Paths::isUsable(name))
        return false;
    // Gone already is removed: nothing stays under the name.
    if (::unlinkat(folder, QFile::encodeName(name).constData(), emptyFolder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT)
        return true;
    if (why)
        *why = systemReason(errno);
    return false;
}

bool isDriveFailure(int error)
{
    return error == EIO || error == ENOTCONN || error == ENODEV || error == ENXIO;
}

QByteArray readAt(int fd, qint64 offset, qint64 length, int *error)
{
    QByteArray bytes(length, Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, bytes.data() + got, size_t(length - got), off_t(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && error)
            *error = errno;
        if (n <= 0)
            break;
        got += n;
    }
    bytes.truncate(got);
    return bytes;
}

int openAt(int folder, const QString &name, int flags, uint mode)
{
    const QByteArray native = QFile::encodeName(name);
    int fd;
    do {
        fd = ::openat(folder, native.constData(), flags, mode_t(mode));
    } while (fd < 0 && errno == EINTR);
    return fd;
}

bool syncFileAt(int folder, const QString &name, QString *why, std::optional<uint> permissionBits)
{
    const int fd = openAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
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
    const int fd = openAt(AT_FDCWD, folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
