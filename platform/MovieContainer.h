#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whether a movie the tool finished is a whole container of its kind. The tool
// can exit 0 and leave a cut-off file (on a full drive, say), so an output
// counts only when its top-level structure accounts for every byte to the end
// of the file. Only headers are read, never the movie.
namespace MovieContainer {

enum class Kind { Mp4, Matroska };

// Reads up to `length` bytes at `offset`; fewer at the end of the file.
using Reader = std::function<QByteArray(qint64 offset, qint64 length)>;

// The kind an extension names (mp4, m4v, mkv, webm; any letter case, no dot);
// for any other extension the kind the file's first bytes show.
Kind kindOf(const QString &extension, const QByteArray &firstBytes);

// MP4: boxes from the first byte to the last, `ftyp` first, a `moov` among
// them. Matroska: an EBML header, then one Segment of known size that ends at
// the end of the file. `size` is the file's size.
bool isWhole(Kind kind, qint64 size, const Reader &read);

// Checks a regular file (not a link), of the kind its extension names.
bool isWholeFile(const QString &path);
// How a check ended: a file that cannot be read because its drive failed or
// went is not known to be cut off.
enum class Check { Whole, NotWhole, DriveFailed };
#ifdef Q_OS_UNIX
// Checks the name `name` in the open folder `folder`; `why`, when given, gets
// the system's reason for DriveFailed.
Check checkIn(int folder, const QString &name, QString *why = nullptr);
#endif

} // namespace MovieContainer
