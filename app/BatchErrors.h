#pragma once

#include <QString>

// The error text of one batch, its lines in queue order. It keeps the first
// MaxCharacters and then only counts the movies left out, so a batch of many
// failed movies with long tool output takes no more memory than a few.
class BatchErrors
{
public:
    // Two failed runs with their whole kept tool output (Shell::KeptOutputBytes each) fit.
    static constexpr qsizetype MaxCharacters = 3 * 1024 * 1024;
    // The message window lays out each line as a whole: a tool line of a
    // megabyte with no line break held it for more than a minute.
    static constexpr qsizetype MaxLineCharacters = 4096;

    // One movie's lines, each ended by a CR (an LF in the tool's output ends
    // one too). A line longer than MaxLineCharacters keeps its beginning and
    // says how much was left out.
    void add(const QString &lines);
    bool isEmpty() const { return m_text.isEmpty() && m_leftOut == 0; }
    // The lines kept, then a line that says how many movies were left out.
    QString text() const;

private:
    QString m_text;
    int m_leftOut = 0;
};

// The lines about one movie, each "'<name>': <reason>." ended by a CR.
namespace ErrorLines {
// Refused before the run; `label` is the movie as the list shows it.
QString sameFile(const QString &label);
QString sameFileCase(const QString &label);
QString queuedSource(const QString &label);
QString queuedSourceCase(const QString &label);
QString sameOutput(const QString &label);
QString sameOutputChanged(const QString &label);
QString sameOutputCase(const QString &label);
QString outputFolder(const QString &label);
QString outputNotFile(const QString &label);
QString nameTooLong(const QString &label);
QString readOnly(const QString &label);
// The output folder is in a pool whose drives could not all be examined.
QString poolUnchecked(const QString &label);
// No temporary could be made; `why` is the system's reason. Refused: the
// drive said its name was taken, though no file had it.
QString tempFile(const QString &label, const QString &why);
QString tempFileRefused(const QString &label, const QString &why);
// A queue entry whose paths cannot be told apart; `name` is the movie as well
// as the entry still tells it. A name ending in "~" has a reason of its own.
QString unreadableEntry(const QString &name);

// After a run that ended well; `output` is the final name.
QString noOutput(const QString &output);
// The movie is not whole, or could not be read back (`why`), though its drive
// answers: its temporary was removed, or, where `stays`, could not be.
QString cutOff(const QString &output, bool driveFull, bool stays);
QString unreadable(const QString &output, const QString &why, bool stays);
// The output folder's drive stopped answering (`why`) before the movie was
// checked, or before it was seen under its final name.
QString driveStopped(const QString &output, const QString &why);
QString driveStoppedAtName(const QString &output, const QString &why);
// The tool's file was not found where it was made: its folder was moved.
QString tempMoved(const QString &output, const QString &madeAs);
// The movie is whole but did not take its final name, for one of these
// reasons; where it was kept follows (keptAs()).
QString notSynced(const QString &output, const QString &why);
QString takenMeanwhile(const QString &output);
QString rename(const QString &output, const QString &why);
// What stands under the final name turned out to be one of the list's own
// files: the input file, another movie of the list, or a movie this list
// converted from another file or from this path before it changed, that
// path, `source`, named too; or the drives of the pool the output folder is
// in could not all be examined.
QString notGivenSource(const QString &output);
QString notGivenQueued(const QString &output);
QString notGivenOutput(const QString &output);
QString notGivenOutputChanged(const QString &output, const QString &source);
QString notGivenPoolUnchecked(const QString &output);
// Where a finished movie was kept under its temporary name.
QString keptAs(const QString &temporary);
// It was gone from its temporary name before it could take the final name.
QString tempGone(const QString &output);
// The movie's temporary file is seen at `temporary` now, or was made there.
QString tempNowAt(const QString &temporary);
QString tempMadeAs(const QString &temporary);
// It could not be removed; `why` is the system's reason.
QString tempNotRemoved(const QString &output, const QString &why);
// The movie has its final name, and yet: the drive did not confirm the name,
QString folderNotSynced(const QString &output, const QString &why);
// the temporary's name still names it too,
QString ownNameLeft(const QString &temporary, const QString &why);
// or the file that had the final name now has the temporary's,
QString olderLeft(const QString &temporary, const QString &why);
// or the output folder was moved or replaced during the run, and the movie
// took its name in the folder it was made in, now at `movieNow`.
QString folderMoved(const QString &output, const QString &movieNow);
// The output folder went during the run: removed, or out of reach of every path.
QString folderRemoved(const QString &output);
QString folderUnreachable(const QString &output);
// The movie took its name in its folder, which no path leads to any more,
// over the older file there when `olderReplaced`.
QString namedOutOfReach(const QString &output, bool olderReplaced);
} // namespace ErrorLines
