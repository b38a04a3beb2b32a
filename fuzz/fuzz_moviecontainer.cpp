// A finished movie is whatever the tool left on the drive: any bytes, checked
// as either kind, must give an answer from a few headers, and a whole file
// must stop being whole when it loses or gains a byte.
#include "FuzzInput.h"

#include "platform/MovieContainer.h"

using MovieContainer::Kind;

namespace {

// Every top-level box is at most one 16-byte header read, and boxes are bounded.
constexpr qint64 MaxBytesRead = 4097 * 16;

bool isWhole(Kind kind, const QByteArray &bytes)
{
    qint64 bytesRead = 0;
    const auto read = [&](qint64 offset, qint64 length) {
        FuzzInput::require(offset >= 0 && offset <= bytes.size(), "reads start inside the file");
        FuzzInput::require(length > 0 && length <= 16, "reads are header-sized");
        const QByteArray got = bytes.mid(offset, length);
        bytesRead += got.size();
        return got;
    };
    const bool whole = MovieContainer::isWhole(kind, bytes.size(), read);
    FuzzInput::require(bytesRead <= MaxBytesRead, "only headers are read");
    return whole;
}

void checkKind(Kind kind, const QByteArray &bytes)
{
    if (!isWhole(kind, bytes))
        return;
    if (kind == Kind::Mp4)
        FuzzInput::require(bytes.mid(4, 4) == "ftyp" && bytes.contains("moov"), "a whole MP4 has ftyp and moov");
    else
        FuzzInput::require(bytes.startsWith("\x1A\x45\xDF\xA3"), "a whole Matroska file starts with its header");
    FuzzInput::require(!isWhole(kind, bytes.chopped(1)), "a whole file one byte short is cut off");
    FuzzInput::require(!isWhole(kind, bytes + '\0'), "a whole file with a byte more is not whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    checkKind(Kind::Mp4, bytes);
    checkKind(Kind::Matroska, bytes);
    return 0;
}
