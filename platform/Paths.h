#pragma once

#include <QString>

// How paths are written and compared on this system.
namespace Paths {
// "\" on Windows, "/" elsewhere.
QString separator();
// The folder path with exactly one separator at its end.
QString withTrailingSeparator(const QString &folder);
// Whether both paths name the same existing file, as the file system sees it
// (links, "//" and "/./" resolved). Paths of missing files name nothing.
bool sameFile(const QString &a, const QString &b);
// The canonical form sameFile() compares; "" for a missing file.
QString canonical(const QString &path);
// Whether the file exists and holds at least one byte.
bool isNonEmptyFile(const QString &path);
} // namespace Paths
