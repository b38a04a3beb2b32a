/*
 * Collects a batch's error text and builds the per-movie lines that go into it. add() cuts each
 * over-long line of one movie's text, then appends that text whole only while the total stays
 * within MaxCharacters. From the first movie that does not fit, it only counts. text() then
 * appends a line with that count. Each ErrorLines function wraps one localized reason in the
 * shared "'name': reason." form ended by a CR. Some also add a system reason in parentheses, or a
 * second line naming another path.
 */
#include "app/BatchErrors.h"

#include "app/App.h"
#include "app/BatchEntry.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

bool isLineEnd(QChar c)
{
    // A CR LF pair reads as two ends with an empty line between them, and that empty line passes
    // through unchanged.
    return c == Text::CR || c == QChar(10);
}

// The line's beginning and the mark, MaxLineCharacters in all.
QString cutLine(QStringView line)
{
    // The mark counted with the whole line's length is never shorter than the final one.
    const qsizetype markRoom = App::ltErrLineCut().arg(line.size()).size();
    // If the mark text alone reached MaxLineCharacters, kept would be 0 and only the mark would
    // remain.
    qsizetype kept = std::max<qsizetype>(0, BatchErrors::MaxLineCharacters - markRoom);
    // Never half of a character that takes two.
    if (kept > 0 && line.at(kept - 1).isHighSurrogate())
        --kept;
    // The number filled in counts UTF-16 units left out, not characters.
    return line.left(kept).toString() + App::ltErrLineCut().arg(line.size() - kept);
}

// The lines with each one cut to MaxLineCharacters.
QString withLinesBounded(const QString &lines)
{
    // A text no longer than the limit cannot hold an over-long line, so it is returned as it is.
    if (lines.size() <= BatchErrors::MaxLineCharacters)
        return lines;
    QString bounded;
    qsizetype lineStart = 0;
    // i runs one past the end so that the last line, which need not end in a break, is bounded
    // too. For "ab\ncd", i=2 yields "ab" and i=5 yields "cd".
    for (qsizetype i = 0; i <= lines.size(); ++i) {
        if (i < lines.size() && !isLineEnd(lines.at(i)))
            continue;
        const QStringView line = QStringView(lines).mid(lineStart, i - lineStart);
        if (line.size() > BatchErrors::MaxLineCharacters)
            bounded += cutLine(line);
        else
            bounded += line;
        // The line end itself is copied back so the text keeps its breaks; past the end there is
        // nothing to copy.
        if (i < lines.size())
            bounded += lines.at(i);
        // The next line starts after the break character, so a CR LF pair gives an empty line
        // between them.
        lineStart = i + 1;
    }
    return bounded;
}

} // namespace

void BatchErrors::add(const QString &lines)
{
    // Once one movie did not fit, none after it is kept either: the text stays in queue order.
    if (m_leftOut > 0) {
        ++m_leftOut;
        return;
    }
    const QString bounded = withLinesBounded(lines);
    // The bounded size is what counts, so a movie whose long lines were cut may still fit. A
    // movie's lines are never split across the limit: they go in whole or not at all.
    if (m_text.size() + bounded.size() > MaxCharacters) {
        ++m_leftOut;
        return;
    }
    m_text += bounded;
}

QString BatchErrors::text() const
{
    if (m_leftOut == 0)
        return m_text;
    // A single movie left out gets a wording that takes only the limit. For more, the count fills
    // the first placeholder and the limit the second.
    const QString leftOut = m_leftOut == 1 ? App::ltErrTextCutOne().arg(MaxCharacters)
                                           : App::ltErrTextCut().arg(m_leftOut).arg(MaxCharacters);
    // The returned text can therefore exceed MaxCharacters by the length of this count line.
    return m_text + leftOut + Text::CR;
}

namespace ErrorLines {

namespace {
// "'name': text." and a CR, the form of every line about one movie.
QString movieLine(const QString &name, const QString &text)
{
    // For example, "clip.mp4" and a reason give "'clip.mp4': reason." and a CR.
    return QStringLiteral("'") + name + QStringLiteral("': ") + text + QStringLiteral(".") + Text::CR;
}

QString withReason(const QString &text, const QString &why)
{
    // The period is added afterwards by movieLine, so the line reads "'name': text (why)."
    return text + QStringLiteral(" (") + why + QStringLiteral(")");
}
} // namespace

QString sameFile(const QString &label)
{
    return movieLine(label, App::ltErrSameFile());
}

QString sameFileCase(const QString &label)
{
    return movieLine(label, App::ltErrSameFileCase());
}

QString queuedSource(const QString &label)
{
    return movieLine(label, App::ltErrQueuedSource());
}

QString queuedSourceCase(const QString &label)
{
    return movieLine(label, App::ltErrQueuedSourceCase());
}

QString sameOutput(const QString &label)
{
    return movieLine(label, App::ltErrSameOutput());
}

QString sameOutputChanged(const QString &label)
{
    return movieLine(label, App::ltErrSameOutputChanged());
}

QString sameOutputCase(const QString &label)
{
    return movieLine(label, App::ltErrSameOutputCase());
}

QString outputFolder(const QString &label)
{
    return movieLine(label, App::ltErrOutputFolder());
}

QString outputNotFile(const QString &label)
{
    return movieLine(label, App::ltErrOutputNotFile());
}

QString nameTooLong(const QString &label)
{
    return movieLine(label, App::ltErrNameTooLong());
}

QString readOnly(const QString &label)
{
    return movieLine(label, App::ltErrReadOnly());
}

QString poolUnchecked(const QString &label)
{
    return movieLine(label, App::ltErrPoolUnchecked());
}

QString tempFile(const QString &label, const QString &why)
{
    return movieLine(label, withReason(App::ltErrTempFile(), why));
}

QString tempFileRefused(const QString &label, const QString &why)
{
    // Here the system's reason fills a placeholder in the text instead of following it in
    // parentheses.
    return movieLine(label, App::ltErrTempFileRefused().arg(why));
}

QString unreadableEntry(const QString &name)
{
    // "clip.mp4~" and the delimiter after it read as "clip.mp4" and "~~~~".
    if (!name.contains(QLatin1String(BatchEntry::Delimiter)) && name.endsWith(QLatin1Char('~')))
        return movieLine(name, App::ltErrTildeEnd());
    // Any other name gets the general wording, including one that still holds the delimiter.
    return movieLine(name, App::ltErrReadEntry());
}

QString noOutput(const QString &output)
{
    return movieLine(output, App::ltErrNoOutput());
}

QString cutOff(const QString &output, bool driveFull, bool stays)
{
    // driveFull and stays together choose one of four wordings.
    if (stays)
        return movieLine(output, driveFull ? App::ltErrCutOffFullStays() : App::ltErrCutOffStays());
    return movieLine(output, driveFull ? App::ltErrCutOffFull() : App::ltErrCutOff());
}

QString unreadable(const QString &output, const QString &why, bool stays)
{
    // stays chooses the wording, and why fills its placeholder.
    return movieLine(output, (stays ? App::ltErrUnreadableStays() : App::ltErrUnreadable()).arg(why));
}

QString driveStopped(const QString &output, const QString &why)
{
    return movieLine(output, App::ltErrDriveNotAnswering().arg(why));
}

QString driveStoppedAtName(const QString &output, const QString &why)
{
    return movieLine(output, App::ltErrDriveNotAnsweringAtName().arg(why));
}

QString tempMoved(const QString &output, const QString &madeAs)
{
    // Two lines result: one about the final name, then one naming where the temporary was made.
    return movieLine(output, App::ltErrTempMoved()) + tempMadeAs(madeAs);
}

QString notSynced(const QString &output, const QString &why)
{
    return movieLine(output, withReason(App::ltErrNotSynced(), why));
}

QString takenMeanwhile(const QString &output)
{
    return movieLine(output, App::ltErrTakenMeanwhile());
}

QString rename(const QString &output, const QString &why)
{
    return movieLine(output, withReason(App::ltErrRename(), why));
}

QString notGivenSource(const QString &output)
{
    return movieLine(output, App::ltErrNotGivenSource());
}

QString notGivenQueued(const QString &output)
{
    return movieLine(output, App::ltErrNotGivenQueued());
}

QString notGivenOutput(const QString &output)
{
    return movieLine(output, App::ltErrNotGivenOutput());
}

QString notGivenOutputChanged(const QString &output, const QString &source)
{
    // The second line names the source path whose earlier movie now holds the final name.
    return movieLine(output, App::ltErrNotGivenInputChanged()) + movieLine(source, App::ltErrInputChangedHere());
}

QString notGivenPoolUnchecked(const QString &output)
{
    return movieLine(output, App::ltErrNotGivenPoolUnchecked());
}

QString keptAs(const QString &temporary)
{
    return movieLine(temporary, App::ltErrKeptAs());
}

QString tempGone(const QString &output)
{
    return movieLine(output, App::ltErrTempGone());
}

QString tempNowAt(const QString &temporary)
{
    return movieLine(temporary, App::ltErrTempNowAt());
}

QString tempMadeAs(const QString &temporary)
{
    return movieLine(temporary, App::ltErrTempMadeAs());
}

QString tempNotRemoved(const QString &output, const QString &why)
{
    return movieLine(output, withReason(App::ltErrTempNotRemoved(), why));
}

QString folderNotSynced(const QString &output, const QString &why)
{
    return movieLine(output, withReason(App::ltErrFolderNotSynced(), why));
}

QString ownNameLeft(const QString &temporary, const QString &why)
{
    return movieLine(temporary, withReason(App::ltErrOwnNameLeft(), why));
}

QString olderLeft(const QString &temporary, const QString &why)
{
    return movieLine(temporary, withReason(App::ltErrOlderLeft(), why));
}

QString folderMoved(const QString &output, const QString &movieNow)
{
    // The second line names where the movie is now, inside the moved folder.
    return movieLine(output, App::ltErrFolderMoved()) + movieLine(movieNow, App::ltErrMovieNowAt());
}

QString folderRemoved(const QString &output)
{
    return movieLine(output, App::ltErrFolderRemoved());
}

QString folderUnreachable(const QString &output)
{
    return movieLine(output, App::ltErrFolderUnreachable());
}

QString namedOutOfReach(const QString &output, bool olderReplaced)
{
    // olderReplaced chooses the wording that says an older file there was replaced.
    return movieLine(output, olderReplaced ? App::ltErrNamedOutOfReachReplaced() : App::ltErrNamedOutOfReach());
}

} // namespace ErrorLines
