#pragma once

#include <QtGlobal>

#ifdef Q_OS_WIN

#include <QString>

// Paths as Win32 calls take them, past the 260-character limit.
namespace LongPath {
// "\\?\C:\..." or "\\?\UNC\server\share\...": the form in which the system
// takes paths longer than 260 characters. The prefix also turns off the
// system's own clean-up of the path ("." and ".." parts, "/"), so it is done
// here first. A relative path, or one already in a prefixed form, stays as it
// is, with native separators.
QString of(const QString &path);

// The text of `path` as a Win32 call takes it; valid while `path` lives.
inline const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}
} // namespace LongPath

#endif
