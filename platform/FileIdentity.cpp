#include "platform/FileIdentity.h"

#include "platform/Paths.h"

#ifdef Q_OS_WIN
#include "platform/LongPath.h"

#include <windows.h>
#else
#include <QFile>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_LINUX
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// The kernel's own numbers for these file systems (linux/magic.h).
using DriveType = decltype(statfs::f_type);
constexpr DriveType FatType = 0x4d44;
constexpr DriveType ExfatType = 0x2011bab0;
constexpr DriveType FuseType = 0x65735546;
// Drives whose paths may lead to files of other devices: network shares and overlays.
constexpr DriveType ElsewhereTypes[] = {
    0x6969,     // NFS
    0x517b,     // SMB
    0xff534d42, // CIFS
    0xfe534d42, // SMB2
    0x01021997, // 9P
    0x00c36400, // Ceph
    0x5346414f, // AFS
    0x6b414653, // kAFS
    0x794c7630, // overlay
};

FileIdentity::Drive driveFrom(const struct statfs &drive, quint64 device)
{
    const DriveType type = drive.f_type;
    const bool fuse = type == FuseType;
    bool elsewhere = false;
    for (const DriveType other : ElsewhereTypes)
        elsewhere = elsewhere || type == other;
    // A FUSE driver of a disk (fuseblk) has the disk's device; a view, pool
    // or share has a number of its own, whose major number is 0.
    if (fuse && major(dev_t(device)) == 0)
        elsewhere = true;
    return {.numbersLast = type != FatType && type != ExfatType && !fuse,
            .leadsElsewhere = elsewhere,
            .fuse = fuse,
            .longestName = drive.f_namelen > 0 ? long(drive.f_namelen) : long(NAME_MAX)};
}
#endif

#ifdef Q_OS_WIN
// The volume that holds `path`, or "" when it cannot be told.
QString volumeOf(const QString &path)
{
    wchar_t volume[MAX_PATH + 1];
    const QString native = LongPath::of(path);
    if (!::GetVolumePathNameW(LongPath::wide(native), volume, MAX_PATH + 1))
        return {};
    return QString::fromWCharArray(volume);
}
#endif

} // namespace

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
    return driveAt(path, 0).numbersLast;
}

FileIdentity::Drive FileIdentity::driveAt(const QString &path, quint64 device)
{
    if (!Paths::isUsable(path))
        return {};
#ifdef Q_OS_WIN
    Q_UNUSED(device);
    const QString volume = volumeOf(path);
    if (volume.isEmpty())
        return {};
    // FAT and exFAT volumes derive a file's index from where its entry lies.
    wchar_t system[MAX_PATH + 1];
    Drive drive;
    if (::GetVolumeInformationW(reinterpret_cast<const wchar_t *>(volume.utf16()), nullptr, 0, nullptr, nullptr, nullptr,
                                system, MAX_PATH + 1)) {
        const QString name = QString::fromWCharArray(system);
        drive.numbersLast = !name.startsWith(QLatin1String("FAT"), Qt::CaseInsensitive)
            && name.compare(QLatin1String("exFAT"), Qt::CaseInsensitive) != 0;
    }
    drive.leadsElsewhere = ::GetDriveTypeW(reinterpret_cast<const wchar_t *>(volume.utf16())) == DRIVE_REMOTE;
    return drive;
#elif defined(Q_OS_LINUX)
    struct statfs drive;
    if (::statfs(QFile::encodeName(path).constData(), &drive) != 0)
        return {};
    return driveFrom(drive, device);
#else
    // Elsewhere the drive's kind is not asked: its numbers count as lasting.
    Q_UNUSED(device);
    return {};
#endif
}

#ifdef Q_OS_UNIX
std::optional<FileIdentity::Drive> FileIdentity::driveOf(int folder)
{
#ifdef Q_OS_LINUX
    struct statfs drive;
    if (::fstatfs(folder, &drive) != 0)
        return std::nullopt;
    quint64 device = 0;
    // Only a FUSE drive's device number tells more (see driveFrom()).
    if (drive.f_type == FuseType) {
        struct stat info;
        if (::fstat(folder, &info) != 0)
            return std::nullopt;
        device = quint64(info.st_dev);
    }
    return driveFrom(drive, device);
#else
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    return Drive{.longestName = longest > 0 ? longest : long(NAME_MAX)};
#endif
}
#endif

size_t qHash(const FileIdentity &identity, size_t seed) noexcept
{
    return qHashMulti(seed, identity.exists, identity.device, identity.index);
}
