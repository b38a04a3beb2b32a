#pragma once

#include "platform/FileStamp.h"
#include "platform/HeldFolder.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The file a movie is written to until it is finished: beside its final name
// in the same folder, with the same extension (the tool picks the container
// by it), named so that it cannot be a user's file. Made here, exclusively,
// so the program knows it is its own; removed when it goes out of scope
// unless it was given the final name or kept. Its folder is held from its
// making on, and every later step is taken in that folder, wherever it is
// moved or whatever is put at its path meanwhile.
class UnfinishedFile : public Paths::FolderProbe
{
public:
    // The tag in every such name, between the base name and the extension.
    static constexpr const char *Tag = ".qvt-unfinished-";
    // Whether a file name is one this class makes: it ends in the tag, ten
    // letters or digits and the final name's extension. A run killed outright
    // leaves such a file, which is no movie of the user's.
    static bool isUnfinishedName(const QString &fileName);

    // How giving it the final name ended.
    enum class Move {
        Done,           // the final name holds it
        NotSynced,      // the drive could not bring it to the disk; kept under its own name
        TakenMeanwhile, // the final name no longer holds what was noted before the run; kept
        Refused,        // the system refused the rename; kept
    };
    struct Moved
    {
        Move move = Move::Refused;
        // The system's reason, when not Done; when Done, why the drive does
        // not answer, where folderPlace is NotAnswering.
        QString why;
        // Done, and yet: the drive did not confirm the new name (the reason),
        QString folderNotSynced;
        // its own name still names it too, since it could not be removed (the reason),
        QString ownNameLeft;
        // or the file that had the final name has its own name now (the reason).
        QString olderLeft;
        // Done, and the file that had the final name before no longer has it.
        bool olderReplaced = false;
        // Where its folder stood once the final name was given: the movie took
        // its name in the folder it was made in, wherever that is by then,
        HeldFolder::Place folderPlace = HeldFolder::Place::AtPath;
        // and is here when the folder was moved.
        QString pathInMovedFolder;
    };

    explicit UnfinishedFile(const QString &finalPath);
    ~UnfinishedFile() override;
    UnfinishedFile(const UnfinishedFile &) = delete;
    UnfinishedFile &operator=(const UnfinishedFile &) = delete;

    // Creates the empty file; false with the system's reason when it cannot.
    // `mayBeFull`, when given, is set where the drive said a name was taken
    // though no file had it, as a full drive can.
    bool create(QString *why, bool *mayBeFull = nullptr);
    // The path it was made under: the one the tool writes to.
    QString madeAs() const { return m_madeAs; }
    // Where it is now, seen there; "" where no path is seen to lead to it.
    QString pathNow() const;
    // The final name in its folder as that folder can be reached now; "" where it cannot.
    QString finalPathNow() const;
    // Where its folder stands now, as HeldFolder::place() tells, or once the
    // file was found gone, as HeldFolder::placeAfterLoss() does; `why` as they have it.
    HeldFolder::Place folderPlace(QString *why = nullptr) const;
    // A regular file that is not empty: something was written into it.
    bool hasContent() const;
    // Whether it is a whole movie container of its extension's kind (MovieContainer).
    // `why` gets the system's reason for DriveFailed.
    MovieContainer::Check checkMovie(QString *why = nullptr) const;
    // What has the final name in its folder now.
    FileStamp standing() const;
    // The ends (FileEnds) of what has the final name in its folder now.
    std::optional<QByteArray> finalNameEnds() const { return m_folder.endsOf(m_finalName); }
    // Every entry under the final name on the drives behind its folder, where
    // that folder is in a pool (FileIdentity::entriesUnder()).
    std::optional<QStringList> entriesBehindFinalName() const { return m_folder.entriesUnder(m_finalName); }
    // Whether the final name is short enough for the drive.
    bool finalNameFits() const { return m_folder.nameFits(m_finalName); }
    // Whether the drive it is on has next to no room left.
    bool driveIsFull() const;

    bool isSeenIn(const QString &folder) const override;
    bool ignoresLetterCase() const override;

    // Brings it to the disk with the permissions of what stood under the final
    // name before the run (`before`), and gives it the final name: without
    // replacing anything when nothing stood there, and only over the very file
    // noted when something did. Where the drive cannot swap two names in one
    // step (FAT, exFAT, FUSE drives), a file put under the final name in the
    // moment between a last look and the rename is still replaced. Anything
    // but Done keeps it under its own name. `beforeRename`, when given, is
    // taken right before the name is given, after every check (for tests).
    Moved moveToFinalName(const FileStamp &before, const std::function<void()> &beforeRename = {});
    // Leaves it under its own name for good.
    void keepUnderOwnName() { m_made = false; }
    // Removes it, if it was made and not moved or kept: a file, or the empty
    // folder a tool may have put in its place. False, with the system's
    // reason, when it stays.
    bool remove(QString *why = nullptr);

private:
    QString madeIn() const;
    Moved keep(Move move, const QString &why);
    Moved moveToFreeName();
    Moved replaceNoted(const FileStamp &before);

    QString m_finalPath;
    QString m_finalName;
    QString m_madeAs;
    QString m_name;
    HeldFolder m_folder;
    bool m_made = false;
};
