#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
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

namespace {

// The path as the file system sees it. A file that does not exist yet is
// named through its folder's canonical path, so "out/./a.m4v" and a link to
// "out" still meet "out/a.m4v".
QString canonical(const QString &path)
{
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    const QString folder = file.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

QString trimmedOfSeparators(QString folder)
{
    while (folder.endsWith(Paths::separator()) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

namespace Paths {

namespace {
// Less room than this, with a cut-off movie still on the drive, is a full drive:
// the tool writes in pieces of up to a few hundred KiB.
constexpr quint64 NearlyFullBytes = 1024 * 1024;
} // namespace

QString separator()
{
    return QString(QDir::separator());
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(separator()))
        return folder;
    return folder + separator();
}

QString join(const QString &folder, const QString &fileName)
{
    return trimmedOfSeparators(folder) + separator() + fileName;
}

bool isAbsolute(const QString &path)
{
    return isUsable(path) && QDir::isAbsolutePath(path);
}

bool isUsable(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

bool sameFile(const QString &a, const QString &b)
{
    return FileKey(a).sameFileAs(FileKey(b));
}

FileKey::FileKey(const QString &path)
    : m_usable(isUsable(path))
{
    if (!m_usable)
        return;
    m_exactName = canonical(path);
    // Folded as the program's one text comparison folds (Text::equals; Text::sort
    // keys its texts the same way), so names it finds equal meet in a set.
    m_name = m_exactName.toCaseFolded();
    m_identity = FileIdentity::of(path);
    const QFileInfo file(path);
    m_folderPath = file.absolutePath();
    m_folder = FileIdentity::of(m_folderPath);
    m_exactFileName = file.fileName();
    m_fileName = m_exactFileName.toCaseFolded();
}

Match FileKey::matchByKeys(const FileKey &other) const
{
    if (!m_usable || !other.m_usable)
        return Match::None;
    const bool sameFolder = m_folder.exists && m_folder == other.m_folder;
    if (m_exactName == other.m_exactName || (m_identity.exists && m_identity == other.m_identity)
        || (sameFolder && m_exactFileName == other.m_exactFileName))
        return Match::Same;
    if (m_name == other.m_name || (sameFolder && m_fileName == other.m_fileName))
        return Match::LetterCase;
    return Match::None;
}

Match FileKey::match(const FileKey &other, const FolderProbe *probe) const
{
    Match found = matchByKeys(other);
    if (found == Match::None && probe && m_folder.exists && other.m_folder.exists
        && m_folder.device == other.m_folder.device && m_folder != other.m_folder
        && probe->isSeenIn(other.m_folderPath)) {
        if (m_exactFileName == other.m_exactFileName)
            found = Match::Same;
        else if (m_fileName == other.m_fileName)
            found = Match::LetterCase;
    }
    if (found == Match::LetterCase && probe && probe->ignoresLetterCase())
        return Match::Same;
    return found;
}

void FileSet::insert(const FileKey &file)
{
    if (!file.m_usable)
        return;
    m_names.insert(file.m_name);
    m_exactNames.insert(file.m_exactName);
    if (file.m_identity.exists)
        m_files.insert(file.m_identity);
    if (!file.m_folder.exists)
        return;
    m_entries.insert({file.m_folder, file.m_fileName});
    m_exactEntries.insert({file.m_folder, file.m_exactFileName});
    Folder &folder = m_folders[file.m_folderPath];
    folder.identity = file.m_folder;
    folder.exactNames.insert(file.m_exactFileName);
    folder.names.insert(file.m_fileName);
}

Match FileSet::matchByKeys(const FileKey &file) const
{
    if (!file.m_usable)
        return Match::None;
    if (m_exactNames.contains(file.m_exactName) || (file.m_identity.exists && m_files.contains(file.m_identity))
        || (file.m_folder.exists && m_exactEntries.contains({file.m_folder, file.m_exactFileName})))
        return Match::Same;
    if (m_names.contains(file.m_name) || (file.m_folder.exists && m_entries.contains({file.m_folder, file.m_fileName})))
        return Match::LetterCase;
    return Match::None;
}

Match FileSet::matchThroughProbe(const FileKey &file, const FolderProbe &probe) const
{
    if (!file.m_usable || !file.m_folder.exists)
        return Match::None;
    Match found = Match::None;
    // Only a folder on the same drive can be the file's folder under another spelling or mount.
    for (auto folder = m_folders.cbegin(); folder != m_folders.cend(); ++folder) {
        const FileIdentity &identity = folder->identity;
        if (identity.device != file.m_folder.device || identity == file.m_folder || !probe.isSeenIn(folder.key()))
            continue;
        if (folder->exactNames.contains(file.m_exactFileName))
            return Match::Same;
        if (folder->names.contains(file.m_fileName))
            found = Match::LetterCase;
    }
    return found;
}

Match FileSet::match(const FileKey &file, const FolderProbe *probe) const
{
    Match found = matchByKeys(file);
    if (found == Match::None && probe)
        found = matchThroughProbe(file, *probe);
    if (found == Match::LetterCase && probe && probe->ignoresLetterCase())
        return Match::Same;
    return found;
}

bool removeFile(const QString &path)
{
    return isUsable(path) && QFile::remove(path);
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

bool replaceFile(const QString &from, const QString &to, QString *why)
{
#ifdef Q_OS_WIN
    const QString source = longPathForm(from);
    const QString target = longPathForm(to);
    // Write-through: the new name is on the disk when this returns.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                      reinterpret_cast<const wchar_t *>(target.utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = qt_error_string(int(::GetLastError()));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
#endif
    return false;
}

#ifdef Q_OS_WIN

bool moveWithoutReplacing(const QString &from, const QString &to, QString *why)
{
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

bool syncFile(const QString &path, QString *why)
{
    const QString native = longPathForm(path);
    const HANDLE file = ::CreateFileW(reinterpret_cast<const wchar_t *>(native.utf16()),
                                      GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    const bool synced = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file);
    if (!synced && why)
        *why = qt_error_string(int(::GetLastError()));
    if (file != INVALID_HANDLE_VALUE)
        ::CloseHandle(file);
    return synced;
}

bool syncFolder(const QString &)
{
    // A move with MOVEFILE_WRITE_THROUGH is on the disk when it returns.
    return true;
}

bool nameFits(const QString &path)
{
    return QFileInfo(path).fileName().size() <= 255;
}

bool setPermissionBits(const QString &path, uint bits)
{
    // Windows keeps only whether the file is read-only.
    const QString native = QDir::toNativeSeparators(path);
    return _wchmod(reinterpret_cast<const wchar_t *>(native.utf16()), (bits & 0200) ? _S_IREAD | _S_IWRITE : _S_IREAD) == 0;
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

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

bool syncDescriptor(int fd)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool moveWithoutReplacing(const QString &from, const QString &to, QString *why)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    int error = errno;
    // Drives that cannot rename so (FUSE ones, some network shares): a new
    // hard link fails just as surely when the name is taken.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        if (::link(source.constData(), target.constData()) == 0) {
            ::unlink(source.constData());
            return true;
        }
        error = errno;
        // No hard links either (FAT, exFAT): look, then rename. Only a file
        // made in the moment between the two is still replaced.
        if (error == EPERM || error == EOPNOTSUPP || error == ENOSYS) {
            struct stat info;
            if (::lstat(target.constData(), &info) == 0)
                error = EEXIST;
            else if (::rename(source.constData(), target.constData()) == 0)
                return true;
            else
                error = errno;
        }
    }
    if (why)
        *why = systemReason(error);
    return false;
}

bool syncFile(const QString &path, QString *why)
{
    int fd;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (why)
            *why = systemReason(errno);
        return false;
    }
    const bool synced = syncDescriptor(fd);
    const int syncError = errno;
    // Some drives report a failed write only when the file is closed.
    const bool closed = ::close(fd) == 0;
    if (synced && closed)
        return true;
    if (why)
        *why = systemReason(synced ? errno : syncError);
    return false;
}

bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = syncDescriptor(fd);
    ::close(fd);
    return synced;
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

bool setPermissionBits(const QString &path, uint bits)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(bits & 07777)) == 0;
}

bool mayWrite(const QString &path)
{
    // The effective user, as the rename and any writer would be checked.
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

bool driveIsFull(const QString &folder)
{
    struct statvfs drive;
    if (::statvfs(QFile::encodeName(folder).constData(), &drive) != 0)
        return false;
    return quint64(drive.f_bavail) * quint64(drive.f_frsize) < NearlyFullBytes;
}

#endif

} // namespace Paths
