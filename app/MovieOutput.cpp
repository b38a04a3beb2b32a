#include "app/MovieOutput.h"

#include "app/BatchErrors.h"
#include "app/CommandLine.h"
#include "platform/Desktop.h"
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

// Why `standing`, what has the final name, may not be replaced: it is one of
// the list's own files, though it may lie where no path or probe shows it (a
// pool of drives puts the temporary on one drive and finds the older file on
// another). Refusing to replace a copy is safe; replacing the only one is not.
QString refusalOfStanding(const Movie &movie, const QueuedSources &queuedSources, const OutputRecord &written,
                          const UnfinishedFile &unfinished, const FileStamp &standing)
{
    if (standing.kind != FileStamp::Kind::File)
        return {};
    const auto isStanding = [&](const QString &path, const FileStamp &now) {
        return unfinished.finalNameHolds(standing, path, now);
    };
    if (isStanding(movie.source, FileStamp::following(movie.source)))
        return ErrorLines::sameFile(movie.label);
    if (queuedSources.anyOf(standing.size, isStanding))
        return ErrorLines::queuedSource(movie.label);
    switch (written.claimOfFile(standing.size, movie.source, isStanding)) {
    case OutputRecord::Claim::OtherSource:
    case OutputRecord::Claim::OtherSourceLetterCase:
        return ErrorLines::sameOutput(movie.label);
    case OutputRecord::Claim::ChangedSource:
        return ErrorLines::sameOutputChanged(movie.label);
    case OutputRecord::Claim::Free:
    case OutputRecord::Claim::OwnMovie:
        break;
    }
    return {};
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
    const QString listFile = refusalOfStanding(movie, queuedSources, written, unfinished, standing);
    if (!listFile.isEmpty())
        return listFile;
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

// The lines of a finished movie that stays under its temporary name: `lines`
// name its final name where its folder is now, then where it is kept. Where
// no path leads to the folder any more, only that is said.
QString keptLines(const Movie &movie, const UnfinishedFile &unfinished,
                  const std::function<QString(const QString &finalNow, const QString &keptAs)> &lines)
{
    const QString keptAs = unfinished.pathNow();
    const QString finalNow = unfinished.finalPathNow();
    if (keptAs.isEmpty() || finalNow.isEmpty())
        return ErrorLines::folderUnreachable(movie.output, {});
    return lines(finalNow, keptAs);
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
QString nothingWritten(const Movie &movie, const UnfinishedFile &unfinished, const ToolRun &run)
{
    switch (unfinished.folderPlace()) {
    case HeldFolder::Place::Removed:
        return ErrorLines::folderRemoved(movie.output);
    case HeldFolder::Place::Unreachable: {
        // A card put back in shows the folder again at its path, the temporary in it.
        const bool seenThere = FileStamp::of(unfinished.madeAs()).kind == FileStamp::Kind::File;
        return ErrorLines::folderUnreachable(movie.output, seenThere ? unfinished.madeAs() : QString());
    }
    case HeldFolder::Place::Moved:
        return ErrorLines::tempMoved(movie.output, unfinished.madeAs());
    case HeldFolder::Place::AtPath:
        break;
    }
    return failureText(run) + ErrorLines::noOutput(movie.output);
}

} // namespace

Result convert(const Movie &movie, const QueuedSources &queuedSources, OutputRecord &written,
               const std::function<ToolRun(const QString &temporary)> &runTool)
{
    const Keys keys = keysOf(movie, queuedSources);
    const QString refusal = refusalByPaths(movie, keys);
    if (!refusal.isEmpty())
        return notReady(refusal);
    // Leaving early (a refusal, a failure, the program ending) removes it.
    UnfinishedFile unfinished(movie.output);
    QString why;
    if (!unfinished.create(&why))
        return notReady(ErrorLines::tempFile(movie.label, why));
    const FileStamp before = unfinished.standing();
    const QString refusalOfDrive = refusalBeforeRun(movie, keys, queuedSources, written, unfinished, before);
    if (!refusalOfDrive.isEmpty())
        return notReady(refusalOfDrive);

    const ToolRun run = runTool(unfinished.madeAs());
    if (run.programEnded)
        return {.ready = false, .programEnded = true, .errorLines = {}};
    if (run.exitCode != 0)
        return notReady(failureText(run));
    // Exit code 0 alone is no proof: the tool can refuse a preset, say so and
    // exit 0, or stop writing on a full drive and still exit 0.
    if (!unfinished.hasContent())
        return notReady(nothingWritten(movie, unfinished, run));
    // The tool's output says it finished: only the reason helps here.
    if (!unfinished.isWholeMovie())
        return notReady(ErrorLines::cutOff(movie.output, unfinished.driveIsFull()));

    // What has the final name now is looked at again: hours may have passed.
    const QString listFile = refusalOfStanding(movie, queuedSources, written, unfinished, unfinished.standing());
    if (!listFile.isEmpty()) {
        unfinished.keepUnderOwnName();
        return notReady(keptLines(movie, unfinished, [&](const QString &, const QString &keptAs) {
            return listFile + ErrorLines::keptAs(keptAs);
        }));
    }
    const UnfinishedFile::Moved moved = unfinished.moveToFinalName(before);
    switch (moved.move) {
    case UnfinishedFile::Move::Done:
        break;
    case UnfinishedFile::Move::NotSynced:
        return notReady(keptLines(movie, unfinished, [&](const QString &finalNow, const QString &keptAs) {
            return ErrorLines::notSynced(finalNow, moved.why, keptAs);
        }));
    case UnfinishedFile::Move::TakenMeanwhile:
        return notReady(keptLines(movie, unfinished, [&](const QString &finalNow, const QString &keptAs) {
            return ErrorLines::takenMeanwhile(finalNow, keptAs);
        }));
    case UnfinishedFile::Move::Refused:
        return notReady(keptLines(movie, unfinished, [&](const QString &finalNow, const QString &keptAs) {
            return ErrorLines::rename(finalNow, moved.why, keptAs);
        }));
    }
    switch (moved.folderPlace) {
    case HeldFolder::Place::Removed:
    case HeldFolder::Place::Unreachable:
        // It took its name in a folder no path leads to: no place can be named.
        return notReady(ErrorLines::folderUnreachable(movie.output, {}));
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
