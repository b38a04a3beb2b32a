#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the program asks of the drive beyond reading: removing, renaming and
// syncing files, and what a drive allows.
namespace FileSystem {

// Removes a file; false when it could not be removed or was not there.
bool removeFile(const QString &path);
// Gives the file `from` the name `to` in one step, replacing what is there:
// `to` names the older file or the new one, never neither and never a part of
// one. False, with the system's reason in `why` when asked, when it is refused.
bool replaceFile(const QString &from, const QString &to, QString *why = nullptr);
// Gives the file `from` the name `to` only while nothing has that name: on a
// drive that can rename without replacing or make hard links, a file that
// appears there meanwhile is never replaced; on one that can do neither (FAT,
// exFAT) only a file made in the moment between a last look and the rename
// is. False, with the system's reason, when it is refused or `to` is taken.
// Where the move went through a hard link whose old name could not be
// removed, `fromStays` says so and `why` holds the reason.
bool moveWithoutReplacing(const QString &from, const QString &to, QString *why = nullptr, bool *fromStays = nullptr);
// Swaps the names of two files in one step, where the drive can (ext4, xfs,
// btrfs, tmpfs; not FAT, exFAT, FUSE drives or Windows).
enum class Exchange { Done, Unsupported, Failed };
Exchange exchange(const QString &a, const QString &b, QString *why = nullptr);

// Brings a file's data, and the permission bits `permissionBits` (0777) when
// given, to the disk; false with the system's reason when the drive reports
// that it could not. The bits are set through the open file, so a mode that
// takes away the owner's reading is set as well.
bool syncFile(const QString &path, QString *why = nullptr, std::optional<uint> permissionBits = std::nullopt);
// Brings a folder's names to the disk; false with the system's reason.
bool syncFolder(const QString &folder, QString *why = nullptr);
#ifdef Q_OS_UNIX
// The same for a file already open.
bool syncDescriptor(int fd);

// Up to `length` bytes of the open file `fd` from `offset`, fewer at its end
// or where the drive fails (then `error`, when given, holds errno); again
// when a signal cut the call short.
QByteArray readAt(int fd, qint64 offset, qint64 length, int *error = nullptr);
// Whether errno `error` says the drive itself failed or went (EIO, ENOTCONN,
// ENODEV, ENXIO), rather than anything about the file.
bool isDriveFailure(int error);

// Opens `name` in the open folder `folder` (AT_FDCWD: a path), again when a
// signal cut the call short; -1 with errno set when it cannot.
int openAt(int folder, const QString &name, int flags, uint mode = 0);

// The steps above on names in the open folder `folder` (AT_FDCWD: as paths),
// so that a folder moved or replaced meanwhile is still the one reached.
bool moveWithoutReplacingAt(int folder, const QString &from, const QString &to, QString *why = nullptr,
                            bool *fromStays = nullptr);
Exchange exchangeAt(int folder, const QString &a, const QString &b, QString *why = nullptr);
bool replaceFileAt(int folder, const QString &from, const QString &to, QString *why = nullptr);
bool syncFileAt(int folder, const QString &name, QString *why = nullptr,
                std::optional<uint> permissionBits = std::nullopt);
// Removes a file, or with `emptyFolder` an empty folder; false with the
// system's reason when something stays under the name.
bool removeAt(int folder, const QString &name, bool emptyFolder = false, QString *why = nullptr);
// Brings the names in an open folder to the disk; false with the system's reason.
bool syncOpenFolder(int folder, QString *why = nullptr);
// Whether the drive holding the open folder has next to no room left.
bool driveIsFullAt(int folder);
#endif
// Whether the name of `path` is short enough for the drive its folder is on.
bool nameFits(const QString &path);
// Whether this user may write into the existing file `path`.
bool mayWrite(const QString &path);
// Whether the drive holding `folder` has next to no room left.
bool driveIsFull(const QString &folder);

} // namespace FileSystem
