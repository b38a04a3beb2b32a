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

// The file name without its extension: "clip.part1.mp4" gives "clip.part1".
// A name with no "." after its first character keeps its whole name.
QString baseName(const QString &fileName);

} // namespace CommandLine
