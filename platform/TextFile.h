#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace TextFile {

// The whole file as UTF-8 text. Nothing when it cannot be read, and also when
// it is no regular file (a folder, a pipe, a device: reading those could block
// or never end) or holds more than `maxBytes`. Never waits for a writer.
std::optional<QString> readAll(const QString &path, qint64 maxBytes);

// Replaces the file atomically: true only when every byte reached the disk and
// the new file took the old one's place. On a failure before that the old file
// stays exactly as it was. When only the last step fails, bringing the folder's
// new entry to the disk, the result is false with the new file already in place
// (read back, it holds the new text), but a power cut may still bring back the
// old one. Only a regular file (or a link to one, which stays a link)
// is replaced, and only when the user may write it; the new file keeps the old
// one's permission bits (0777), with reading for its owner added. The new text
// is written to "<name>.qvt-save-<12 small letters or digits>.tmp" beside the
// file that is replaced; such files that an interrupted save left there are
// removed, and nothing else. A temporary that a save in progress still holds,
// in this or another process, is never removed.
bool saveAtomically(const QString &path, const QString &text);

// Called with the written temporary's path just before it takes the file's place.
void setBeforeReplaceForTesting(std::function<void(const QString &temporary)> hook);

} // namespace TextFile
