#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A small /bin/sh script in place of the transcoder, for runs that need a
// given exit code, output or timing. "$@" in a body are the tool's arguments.
namespace StandInTool {

// Writes an executable script at `path` that runs `body`; returns `path`.
QString write(const QString &path, const QByteArray &body);

// `text` quoted for the script.
QByteArray quoted(const QString &text);

// Body pieces.
// Appends every argument, each ended by a NUL, to `file`.
QByteArray recordArguments(const QString &file);
// Sets $in and $out to the arguments after "-i" and "-o".
QByteArray findPaths();
// Writes a small whole movie to $out (see movie()) holding the text "movie".
QByteArray writeOutput();
// Writes movie(<the shell word `text`, expanded>) to $out.
QByteArray writeMovie(const QByteArray &text);
// The bytes of the small movie the stand-in writes for an output with
// `extension`: the top-level boxes of an MP4 file (ftyp, moov, and a free box
// holding `text`), or for .mkv and .webm an EBML header and one Segment
// holding `text`. Whole as far as the program can tell, and a test reading it
// sees `text`.
QByteArray movie(const QByteArray &text, const QString &extension = QStringLiteral(".m4v"));

// The arguments recorded by recordArguments(), one list per run.
QList<QStringList> recordedRuns(const QString &file);

} // namespace StandInTool
