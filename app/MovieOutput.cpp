#include "app/MovieOutput.h"

#include "app/BatchErrors.h"
#include "app/CommandLine.h"
#include "platform/Desktop.h"
#include "platform/FileStamp.h"
#include "platform/MovieContainer.h"
#include "platform/OutputRecord.h"
#include "platform/UnfinishedFile.h"

#include <QFileInfo>

namespace MovieOutput {

namespace {

Result refused(const QString &lines)
{
    Result result;
    result.errorLines = lines;
    return result;
}

Result ended()
{
    Result result;
    result.programEnded = true;
    return result;
}

// Why the movie may not be written under its final name, or "" when it may.
// The temporary, made in the output folder, settles what paths alone cannot.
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
    if (!Paths::nameFits(movie.output))
        return ErrorLines::nameTooLong(movie.label);
    if (standing.kind == FileStamp::Kind::File && !Paths::mayWrite(movie.output))
        return ErrorLines::readOnly(movie.label);
    return {};
}

QString failureText(const ToolRun &run)
{
    return CommandLine::failureText(run.exitCode, run.output, Desktop::osVersionString(), Desktop::isMacOS());
}

} // namespace

Result convert(const Movie &movie, const Paths::FileSet &queuedSources, OutputRecord &written,
               const std::function<ToolRun(const QString &temporary)> &runTool)
{
    // Leaving early (a refusal, a failure, the program ending) removes it.
    UnfinishedFile unfinished(movie.output);
    QString why;
    if (!unfinished.create(&why))
        return refused(ErrorLines::tempFile(movie.label, why));
    const FileStamp before = FileStamp::of(movie.output);
    const QString refusal = refusalBeforeRun(movie, queuedSources, written, unfinished, before);
    if (!refusal.isEmpty())
        return refused(refusal);

    const ToolRun run = runTool(unfinished.path());
    if (run.programEnded)
        return ended();
    if (run.exitCode != 0)
        return refused(failureText(run));
    // Exit code 0 alone is no proof: the tool can refuse a preset, say so and
    // exit 0, or stop writing on a full drive and still exit 0.
    if (!unfinished.hasContent())
        return refused(failureText(run) + ErrorLines::noOutput(movie.output));
    // The tool's output says it finished: only the reason helps here.
    if (!MovieContainer::isWholeFile(unfinished.path())) {
        const bool driveFull = Paths::driveIsFull(QFileInfo(unfinished.path()).absolutePath());
        return refused(ErrorLines::cutOff(movie.output, driveFull));
    }

    switch (unfinished.moveToFinalName(before, &why)) {
    case UnfinishedFile::Move::Done:
        written.add(movie.output, movie.source);
        return {true, false, {}};
    case UnfinishedFile::Move::NotSynced:
        return refused(ErrorLines::notSynced(movie.output, why, unfinished.path()));
    case UnfinishedFile::Move::TakenMeanwhile:
        return refused(ErrorLines::takenMeanwhile(movie.output, unfinished.path()));
    case UnfinishedFile::Move::Refused:
        break;
    }
    return refused(ErrorLines::rename(movie.output, why, unfinished.path()));
}

} // namespace MovieOutput
