#pragma once

#include <QString>

// How paths are written and compared on this system.
namespace Paths {
// "\" on Windows, "/" elsewhere.
QString separator();
// The folder path with exactly one separator at its end.
QString withTrailingSeparator(const QString &folder);
// The path as the file system sees it (links, "//" and "/./" resolved), so two
// paths name the same file when their canonical forms are equal; "" for a
// missing file, which is the same as no other.
QString canonical(const QString &path);
// Whether the file exists and holds at least one byte.
bool isNonEmptyFile(const QString &path);
} // namespace Paths
