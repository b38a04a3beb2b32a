#pragma once

#include "platform/FileStamp.h"
#include "platform/HeldFolder.h"
#include "platform/Paths.h"

#include <QString>

#include <functional>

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
    // For tests: a step taken once a movie, right before the final name is
    // given, after the checks that come before it. Empty: none.
    static void setBeforeFinalName(std::function<void()> step);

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
        QString why; // the system's reason, when not Done
        // Done, and yet: the drive did not confirm the new name (the reason),
        QString folderNotSynced;
        // its own name still names it too, since it could not be removed (the reason),
        QString ownNameLeft;
        // or the file that had the final name has its own name now (the reason).
        QString olderLeft;
        // Its folder was moved or replaced at its path since it was made: the
        // movie took its name in the folder it was made in,
        bool folderMoved = false;
        // which is now here, when the system can tell.
        QString movedTo;
    };

    explicit UnfinishedFile(const QString &finalPath);
    ~UnfinishedFile() override;
    UnfinishedFile(const UnfinishedFile &) = delete;
    UnfinishedFile &operator=(const UnfinishedFile &) = delete;

    // Creates the empty file; false with the system's reason when it cannot.
    bool create(QString *why);
    QString path() const { return m_path; }
    // The folder it is made in.
    QString folder() const;
    // A regular file that is not empty: something was written into it.
    bool hasContent() const;
    // A whole movie container of its extension's kind (MovieContainer).
    bool isWholeMovie() const;
    // What has the final name in its folder now.
    FileStamp standing() const;
    // Whether the drive it is on has next to no room left.
    bool driveIsFull() const;

    bool isSeenIn(const QString &folder) const override;
    bool ignoresLetterCase() const override;

    // Whether the folder it was made in has been moved, or something else put
    // in its place, since: it is still in the folder it was made in, but no
    // longer seen through the folder's path.
    bool folderMoved() const;

    // Brings it to the disk with the permissions of what stood under the final
    // name before the run (`before`), and gives it the final name: without
    // replacing anything when nothing stood there, and only over the very file
    // noted when something did. Where the drive cannot swap two names in one
    // step (FAT, exFAT, FUSE drives), a file put under the final name in the
    // moment between a last look and the rename is still replaced. Anything
    // but Done keeps it under its own name.
    Moved moveToFinalName(const FileStamp &before);
    // Removes it, if it was made and not moved or kept: a file, or the empty
    // folder a tool may have put in its place.
    void remove();

private:
    Moved keep(Move move, const QString &why);
    Moved moveToFreeName();
    Moved replaceNoted(const FileStamp &before);

    QString m_finalPath;
    QString m_finalName;
    QString m_path;
    QString m_name;
    HeldFolder m_folder;
    bool m_made = false;
};
