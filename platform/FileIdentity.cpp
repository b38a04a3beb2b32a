#include "platform/FileIdentity.h"

#include "platform/FileSystem.h"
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

#ifdef Q_OS_UNIX
#include <QScopeGuard>
#include <cerrno>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#endif

namespace {

#ifdef Q_OS_UNIX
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

// A FUSE view, pool or share: only such a drive can be a pool of drives.
bool isView(const FileIdentity::Drive &drive)
{
    return drive.fuse && drive.leadsElsewhere;
}

// Pools within pools, as deep as they are asked.
constexpr int DeepestPool = 8;

// The kernel's name of an open file, through which a call by path reaches it.
QByteArray procPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

// The extended attribute `name` of what `path` leads to; nothing, with errno
// set, where it cannot be read.
std::optional<QByteArray> attributeOf(const QByteArray &path, const char *name)
{
    QByteArray value(PATH_MAX, Qt::Uninitialized);
    ssize_t length = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
    if (length < 0 && errno == ERANGE) {
        length = ::getxattr(path.constData(), name, nullptr, 0);
        if (length > 0) {
            value.resize(length);
            length = ::getxattr(path.constData(), name, value.data(), size_t(value.size()));
        }
    }
    if (length < 0)
        return std::nullopt;
    value.truncate(length);
    return value;
}

// A field of the mount table, where a blank or a backslash is written \ooo.
QByteArray unescaped(const QByteArray &field)
{
    QByteArray text;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            text += char(field.mid(i + 1, 3).toInt(nullptr, 8));
            i += 3;
        } else {
            text += field.at(i);
        }
    }
    return text;
}

// The mount that holds an open folder, as this process's mount table lists it.
struct Mount
{
    QByteArray type; // "fuse.mergerfs" for a pool
    QByteArray root; // the folder of its drive that it shows: "/" for the whole drive
    QByteArray point; // where it is mounted
};

std::optional<Mount> mountOf(int folder)
{
    struct statx info;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (::statx(folder, "", AT_EMPTY_PATH, STATX_MNT_ID, &info) != 0 || !(info.stx_mask & STATX_MNT_ID)
        || !table.open(QIODevice::ReadOnly))
        return std::nullopt;
    // id parent major:minor root point options [optional fields...] - type source options
    const QByteArray id = QByteArray::number(info.stx_mnt_id);
    for (const QByteArray &line : table.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-", 6);
        if (fields.value(0) == id && dash > 0 && dash + 1 < fields.size())
            return Mount{.type = fields.at(dash + 1), .root = unescaped(fields.at(3)), .point = unescaped(fields.at(4))};
    }
    return std::nullopt;
}

// Where a drive of a pool keeps the pool's folder: `path`, on the drive seen
// at `root`. A folder the pool names on a drive is its own root: it is there.
struct DriveFolder
{
    QByteArray path;
    QByteArray root;
};

// With the pool's attributes off: each drive, as its control file lists them
// ("/A=RW:/B=RO"), with the folder's path below the pool's root.
std::optional<QList<DriveFolder>> branchFolders(int folder, const Mount &pool, const QByteArray &branches)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(procPath(folder).constData(), target, sizeof target);
    if (length <= 0 || size_t(length) >= sizeof target)
        return std::nullopt;
    const QByteArray at(target, length);
    const QByteArray below = pool.point == "/" ? at : at.mid(pool.point.size());
    if (!at.startsWith(pool.point) || (!below.isEmpty() && !below.startsWith('/')))
        return std::nullopt;
    QList<DriveFolder> folders;
    for (const QByteArray &branch : branches.split(':')) {
        const qsizetype mode = branch.lastIndexOf('=');
        const QByteArray root = mode < 0 ? branch : branch.first(mode);
        if (!root.startsWith('/'))
            return std::nullopt;
        folders.append({.path = root + below, .root = root});
    }
    return folders;
}

// The drives' folders behind an open folder of a FUSE view: none where it is
// no pool, nothing where the pool does not tell.
std::optional<QList<DriveFolder>> driveFoldersOf(int folder)
{
    const std::optional<Mount> mount = mountOf(folder);
    if (!mount)
        return std::nullopt;
    const bool pool = mount->type == "fuse.mergerfs";
    if (pool && mount->root == "/") {
        // The control file answers with the pool's attributes off as well. The
        // folder would then answer ENOSYS, after which the kernel asks the pool
        // for no attribute at all, the control file's included.
        const QByteArray control = mount->point + (mount->point.endsWith('/') ? "" : "/") + ".mergerfs";
        const std::optional<QByteArray> passed = attributeOf(control, "user.mergerfs.xattr");
        if (!passed)
            return std::nullopt;
        if (*passed != "passthrough") {
            const std::optional<QByteArray> branches = attributeOf(control, "user.mergerfs.branches");
            return branches ? branchFolders(folder, *mount, *branches) : std::nullopt;
        }
    }
    // Asked of the folder, which a link under the name cannot hide; a view of
    // a pool (bindfs) passes the question on.
    const std::optional<QByteArray> all = attributeOf(procPath(folder), "user.mergerfs.allpaths");
    if (!all) {
        if (!pool && (errno == ENODATA || errno == EOPNOTSUPP))
            return QList<DriveFolder>();
        return std::nullopt;
    }
    QList<DriveFolder> folders;
    for (const QByteArray &path : all->split('\0')) {
        if (!path.isEmpty())
            folders.append({.path = path, .root = path});
    }
    if (folders.isEmpty())
        return std::nullopt;
    return folders;
}

// See FileIdentity::entriesUnder(); `depth` pools deep.
std::optional<QStringList> entriesBehind(int folder, const FileIdentity::Drive &drive, const QByteArray &name,
                                         int depth)
{
    struct stat shown;
    if (!isView(drive))
        return QStringList();
    if (::fstatat(folder, name.constData(), &shown, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? std::optional(QStringList()) : std::nullopt; // shown nowhere, kept on no drive
    const std::optional<QList<DriveFolder>> folders = driveFoldersOf(folder);
    if (!folders || depth >= DeepestPool)
        return std::nullopt;
    QStringList entries;
    for (const DriveFolder &on : *folders) {
        const int fd = FileSystem::openAt(AT_FDCWD, QFile::decodeName(on.path), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            // A drive without the folder has nothing under the name; a drive
            // that cannot be seen from here cannot be examined.
            struct stat root;
            if (errno == ENOENT && on.path != on.root && ::stat(on.root.constData(), &root) == 0 && S_ISDIR(root.st_mode))
                continue;
            return std::nullopt;
        }
        const auto closed = qScopeGuard([fd] { ::close(fd); });
        struct stat entry;
        if (::fstatat(fd, name.constData(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                continue;
            return std::nullopt;
        }
        entries.append(QFile::decodeName(on.path + '/' + name));
        // A drive's folder in a pool of its own: that pool's drives as well.
        const std::optional<FileIdentity::Drive> inner = FileIdentity::driveOf(fd);
        const std::optional<QStringList> innerEntries
            = inner ? entriesBehind(fd, *inner, name, depth + 1) : std::nullopt;
        if (!innerEntries)
            return std::nullopt;
        entries += *innerEntries;
    }
    return entries;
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
#else
    struct statfs drive;
    if (::statfs(QFile::encodeName(path).constData(), &drive) != 0)
        return {};
    return driveFrom(drive, device);
#endif
}

#ifdef Q_OS_UNIX
std::optional<FileIdentity::Drive> FileIdentity::driveOf(int folder)
{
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
}

std::optional<QStringList> FileIdentity::entriesUnder(int folder, const Drive &drive, const QString &name)
{
    if (!Paths::isUsable(name))
        return QStringList();
    return entriesBehind(folder, drive, QFile::encodeName(name), 0);
}

bool FileIdentity::inPool(const QString &folder)
{
    const int fd = Paths::isUsable(folder)
        ? FileSystem::openAt(AT_FDCWD, folder, O_PATH | O_DIRECTORY | O_CLOEXEC)
        : -1;
    if (fd < 0)
        return false;
    const auto closed = qScopeGuard([fd] { ::close(fd); });
    const std::optional<Drive> drive = driveOf(fd);
    if (!drive || !isView(*drive))
        return false;
    const std::optional<QList<DriveFolder>> folders = driveFoldersOf(fd);
    return !folders || !folders->isEmpty();
}
#else
bool FileIdentity::inPool(const QString &)
{
    return false;
}
#endif

size_t qHash(const FileIdentity &identity, size_t seed) noexcept
{
    return qHashMulti(seed, identity.exists, identity.device, identity.index);
}
