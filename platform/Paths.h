#pragma once

#include "platform/FileIdentity.h"

#include <QSet>
#include <QString>

#include <utility>

// How paths are written and compared on this system.
namespace Paths {
// "\" on Windows, "/" elsewhere.
QString separator();
// The folder path with exactly one separator at its end.
QString withTrailingSeparator(const QString &folder);
// A file in a folder: the folder, exactly one separator, the file's name. The
// one place where a path is put together from a folder, which may or may not
// end in a separator (a hand-edited setting often does not).
QString join(const QString &folder, const QString &fileName);
bool isAbsolute(const QString &path);
// Whether the path can be handed to the file system at all: not empty and
// holding no NUL, which the system would take as the end of the path.
bool isUsable(const QString &path);

// Whether two paths name the same file: their canonical forms (links, "//"
// and "/./" resolved) are equal under the program's one text comparison, or
// both exist and the file system says they are one file, or their folders
// are one folder and the names are equal under that comparison. Letter case
// alone names one file on a drive that ignores it, and a hard link has two
// names. The folder rule catches a drive reached through two mounts whose
// file system gives each spelling of a name an inode of its own (exfat-fuse).
bool sameFile(const QString &a, const QString &b);

// What sameFile() looks at in one path, worked out once.
class FileKey
{
public:
    explicit FileKey(const QString &path);
    bool sameFileAs(const FileKey &other) const;

private:
    friend class FileSet;
    bool m_usable = false;
    QString m_name;
    FileIdentity m_identity;
    FileIdentity m_folder;
    QString m_fileName;
};

// Files found again under any of their names, by the rule of sameFile().
class FileSet
{
public:
    void insert(const FileKey &file);
    bool containsSameFileAs(const FileKey &file) const;

private:
    QSet<QString> m_names;
    QSet<FileIdentity> m_files;
    QSet<std::pair<FileIdentity, QString>> m_entries;
};

// Removes a file; false when it could not be removed or was not there.
bool removeFile(const QString &path);
// Gives the file `from` the name `to` in one step, replacing what is there:
// `to` names the older file or the new one, never neither and never a part of
// one. False, with the system's reason in `why` when asked, when it is refused.
bool replaceFile(const QString &from, const QString &to, QString *why = nullptr);
} // namespace Paths
