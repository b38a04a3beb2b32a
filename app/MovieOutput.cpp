#include "app/MovieOutput.h"

#include "app/BatchErrors.h"
#include "app/CommandLine.h"
#include "platform/Desktop.h"
#include "platform/FileEnds.h"
#include "platform/FileStamp.h"
#include "platform/FileSystem.h"
#include "platform/OutputRecord.h"
#include "platform/UnfinishedFile.h"

namespace MovieOutput {

namespace {

Result notReady(const QString &lines)
{
    return {.ready = false, .programEnded = false, .errorLines = lines};
}

// The keys of a movie's two paths, each worked out once: the source's at the
// batch's start where it was queued, the output's now.
struct Keys
{
    Paths::FileKey output;
    Paths::FileKey source;
    Paths::Taken sourceTaken;
};

Keys keysOf(const Movie &movie, const QueuedSources &queuedSources)
{
    const Paths::FileKey output(movie.output);
    if (const Paths::FileKey *queued = queuedSources.keyOf(movie.source))
        return {.output = output, .source = *queued, .sourceTaken = Paths::Taken::Earlier};
    return {.output = output, .source = Paths::FileKey(movie.source), .sourceTaken = Paths::Taken::Now};
}

// What the paths alone decide: the output is the source itself, or its path
// but for letter case, which is true on every drive. The drive is asked only
// after this, so this reason comes first.
QString refusalByPaths(const Movie &movie, const Keys &keys)
{
    const Paths::FileKey &output = keys.output;
    const Paths::FileKey &source = keys.source;
    if (output.match(source, nullptr, keys.sourceTaken) == Paths::Match::Same)
        return ErrorLines::sameFile(movie.label);
    if (output.sameNameAsideFromCase(source))
        return ErrorLines::sameFileCase(movie.label);
    return {};
}

// Which of the list's own files stands under the final name, or that a
// pool's drives could not all be examined.
enum class ListFile { None, Source, QueuedSource, OtherMovie, ChangedMovie, Unchecked };

// Why `file` refuses the final name of `movie`: before the run, of the movie
// as the list shows it; right before the final name is given, of that name.
struct Refusal
{
    QString beforeRun;
    std::function<QString(const QString &finalNow)> afterRun;
};

Refusal refusalOf(ListFile file, const Movie &movie)
{
    switch (file) {
    case ListFile::Source:
        return {ErrorLines::sameFile(movie.label), &ErrorLines::notGivenSource};
    case ListFile::QueuedSource:
        return {ErrorLines::queuedSource(movie.label), &ErrorLines::notGivenQueued};
    case ListFile::OtherMovie:
        return {ErrorLines::sameOutput(movie.label), &ErrorLines::notGivenOutput};
    case ListFile::ChangedMovie:
        return {ErrorLines::sameOutputChanged(movie.label), [&movie](const QString &finalNow) {
                    return ErrorLines::notGivenOutputChanged(finalNow, movie.source);
                }};
    case ListFile::Unchecked:
        return {ErrorLines::poolUnchecked(movie.label), &ErrorLines::notGivenPoolUnchecked};
    case ListFile::None:
        break;
    }
    return {};
}

// What of the list stands under the final name, where `shown` is what the
// folder shows there. A pool of drives shows one entry under a name and keeps
// others on its other drives, all of which its rename removes: each is
// compared, whatever it is. Refusing to replace a copy is safe; replacing the
// only one is not.
ListFile listFileUnder(const Movie &movie, const QueuedSources &queuedSources, const OutputRecord &written,
                       const UnfinishedFile &unfinished, const FileStamp &shown)
{
    if (!shown.exists())
        return ListFile::None;
    const std::optional<QStringList> onDrives = unfinished.entriesBehindFinalName();
    if (!onDrives)
        return ListFile::Unchecked;
    // "" is the entry the folder shows.
    for (const QString &path : QStringList{QString()} + *onDrives) {
        const FileStamp entry = path.isEmpty() ? shown : FileStamp::of(path);
        std::optional<std::optional<QByteArray>> ends; // read when first compared by bytes
        const auto isEntry = [&](const QString &file, const FileStamp &now) {
            switch (entry.oneFileWith(now)) {
            case FileStamp::OneFile::No:
                return false;
            case FileStamp::OneFile::Yes:
                return true;
            case FileStamp::OneFile::IfSameBytes:
                break;
            }
            if (!ends)
                ends = path.isEmpty() ? unfinished.finalNameEnds() : FileEnds::of(path);
            return *ends && **ends == FileEnds::of(file);
        };
        if (isEntry(movie.source, FileStamp::following(movie.source)))
            return ListFile::Source;
        if (queuedSources.anyOf(entry.size, isEntry))
            return ListFile::QueuedSource;
        switch (written.claimOfFile(entry.size, movie.source, isEntry)) {
        case OutputRecord::Claim::OtherSource:
        case OutputRecord::Claim::OtherSourceLetterCase:
            return ListFile::OtherMovie;
        case OutputRecord::Claim::ChangedSource:
            return ListFile::ChangedMovie;
        case OutputRecord::Claim::Free:
        case OutputRecord::Claim::OwnMovie:
            break;
        }
    }
    return ListFile::None;
}

// Why the movie may not be written under its final name, or "" when it may.
// The temporary, made in the output folder, settles what paths alone cannot:
// one folder reached by several spellings or mounts, and letter case.
// `standing` is what has the final name now.
QString refusalBeforeRun(const Movie &movie, const Keys &keys, const QueuedSources &queuedSources,
                         const OutputRecord &written, const UnfinishedFile &unfinished, const FileStamp &standing)
{
    const Paths::FileKey &output = keys.output;
    switch (output.match(keys.source, &unfinished, keys.sourceTaken)) {
    case Paths::Match::Same:
        return ErrorLines::sameFile(movie.label);
    case Paths::Match::LetterCase:
        return ErrorLines::sameFileCase(movie.label);
    case Paths::Match::None:
        break;
    }
    switch (queuedSources.match(output, &unfinished)) {
    case Paths::Match::Same:
        return ErrorLines::queuedSource(movie.label);
    case Paths::Match::LetterCase:
        return ErrorLines::queuedSourceCase(movie.label);
    case Paths::Match::None:
        break;
    }
    switch (written.claimOf(output, movie.source, &unfinished)) {
    case OutputRecord::Claim::OtherSource:
        return ErrorLines::sameOutput(movie.label);
    case OutputRecord::Claim::ChangedSource:
        return ErrorLines::sameOutputChanged(movie.label);
    case OutputRecord::Claim::OtherSourceLetterCase:
        return ErrorLines::sameOutputCase(movie.label);
    case OutputRecord::Claim::Free:
    case OutputRecord::Claim::OwnMovie:
        break;
    }
    const ListFile listFile = listFileUnder(movie, queuedSources, written, unfinished, standing);
    if (listFile != ListFile::None)
        return refusalOf(listFile, movie).beforeRun;
    // Found now rather than after hours of converting.
    if (standing.kind == FileStamp::Kind::Folder)
        return ErrorLines::outputFolder(movie.label);
    if (standing.kind == FileStamp::Kind::Other)
        return ErrorLines::outputNotFile(movie.label);
    if (!unfinished.finalNameFits())
        return ErrorLines::nameTooLong(movie.label);
    if (standing.kind == FileStamp::Kind::File && !FileSystem::mayWrite(movie.output))
        return ErrorLines::readOnly(movie.label);
    return {};
}

QString failureText(const ToolRun &run)
{
    return CommandLine::failureText(run.exitCode, run.output, Desktop::osVersionString(), Desktop::isMacOS());
}

// Where the movie's temporary file is seen now: through its folder, or at
// the path it was made under (a card put back in). Where it is seen nowhere,
// where it was made.
QString temporaryLine(const UnfinishedFile &unfinished)
{
    const QString seen = unfinished.pathNow();
    if (!seen.isEmpty())
        return ErrorLines::tempNowAt(seen);
    if (FileStamp::of(unfinished.madeAs()).kind == FileStamp::Kind::File)
        return ErrorLines::tempNowAt(unfinished.madeAs());
    return ErrorLines::tempMadeAs(unfinished.madeAs());
}

// The drive stopped answering (`why`) before the movie could be checked, and
// where its temporary file is.
QString driveStopped(const Movie &movie, const UnfinishedFile &unfinished, const QString &why)
{
    return ErrorLines::driveStopped(movie.output, why) + temporaryLine(unfinished);
}

// A temporary that is no movie and could not be removed, named where it is seen.
QString leftOver(const Movie &movie, UnfinishedFile &unfinished)
{
    QString why;
    if (unfinished.remove(&why))
        return {};
    return ErrorLines::tempNotRemoved(movie.output, why) + temporaryLine(unfinished);
}

// The folder no path leads to any more, or whose drive stopped answering
// (`why`): the movie may then be whole under its temporary name, so that is
// named as it is seen.
QString folderGone(const Movie &movie, const UnfinishedFile &unfinished, HeldFolder::Place place, const QString &why)
{
    if (place == HeldFolder::Place::NotAnswering)
        return ErrorLines::driveStoppedAtName(movie.output, why) + temporaryLine(unfinished);
    return place == HeldFolder::Place::Removed ? ErrorLines::folderRemoved(movie.output)
                                               : ErrorLines::folderUnreachable(movie.output);
}

// The lines of a finished movie that stays under its temporary name: `line`
// says why of its final name where its folder is now, then where it is kept.
// Where no path leads to the folder any more, or the movie is gone from its
// own name, only that is said.
QString keptLines(const Movie &movie, const UnfinishedFile &unfinished,
                  const std::function<QString(const QString &finalNow)> &line)
{
    const QString finalNow = unfinished.finalPathNow();
    if (finalNow.isEmpty()) {
        QString why;
        const HeldFolder::Place place = unfinished.folderPlace(&why);
        return folderGone(movie, unfinished, place, why);
    }
    const QString keptAs = unfinished.pathNow();
    if (keptAs.isEmpty())
        return ErrorLines::tempGone(finalNow);
    return line(finalNow) + ErrorLines::keptAs(keptAs);
}

// The error lines of a movie that has its final name, about what did not go
// quite as it should on the way.
QString remarksOn(const UnfinishedFile::Moved &moved, const Movie &movie, const UnfinishedFile &unfinished)
{
    QString lines;
    if (!moved.ownNameLeft.isEmpty())
        lines += ErrorLines::ownNameLeft(unfinished.pathNow(), moved.ownNameLeft);
    if (!moved.olderLeft.isEmpty())
        lines += ErrorLines::olderLeft(unfinished.pathNow(), moved.olderLeft);
    if (!moved.folderNotSynced.isEmpty())
        lines += ErrorLines::folderNotSynced(moved.pathInMovedFolder.isEmpty() ? movie.output : moved.pathInMovedFolder,
                                             moved.folderNotSynced);
    if (moved.folderPlace == HeldFolder::Place::Moved)
        lines += ErrorLines::folderMoved(movie.output, moved.pathInMovedFolder);
    return lines;
}

// The run left nothing in the temporary: why, as far as can be seen.
QString nothingWritten(const Movie &movie, UnfinishedFile &unfinished, const ToolRun &run)
{
    QString why;
    const HeldFolder::Place place = unfinished.folderPlace(&why);
    switch (place) {
    case HeldFolder::Place::Removed:
    case HeldFolder::Place::Unreachable:
        return folderGone(movie, unfinished, place, why);
    case HeldFolder::Place::NotAnswering:
        // Its temporary stays, for it may be whole; the tool's words may tell more.
        unfinished.keepUnderOwnName();
        return failureText(run) + driveStopped(movie, unfinished, why);
    case HeldFolder::Place::Moved:
        // The tool wrote where the folder's path led once it was moved: named
        // only where a file is there.
        if (FileStamp::of(unfinished.madeAs()).kind == FileStamp::Kind::File)
            return ErrorLines::tempMoved(movie.output, unfinished.madeAs());
        break;
    case HeldFolder::Place::AtPath:
        break;
    }
    return failureText(run) + ErrorLines::noOutput(movie.output);
}

} // namespace

Result convert(const Movie &movie, const QueuedSources &queuedSources, OutputRecord &written,
               const std::function<ToolRun(const QString &temporary)> &runTool,
               const std::function<void()> &beforeFinalName)
{
    const Keys keys = keysOf(movie, queuedSources);
    const QString refusal = refusalByPaths(movie, keys);
    if (!refusal.isEmpty())
        return notReady(refusal);
    // Leaving early (the program ending) removes it unasked.
    UnfinishedFile unfinished(movie.output);
    QString why;
    bool mayBeFull = false;
    if (!unfinished.create(&why, &mayBeFull))
        return notReady(mayBeFull ? ErrorLines::tempFileRefused(movie.label, why)
                                  : ErrorLines::tempFile(movie.label, why));
    const auto failed = [&](const QString &lines) { return notReady(lines + leftOver(movie, unfinished)); };
    const FileStamp before = unfinished.standing();
    const QString refusalOfDrive = refusalBeforeRun(movie, keys, queuedSources, written, unfinished, before);
    if (!refusalOfDrive.isEmpty())
        return failed(refusalOfDrive);

    const ToolRun run = runTool(unfinished.madeAs());
    if (run.programEnded)
        return {.ready = false, .programEnded = true, .errorLines = {}};
    if (run.exitCode != 0)
        return failed(failureText(run));
    // Exit code 0 alone is no proof: the tool can refuse a preset, say so and
    // exit 0, or stop writing on a full drive and still exit 0.
    if (!unfinished.hasContent())
        return failed(nothingWritten(movie, unfinished, run));
    QString unread;
    switch (unfinished.checkMovie(&unread)) {
    case MovieContainer::Check::Whole:
        break;
    case MovieContainer::Check::NotWhole: {
        // The tool's output says it finished: only the reason helps here. The
        // drive is asked before the removal frees its room.
        const bool full = unfinished.driveIsFull();
        const QString left = leftOver(movie, unfinished);
        return notReady(ErrorLines::cutOff(movie.output, full, !left.isEmpty()) + left);
    }
    case MovieContainer::Check::DriveFailed: {
        QString stopped;
        if (unfinished.folderPlace(&stopped) == HeldFolder::Place::NotAnswering) {
            // Its temporary stays, for it may be whole.
            unfinished.keepUnderOwnName();
            return notReady(driveStopped(movie, unfinished, stopped));
        }
        // The drive answers, but not with the movie: it cannot be shown whole.
        const QString left = leftOver(movie, unfinished);
        return notReady(ErrorLines::unreadable(movie.output, unread, !left.isEmpty()) + left);
    }
    }

    // What has the final name now is looked at again: hours may have passed.
    const ListFile listFile = listFileUnder(movie, queuedSources, written, unfinished, unfinished.standing());
    if (listFile != ListFile::None) {
        unfinished.keepUnderOwnName();
        // Hours later: the converted movie is whole, and only its name is refused.
        return notReady(keptLines(movie, unfinished, refusalOf(listFile, movie).afterRun));
    }
    const UnfinishedFile::Moved moved = unfinished.moveToFinalName(before, beforeFinalName);
    switch (moved.move) {
    case UnfinishedFile::Move::Done:
        break;
    case UnfinishedFile::Move::NotSynced:
        return notReady(keptLines(movie, unfinished, [&](const QString &finalNow) {
            return ErrorLines::notSynced(finalNow, moved.why);
        }));
    case UnfinishedFile::Move::TakenMeanwhile:
        return notReady(keptLines(movie, unfinished, &ErrorLines::takenMeanwhile));
    case UnfinishedFile::Move::Refused:
        return notReady(keptLines(movie, unfinished, [&](const QString &finalNow) {
            return ErrorLines::rename(finalNow, moved.why);
        }));
    }
    switch (moved.folderPlace) {
    case HeldFolder::Place::Unreachable:
        // It took its name in a folder no path leads to: no place can be named.
        return notReady(ErrorLines::namedOutOfReach(movie.output, moved.olderReplaced));
    case HeldFolder::Place::Removed:
    case HeldFolder::Place::NotAnswering:
        return notReady(folderGone(movie, unfinished, moved.folderPlace, moved.why));
    case HeldFolder::Place::AtPath:
    case HeldFolder::Place::Moved:
        break;
    }
    if (moved.pathInMovedFolder.isEmpty()) {
        const FileStamp movieNow = unfinished.standing();
        written.add(keys.output.holding(movieNow.identity), movieNow, movie.source, keys.source.resolvedPath());
    } else {
        written.add(moved.pathInMovedFolder, movie.source);
    }
    return {.ready = true, .programEnded = false, .errorLines = remarksOn(moved, movie, unfinished)};
}

} // namespace MovieOutput
