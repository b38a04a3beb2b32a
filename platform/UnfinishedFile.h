#pragma once

#include "platform/FileStamp.h"
#include "platform/Paths.h"

#include <QString>

// The file a movie is written to until it is finished: beside its final name
// in the same folder, with the same extension (the tool picks the container
// by it), named so that it cannot be a user's file. Made here, exclusively,
// so the program knows it is its own; removed when it goes out of scope
// unless it was given the final name or kept.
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
        Done,           // the final name holds it, on the disk
        NotSynced,      // the drive could not bring it to the disk; kept under its own name
        TakenMeanwhile, // the final name no longer holds what was noted before the run; kept
        Refused,        // the system refused the rename; kept
    };

    explicit UnfinishedFile(const QString &finalPath);
    ~UnfinishedFile() override;
    UnfinishedFile(const UnfinishedFile &) = delete;
    UnfinishedFile &operator=(const UnfinishedFile &) = delete;

    // Creates the empty file; false with the system's reason when it cannot.
    bool create(QString *why);
    QString path() const { return m_path; }
    // A regular file that is not empty: something was written into it.
    bool hasContent() const;

    bool isSeenIn(const QString &folder) const override;
    bool ignoresLetterCase() const override;

    // Brings it to the disk with the permissions of what stood under the final
    // name before the run (`before`), and gives it the final name: without
    // replacing anything when nothing stood there, and only over the very file
    // noted when something did. Anything but Done keeps it under its own name,
    // with the system's reason in `why`.
    Move moveToFinalName(const FileStamp &before, QString *why);
    // Removes it, if it was made and not moved or kept: a file, or the empty
    // folder a tool may have put in its place.
    void remove();

private:
    Move keep(Move why);

    QString m_finalPath;
    QString m_path;
    bool m_made = false;
};
