#pragma once

#include "support/BatchFixture.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// Batch cases as table rows: what a case sets up on which drive, which tool
// runs, and what is left afterwards. Several test programs (tst_batchcases*)
// each hold a table of them and run every row through
// BatchCasesTest::runBatchCase(); a program whose rows mount calls
// MountNamespace::enter() from its static initMain(). A new kind of tool,
// setup step or file afterwards is one enumerator here (with its builder) and
// one case in its switch in BatchCases.cpp: toolBody(), SetupSteps::take() or
// the check of the files afterwards. A step that holds a mount keeps it in a
// member of SetupSteps, which undoes it when the row ends.
namespace BatchCases {

// Paths in a case are relative to the drive's root folder unless they begin
// with "@" (that root) or "#" (its second mount).
enum class Drive { Plain, Exfat }; // Exfat: one that ignores letter case

// What the tool does in place of the transcoder (see toolBody() in BatchCases.cpp).
enum class Tool {
    Writes, // writes a stand-in movie of the text "movie from <input path>"
    Exit0, // writes nothing, says why and exits 0
    Slow, // writes a partial output, then runs until ended
    Fills, // writes 1 MiB, or on a full drive says so and exits 3
    Real, // the transcoder itself; the sources are real clips
    CutOff, // writes the start of an MP4 file that was never finished, and exits 0
    FolderInstead, // puts a folder in place of its output, and exits 0
    Appears, // writes its movie while another file appears under the final name
    LocksFolder, // writes its movie, then makes the drive it is on read-only
    Renumbers, // writes its movie while the drive numbers the older file under the final name anew
    MovesFolder, // writes its movie, then renames the folder it is in
    LinksFolder, // writes its movie, then puts a link to an empty folder in place of the folder it is in
};

enum class End { None, Close, Sigterm }; // how the program is ended while the tool runs

// One step of a case's setup, or of what happens between its two batches
// (see SetupSteps::take() in BatchCases.cpp).
struct SetupStep
{
    enum Kind { Source, SilentClip, TextFile, Folder, Permissions, HardLink, SymLink, SmallDrive, SecondMount,
                Replace, MoveRewrite, Remount, ReadOnly, FuseView, NumberReused, Pool, Copy, AttributeAsked } kind;
    QString path;
    QString other; // the text of a file, the link of a link, a pool's folders joined by ":", or an attribute's name
    int number = 0; // the size of a small drive in KiB, or a file's permission bits
    QStringList options = {}; // a pool's further mergerfs options
};
// A source movie: a real clip for the real tool, otherwise the text "source <path>".
inline SetupStep source(const QString &path) { return {SetupStep::Source, path, {}}; }
// A real 20-second clip without sound.
inline SetupStep silentClip(const QString &path) { return {SetupStep::SilentClip, path, {}}; }
inline SetupStep textFile(const QString &path, const QString &text) { return {SetupStep::TextFile, path, text}; }
// An empty folder with the permission bits `mode`.
inline SetupStep folder(const QString &path, int mode = 0755) { return {SetupStep::Folder, path, {}, mode}; }
// The file given the permission bits `mode`.
inline SetupStep permissions(const QString &path, int mode) { return {SetupStep::Permissions, path, {}, mode}; }
// The source at `path` deleted, and another movie written at `newPath`.
inline SetupStep replaced(const QString &path, const QString &newPath) { return {SetupStep::Replace, path, newPath}; }
// The source at `path` moved to `newPath`, and another movie written into that same file.
inline SetupStep movedAndRewritten(const QString &path, const QString &newPath)
{
    return {SetupStep::MoveRewrite, path, newPath};
}
// A byte-for-byte copy of the file at `path`, at `newPath`.
inline SetupStep copied(const QString &path, const QString &newPath) { return {SetupStep::Copy, path, newPath}; }
inline SetupStep hardLink(const QString &target, const QString &link) { return {SetupStep::HardLink, target, link}; }
inline SetupStep symLink(const QString &target, const QString &link) { return {SetupStep::SymLink, target, link}; }
// A drive of `kibibytes` mounted at `path`; a case may have several.
inline SetupStep smallDrive(const QString &path, int kibibytes = 64)
{
    return {SetupStep::SmallDrive, path, {}, kibibytes};
}
// The drive mounted a second time, outside it, at the work folder's `name`: "#".
inline SetupStep secondMount(const QString &name) { return {SetupStep::SecondMount, name, {}}; }
// The exFAT drive unmounted and mounted again, a card taken out and put back
// in, so that the file at `path` has another number.
inline SetupStep remounted(const QString &path) { return {SetupStep::Remount, path, {}}; }
// The root reached a second time through a bindfs view at the work folder's `name`: "#".
inline SetupStep bindfsView(const QString &name) { return {SetupStep::FuseView, name, {}, 0}; }
// The same through a mergerfs pool of the root alone.
inline SetupStep mergerfsPool(const QString &name) { return {SetupStep::FuseView, name, {}, 1}; }
// The folders `drives` (small drives, each with the same folders) pooled by
// mergerfs at `name` under the root, which puts a new file on the drive with
// the most free space among those holding its folder. The files afterwards
// are those of the drives: the pool shows them a second time. A drive given
// as "place=drive" is one the pool reaches at `place`, where only the pool's
// daemon finds it: there the program finds an empty folder. A folder that is
// itself a pool makes a pool of pools. `options` are further mergerfs options.
inline SetupStep mergerfsPoolOf(const QStringList &drives, const QString &name, const QStringList &options = {})
{
    return {SetupStep::Pool, name, drives.join(QLatin1Char(':')), 0, options};
}
// The extended attribute `name` of the file or folder at `path` asked for, as
// a file manager showing its properties would; whether it has one is no matter.
inline SetupStep attributeAsked(const QString &path, const QString &name)
{
    return {SetupStep::AttributeAsked, path, name};
}
// The file at `path` deleted, and its number given to a new file at `newPath`
// holding the text "another file"; a drive that gives another number skips the case.
inline SetupStep numberReused(const QString &path, const QString &newPath)
{
    return {SetupStep::NumberReused, path, newPath};
}
// The small drive at `path` made read-only.
inline SetupStep readOnly(const QString &path) { return {SetupStep::ReadOnly, path, {}}; }

// A file expected under the root after the batches (checked in runBatchCase()).
struct FileAfter
{
    enum Holds { Unchanged, Text, StandInMovie, RealMovie, KeptMovie } holds;
    QString path;
    QString text; // the text, or the source of a stand-in movie
    int mode = -1; // the permission bits it must have, if any
};
// As it was before the batch.
inline FileAfter unchanged(const QString &path) { return {FileAfter::Unchanged, path, {}}; }
inline FileAfter holding(const QString &path, const QString &text) { return {FileAfter::Text, path, text}; }
// The movie the stand-in tool made from `source`.
inline FileAfter movieFrom(const QString &path, const QString &source)
{
    return {FileAfter::StandInMovie, path, source};
}
inline FileAfter realMovie(const QString &path) { return {FileAfter::RealMovie, path, {}}; }
// The stand-in's movie from `source`, kept under a temporary name of `path`.
inline FileAfter keptMovie(const QString &path, const QString &source) { return {FileAfter::KeptMovie, path, source}; }
inline FileAfter withMode(FileAfter file, int mode)
{
    file.mode = mode;
    return file;
}

// A list row as shown.
inline QString processing(const QString &movie) { return QStringLiteral("--> Processing...: ") + movie; }
inline QString ready(const QString &movie) { return QStringLiteral("Ready : ") + movie; }

// Within an error line: any tool output.
inline const QString anyOutput = QStringLiteral("<any output>");
// As the output folder: save next to the sources.
inline const QString nextToSources;

// What the error message says of a movie, in the tables of several programs.
inline const QString sameAsInput = QStringLiteral("not converted because the output file is the same as the input file.");
inline const QString sameNameCase = QStringLiteral(
    "not converted because its output file's name differs only in letter case from that of the input file.");
// The remark on a ready movie whose output folder was moved during its run.
inline const QString folderMoved
    = QStringLiteral("the output folder was moved or replaced while the movie was converted, so the movie took its "
                     "name in the folder where it was made and is not at this path.");
inline const QString nowHere = QStringLiteral("the converted movie is now under this name.");
inline const QString replacesConverted = QStringLiteral(
    "not converted because its output file would replace a movie that this list converted from another file.");
inline const QString changedSince
    = QStringLiteral("not converted because the file at this path has changed since this list converted it, "
                     "and its output file would replace that movie; \"Start over\" lets it be converted again.");
inline const QString tempMoved = QStringLiteral(
    "the movie's temporary file was no longer where it was made, since its folder was moved or replaced.");
inline const QString madeAs = QStringLiteral("the movie's temporary file was made under this name.");
inline const QString replacesQueued
    = QStringLiteral("not converted because its output file would replace another movie in the list.");
inline const QString poolUnchecked
    = QStringLiteral("not converted because its output folder is a pool of drives, and what the pool keeps under the "
                     "name of its output file on its drives could not all be checked.");
inline const QString unreadable = QStringLiteral("not converted because its path could not be read from the list "
                                                 "(a path holding \"~~~\" cannot be converted).");

struct BatchCase
{
    const char *name = "";
    Drive drive = Drive::Plain;
    Tool tool = Tool::Writes;
    QString extension = QStringLiteral(".m4v");
    bool asOrdinaryUser = false; // root may read and write anything: such a case runs only without root
    QList<SetupStep> setup = {};
    QStringList queued = {};
    QList<SetupStep> meanwhile = {}; // done while the tool's first run waits for them
    QList<SetupStep> between = {}; // done after the batch, before `again`
    QStringList again = {}; // added after the batch, then a second batch
    bool startOver = false; // the list is started over before `again`
    QString output = QStringLiteral("@/out/");
    End end = End::None;
    QStringList runs = {}; // "input>output", output being the final name the temporary stood for
    QList<FileAfter> files = {}; // every file under the root afterwards
    QStringList rows = {}; // a name holding "~~~" shows cut
    QStringList errors = {}; // the lines of the error message; none: no message
};

} // namespace BatchCases

Q_DECLARE_METATYPE(BatchCases::BatchCase)

// The base of a program with a table of batch cases: its batchCases_data()
// calls addRows(), and its batchCases() fetches the row "c" and runs it.
class BatchCasesTest : public BatchTestCase
{
    Q_OBJECT

protected:
    // The column "c", and one row per case, named by the case.
    static void addRows(const QList<BatchCases::BatchCase> &cases);
    // Sets the case up, runs its batches, and checks the runs, the files, the
    // rows and the error message.
    void runBatchCase(const BatchCases::BatchCase &c);
};
