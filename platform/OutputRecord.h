#pragma once

#include "platform/FileStamp.h"
#include "platform/Paths.h"

#include <QString>

#include <QMultiHash>

#include <functional>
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
    // The same for a file that stands under an output's name but may lie
    // where no path or probe shows it (a pool of drives): whether it is one of
    // the written movies is asked of `isIt`, with a movie's path and its stamp
    // now, for those movies alone that are still the file written and have
    // the size `size`.
    using IsIt = std::function<bool(const QString &path, const FileStamp &now)>;
    Claim claimOfFile(qint64 size, const QString &source, const IsIt &isIt) const;
    void add(const QString &output, const QString &source);
    // The same with what is known already: the output's key and its movie as
    // written, and the source's path with links resolved.
    void add(const Paths::FileKey &output, const FileStamp &movie, const QString &source, const QString &sourceFile);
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
    QMultiHash<qint64, size_t> m_bySize; // a movie's size as written: its place in m_written
};
