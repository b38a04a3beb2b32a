#include "platform/OutputRecord.h"

namespace {

// The very source a movie was written for: the same path to the same file,
// not changed since. A freed inode that another file took, or another movie
// copied to the same path, is another source. Where the drive numbers its
// files anew, path, size and time alone tell.
bool sameSource(const QString &path, const FileStamp &stamp, const QString &otherPath, const FileStamp &other)
{
    return path == otherPath && stamp.kind == FileStamp::Kind::File && stamp.sameFileUnchanged(other);
}

} // namespace

OutputRecord::Claim OutputRecord::claimOf(const Paths::FileKey &key, const QString &source,
                                          const Paths::FolderProbe *probe) const
{
    // The set answers the common case, a name not written yet, without a walk.
    if (m_outputs.match(key, probe) == Paths::Match::None)
        return Claim::Free;
    const FileStamp sourceNow = FileStamp::following(source);
    Paths::Match other = Paths::Match::None;
    for (const Written &written : m_written) {
        const Paths::Match match = key.match(written.output, probe, Paths::Taken::Earlier);
        if (match == Paths::Match::None || sameSource(written.sourcePath, written.source, source, sourceNow))
            continue;
        // An edited file and another card's movie at the same path look alike.
        if (match == Paths::Match::Same)
            return written.sourcePath == source ? Claim::ChangedSource : Claim::OtherSource;
        other = match;
    }
    return other == Paths::Match::None ? Claim::OwnMovie : Claim::OtherSourceLetterCase;
}

void OutputRecord::add(const QString &output, const QString &source)
{
    const Paths::FileKey key(output);
    m_outputs.insert(key);
    m_written.push_back({key, source, FileStamp::following(source)});
}

void OutputRecord::clear()
{
    m_outputs = Paths::FileSet();
    m_written.clear();
}
