#include "platform/FileIdentity.h"

#include "platform/Paths.h"

#ifdef Q_OS_WIN
#include "platform/LongPath.h"

#include <windows.h>
#else
#include <QFile>
#include <limits.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#endif

#ifndef Q_OS_WIN
namespace {
// The kernel's own numbers for these file systems (linux/magic.h).
constexpr decltype(statfs::f_type) FatType = 0x4d44;
constexpr decltype(statfs::f_type) ExfatType = 0x2011bab0;
constexpr decltype(statfs::f_type) FuseType = 0x65735546;

bool numbersLastOn(const struct statfs &drive)
{
    return drive.f_type != FatType && drive.f_type != ExfatType && drive.f_type != FuseType;
}
} // namespace
#endif

FileIdentity FileIdentity::of(const QString &path)
{
    if (!Paths::isUsable(path))
        return {};
#ifdef Q_OS_WIN
    // Opening with no access rights still gives the file's index, and
    // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened too.
    const QString native = LongPath::of(path);
    const HANDLE file = ::CreateFileW(LongPath::wide(native), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = ::GetFileInformationByHandle(file, &info);
    ::CloseHandle(file);
    if (!known)
        return {};
    return {.exists = true,
            .device = quint64(info.dwVolumeSerialNumber),
            .index = (quint64(info.nFileIndexHigh) << 32) | quint64(info.nFileIndexLow)};
#else
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {.exists = true, .device = quint64(info.st_dev), .index = quint64(info.st_ino)};
#endif
}

bool FileIdentity::lastsOn(const QString &path)
{
    if (!Paths::isUsable(path))
        return true;
#ifdef Q_OS_WIN
    // FAT and exFAT volumes derive a file's index from where its entry lies.
    wchar_t volume[MAX_PATH + 1];
    wchar_t system[MAX_PATH + 1];
    const QString native = LongPath::of(path);
    if (!::GetVolumePathNameW(LongPath::wide(native), volume, MAX_PATH + 1)
        || !::GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, nullptr, system, MAX_PATH + 1))
        return true;
    const QString name = QString::fromWCharArray(system);
    return !name.startsWith(QLatin1String("FAT"), Qt::CaseInsensitive) && name.compare(QLatin1String("exFAT"), Qt::CaseInsensitive) != 0;
#else
    struct statfs drive;
    return ::statfs(QFile::encodeName(path).constData(), &drive) != 0 || numbersLastOn(drive);
#endif
}

#ifdef Q_OS_UNIX
std::optional<FileIdentity::Drive> FileIdentity::driveOf(int folder)
{
    struct statfs drive;
    if (::fstatfs(folder, &drive) != 0)
        return std::nullopt;
    return Drive{.numbersLast = numbersLastOn(drive),
                 .fuse = drive.f_type == FuseType,
                 .longestName = drive.f_namelen > 0 ? long(drive.f_namelen) : long(NAME_MAX)};
}
#endif

size_t qHash(const FileIdentity &identity, size_t seed) noexcept
{
    return qHashMulti(seed, identity.exists, identity.device, identity.index);
}
