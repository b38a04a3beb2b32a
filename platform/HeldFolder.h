#pragma once

#include "platform/FileStamp.h"
#include "platform/FileSystem.h"

#include <QString>

#include <optional>

// A folder held from one moment on: every step taken through it reaches that
// very folder, though it be moved, renamed or swapped for a link meanwhile.
// On POSIX an open descriptor. Windows takes the steps by the path.
class HeldFolder
{
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // Holds the folder that `path` names now, its links followed as the
    // user's path means them; false with the system's reason.
    bool hold(const QString &path, QString *why);
    // Where the folder is now, when the system can tell; otherwise "".
    QString whereNow() const;

    enum class Made { Done, Taken, Failed };
    // Makes the new, empty file `name`; Taken when the name is taken.
    Made makeFile(const QString &name, QString *why);
    // What has the name `name` in the folder, links not followed.
    FileStamp stamp(const QString &name) const;
    // See MovieContainer::isWholeFile().
    bool isWholeMovie(const QString &name) const;
    // See FileSystem: the same steps on names in this folder.
    bool syncFile(const QString &name, QString *why, std::optional<uint> permissionBits);
    bool moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays);
    FileSystem::Exchange exchange(const QString &a, const QString &b, QString *why);
    bool replace(const QString &from, const QString &to, QString *why);
    bool removeFile(const QString &name);
    bool removeEmptyFolder(const QString &name);
    // Brings the folder's names to the disk; false with the system's reason.
    bool sync(QString *why);
    bool driveIsFull() const;

private:
    QString m_path;
#ifdef Q_OS_UNIX
    int m_fd = -1;
    // Held without reading (O_PATH): the user may write into it but not list it.
    bool m_pathOnly = false;
#else
    QString in(const QString &name) const;
#endif
};
