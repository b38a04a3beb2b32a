#pragma once

#include "platform/FileStamp.h"
#include "platform/Paths.h"

#include <QString>

#include <vector>

// The movies one list has written, each with the source it was written for,
// so that no movie of the list replaces another source's movie. A written
// movie counts while it is the file written; a source is the same source
// while it is the same file, unchanged, under any spelling of its path.
class OutputRecord
{
public:
    enum class Claim {
        Free,                  // no movie of the list has this name
        OwnMovie,              // written for this very source before: it may be replaced
        OtherSource,           // written for another source
        ChangedSource,         // written for the file at this source's path, which has changed since
        OtherSourceLetterCase, // another source's movie has this name in other letter case only
    };

    // `probe` is a file made in the output's folder (see Paths::FolderProbe).
    Claim claimOf(const Paths::FileKey &output, const QString &source,
                  const Paths::FolderProbe *probe = nullptr) const;
    void add(const QString &output, const QString &source);
    void clear();

private:
    struct Written
    {
        Paths::FileKey output;
        FileStamp movie; // as written
        QString sourceFile; // links resolved
        FileStamp source;
    };

    Paths::FileSet m_outputs;
    std::vector<Written> m_written;
};
