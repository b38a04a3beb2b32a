#include "platform/HeldFolder.h"

#include "platform/FileEnds.h"
#include "platform/MovieContainer.h"
#include "platform/Paths.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

HeldFolder::~HeldFolder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool HeldFolder::hold(const QString &path, QString *why)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_path = path;
    m_pathOnly = false;
    m_fd = FileSystem::openAt(AT_FDCWD, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#ifdef O_PATH
    // A folder the user may write into but not list: every step in it goes by
    // name, which a descriptor of the folder's place alone allows.
    if (m_fd < 0 && errno == EACCES) {
        m_fd = FileSystem::openAt(AT_FDCWD, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_pathOnly = m_fd >= 0;
    }
#endif
    if (m_fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // What the drive is stays with the open folder: asked once. A drive that
    // does not answer counts as one that keeps its numbers, as FileIdentity::Drive has it.
    m_drive = FileIdentity::driveOf(m_fd).value_or(FileIdentity::Drive{});
    return true;
}

namespace {

enum class Leads { Yes, No, CannotTell };

// Whether `path` leads to the folder whose status is `held`. A path that may
// not be searched tells nothing, and is no move.
Leads leadsTo(const QString &path, const struct stat &held)
{
    struct stat seen;
    if (!Paths::isUsable(path))
        return Leads::No;
    if (::stat(QFile::encodeName(path).constData(), &seen) != 0)
        return errno == EACCES || errno == EPERM ? Leads::CannotTell : Leads::No;
    return seen.st_dev == held.st_dev && seen.st_ino == held.st_ino ? Leads::Yes : Leads::No;
}

} // namespace

HeldFolder::Seen HeldFolder::seen() const
{
    // The descriptor keeps the folder's inode alive, so its number cannot go
    // to another folder while it is compared here, whatever the drive.
    struct stat held;
    if (::fstat(m_fd, &held) != 0) {
        if (FileSystem::isDriveFailure(errno))
            return {.place = Place::NotAnswering, .folder = {}, .searchable = true, .error = errno};
        return {.place = Place::Unreachable, .folder = {}, .searchable = true};
    }
    if (held.st_nlink == 0)
        return {.place = Place::Removed, .folder = {}, .searchable = true};
    switch (leadsTo(m_path, held)) {
    case Leads::Yes:
        return {.place = Place::AtPath, .folder = m_path, .searchable = true};
    case Leads::CannotTell:
        return {.place = Place::AtPath, .folder = m_path, .searchable = false};
    case Leads::No:
        break;
    }
    // The kernel's name for the folder follows renames, but names a place
    // inside a detached drive as well: it counts only once it leads here.
    const QString now = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(m_fd));
    if (leadsTo(now, held) == Leads::Yes)
        return {.place = Place::Moved, .folder = now, .searchable = true};
    // A FUSE drive answers fstat() from its cache for a while after its daemon
    // ended: the drive itself is asked before the folder counts as out of reach.
    if (!FileIdentity::driveOf(m_fd) && FileSystem::isDriveFailure(errno))
        return {.place = Place::NotAnswering, .folder = {}, .searchable = true, .error = errno};
    return {.place = Place::Unreachable, .folder = {}, .searchable = true};
}

HeldFolder::Place HeldFolder::place(QString *why) const
{
    const Seen now = seen();
    if (why && now.error != 0)
        *why = QString::fromLocal8Bit(std::strerror(now.error));
    return now.place;
}

HeldFolder::Place HeldFolder::placeAfterLoss(QString *why) const
{
    // Asked of the drive itself: one that cannot say what it is has lost the
    // folder, or stopped answering altogether.
    const std::optional<FileIdentity::Drive> drive = FileIdentity::driveOf(m_fd);
    if (!drive) {
        if (!FileSystem::isDriveFailure(errno))
            return Place::Unreachable;
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return Place::NotAnswering;
    }
    // libfuse keeps its answers for 1 s unless told otherwise.
    if (drive->fuse) {
        QEventLoop wait;
        QTimer::singleShot(1100, &wait, &QEventLoop::quit);
        wait.exec();
    }
    return place(why);
}

QString HeldFolder::pathNow() const
{
    return seen().folder;
}

QString HeldFolder::pathOf(const QString &name) const
{
    const Seen now = seen();
    if (now.folder.isEmpty())
        return {};
    const QString path = Paths::join(now.folder, name);
    if (!now.searchable)
        return path;
    // The very file the folder holds under that name, seen through the path.
    struct stat inFolder;
    struct stat throughPath;
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &inFolder, AT_SYMLINK_NOFOLLOW) != 0
        || ::lstat(QFile::encodeName(path).constData(), &throughPath) != 0 || inFolder.st_dev != throughPath.st_dev
        || inFolder.st_ino != throughPath.st_ino)
        return {};
    return path;
}

HeldFolder::Made HeldFolder::makeFile(const QString &name, QString *why)
{
    const int fd = FileSystem::openAt(m_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Made::Done;
    }
    const int error = errno;
    *why = QString::fromLocal8Bit(std::strerror(error));
    if (error != EEXIST)
        return Made::Failed;
    // Taken only where a file is seen under the name: a full NTFS drive that
    // cannot grow the folder's index answers EEXIST as well.
    struct stat there;
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &there, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return Made::Refused;
    return Made::Taken;
}

FileStamp HeldFolder::stamp(const QString &name) const
{
    return FileStamp::in(m_fd, name, m_drive);
}

std::optional<QStringList> HeldFolder::entriesUnder(const QString &name) const
{
    return FileIdentity::entriesUnder(m_fd, m_drive, name);
}

bool HeldFolder::isInPool() const
{
    return FileIdentity::inPool(QStringLiteral("/proc/self/fd/%1").arg(m_fd));
}

bool HeldFolder::nameFits(const QString &name) const
{
    return QFile::encodeName(name).size() <= m_drive.longestName
        && QFile::encodeName(Paths::join(m_path, name)).size() < PATH_MAX;
}

std::optional<QByteArray> HeldFolder::endsOf(const QString &name) const
{
    return FileEnds::in(m_fd, name);
}

MovieContainer::Check HeldFolder::checkMovie(const QString &name, QString *why) const
{
    return MovieContainer::checkIn(m_fd, name, why);
}

bool HeldFolder::syncFile(const QString &name, QString *why, std::optional<uint> permissionBits)
{
    return FileSystem::syncFileAt(m_fd, name, why, permissionBits);
}

bool HeldFolder::moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays)
{
    return FileSystem::moveWithoutReplacingAt(m_fd, from, to, why, fromStays);
}

FileSystem::Exchange HeldFolder::exchange(const QString &a, const QString &b, QString *why)
{
    return FileSystem::exchangeAt(m_fd, a, b, why);
}

bool HeldFolder::replace(const QString &from, const QString &to, QString *why)
{
    return FileSystem::replaceFileAt(m_fd, from, to, why);
}

bool HeldFolder::removeFile(const QString &name, QString *why)
{
    return FileSystem::removeAt(m_fd, name, false, why);
}

bool HeldFolder::removeEmptyFolder(const QString &name, QString *why)
{
    return FileSystem::removeAt(m_fd, name, true, why);
}

bool HeldFolder::sync(QString *why)
{
    if (!m_pathOnly)
        return FileSystem::syncOpenFolder(m_fd, why);
    // A descriptor of the folder's place cannot be synced, one for reading
    // can: the folder may have been made readable since it was held.
    const int fd = FileSystem::openAt(m_fd, QStringLiteral("."), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const bool synced = FileSystem::syncOpenFolder(fd, why);
    ::close(fd);
    return synced;
}

bool HeldFolder::driveIsFull() const
{
    return FileSystem::driveIsFullAt(m_fd);
}

#else

HeldFolder::~HeldFolder() = default;

QString HeldFolder::in(const QString &name) const
{
    return Paths::join(m_path, name);
}

bool HeldFolder::hold(const QString &path, QString *why)
{
    m_path = path;
    if (QFileInfo(path).isDir())
        return true;
    *why = QFile::tr("the folder was not found");
    return false;
}

HeldFolder::Place HeldFolder::place(QString *) const
{
    return QFileInfo(m_path).isDir() ? Place::AtPath : Place::Unreachable;
}

HeldFolder::Place HeldFolder::placeAfterLoss(QString *) const
{
    return place();
}

QString HeldFolder::pathNow() const
{
    return place() == Place::AtPath ? m_path : QString();
}

QString HeldFolder::pathOf(const QString &name) const
{
    return FileStamp::of(in(name)).exists() ? in(name) : QString();
}
HeldFolder::Made HeldFolder::makeFile(const QString &name, QString *why)
{
    QFile file(in(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Made::Done;
    if (stamp(name).exists())
        return Made::Taken;
    *why = file.errorString();
    return Made::Failed;
}

FileStamp HeldFolder::stamp(const QString &name) const
{
    return FileStamp::of(in(name));
}

std::optional<QStringList> HeldFolder::entriesUnder(const QString &) const
{
    return QStringList();
}

bool HeldFolder::isInPool() const
{
    return false;
}

bool HeldFolder::nameFits(const QString &name) const
{
    return FileSystem::nameFits(in(name));
}

std::optional<QByteArray> HeldFolder::endsOf(const QString &name) const
{
    if (stamp(name).kind != FileStamp::Kind::File)
        return std::nullopt;
    return FileEnds::of(in(name));
}

MovieContainer::Check HeldFolder::checkMovie(const QString &name, QString *) const
{
    return MovieContainer::isWholeFile(in(name)) ? MovieContainer::Check::Whole : MovieContainer::Check::NotWhole;
}

bool HeldFolder::syncFile(const QString &name, QString *why, std::optional<uint> permissionBits)
{
    return FileSystem::syncFile(in(name), why, permissionBits);
}

bool HeldFolder::moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays)
{
    return FileSystem::moveWithoutReplacing(in(from), in(to), why, fromStays);
}

FileSystem::Exchange HeldFolder::exchange(const QString &a, const QString &b, QString *why)
{
    return FileSystem::exchange(in(a), in(b), why);
}

bool HeldFolder::replace(const QString &from, const QString &to, QString *why)
{
    return FileSystem::replaceFile(in(from), in(to), why);
}

bool HeldFolder::removeFile(const QString &name, QString *why)
{
    if (FileSystem::removeFile(in(name)) || !stamp(name).exists())
        return true;
    if (why)
        *why = QFile::tr("it could not be removed");
    return false;
}

bool HeldFolder::removeEmptyFolder(const QString &name, QString *why)
{
    if (QDir().rmdir(in(name)) || !stamp(name).exists())
        return true;
    if (why)
        *why = QFile::tr("it could not be removed");
    return false;
}

bool HeldFolder::sync(QString *why)
{
    return FileSystem::syncFolder(m_path, why);
}

bool HeldFolder::driveIsFull() const
{
    return FileSystem::driveIsFull(m_path);
}

#endif
