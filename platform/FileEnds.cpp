/*
 * Reads the first and last EndBytes of a regular file, or the whole of a small one. Paired with
 * the file's size, the result tells whether two names can hold one file. of() opens a path and
 * follows links; in() opens a name inside an open folder without following links. Both hand endsOf
 * a reader, and any failed or short read gives nothing.
 */
#include "platform/FileEnds.h"

#include "platform/Paths.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileEnds {

namespace {

// Reads the ends through `read(offset, length)` from a file of `size` bytes.
template<typename Read>
std::optional<QByteArray> endsOf(qint64 size, Read read)
{
    // With EndBytes 4096, a file of up to 8192 bytes is read whole. A 10000-byte file gives bytes
    // 0–4095 and 5904–9999, 8192 bytes in all.
    if (size <= 2 * EndBytes)
        return read(0, size);
    auto head = read(0, EndBytes);
    auto tail = read(size - EndBytes, EndBytes);
    if (!head || !tail)
        return std::nullopt;
    return *head + *tail;
}

} // namespace

std::optional<QByteArray> of(const QString &path)
{
    if (!Paths::isUsable(path))
        return std::nullopt;
    QFile file(path);
    // A sequential device cannot seek to the tail, so it gives nothing.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.isSequential())
        return std::nullopt;
    return endsOf(file.size(), [&](qint64 offset, qint64 length) -> std::optional<QByteArray> {
        if (!file.seek(offset))
            return std::nullopt;
        const QByteArray bytes = file.read(length);
        // A file that shrank between the size check and the read gives nothing rather than partial
        // ends.
        if (bytes.size() != length)
            return std::nullopt;
        return bytes;
    });
}

#ifdef Q_OS_UNIX
std::optional<QByteArray> in(int folder, const QString &name)
{
    // Not blocking on a pipe that took the name meanwhile.
    const int fd = FileSystem::openAt(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::optional<QByteArray> ends;
    // Only a regular file is read; anything else leaves `ends` empty. The descriptor is closed on
    // every path once it is open.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        ends = endsOf(qint64(info.st_size), [&](qint64 offset, qint64 length) -> std::optional<QByteArray> {
            const QByteArray bytes = FileSystem::readAt(fd, offset, length);
            if (bytes.size() != length)
                return std::nullopt;
            return bytes;
        });
    }
    ::close(fd);
    return ends;
}
#endif

} // namespace FileEnds
