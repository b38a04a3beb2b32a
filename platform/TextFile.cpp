#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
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

bool syncToDisk(QSaveFile &file)
{
    int result;
    do {
        result = ::fsync(file.handle());
    } while (result != 0 && errno == EINTR);
    return result == 0;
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

bool syncToDisk(QSaveFile &)
{
    // Left to commit() here.
    return true;
}

#endif

bool isSaveTemporaryOf(const QString &fileName, const QString &candidate)
{
    // QSaveFile's own pattern: the file's name, a dot and six letters.
    if (candidate.size() != fileName.size() + 7 || !candidate.startsWith(fileName)
        || candidate.at(fileName.size()) != u'.')
        return false;
    for (qsizetype i = fileName.size() + 1; i < candidate.size(); ++i) {
        const char16_t c = candidate.at(i).unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

// A save that was killed before it renamed its temporary leaves it behind for good.
void removeInterruptedSaves(const QString &path)
{
    QFileInfo target(path);
    // QSaveFile writes beside the file a link points to.
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.canonicalFilePath());
    const QDir folder = target.absoluteDir();
    const QFileInfoList entries =
        folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isFile() && !entry.isSymLink() && isSaveTemporaryOf(target.fileName(), entry.fileName()))
            QFile::remove(entry.absoluteFilePath());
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
    // A folder, a pipe or a device in the file's place is left alone: renaming
    // over it would destroy what it is, and writing into it is no save.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile())
        return false;
    removeInterruptedSaves(path);

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text.toUtf8();
    // commit() alone has renamed a short file over the old one after a write
    // failed on a full disk: check every step before letting it.
    if (file.write(bytes) != bytes.size() || !file.flush() || !syncToDisk(file)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace TextFile
