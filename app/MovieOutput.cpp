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

// What the paths alone decide: the output is the source itself, or its path
// but for letter case, which is true on every drive. The drive is asked only
// after this, so this reason comes first.
QString refusalByPaths(const Movie &movie)
{
    const Paths::FileKey output(movie.output);
    const Paths::FileKey source(movie.source);
    if (output.match(source) == Paths::Match::Same)
        return ErrorLines::sameFile(movie.label);
    if (output.sameNameAsideFromCase(source))
        return ErrorLines::sameFileCase(movie.label);
    return {};
}

// Why the movie may not be written under its final name, or "" when it may.
// The temporary, made in the output folder, settles what paths alone cannot:
// one folder reached by several spellings or mounts, and letter case.
// `standing` is what has the final name now.
QString refusalBeforeRun(const Movie &movie, const Paths::FileSet &queuedSources, const OutputRecord &written,
                         const UnfinishedFile &unfinished, const FileStamp &standing)
{
    const Paths::FileKey output(movie.output);
    switch (output.match(Paths::FileKey(movie.source), &unfinished)) {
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
    // Found now rather than after hours of converting.
    if (standing.kind == FileStamp::Kind::Folder)
        return ErrorLines::outputFolder(movie.label);
    if (standing.kind == FileStamp::Kind::Other)
        return ErrorLines::outputNotFile(movie.label);
    if (!FileSystem::nameFits(movie.output))
        return ErrorLines::nameTooLong(movie.label);
    if (standing.kind == FileStamp::Kind::File && !FileSystem::mayWrite(movie.output))
        return ErrorLines::readOnly(movie.label);
    return {};
}

QString failureText(const ToolRun &run)
{
    return CommandLine::failureText(run.exitCode, run.output, Desktop::osVersionString(), Desktop::isMacOS());
}

// The error lines of a movie that has its final name, about what did not go
// quite as it should on the way.
QString remarksOn(const UnfinishedFile::Moved &moved, const Movie &movie, const QString &temporary)
{
    QString lines;
    if (!moved.ownNameLeft.isEmpty())
        lines += ErrorLines::ownNameLeft(temporary, moved.ownNameLeft);
    if (!moved.olderLeft.isEmpty())
        lines += ErrorLines::olderLeft(temporary, moved.olderLeft);
    if (!moved.folderNotSynced.isEmpty())
        lines += ErrorLines::folderNotSynced(movie.output, moved.folderNotSynced);
    if (moved.folderMoved)
        lines += ErrorLines::folderMoved(movie.output, moved.movedTo);
    return lines;
}

} // namespace

Result convert(const Movie &movie, const Paths::FileSet &queuedSources, OutputRecord &written,
               const std::function<ToolRun(const QString &temporary)> &runTool)
{
    const QString refusal = refusalByPaths(movie);
    if (!refusal.isEmpty())
        return notReady(refusal);
    // Leaving early (a refusal, a failure, the program ending) removes it.
    UnfinishedFile unfinished(movie.output);
    QString why;
    if (!unfinished.create(&why))
        return notReady(ErrorLines::tempFile(movie.label, why));
    const FileStamp before = unfinished.standing();
    const QString refusalOfDrive = refusalBeforeRun(movie, queuedSources, written, unfinished, before);
    if (!refusalOfDrive.isEmpty())
        return notReady(refusalOfDrive);

    const ToolRun run = runTool(unfinished.path());
    if (run.programEnded)
        return {.ready = false, .programEnded = true, .errorLines = {}};
    if (run.exitCode != 0)
        return notReady(failureText(run));
    // Exit code 0 alone is no proof: the tool can refuse a preset, say so and
    // exit 0, or stop writing on a full drive and still exit 0.
    if (!unfinished.hasContent()) {
        if (unfinished.folderMoved())
            return notReady(ErrorLines::tempMoved(movie.output, unfinished.path()));
        return notReady(failureText(run) + ErrorLines::noOutput(movie.output));
    }
    // The tool's output says it finished: only the reason helps here.
    if (!unfinished.isWholeMovie())
        return notReady(ErrorLines::cutOff(movie.output, unfinished.driveIsFull()));

    const UnfinishedFile::Moved moved = unfinished.moveToFinalName(before);
    switch (moved.move) {
    case UnfinishedFile::Move::Done:
        written.add(moved.movedTo.isEmpty() ? movie.output : moved.movedTo, movie.source);
        return {.ready = true, .programEnded = false, .errorLines = remarksOn(moved, movie, unfinished.path())};
    case UnfinishedFile::Move::NotSynced:
        return notReady(ErrorLines::notSynced(movie.output, moved.why, unfinished.path()));
    case UnfinishedFile::Move::TakenMeanwhile:
        return notReady(ErrorLines::takenMeanwhile(movie.output, unfinished.path()));
    case UnfinishedFile::Move::Refused:
        break;
    }
    return notReady(ErrorLines::rename(movie.output, moved.why, unfinished.path()));
}

} // namespace MovieOutput
