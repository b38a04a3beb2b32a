#include "platform/MovieContainer.h"

#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using MovieContainer::Kind;
using MovieContainer::Reader;

const QByteArray EbmlMagic("\x1A\x45\xDF\xA3", 4);

quint64 bigEndian(const QByteArray &bytes, qsizetype from, qsizetype count)
{
    quint64 value = 0;
    for (qsizetype i = from; i < from + count; ++i)
        value = (value << 8) | quint8(bytes[i]);
    return value;
}

// --- MP4: a run of boxes, each stating its size.

// A file of hostile boxes, each a few bytes, must not keep the check busy.
constexpr int MaxBoxes = 4096;

struct Box
{
    QByteArray type;
    qint64 size = 0;
};

// The box at `offset`, when its header is whole and the box fits in the file.
std::optional<Box> boxAt(qint64 offset, qint64 fileSize, const Reader &read)
{
    const QByteArray header = read(offset, 16);
    if (header.size() < 8)
        return std::nullopt;
    quint64 size = bigEndian(header, 0, 4);
    qint64 headerSize = 8;
    if (size == 1) {
        if (header.size() < 16)
            return std::nullopt;
        size = bigEndian(header, 8, 8);
        headerSize = 16;
    }
    // Size 0 means "to the end of the file": the tool's muxer leaves an
    // unfinished mdat that way, and a finished file always states its sizes.
    if (size < quint64(headerSize) || size > quint64(fileSize - offset))
        return std::nullopt;
    return Box{header.mid(4, 4), qint64(size)};
}

bool isWholeMp4(qint64 fileSize, const Reader &read)
{
    bool hasMovie = false;
    qint64 offset = 0;
    for (int count = 0; offset < fileSize; ++count) {
        if (count == MaxBoxes)
            return false;
        const auto box = boxAt(offset, fileSize, read);
        if (!box || (count == 0 && box->type != "ftyp"))
            return false;
        hasMovie = hasMovie || box->type == "moov";
        offset += box->size;
    }
    return hasMovie;
}

// --- Matroska: EBML elements, an ID and a size as variable-length integers.

constexpr quint64 EbmlHeaderId = 0x1A45DFA3;
constexpr quint64 SegmentId = 0x18538067;

// The number of bytes a variable-length integer takes, from its first byte:
// one more than the zeros before the first 1 bit.
int vintLength(quint8 first)
{
    for (int length = 1; length <= 8; ++length) {
        if (first & (0x80 >> (length - 1)))
            return length;
    }
    return 0;
}

struct Element
{
    quint64 id = 0;
    qint64 headerSize = 0;
    std::optional<qint64> dataSize; // none when the size is "unknown"
};

std::optional<Element> elementAt(qint64 offset, const Reader &read)
{
    // At most 4 bytes of ID and 8 of size.
    const QByteArray header = read(offset, 12);
    if (header.isEmpty())
        return std::nullopt;
    const int idLength = vintLength(quint8(header[0]));
    if (idLength == 0 || idLength > 4 || header.size() <= idLength)
        return std::nullopt;
    const int sizeLength = vintLength(quint8(header[idLength]));
    if (sizeLength == 0 || header.size() < idLength + sizeLength)
        return std::nullopt;

    Element element;
    element.id = bigEndian(header, 0, idLength); // IDs keep their length marker
    element.headerSize = idLength + sizeLength;
    const quint64 dataBits = (quint64(1) << (7 * sizeLength)) - 1;
    const quint64 size = bigEndian(header, idLength, sizeLength) & dataBits;
    if (size != dataBits)
        element.dataSize = qint64(size);
    return element;
}

// The offset just past the element at `offset` with ID `id`, when it has a
// known size and fits in the file.
std::optional<qint64> endOfElement(quint64 id, qint64 offset, qint64 fileSize, const Reader &read)
{
    const auto element = elementAt(offset, read);
    if (!element || element->id != id || !element->dataSize)
        return std::nullopt;
    const qint64 room = fileSize - offset - element->headerSize;
    if (room < 0 || *element->dataSize > room)
        return std::nullopt;
    return offset + element->headerSize + *element->dataSize;
}

bool isWholeMatroska(qint64 fileSize, const Reader &read)
{
    const auto headerEnd = endOfElement(EbmlHeaderId, 0, fileSize, read);
    if (!headerEnd)
        return false;
    const auto segmentEnd = endOfElement(SegmentId, *headerEnd, fileSize, read);
    return segmentEnd == fileSize;
}

#ifdef Q_OS_UNIX

MovieContainer::Check checkFile(int folder, const QString &path, QString *why)
{
    using MovieContainer::Check;
    const auto failed = [why](int error) {
        if (!FileSystem::isDriveFailure(error))
            return Check::NotWhole;
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(error));
        return Check::DriveFailed;
    };
    // Non-blocking and not following a link: only the file the tool wrote counts,
    // and a pipe put in its place must not hold the batch.
    const int fd = FileSystem::openAt(folder, path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return failed(errno);
    const auto closeFd = qScopeGuard([fd] { ::close(fd); });
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return failed(errno);
    if (!S_ISREG(info.st_mode))
        return Check::NotWhole;
    int readError = 0;
    const Reader read = [fd, &readError](qint64 offset, qint64 length) {
        return FileSystem::readAt(fd, offset, length, &readError);
    };
    const Kind kind = MovieContainer::kindOf(QFileInfo(path).suffix(), read(0, EbmlMagic.size()));
    if (MovieContainer::isWhole(kind, info.st_size, read))
        return Check::Whole;
    return failed(readError);
}

#else

bool checkFile(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const Reader read = [&file](qint64 offset, qint64 length) {
        return file.seek(offset) ? file.read(length) : QByteArray();
    };
    const Kind kind = MovieContainer::kindOf(info.suffix(), read(0, EbmlMagic.size()));
    return MovieContainer::isWhole(kind, file.size(), read);
}

#endif

} // namespace

namespace MovieContainer {

Kind kindOf(const QString &extension, const QByteArray &firstBytes)
{
    const QString lower = extension.toLower();
    if (lower == QLatin1String("mkv") || lower == QLatin1String("webm"))
        return Kind::Matroska;
    if (lower == QLatin1String("mp4") || lower == QLatin1String("m4v"))
        return Kind::Mp4;
    return firstBytes.startsWith(EbmlMagic) ? Kind::Matroska : Kind::Mp4;
}

bool isWhole(Kind kind, qint64 size, const Reader &read)
{
    if (size <= 0)
        return false;
    return kind == Kind::Mp4 ? isWholeMp4(size, read) : isWholeMatroska(size, read);
}

#ifdef Q_OS_UNIX
bool isWholeFile(const QString &path)
{
    return checkFile(AT_FDCWD, path, nullptr) == Check::Whole;
}

Check checkIn(int folder, const QString &name, QString *why)
{
    return checkFile(folder, name, why);
}
#else
bool isWholeFile(const QString &path)
{
    return checkFile(path);
}
#endif

} // namespace MovieContainer
