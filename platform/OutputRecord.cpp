#include "platform/OutputRecord.h"

namespace {

// The very file a movie was written for, not changed since: the same path
// with links resolved, or the same number where the drive keeps numbers. A
// freed inode that another file took, or another movie copied to the same
// path, is another source. Where the drive numbers its files anew, path,
// size and time alone tell.
bool sameSource(const QString &file, const FileStamp &stamp, const QString &otherFile, const FileStamp &other)
{
    if (stamp.kind != FileStamp::Kind::File || !stamp.sameFileUnchanged(other))
        return false;
    return Paths::samePathOnDrive(file, otherFile) || (stamp.drive.numbersLast && other.drive.numbersLast);
}

// The claim of a movie written for another source than `sourceFile`. An
// edited file and another card's movie at the same path look alike.
OutputRecord::Claim otherSourceClaim(const QString &writtenSource, const QString &sourceFile)
{
    return Paths::samePathOnDrive(writtenSource, sourceFile) ? OutputRecord::Claim::ChangedSource
                                                             : OutputRecord::Claim::OtherSource;
}

} // namespace

OutputRecord::Claim OutputRecord::claimOf(const Paths::FileKey &key, const QString &source,
                                          const Paths::FolderProbe *probe) const
{
    // The set answers the common case, a name not written yet, without a walk.
    if (m_outputs.match(key, probe) == Paths::Match::None)
        return Claim::Free;
    const FileStamp sourceNow = FileStamp::following(source);
    const QString sourceFile = Paths::canonicalPath(source);
    const FileStamp standing = FileStamp::following(key.path());
    Paths::Match other = Paths::Match::None;
    for (const Written &written : m_written) {
        const Paths::Match match = key.match(written.output, probe, Paths::Taken::Earlier);
        if (match == Paths::Match::None || sameSource(written.sourceFile, written.source, sourceFile, sourceNow))
            continue;
        // A movie deleted since, or replaced, counts no more: its number may be another file's by now.
        if (!standing.sameFileUnchanged(written.movie)
            && !FileStamp::following(written.output.path()).sameFileUnchanged(written.movie))
            continue;
        if (match == Paths::Match::Same)
            return otherSourceClaim(written.sourceFile, sourceFile);
        other = match;
    }
    return other == Paths::Match::None ? Claim::OwnMovie : Claim::OtherSourceLetterCase;
}

OutputRecord::Claim OutputRecord::claimOfFile(qint64 size, const QString &source, const IsIt &isIt) const
{
    const auto sizeMatches = m_bySize.equal_range(size);
    if (sizeMatches.first == sizeMatches.second)
        return Claim::Free;
    const FileStamp sourceNow = FileStamp::following(source);
    const QString sourceFile = Paths::canonicalPath(source);
    bool own = false;
    for (auto at = sizeMatches.first; at != sizeMatches.second; ++at) {
        const Written &written = m_written.at(*at);
        const QString path = written.output.path();
        const FileStamp now = FileStamp::following(path);
        if (!now.sameFileUnchanged(written.movie) || !isIt(path, now))
            continue;
        if (!sameSource(written.sourceFile, written.source, sourceFile, sourceNow))
            return otherSourceClaim(written.sourceFile, sourceFile);
        own = true;
    }
    return own ? Claim::OwnMovie : Claim::Free;
}

void OutputRecord::add(const QString &output, const QString &source)
{
    add(Paths::FileKey(output), FileStamp::following(output), source, Paths::canonicalPath(source));
}

void OutputRecord::add(const Paths::FileKey &output, const FileStamp &movie, const QString &source,
                       const QString &sourceFile)
{
    m_outputs.insert(output);
    m_bySize.insert(movie.size, m_written.size());
    m_written.push_back(
        {.output = output, .movie = movie, .sourceFile = sourceFile, .source = FileStamp::following(source)});
}

void OutputRecord::clear()
{
    m_outputs = Paths::FileSet();
    m_written.clear();
    m_bySize.clear();
}
