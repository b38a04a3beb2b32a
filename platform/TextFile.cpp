#include "platform/TextFile.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/RandomName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <functional>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <io.h>
#include <windows.h>
#endif

namespace {

#ifdef Q_OS_UNIX

int openForReading(const QByteArray &path)
{
    int fd;
    do {
        // Non-blocking: opening a pipe for reading would otherwise wait for a writer.
        fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    // Look before opening, since opening a device can do something by itself;
    // then look again at what was opened, in case the name changed meanwhile.
    if (::stat(native.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int fd = openForReading(native);
    if (fd < 0)
        return std::nullopt;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;

    // The size may change while reading: stop one byte past the bound.
    QByteArray bytes;
    char chunk[16 * 1024];
    while (bytes.size() <= maxBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return bytes;
        bytes.append(chunk, got);
    }
    return std::nullopt;
}

#else

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes || file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

#endif

// A save writes "<name>.qvt-save-<12 small letters or digits>.tmp" beside the file it
// replaces. No file of the user's is named so, which lets a later save tell the
// leftover of a killed save from anything else in the folder.
constexpr QLatin1StringView SaveTag(".qvt-save-");
constexpr QLatin1StringView SaveSuffix(".tmp");
constexpr qsizetype SaveRandomLength = 12;
// As many links as the system itself follows in one path.
constexpr int MaxLinkHops = 40;

QString newSaveTemporaryName(const QString &fileName)
{
    return fileName + SaveTag + RandomName::make(SaveRandomLength) + SaveSuffix;
}

bool isSaveTemporaryOf(const QString &fileName, const QString &candidate)
{
    const qsizetype randomStart = fileName.size() + SaveTag.size();
    return candidate.size() == randomStart + SaveRandomLength + SaveSuffix.size() && candidate.startsWith(fileName)
           && QStringView(candidate).mid(fileName.size(), SaveTag.size()) == SaveTag && candidate.endsWith(SaveSuffix)
           && RandomName::matches(QStringView(candidate).mid(randomStart, SaveRandomLength), SaveRandomLength);
}

// The file a save replaces: a link's final target, so that the link stays a link.
std::optional<QFileInfo> fileToReplace(const QString &path)
{
    QFileInfo info(path);
    for (int hops = 0; info.isSymbolicLink(); ++hops) {
        if (hops == MaxLinkHops)
            return std::nullopt;
        info.setFile(info.symLinkTarget());
    }
    return info;
}

enum class Found { Nothing, RegularFile, Other };

// How writing a save's temporary went.
enum class Written { Yes, NameTaken, NotCreated, Failed };

std::function<void(const QString &)> s_beforeReplace;

#ifdef Q_OS_UNIX

using ModeBits = mode_t;

Found whatIsAt(const QString &path, ModeBits *permissions = nullptr)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? Found::Nothing : Found::Other;
    if (permissions)
        *permissions = info.st_mode & 0777;
    return S_ISREG(info.st_mode) ? Found::RegularFile : Found::Other;
}

bool madeByThisUser(const QByteArray &native)
{
    struct stat info;
    return ::lstat(native.constData(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
}

bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += wrote;
    }
    return true;
}

bool lockFile(int fd, int how)
{
    int result;
    do {
        result = ::flock(fd, how);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// A save holds a lock on its temporary until the temporary has taken the
// file's place; another running copy's clean-up leaves a locked one alone.
class TemporaryLock
{
public:
    TemporaryLock() = default;
    TemporaryLock(const TemporaryLock &) = delete;
    TemporaryLock &operator=(const TemporaryLock &) = delete;
    ~TemporaryLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void keep(int fd) { m_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

private:
    int m_fd = -1;
};

// Creates `path` (never an existing one), locks it, writes `bytes` and brings
// them to the disk. It gets `permissions` when given (those of the file it
// will replace), always with reading for its owner: a settings file its owner
// cannot read back is as good as lost.
Written writeNewFile(const QString &path, const QByteArray &bytes, const ModeBits *permissions, TemporaryLock *lock)
{
    const QByteArray native = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                    permissions ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? Written::NameTaken : Written::NotCreated;
    // A file system without locks refuses this; the save then goes on unguarded.
    if (lockFile(fd, LOCK_EX)) {
        // Another copy's clean-up may have taken the file between its creation and the lock.
        struct stat info;
        if (::fstat(fd, &info) != 0 || info.st_nlink == 0) {
            ::close(fd);
            return Written::NameTaken;
        }
    }
    // A file system without permissions refuses this; the save is still whole.
    if (permissions)
        (void)::fchmod(fd, *permissions | S_IRUSR);
    const bool written = writeAll(fd, bytes) && FileSystem::syncDescriptor(fd);
    lock->keep(fd);
    // Some file systems report a failed write only when the file is closed.
    return ::close(fd) == 0 && written ? Written::Yes : Written::Failed;
}

// A leftover goes only when no running save holds it, and only while the
// name still leads to the file that was checked.
void removeIfAbandoned(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Look before opening: opening a device can do something by itself.
    if (!madeByThisUser(native))
        return;
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat opened;
    struct stat named;
    if (!lockFile(fd, LOCK_EX | LOCK_NB) || ::fstat(fd, &opened) != 0
        || ::lstat(native.constData(), &named) != 0 || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return;
    FileSystem::removeFile(path);
}

#else

// The new file takes the folder's permissions; nothing is carried over.
using ModeBits = int;

Found whatIsAt(const QString &path, ModeBits * = nullptr)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return Found::Nothing;
    return info.isFile() && !info.isSymLink() ? Found::RegularFile : Found::Other;
}

// Windows refuses to remove a file that another process is writing (QFile
// shares no delete access); the moment between its closing and its rename is
// not covered.
class TemporaryLock
{
};

Written writeNewFile(const QString &path, const QByteArray &bytes, const ModeBits *, TemporaryLock *)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return whatIsAt(path) == Found::Nothing ? Written::NotCreated : Written::NameTaken;
    const bool written = file.write(bytes) == bytes.size() && file.flush()
                         && FlushFileBuffers(HANDLE(_get_osfhandle(file.handle())));
    file.close();
    return written && file.error() == QFileDevice::NoError ? Written::Yes : Written::Failed;
}

void removeIfAbandoned(const QString &path)
{
    if (whatIsAt(path) == Found::RegularFile)
        FileSystem::removeFile(path);
}

#endif

// A save killed before its rename leaves its temporary behind for good. Only
// regular files of this user named exactly as a save of this file names them go.
void removeInterruptedSaves(const QDir &folder, const QString &fileName)
{
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (isSaveTemporaryOf(fileName, name))
            removeIfAbandoned(Paths::join(folder.path(), name));
    }
}

} // namespace

namespace TextFile {

std::optional<QString> readAll(const QString &path, qint64 maxBytes)
{
    const auto bytes = readRegularFile(path, maxBytes);
    if (!bytes)
        return std::nullopt;
    return QString::fromUtf8(*bytes);
}

bool saveAtomically(const QString &path, const QString &text)
{
    const std::optional<QFileInfo> target = fileToReplace(path);
    if (!target)
        return false;
    // A folder, a pipe or a device in the file's place is left alone: renaming
    // over it would destroy what it is, and writing into it is no save.
    ModeBits permissions = 0;
    const Found found = whatIsAt(target->absoluteFilePath(), &permissions);
    if (found == Found::Other)
        return false;
    // As with QSaveFile: a file the user may not write stays as it is. The
    // rename would not stop at it, since it asks only the folder.
    if (found == Found::RegularFile && !FileSystem::mayWrite(target->absoluteFilePath()))
        return false;
    const QDir folder = target->absoluteDir();
    removeInterruptedSaves(folder, target->fileName());

    const QByteArray bytes = text.toUtf8();
    const ModeBits *keep = found == Found::RegularFile ? &permissions : nullptr;
    // A clash of the random names is next to impossible; a second draw settles it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const QString temporary = Paths::join(folder.path(), newSaveTemporaryName(target->fileName()));
        TemporaryLock lock;
        switch (writeNewFile(temporary, bytes, keep, &lock)) {
        case Written::NameTaken:
            continue;
        case Written::NotCreated:
            return false;
        case Written::Failed:
            FileSystem::removeFile(temporary);
            return false;
        case Written::Yes:
            break;
        }
        if (s_beforeReplace)
            s_beforeReplace(temporary);
        if (!FileSystem::replaceFile(temporary, target->absoluteFilePath())) {
            FileSystem::removeFile(temporary);
            return false;
        }
        // The rename lives in the folder: without this a power cut can still undo
        // it. The new file is in place by then, so false here says only that it
        // may not last; the settings' caller goes on either way, as after any failure.
        return FileSystem::syncFolder(folder.path());
    }
    return false;
}

void setBeforeReplaceForTesting(std::function<void(const QString &temporary)> hook)
{
    s_beforeReplace = std::move(hook);
}

} // namespace TextFile
