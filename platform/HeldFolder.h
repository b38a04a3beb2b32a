#pragma once

#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/MovieContainer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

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

    // Where the folder stands now, seen from the paths that lead to it.
    enum class Place {
        AtPath,      // its path still leads to it, or cannot be searched (no permission), which is no move
        Moved,       // another path leads to it
        Removed,     // it was deleted
        Unreachable, // no path that can be found leads to it: its drive unmounted, or out of reach
        NotAnswering, // its drive stopped answering (EIO, ENOTCONN, ENODEV, ENXIO): a card pulled out
    };
    // `why`, when given, gets the system's reason where the drive does not answer.
    Place place(QString *why = nullptr) const;
    // The same, after a file was found gone from the folder: on a FUSE drive
    // the kernel answers from its cache of the drive's answers for a second
    // or so, and still shows a folder the drive has lost (a bindfs view whose
    // folder was renamed underneath it), so that cache is let run out first,
    // while the windows go on painting.
    Place placeAfterLoss(QString *why = nullptr) const;
    // The folder's path now: its own path, or where it was moved; "" where
    // no path is seen to lead to it.
    QString pathNow() const;
    // The path of `name` in the folder as it can be reached now: the folder's
    // own path, or where it was moved. "" when no path is seen to lead to it.
    QString pathOf(const QString &name) const;

    enum class Made { Done, Taken, Failed, Refused };
    // Makes the new, empty file `name`; Taken when the name is taken. Refused,
    // with the drive's answer, when the drive says the name is taken though
    // no file has it: full NTFS drives answer so.
    Made makeFile(const QString &name, QString *why);
    // What has the name `name` in the folder, links not followed.
    FileStamp stamp(const QString &name) const;
    // See FileIdentity::entriesUnder() and inPool().
    std::optional<QStringList> entriesUnder(const QString &name) const;
    bool isInPool() const;
    // Whether `name` is short enough for the folder's drive.
    bool nameFits(const QString &name) const;
    // See FileEnds: the ends of the regular file `name`, links not followed.
    std::optional<QByteArray> endsOf(const QString &name) const;
    // See MovieContainer::checkIn().
    MovieContainer::Check checkMovie(const QString &name, QString *why = nullptr) const;
    // See FileSystem: the same steps on names in this folder.
    bool syncFile(const QString &name, QString *why, std::optional<uint> permissionBits);
    bool moveWithoutReplacing(const QString &from, const QString &to, QString *why, bool *fromStays);
    FileSystem::Exchange exchange(const QString &a, const QString &b, QString *why);
    bool replace(const QString &from, const QString &to, QString *why);
    // False, with the system's reason, when something stays under the name.
    bool removeFile(const QString &name, QString *why = nullptr);
    bool removeEmptyFolder(const QString &name, QString *why = nullptr);
    // Brings the folder's names to the disk; false with the system's reason.
    bool sync(QString *why);
    bool driveIsFull() const;

private:
    QString m_path;
#ifdef Q_OS_UNIX
    // Where the folder is seen now; `folder` "" where no path leads to it.
    struct Seen
    {
        Place place = Place::Unreachable;
        QString folder;
        bool searchable = true; // false: its path could not be searched, so nothing was checked
        int error = 0;          // why the drive does not answer, when NotAnswering
    };
    Seen seen() const;

    int m_fd = -1;
    // Held without reading (O_PATH): the user may write into it but not list it.
    bool m_pathOnly = false;
    FileIdentity::Drive m_drive;
#else
    QString in(const QString &name) const;
#endif
};
