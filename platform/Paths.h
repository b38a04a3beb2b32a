#pragma once

#include "platform/FileIdentity.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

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

// The path as the file system sees it: links, "//" and "/./" resolved (those
// of its folder when the file does not exist).
QString canonicalPath(const QString &path);

// Whether two paths name the same file: their canonical forms (links, "//"
// and "/./" resolved) are equal under the program's one text comparison, or
// both exist and the file system says they are one file, or their folders
// are one folder and the names are equal under that comparison. Letter case
// alone names one file on a drive that ignores it, and a hard link has two
// names. The folder rule catches a drive reached through two mounts whose
// file system gives each spelling of a name an inode of its own (exfat-fuse).
bool sameFile(const QString &a, const QString &b);

// Whether two paths, as canonicalPath() gives them, are one path on this
// drive: equal, or apart only in letter case where the drive ignores it (each
// name that differs leads to one file under both spellings, the same number
// where the drive keeps numbers, and its folder lists that file, but never
// under both spellings). A folder that cannot be listed proves nothing.
bool samePathOnDrive(const QString &a, const QString &b);

// How far two paths are known to name one file.
enum class Match {
    None,       // two files
    Same,       // one file
    LetterCase, // the names differ in letter case alone: one file only where the drive ignores case
};

// What a file made in one folder tells about others. Inodes cannot tell two
// spellings of one folder apart on every drive; a file seen in both can.
class FolderProbe
{
public:
    virtual ~FolderProbe() = default;
    // Whether the probe's file is seen in `folder`: then it is the probe's
    // folder. Not where one of the two is a pool's folder, which shows the
    // files of its drives' folders as they show its own.
    virtual bool isSeenIn(const QString &folder) const = 0;
    // Whether the probe's folder finds its file under another letter case too.
    virtual bool ignoresLetterCase() const = 0;
};

// When a key was worked out: a key kept for a while holds file numbers that,
// on a drive that numbers its files anew, may name other files by now.
enum class Taken { Now, Earlier };

// What sameFile() looks at in one path, worked out once.
class FileKey
{
public:
    explicit FileKey(const QString &path);
    // The absolute path it was worked out from.
    QString path() const;
    // The path with links resolved, as canonicalPath() gave it then.
    QString resolvedPath() const { return m_exactName; }
    // The same path, since given the file `file` in the same folder.
    FileKey holding(const FileIdentity &file) const
    {
        FileKey key = *this;
        key.m_identity = file;
        return key;
    }
    bool sameFileAs(const FileKey &other) const { return match(other) != Match::None; }
    // With a probe made in this path's folder, letter case is settled by the
    // drive, and a folder reached by another spelling or mount is found.
    // This key is taken now; `other` when `otherTaken` says.
    Match match(const FileKey &other, const FolderProbe *probe = nullptr, Taken otherTaken = Taken::Now) const;
    // Whether the two paths are one path but for letter case, by their names alone.
    bool sameNameAsideFromCase(const FileKey &other) const { return m_usable && other.m_usable && m_name == other.m_name; }

private:
    friend class FileSet;

    bool m_usable = false;
    QString m_name;
    QString m_exactName;
    FileIdentity m_identity;
    FileIdentity m_folder;
    bool m_folderExists = false;
    bool m_numbersLast = true; // see FileIdentity::Drive::numbersLast
    QString m_folderPath;
    QString m_fileName;
    QString m_exactFileName;
};

// Files found again under any of their names, by the rule of sameFile(). A
// set is kept for a while unless it is made and asked at once (Taken::Now).
class FileSet
{
public:
    explicit FileSet(Taken taken = Taken::Earlier) : m_numbersHold(taken == Taken::Now) {}
    void insert(const FileKey &file);
    bool containsSameFileAs(const FileKey &file) const { return match(file) != Match::None; }
    Match match(const FileKey &file, const FolderProbe *probe = nullptr) const;

private:
    // Numbers taken earlier, with the paths they were taken from.
    using Named = QHash<FileIdentity, QStringList>;
    using NamedEntries = QHash<std::pair<FileIdentity, QString>, QStringList>;
    Match matchByKeys(const FileKey &file) const;
    // Whether one of `paths` still leads to `identity`: a file deleted since
    // may have left its number to another one.
    bool stillNamed(const QStringList &paths, const FileIdentity &identity) const;
    Match matchThroughProbe(const FileKey &file, const FolderProbe &probe) const;

    struct Folder
    {
        FileIdentity identity; // none where it may have been given to another folder since
        bool numbersLast = true; // see FileIdentity::Drive::numbersLast
        QSet<QString> exactNames;
    };

    bool m_numbersHold; // every file number inserted still names its file
    QSet<QString> m_names;
    QSet<QString> m_exactNames;
    Named m_files;
    NamedEntries m_entries; // a folder's number and a folded name: the folder's paths
    NamedEntries m_exactEntries;
    QHash<QString, Folder> m_folders;
    QHash<QString, QSet<QString>> m_foldersByName; // folded file name: the folders that hold it
};

} // namespace Paths
