#include "platform/HeldFolder.h"

#include "platform/MovieContainer.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    if (m_fd >= 0)
        return true;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString HeldFolder::whereNow() const
{
#ifdef Q_OS_LINUX
    // The kernel keeps the held folder's path up to date through renames.
    const QString now = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(m_fd));
    if (now.startsWith(QLatin1Char('/')) && !now.endsWith(QLatin1String(" (deleted)")))
        return now;
#endif
    return {};
}

HeldFolder::Made HeldFolder::makeFile(const QString &name, QString *why)
{
    const int fd = FileSystem::openAt(m_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        ::close(fd);
        return Made::Done;
    }
    if (errno == EEXIST)
        return Made::Taken;
    *why = QString::fromLocal8Bit(std::strerror(errno));
    return Made::Failed;
}

FileStamp HeldFolder::stamp(const QString &name) const
{
    return FileStamp::in(m_fd, name);
}

bool HeldFolder::isWholeMovie(const QString &name) const
{
    return MovieContainer::isWholeFileIn(m_fd, name);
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

bool HeldFolder::removeFile(const QString &name)
{
    return FileSystem::removeAt(m_fd, name);
}

bool HeldFolder::removeEmptyFolder(const QString &name)
{
    return FileSystem::removeAt(m_fd, name, true);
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

QString HeldFolder::whereNow() const
{
    return m_path;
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

bool HeldFolder::isWholeMovie(const QString &name) const
{
    return MovieContainer::isWholeFile(in(name));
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

bool HeldFolder::removeFile(const QString &name)
{
    return FileSystem::removeFile(in(name));
}

bool HeldFolder::removeEmptyFolder(const QString &name)
{
    return QDir().rmdir(in(name));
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
