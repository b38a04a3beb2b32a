#pragma once

#include <QString>
#include <QStringList>

// One movie's run of the transcoder: its arguments and how a failed run reads.
namespace CommandLine {

// The tool's arguments, one element per argument, in the order the tool expects.
// The frame is left uncropped ("--crop 0:0:0:0") unless automatic cropping is on.
QStringList arguments(const QString &preset, bool autoCrop, const QString &source,
                      const QString &output);

// The part of the OS text that the wording looks at: its last 8 characters,
// trimmed, then at most the first 5.
QString osTail(const QString &osText);

// Whether a failure gets the advice about the privacy settings: only a tool that
// ran and failed, on macOS whose version text compares at or above "10.14"
// (as text, not as numbers). The advice means nothing on other systems.
bool usesPrivacyAdvice(int exitCode, const QString &osText, bool isMacOS);

// The lines a failed run adds to the batch's error text, each ended by a CR.
QString failureText(int exitCode, const QString &output, const QString &osText, bool isMacOS);

// The line for a movie whose output would overwrite a source file.
QString sameFileLine(const QString &label);
// The line for a movie whose output would replace another movie in the list.
QString queuedSourceLine(const QString &label);
// The line for a movie whose output would replace one that this list wrote for another source.
QString sameOutputLine(const QString &label);
// The same, where the two names differ in letter case alone (on a drive that tells them apart).
QString sameOutputCaseLine(const QString &label);
// The line for a movie whose temporary output could not be made; `why` is the system's reason.
QString tempFileLine(const QString &label, const QString &why);
// The line after a good run whose movie could not take its final name `output`.
QString renameLine(const QString &output, const QString &why);
// The line after a run that ended well but left no new movie at `output`.
QString noOutputLine(const QString &output);
// The line for a queue entry whose paths cannot be told apart; `name` is the
// movie as well as the entry still tells it. A name ending in "~" has a reason of its own.
QString unreadableEntryLine(const QString &name);

// The file name without its extension: "clip.part1.mp4" gives "clip.part1".
// A name with no "." after its first character keeps its whole name.
QString baseName(const QString &fileName);

} // namespace CommandLine
