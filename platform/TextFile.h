#pragma once

#include <QString>

#include <optional>

namespace TextFile {

// The whole file as UTF-8 text. Nothing when it cannot be read, and also when
// it is no regular file (a folder, a pipe, a device: reading those could block
// or never end) or holds more than `maxBytes`. Never waits for a writer.
std::optional<QString> readAll(const QString &path, qint64 maxBytes);

// Replaces the file atomically: true only when every byte reached the disk and
// the new file took the old one's place. On any failure the old file stays
// exactly as it was. Only a regular file (or a link to one, which stays a link)
// is replaced. The new text is written to "<name>.qvt-save-<12 letters or
// digits>.tmp" beside the file that is replaced; such files that an interrupted
// save left there are removed, and nothing else.
bool saveAtomically(const QString &path, const QString &text);

} // namespace TextFile
