#include "support/BatchFixture.h"
#include "support/BindMount.h"
#include "support/Clips.h"
#include "support/ExfatDrive.h"
#include "support/MountNamespace.h"
#include "support/PeakMemory.h"
#include "support/SmallFileSystem.h"
#include "support/StandInTool.h"

#include "app/BatchEntry.h"
#include "platform/FileIdentity.h"
#include "platform/Shell.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace BatchFixture;

namespace {

// What a batch case sets up, does and expects. Paths are relative to the drive's
// root folder unless they begin with "@" (that root) or "#" (its second mount).
enum class Drive { Plain, Exfat }; // Exfat: one that ignores letter case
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

struct SetupStep
{
    enum Kind { Source, SilentClip, TextFile, Permissions, HardLink, SymLink, SmallDrive, SecondMount, Replace,
                MoveRewrite, Remount, ReadOnly } kind;
    QString path;
    QString other; // the text of a file, or the link of a link
    int number = 0; // the size of a small drive in KiB, or a file's permission bits
};
// A source movie: a real clip for the real tool, otherwise the text "source <path>".
SetupStep source(const QString &path) { return {SetupStep::Source, path, {}}; }
// A real 20-second clip without sound.
SetupStep silentClip(const QString &path) { return {SetupStep::SilentClip, path, {}}; }
SetupStep textFile(const QString &path, const QString &text) { return {SetupStep::TextFile, path, text}; }
// The file given the permission bits `mode`.
SetupStep permissions(const QString &path, int mode) { return {SetupStep::Permissions, path, {}, mode}; }
// The source at `path` deleted, and another movie written at `newPath`.
SetupStep replaced(const QString &path, const QString &newPath) { return {SetupStep::Replace, path, newPath}; }
// The source at `path` moved to `newPath`, and another movie written into that same file.
SetupStep movedAndRewritten(const QString &path, const QString &newPath)
{
    return {SetupStep::MoveRewrite, path, newPath};
}
SetupStep hardLink(const QString &target, const QString &link) { return {SetupStep::HardLink, target, link}; }
SetupStep symLink(const QString &target, const QString &link) { return {SetupStep::SymLink, target, link}; }
// A drive of `kibibytes` mounted at `path`.
SetupStep smallDrive(const QString &path, int kibibytes = 64) { return {SetupStep::SmallDrive, path, {}, kibibytes}; }
// The drive mounted a second time, outside it, at the work folder's `name`: "#".
SetupStep secondMount(const QString &name) { return {SetupStep::SecondMount, name, {}}; }
// The exFAT drive unmounted and mounted again, a card taken out and put back
// in, so that the file at `path` has another number.
SetupStep remounted(const QString &path) { return {SetupStep::Remount, path, {}}; }
// The small drive at `path` made read-only.
SetupStep readOnly(const QString &path) { return {SetupStep::ReadOnly, path, {}}; }

struct FileAfter
{
    enum Holds { Unchanged, Text, StandInMovie, RealMovie, KeptMovie } holds;
    QString path;
    QString text; // the text, or the source of a stand-in movie
    int mode = -1; // the permission bits it must have, if any
};
// As it was before the batch.
FileAfter unchanged(const QString &path) { return {FileAfter::Unchanged, path, {}}; }
FileAfter holding(const QString &path, const QString &text) { return {FileAfter::Text, path, text}; }
// The movie the stand-in tool made from `source`.
FileAfter movieFrom(const QString &path, const QString &source) { return {FileAfter::StandInMovie, path, source}; }
FileAfter realMovie(const QString &path) { return {FileAfter::RealMovie, path, {}}; }
// The stand-in's movie from `source`, kept under a temporary name of `path`.
FileAfter keptMovie(const QString &path, const QString &source) { return {FileAfter::KeptMovie, path, source}; }
FileAfter withMode(FileAfter file, int mode)
{
    file.mode = mode;
    return file;
}

// A list row as shown.
QString processing(const QString &movie) { return QStringLiteral("--> Processing...: ") + movie; }
QString ready(const QString &movie) { return QStringLiteral("Ready : ") + movie; }

// Within an error line: any tool output.
const QString anyOutput = QStringLiteral("<any output>");
// As the output folder: save next to the sources.
const QString nextToSources;

struct BatchCase
{
    const char *name = "";
    Drive drive = Drive::Plain;
    Tool tool = Tool::Writes;
    QString extension = QStringLiteral(".m4v");
    bool asOrdinaryUser = false; // root may write any file: such a case runs only without root
    QList<SetupStep> setup = {};
    QStringList queued = {};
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

} // namespace

Q_DECLARE_METATYPE(BatchCase)

// Batches on real drives, ended early or failing by the dozen: which files are
// left, what they hold, and what the batch reports and keeps.
class TestBatchCases : public BatchTestCase
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    // However many movies fail with long output, the error text stays small.
    void manyFailuresKeepMemoryBounded()
    {
#if defined(__SANITIZE_ADDRESS__) || QT_HAS_FEATURE(address_sanitizer)
        // AddressSanitizer holds freed memory aside (256 MB by default), and that counts here too.
        const long growthLimitKiB = 500 * 1024;
#else
        const long growthLimitKiB = 150 * 1024;
#endif
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")),
                                                "yes 'a line of the tool output' | head -c 3145728\necho the end\nexit 1");
        chooseOutputFolder(path(QStringLiteral("out")));
        QStringList movies;
        for (int i = 0; i < 40; ++i) {
            movies.append(path(QStringLiteral("films/movie%1.mp4").arg(i, 2, 10, QLatin1Char('0'))));
            writeFile(movies.last(), "movie");
        }
        queue(movies);

        const long before = peakMemoryKiB();
        pressProcess();
        const long growth = peakMemoryKiB() - before;
        QVERIFY2(growth < growthLimitKiB, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(growth)));

        const QString message = messageText();
        QCOMPARE(message.count(QStringLiteral("Error 1") + CR), 2);
        QVERIFY(message.endsWith(QStringLiteral("the end\n") + CR
                                 + QStringLiteral("[The errors of 38 more movies were left out; only the first "
                                                  "3145728 characters of the error text are kept.]")
                                 + CR));
        QVERIFY(message.size() <= 3145728 + 200);
        QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
    }

    // Batches over real files that must never lose, replace or misreport a movie.
    void batchCases_data()
    {
        const QString sameAsInput = QStringLiteral("not converted because the output file is the same as the input file.");
        const QString replacesConverted
            = QStringLiteral("not converted because its output file would replace a movie that this list converted from another file.");
        const QString changedSince
            = QStringLiteral("not converted because the file at this path has changed since this list converted it, "
                             "and its output file would replace that movie; \"Start over\" lets it be converted again.");
        const QString tempMoved = QStringLiteral(
            "the movie's temporary file was no longer where it was made, since its folder was moved or replaced.");
        const QString madeAs = QStringLiteral("the movie's temporary file was made under this name.");
        const QString replacesQueued
            = QStringLiteral("not converted because its output file would replace another movie in the list.");
        const QString unreadable = QStringLiteral("not converted because its path could not be read from the list "
                                                  "(a path holding \"~~~\" cannot be converted).");

        const BatchCase cases[] = {
            {
                .name = "exFAT: the source in other letter case",
                .drive = Drive::Exfat,
                .setup = {source("Movie.M4V")},
                .queued = {"Movie.M4V"},
                .output = nextToSources,
                .files = {unchanged("Movie.M4V")},
                .rows = {processing("@/Movie.M4V")},
                .errors = {"'@/Movie.M4V': " + sameAsInput},
            },
            {
                .name = "exFAT: two sources, one output, real tool",
                .drive = Drive::Exfat,
                .tool = Tool::Real,
                .setup = {source("clip.MOV"), source("CLIP.mp4")},
                .queued = {"clip.MOV", "CLIP.mp4"},
                .output = nextToSources,
                .runs = {"clip.MOV>clip.m4v"},
                .files = {unchanged("CLIP.mp4"), unchanged("clip.MOV"), realMovie("clip.m4v")},
                .rows = {ready("@/clip.MOV"), processing("@/CLIP.mp4")},
                .errors = {"'@/CLIP.mp4': " + replacesConverted},
            },
            // exfat-fuse gives each spelling its own inode, and the two mounts share no path.
            {
                .name = "exFAT through a second mount: the source in other letter case",
                .drive = Drive::Exfat,
                .setup = {source("Movie.M4V"), secondMount("exbind")},
                .queued = {"Movie.M4V"},
                .output = "#/",
                .files = {unchanged("Movie.M4V")},
                .rows = {processing("@/Movie.M4V")},
                .errors = {"'@/Movie.M4V': " + sameAsInput},
            },
            {
                .name = "output folder without its closing separator",
                .setup = {source("films/a.mp4")},
                .queued = {"films/a.mp4"},
                .output = "@/Movies",
                .runs = {"films/a.mp4>Movies/a.m4v"},
                .files = {movieFrom("Movies/a.m4v", "@/films/a.mp4"), unchanged("films/a.mp4")},
                .rows = {ready("@/films/a.mp4")},
            },
            {
                .name = "letter case on a drive that tells it apart",
                .setup = {source("films/Movie.mp4"), source("films/movie.mp4")},
                .queued = {"films/Movie.mp4", "films/movie.mp4"},
                .output = nextToSources,
                .runs = {"films/Movie.mp4>films/Movie.m4v"},
                .files = {movieFrom("films/Movie.m4v", "@/films/Movie.mp4"), unchanged("films/Movie.mp4"),
                          unchanged("films/movie.mp4")},
                .rows = {ready("@/films/Movie.mp4"), processing("@/films/movie.mp4")},
                .errors = {"'@/films/movie.mp4': not converted because its output file's name differs only in "
                           "letter case from that of a movie this list writes."},
            },
            {
                .name = "hard link to the source",
                .setup = {source("films/clip.mp4"), hardLink("films/clip.mp4", "out/clip.m4v")},
                .queued = {"films/clip.mp4"},
                .files = {unchanged("films/clip.mp4"), unchanged("out/clip.m4v")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/films/clip.mp4': " + sameAsInput},
            },
            {
                .name = "link to the source",
                .setup = {source("films/clip.mp4"), symLink("films/clip.mp4", "out/clip.m4v")},
                .queued = {"films/clip.mp4"},
                .files = {unchanged("films/clip.mp4"), unchanged("out/clip.m4v")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/films/clip.mp4': " + sameAsInput},
            },
            {
                .name = "hard link to another queued source",
                .setup = {source("films/a.mp4"), source("films/b.mp4"), hardLink("films/b.mp4", "out/a.m4v")},
                .queued = {"films/a.mp4", "films/b.mp4"},
                .runs = {"films/b.mp4>out/b.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("films/b.mp4"), unchanged("out/a.m4v"),
                          movieFrom("out/b.m4v", "@/films/b.mp4")},
                .rows = {processing("@/films/a.mp4"), ready("@/films/b.mp4")},
                .errors = {"'@/films/a.mp4': " + replacesQueued},
            },
            {
                .name = "two sources, one chosen folder",
                .setup = {source("d1/clip.mp4"), source("d2/clip.mp4")},
                .queued = {"d2/clip.mp4", "d1/clip.mp4"},
                .runs = {"d1/clip.mp4>out/clip.m4v"},
                .files = {unchanged("d1/clip.mp4"), unchanged("d2/clip.mp4"), movieFrom("out/clip.m4v", "@/d1/clip.mp4")},
                .rows = {ready("@/d1/clip.mp4"), processing("@/d2/clip.mp4")},
                .errors = {"'@/d2/clip.mp4': " + replacesConverted},
            },
            {
                .name = "two sources, saved next to them",
                .setup = {source("films/clip.MOV"), source("films/clip.mp4")},
                .queued = {"films/clip.mp4", "films/clip.MOV"},
                .output = nextToSources,
                .runs = {"films/clip.MOV>films/clip.m4v"},
                .files = {unchanged("films/clip.MOV"), movieFrom("films/clip.m4v", "@/films/clip.MOV"),
                          unchanged("films/clip.mp4")},
                .rows = {ready("@/films/clip.MOV"), processing("@/films/clip.mp4")},
                .errors = {"'@/films/clip.mp4': " + replacesConverted},
            },
            {
                .name = "two batches of one list, one output name",
                .setup = {source("DCIM/100CAM/MVI_0001.mp4"), source("DCIM/101CAM/MVI_0001.mp4")},
                .queued = {"DCIM/100CAM/MVI_0001.mp4"},
                .again = {"DCIM/101CAM/MVI_0001.mp4"},
                .runs = {"DCIM/100CAM/MVI_0001.mp4>out/MVI_0001.m4v"},
                .files = {unchanged("DCIM/100CAM/MVI_0001.mp4"), unchanged("DCIM/101CAM/MVI_0001.mp4"),
                          movieFrom("out/MVI_0001.m4v", "@/DCIM/100CAM/MVI_0001.mp4")},
                .rows = {processing("@/DCIM/101CAM/MVI_0001.mp4"), ready("@/DCIM/100CAM/MVI_0001.mp4")},
                .errors = {"'@/DCIM/101CAM/MVI_0001.mp4': " + replacesConverted},
            },
            {
                .name = "two batches, the list started over between them",
                .setup = {source("d1/clip.mp4"), source("d2/clip.mp4")},
                .queued = {"d1/clip.mp4"},
                .again = {"d2/clip.mp4"},
                .startOver = true,
                .runs = {"d1/clip.mp4>out/clip.m4v", "d2/clip.mp4>out/clip.m4v"},
                .files = {unchanged("d1/clip.mp4"), unchanged("d2/clip.mp4"), movieFrom("out/clip.m4v", "@/d2/clip.mp4")},
                .rows = {ready("@/d2/clip.mp4")},
            },
            {
                .name = "a source added again",
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie")},
                .queued = {"films/clip.mp4"},
                .again = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v", "films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {ready("@/films/clip.mp4"), ready("@/films/clip.mp4")},
            },
            {
                .name = "the same movie twice",
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4", "films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v", "films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {ready("@/films/clip.mp4"), ready("@/films/clip.mp4")},
            },
            {
                .name = "~~~ in the file name",
                .setup = {source("tl/a~~~b.mp4"), source("tl/a")},
                .queued = {"tl/a~~~b.mp4"},
                .output = nextToSources,
                .files = {unchanged("tl/a"), unchanged("tl/a~~~b.mp4")},
                .rows = {processing("@/tl/a")},
                .errors = {"'@/tl/a~~~b.mp4': " + unreadable},
            },
            {
                .name = "~~~ in a folder name",
                .setup = {source("t~~~l/clip.mp4"), source("t")},
                .queued = {"t~~~l/clip.mp4"},
                .files = {unchanged("t"), unchanged("t~~~l/clip.mp4")},
                .rows = {processing("@/t")},
                .errors = {"'@/t~~~l/clip.mp4': " + unreadable},
            },
            {
                .name = "a tilde ending the name",
                .setup = {source("tl/clip.mp4~"), source("tl/clip.mp4")},
                .queued = {"tl/clip.mp4~"},
                .output = nextToSources,
                .files = {unchanged("tl/clip.mp4"), unchanged("tl/clip.mp4~")},
                .rows = {"~"},
                .errors = {"'@/tl/clip.mp4~': not converted because its name ends in \"~\", which the list cannot "
                           "tell apart from its separator \"~~~\"."},
            },
            {
                .name = "exit 0 without output",
                .tool = Tool::Exit0,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"Error 0", "Incompatible video encoder 'x264' for muxer 'WebM'\n",
                           "'@/out/clip.m4v': no output file was written."},
            },
            // The real tool refuses H.264 in WebM, says so and exits 0.
            {
                .name = "exit 0 without output, real tool",
                .tool = Tool::Real,
                .extension = ".webm",
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.webm"},
                .files = {unchanged("films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"Error 0", anyOutput + "Incompatible video encoder" + anyOutput,
                           "'@/out/clip.webm': no output file was written."},
            },
            {
                .name = "failed run on a full drive, over an older movie",
                .tool = Tool::Fills,
                .setup = {source("films/a.mp4"), smallDrive("out"), textFile("out/a.m4v", "older movie")},
                .queued = {"films/a.mp4"},
                .runs = {"films/a.mp4>out/a.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("out/a.m4v")},
                .rows = {processing("@/films/a.mp4")},
                .errors = {"Error 3", "No space left on device\n"},
            },
            {
                .name = "output name taken by a folder: refused before the run",
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v/keep", "kept")},
                .queued = {"films/clip.mp4"},
                .files = {unchanged("films/clip.mp4"), unchanged("out/clip.m4v/keep")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/films/clip.mp4': not converted because a folder has the name of its output file."},
            },
            {
                .name = "output folder holding a NUL",
                .setup = {source("films/clip.mp4"), textFile("victim.txt", "victim")},
                .queued = {"films/clip.mp4"},
                .output = QStringLiteral("@/victim.txt") + QChar(0) + QStringLiteral("/"),
                .files = {unchanged("films/clip.mp4"), holding("victim.txt", "victim")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/films/clip.mp4': not converted because no temporary file for it could be made in the "
                           "output folder (the path cannot be used)."},
            },
            {
                .name = "closed during a run",
                .tool = Tool::Slow,
                .setup = {source("films/a.mp4"), source("films/b.mp4")},
                .queued = {"films/a.mp4", "films/b.mp4"},
                .end = End::Close,
                .runs = {"films/a.mp4>out/a.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("films/b.mp4")},
                .rows = {processing("@/films/a.mp4"), "@/films/b.mp4"},
            },
            {
                .name = "closed during a run over an older movie",
                .tool = Tool::Slow,
                .setup = {source("films/a.mp4"), source("films/b.mp4"), textFile("out/a.m4v", "older movie")},
                .queued = {"films/a.mp4", "films/b.mp4"},
                .end = End::Close,
                .runs = {"films/a.mp4>out/a.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("films/b.mp4"), holding("out/a.m4v", "older movie")},
                .rows = {processing("@/films/a.mp4"), "@/films/b.mp4"},
            },
            {
                .name = "SIGTERM during a run over an older movie",
                .tool = Tool::Slow,
                .setup = {source("films/a.mp4"), source("films/b.mp4"), textFile("out/a.m4v", "older movie")},
                .queued = {"films/a.mp4", "films/b.mp4"},
                .end = End::Sigterm,
                .runs = {"films/a.mp4>out/a.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("films/b.mp4"), holding("out/a.m4v", "older movie")},
                .rows = {processing("@/films/a.mp4"), "@/films/b.mp4"},
            },
            // The real tool exits 0 on a full drive and leaves a movie without its index.
            {
                .name = "real tool out of room, exit 0, over an older movie",
                .tool = Tool::Real,
                .setup = {silentClip("films/clip.mp4"), smallDrive("out", 96),
                          textFile("out/clip.m4v", QString(8192, QLatin1Char('o')))},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), unchanged("out/clip.m4v")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': the converted movie is incomplete because the drive is full, so it "
                           "was not kept."},
            },
            {
                .name = "exit 0 with a cut-off movie, over an older movie",
                .tool = Tool::CutOff,
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), unchanged("out/clip.m4v")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': the converted movie is incomplete although the tool reported "
                           "success, so it was not kept."},
            },
            {
                .name = "a folder in place of the tool's output",
                .tool = Tool::FolderInstead,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"Error 0", "", "'@/out/clip.m4v': no output file was written."},
            },
            {
                .name = "write-protected older movie",
                .asOrdinaryUser = true,
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie"), permissions("out/clip.m4v", 0444)},
                .queued = {"films/clip.mp4"},
                .files = {unchanged("films/clip.mp4"), withMode(unchanged("out/clip.m4v"), 0444)},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/films/clip.mp4': not converted because the older file that has the name of its "
                           "output file is write-protected."},
            },
            {
                .name = "an older movie's permissions are kept",
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie"),
                          permissions("out/clip.m4v", 0640)},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), withMode(movieFrom("out/clip.m4v", "@/films/clip.mp4"), 0640)},
                .rows = {ready("@/films/clip.mp4")},
            },
            {
                .name = "a deleted source's inode taken by another movie",
                .setup = {source("DCIM/100CAM/MVI_0001.mp4")},
                .queued = {"DCIM/100CAM/MVI_0001.mp4"},
                .between = {replaced("DCIM/100CAM/MVI_0001.mp4", "DCIM/101CAM/MVI_0001.mp4")},
                .again = {"DCIM/101CAM/MVI_0001.mp4"},
                .runs = {"DCIM/100CAM/MVI_0001.mp4>out/MVI_0001.m4v"},
                .files = {holding("DCIM/101CAM/MVI_0001.mp4", "another source DCIM/101CAM/MVI_0001.mp4"),
                          movieFrom("out/MVI_0001.m4v", "@/DCIM/100CAM/MVI_0001.mp4")},
                .rows = {processing("@/DCIM/101CAM/MVI_0001.mp4"), ready("@/DCIM/100CAM/MVI_0001.mp4")},
                .errors = {"'@/DCIM/101CAM/MVI_0001.mp4': " + replacesConverted},
            },
            // The same inode for sure: one file under another path, with other content.
            {
                .name = "the source's inode under another path, rewritten",
                .setup = {source("DCIM/100CAM/MVI_0001.mp4")},
                .queued = {"DCIM/100CAM/MVI_0001.mp4"},
                .between = {movedAndRewritten("DCIM/100CAM/MVI_0001.mp4", "DCIM/101CAM/MVI_0001.mp4")},
                .again = {"DCIM/101CAM/MVI_0001.mp4"},
                .runs = {"DCIM/100CAM/MVI_0001.mp4>out/MVI_0001.m4v"},
                .files = {holding("DCIM/101CAM/MVI_0001.mp4", "another source DCIM/101CAM/MVI_0001.mp4"),
                          movieFrom("out/MVI_0001.m4v", "@/DCIM/100CAM/MVI_0001.mp4")},
                .rows = {processing("@/DCIM/101CAM/MVI_0001.mp4"), ready("@/DCIM/100CAM/MVI_0001.mp4")},
                .errors = {"'@/DCIM/101CAM/MVI_0001.mp4': " + replacesConverted},
            },
            {
                .name = "another movie at the same path",
                .setup = {source("card/MVI_0001.mp4")},
                .queued = {"card/MVI_0001.mp4"},
                .between = {replaced("card/MVI_0001.mp4", "card/MVI_0001.mp4")},
                .again = {"card/MVI_0001.mp4"},
                .runs = {"card/MVI_0001.mp4>out/MVI_0001.m4v"},
                .files = {holding("card/MVI_0001.mp4", "another source card/MVI_0001.mp4"),
                          movieFrom("out/MVI_0001.m4v", "@/card/MVI_0001.mp4")},
                .rows = {processing("@/card/MVI_0001.mp4"), ready("@/card/MVI_0001.mp4")},
                .errors = {"'@/card/MVI_0001.mp4': " + changedSince},
            },
            // Another copy of the program, say, writing the same name meanwhile.
            {
                .name = "a file appears under the final name during the run",
                .tool = Tool::Appears,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), holding("out/clip.m4v", "another copy's movie"),
                          keptMovie("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': another file took this name while the movie was converted, and was "
                           "left as it is.",
                           "'@/out/clip.qvt-unfinished-" + anyOutput + ".m4v': the converted movie was kept under "
                           "this name."},
            },
            {
                .name = "an older movie replaced during the run",
                .tool = Tool::Appears,
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), holding("out/clip.m4v", "another copy's movie"),
                          keptMovie("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': another file took this name while the movie was converted, and was "
                           "left as it is.",
                           "'@/out/clip.qvt-unfinished-" + anyOutput + ".m4v': the converted movie was kept under "
                           "this name."},
            },
            // exfat-fuse gives each spelling of a folder its own inode.
            {
                .name = "exFAT through a second mount, the folder in other letter case",
                .drive = Drive::Exfat,
                .extension = ".mp4",
                .setup = {source("Sub/Clip.mp4"), secondMount("zmount")},
                .queued = {"Sub/Clip.mp4"},
                .output = "#/SUB/",
                .files = {unchanged("Sub/Clip.mp4")},
                .rows = {processing("@/Sub/Clip.mp4")},
                .errors = {"'@/Sub/Clip.mp4': " + sameAsInput},
            },
            {
                .name = "exFAT through a second mount, two movies saved next to themselves",
                .drive = Drive::Exfat,
                .setup = {source("Sub/x.mp4"), source("Sub/x.mov"), secondMount("zmount")},
                .queued = {"Sub/x.mp4", "#/SUB/x.mov"},
                .output = nextToSources,
                .runs = {"Sub/x.mp4>Sub/x.m4v"},
                .files = {unchanged("Sub/x.mov"), unchanged("Sub/x.mp4"), movieFrom("Sub/x.m4v", "@/Sub/x.mp4")},
                .rows = {ready("@/Sub/x.mp4"), processing("#/SUB/x.mov")},
                .errors = {"'#/SUB/x.mov': " + replacesConverted},
            },
            {
                .name = "exFAT: an older movie numbered anew during the run",
                .drive = Drive::Exfat,
                .tool = Tool::Renumbers,
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {ready("@/films/clip.mp4")},
            },
            {
                .name = "exFAT: a movie added again after the drive was mounted again",
                .drive = Drive::Exfat,
                .setup = {source("DCIM/MVI_0001.mp4")},
                .queued = {"DCIM/MVI_0001.mp4"},
                .between = {remounted("DCIM/MVI_0001.mp4")},
                .again = {"DCIM/MVI_0001.mp4"},
                .runs = {"DCIM/MVI_0001.mp4>out/MVI_0001.m4v", "DCIM/MVI_0001.mp4>out/MVI_0001.m4v"},
                .files = {unchanged("DCIM/MVI_0001.mp4"), movieFrom("out/MVI_0001.m4v", "@/DCIM/MVI_0001.mp4")},
                .rows = {ready("@/DCIM/MVI_0001.mp4"), ready("@/DCIM/MVI_0001.mp4")},
            },
            {
                .name = "exFAT: another movie at the same path after the drive was mounted again",
                .drive = Drive::Exfat,
                .setup = {source("DCIM/MVI_0001.mp4")},
                .queued = {"DCIM/MVI_0001.mp4"},
                .between = {remounted("DCIM/MVI_0001.mp4"), replaced("DCIM/MVI_0001.mp4", "DCIM/MVI_0001.mp4")},
                .again = {"DCIM/MVI_0001.mp4"},
                .runs = {"DCIM/MVI_0001.mp4>out/MVI_0001.m4v"},
                .files = {holding("DCIM/MVI_0001.mp4", "another source DCIM/MVI_0001.mp4"),
                          movieFrom("out/MVI_0001.m4v", "@/DCIM/MVI_0001.mp4")},
                .rows = {processing("@/DCIM/MVI_0001.mp4"), ready("@/DCIM/MVI_0001.mp4")},
                .errors = {"'@/DCIM/MVI_0001.mp4': " + changedSince},
            },
            {
                .name = "the output folder renamed during the run",
                .tool = Tool::MovesFolder,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), keptMovie("out.moved/clip.m4v", "@/films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': " + tempMoved, "'@/out/clip.qvt-unfinished-" + anyOutput + ".m4v': " + madeAs},
            },
            {
                .name = "the output folder swapped for a link during the run",
                .tool = Tool::LinksFolder,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), keptMovie("out.moved/clip.m4v", "@/films/clip.mp4")},
                .rows = {processing("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': " + tempMoved, "'@/out/clip.qvt-unfinished-" + anyOutput + ".m4v': " + madeAs},
            },
            {
                .name = "saved next to itself in a folder where no file can be made",
                .setup = {smallDrive("films"), source("films/Movie.m4v"), readOnly("films")},
                .queued = {"films/Movie.m4v"},
                .output = nextToSources,
                .files = {unchanged("films/Movie.m4v")},
                .rows = {processing("@/films/Movie.m4v")},
                .errors = {"'@/films/Movie.m4v': " + sameAsInput},
            },
            {
                .name = "an older movie's set-user-ID bits are not carried over",
                .setup = {source("films/clip.mp4"), textFile("out/clip.m4v", "older movie"),
                          permissions("out/clip.m4v", 06755)},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), withMode(movieFrom("out/clip.m4v", "@/films/clip.mp4"), 0755)},
                .rows = {ready("@/films/clip.mp4")},
            },
            {
                .name = "a final name too long for the drive",
                .extension = ".webm",
                .setup = {source("films/" + QString(251, QLatin1Char('a')) + ".mp4")},
                .queued = {"films/" + QString(251, QLatin1Char('a')) + ".mp4"},
                .files = {unchanged("films/" + QString(251, QLatin1Char('a')) + ".mp4")},
                .rows = {processing("@/films/" + QString(251, QLatin1Char('a')) + ".mp4")},
                .errors = {"'@/films/" + QString(251, QLatin1Char('a'))
                           + ".mp4': not converted because the name of its output file is too long for the drive."},
            },
            {
                .name = "a refused rename keeps the finished movie",
                .tool = Tool::LocksFolder,
                .setup = {source("films/a.mp4"), smallDrive("out")},
                .queued = {"films/a.mp4"},
                .runs = {"films/a.mp4>out/a.m4v"},
                .files = {unchanged("films/a.mp4"), keptMovie("out/a.m4v", "@/films/a.mp4")},
                .rows = {processing("@/films/a.mp4")},
                .errors = {"'@/out/a.m4v': the converted movie could not be given this name (Read-only file system).",
                           "'@/out/a.qvt-unfinished-" + anyOutput + ".m4v': the converted movie was kept under this "
                           "name."},
            },
            {
                .name = "saved next to itself, in other letter case, on a drive that tells case apart",
                .setup = {source("films/Movie.M4V")},
                .queued = {"films/Movie.M4V"},
                .output = nextToSources,
                .files = {unchanged("films/Movie.M4V")},
                .rows = {processing("@/films/Movie.M4V")},
                .errors = {"'@/films/Movie.M4V': not converted because its output file's name differs only in "
                           "letter case from that of the input file."},
            },
            {
                .name = "a queued movie in other letter case, on a drive that tells case apart",
                .extension = ".mp4",
                .setup = {source("films/clip.MOV"), source("films/Clip.mp4")},
                .queued = {"films/clip.MOV", "films/Clip.mp4"},
                .output = nextToSources,
                .files = {unchanged("films/Clip.mp4"), unchanged("films/clip.MOV")},
                .rows = {processing("@/films/clip.MOV"), processing("@/films/Clip.mp4")},
                .errors = {"'@/films/clip.MOV': not converted because its output file's name differs only in "
                           "letter case from that of another movie in the list.",
                           "'@/films/Clip.mp4': " + sameAsInput},
            },
        };
        QTest::addColumn<BatchCase>("c");
        for (const BatchCase &c : cases)
            QTest::newRow(c.name) << c;
    }

    void batchCases()
    {
        QFETCH(const BatchCase, c);

        std::unique_ptr<ExfatDrive> drive;
        QString root = path(QStringLiteral("drive"));
        if (c.drive == Drive::Exfat) {
            drive = std::make_unique<ExfatDrive>(m_work);
            if (!drive->isMounted())
                QSKIP(qPrintable(QStringLiteral("no exFAT drive for this case: ") + drive->whyNotMounted()));
            root = drive->mountPoint();
        }
        QVERIFY(QDir().mkpath(root));
        QString secondPlace;
        const auto at = [&](QString text) {
            return text.replace(QLatin1Char('@'), root).replace(QLatin1Char('#'), secondPlace);
        };
        const auto under = [&](const QString &relative) { return root + QLatin1Char('/') + relative; };

        const QString started = path(QStringLiteral("started"));
        QByteArray body = StandInTool::recordArguments(m_record) + StandInTool::findPaths();
        switch (c.tool) {
        case Tool::Writes:
            body += StandInTool::writeMovie("'movie from '\"$in\"");
            break;
        case Tool::Exit0:
            body += "echo \"Incompatible video encoder 'x264' for muxer 'WebM'\"\n";
            break;
        case Tool::Slow:
            body += "printf partial > \"$out\"\necho $$ > " + StandInTool::quoted(started) + "\nexec sleep 30\n";
            break;
        case Tool::Fills:
            body += "head -c 1048576 /dev/zero > \"$out\" 2>/dev/null || { echo 'No space left on device'; exit 3; }\n";
            break;
        case Tool::Real:
            body += "exec " + StandInTool::quoted(app()->theToolPath) + " \"$@\"\n";
            break;
        case Tool::CutOff:
            // An mdat whose size was never written, and no moov.
            body += "printf '\\000\\000\\000\\020ftypisom\\000\\000\\000\\000\\000\\000\\000\\010free"
                    "\\000\\000\\000\\000mdatframes' > \"$out\"\n";
            break;
        case Tool::FolderInstead:
            body += "rm -f \"$out\" && mkdir \"$out\"\n";
            break;
        case Tool::Appears:
            body += StandInTool::writeMovie("'movie from '\"$in\"")
                    + "printf \"another copy's movie\" > \"$(printf %s \"$out\" | sed 's/[.]qvt-unfinished-[a-z0-9]*//')\"\n";
            break;
        case Tool::LocksFolder:
            body += StandInTool::writeMovie("'movie from '\"$in\"") + "mount -o remount,ro \"$(dirname \"$out\")\"\n";
            break;
        case Tool::Renumbers:
            // What the kernel does under memory pressure during a long run: it drops
            // the older file from its cache, and the drive numbers it anew.
            body += StandInTool::writeMovie("'movie from '\"$in\"")
                    + "final=\"$(printf %s \"$out\" | sed 's/[.]qvt-unfinished-[a-z0-9]*//')\"\n"
                      "first=$(stat -c %i \"$final\")\n"
                      "for attempt in 1 2 3 4 5 6 7 8 9 10; do\n"
                      "  sync; echo 2 > /proc/sys/vm/drop_caches\n"
                      "  [ \"$(stat -c %i \"$final\")\" != \"$first\" ] && exit 0\n"
                      "done\n"
                      "echo 'the drive kept the number of the older file'; exit 7\n";
            break;
        case Tool::MovesFolder:
            body += StandInTool::writeMovie("'movie from '\"$in\"") + "mv \"$(dirname \"$out\")\" \"$(dirname \"$out\").moved\"\n";
            break;
        case Tool::LinksFolder:
            body += StandInTool::writeMovie("'movie from '\"$in\"")
                    + "folder=\"$(dirname \"$out\")\"\nmv \"$folder\" \"$folder.moved\"\n"
                      "mkdir \"$folder.elsewhere\"\nln -s \"$folder.elsewhere\" \"$folder\"\n";
            break;
        }
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), body);
        app()->theExtension = c.extension;

        if (c.asOrdinaryUser && ::geteuid() == 0)
            QSKIP("root may write into any file, so this case runs only in the suite's run without root");
        SmallFileSystem smallDrive;
        std::unique_ptr<BindMount> secondMount;
        QString cannot; // why the machine cannot set this case up
        const auto take = [&](const SetupStep &step) {
            switch (step.kind) {
            case SetupStep::Source:
                if (c.tool == Tool::Real)
                    QVERIFY(Clips::make(under(step.path)));
                else
                    writeFile(under(step.path), "source " + step.path.toUtf8());
                break;
            case SetupStep::SilentClip:
                QVERIFY(Clips::makeSilent(under(step.path)));
                break;
            case SetupStep::TextFile:
                writeFile(under(step.path), step.other.toUtf8());
                break;
            case SetupStep::Permissions:
                QVERIFY(::chmod(QFile::encodeName(under(step.path)).constData(), mode_t(step.number)) == 0);
                break;
            case SetupStep::Replace: {
                const FileIdentity gone = FileIdentity::of(under(step.path));
                QVERIFY(QFile::remove(under(step.path)));
                writeFile(under(step.other), "another source " + step.other.toUtf8());
                // The point of the case is a freed inode taken by another file; say when the drive gave another.
                if (FileIdentity::of(under(step.other)) != gone)
                    qInfo("the drive did not give the freed inode to the new file; the case still holds");
                break;
            }
            case SetupStep::MoveRewrite: {
                const FileIdentity moved = FileIdentity::of(under(step.path));
                QVERIFY(QDir().mkpath(QFileInfo(under(step.other)).absolutePath()));
                QVERIFY(QFile::rename(under(step.path), under(step.other)));
                QFile file(under(step.other));
                QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
                file.write("another source " + step.other.toUtf8());
                file.close();
                QCOMPARE(FileIdentity::of(under(step.other)), moved);
                break;
            }
            case SetupStep::SmallDrive: {
                if (!smallDrive.mount(under(step.path), step.number, &cannot))
                    cannot = QStringLiteral("no small drive for this case: ") + cannot;
                break;
            }
            case SetupStep::Remount: {
                const FileIdentity was = FileIdentity::of(under(step.path));
                QVERIFY2(drive && drive->remount(), qPrintable(drive ? drive->whyNotMounted() : QStringLiteral("no exFAT drive")));
                // exfat-fuse numbers files in the order they are looked up: another order gives other numbers.
                QStringList names = filesUnder(root).keys();
                std::reverse(names.begin(), names.end());
                for (const QString &name : std::as_const(names))
                    FileIdentity::of(under(name));
                QVERIFY2(FileIdentity::of(under(step.path)) != was, "the drive gave the file its number again");
                break;
            }
            case SetupStep::ReadOnly:
                QVERIFY(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"),
                                                                     under(step.path)})
                        == 0);
                break;
            case SetupStep::SecondMount:
                secondPlace = path(step.path);
                secondMount = std::make_unique<BindMount>(root, secondPlace);
                if (!secondMount->isMounted())
                    cannot = QStringLiteral("no second mount for this case: ") + secondMount->whyNotMounted();
                break;
            case SetupStep::HardLink:
            case SetupStep::SymLink: {
                const QString target = under(step.path);
                const QString link = under(step.other);
                QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
                if (step.kind == SetupStep::HardLink)
                    QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
                else
                    QVERIFY(QFile::link(target, link));
                break;
            }
            }
        };
        for (const SetupStep &step : c.setup) {
            take(step);
            if (QTest::currentTestFailed())
                return;
            if (!cannot.isEmpty())
                QSKIP(qPrintable(cannot));
        }
        const QMap<QString, QByteArray> before = filesUnder(root);

        if (c.output.isEmpty()) {
            mainWindow()->cbSaveInSource()->setValue(true);
        } else {
            if (!c.output.contains(QChar(0)))
                QVERIFY(QDir().mkpath(at(c.output)));
            mainWindow()->TextAreaOutput()->setText(at(c.output));
        }
        const auto queueUnder = [&](const QStringList &relative) {
            QStringList movies;
            for (const QString &movie : relative)
                movies.append(movie.startsWith(QLatin1Char('#')) ? at(movie) : under(movie));
            queue(movies);
        };
        queueUnder(c.queued);

        if (c.end != End::None)
            QFile::remove(preferencesPath());
        if (c.end == End::Sigterm)
            app()->endOnTerminationSignals();
        bool ended = false;
        const Watcher watcher([&] {
            if (c.end == End::None || ended || !QFile::exists(started))
                return;
            ended = true;
            if (c.end == End::Close)
                closeFromDesktop(mainWindow()->windowHandle());
            else
                ::kill(::getpid(), SIGTERM);
        });
        pressProcess();
        for (const SetupStep &step : c.between) {
            take(step);
            if (QTest::currentTestFailed())
                return;
        }
        if (!c.again.isEmpty()) {
            if (c.startOver)
                app()->initFields(QStringLiteral("N"));
            queueUnder(c.again);
            pressProcess();
        }

        // Which runs of the tool happened; the tool wrote each to a temporary named after the output.
        QStringList ran;
        for (const QStringList &run : StandInTool::recordedRuns(m_record)) {
            const QString in = run.value(run.indexOf(QStringLiteral("-i")) + 1);
            const QString to = finalNameOf(run.value(run.indexOf(QStringLiteral("-o")) + 1));
            ran.append(QDir(root).relativeFilePath(in) + QLatin1Char('>')
                       + (to.isEmpty() ? QStringLiteral("<no temporary>") : QDir(root).relativeFilePath(to)));
        }
        QCOMPARE(ran, c.runs);

        // Which files there are afterwards, and what they hold: no temporary is
        // left but a finished movie kept under its temporary name.
        const QMap<QString, QByteArray> after = filesUnder(root);
        QStringList keptNames;
        for (const QString &name : after.keys()) {
            if (!finalNameOf(name).isEmpty())
                keptNames.append(name);
        }
        QStringList expectedNames;
        QStringList expectedKept;
        for (const FileAfter &file : c.files)
            (file.holds == FileAfter::KeptMovie ? expectedKept : expectedNames).append(file.path);
        QStringList foundNames = after.keys();
        for (const QString &name : std::as_const(keptNames))
            foundNames.removeOne(name);
        expectedNames.sort();
        QCOMPARE(foundNames, expectedNames);
        QStringList keptFor;
        for (const QString &name : std::as_const(keptNames))
            keptFor.append(finalNameOf(name));
        QCOMPARE(keptFor, expectedKept);
        // Nor any folder of the program's making.
        QDirIterator everything(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                QDirIterator::Subdirectories);
        while (everything.hasNext()) {
            const QString found = everything.next();
            QVERIFY2(!QFileInfo(found).isDir() || finalNameOf(found).isEmpty(), qPrintable(found));
        }
        for (const FileAfter &file : c.files) {
            const QString name = file.holds == FileAfter::KeptMovie ? keptNames.value(expectedKept.indexOf(file.path))
                                                                     : file.path;
            if (file.mode >= 0)
                QCOMPARE(modeOf(under(name)), file.mode);
            switch (file.holds) {
            case FileAfter::Unchanged:
                QVERIFY2(after.value(file.path) == before.value(file.path), qPrintable(file.path));
                break;
            case FileAfter::Text:
                QCOMPARE(QString::fromUtf8(after.value(file.path)), at(file.text));
                break;
            case FileAfter::StandInMovie:
            case FileAfter::KeptMovie:
                QCOMPARE(after.value(name), StandInTool::movie("movie from " + at(file.text).toUtf8(), c.extension));
                break;
            case FileAfter::RealMovie:
                QVERIFY2(!Clips::formatName(under(file.path)).isEmpty(), qPrintable(file.path));
                QCOMPARE(Clips::videoStreams(under(file.path)), 1);
                break;
            }
        }

        // Each row's final form, and the error text.
        QStringList labels;
        for (const QString &entry : std::as_const(app()->theFiles))
            labels.append(BatchEntry::label(entry));
        QStringList rows;
        for (const QString &row : c.rows)
            rows.append(at(row));
        QCOMPARE(labels, rows);
        // A marked entry is its shown text and two empty fields (a name holding "~" shows cut).
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QString &row = rows.at(i);
            if (!row.startsWith(QLatin1String("--> Processing...: ")) && !row.startsWith(QLatin1String("Ready : ")))
                continue;
            if (row.contains(QLatin1Char('~')) || app()->theFiles.at(i).count(QLatin1Char('~')) > 6)
                QVERIFY(app()->theFiles.at(i).startsWith(row) && app()->theFiles.at(i).endsWith(QLatin1String("~~~~~~")));
            else
                QCOMPARE(app()->theFiles.at(i), row + QStringLiteral("~~~~~~"));
        }
        QVERIFY(!app()->isProcessing);
        if (c.end != End::None) {
            QVERIFY(ended);
            QVERIFY(app()->isQuitting());
            QVERIFY(!Shell::isToolRunning());
            QVERIFY(!mainWindow());
            QVERIFY(QFile::exists(preferencesPath()));
            const qint64 pid = readFile(started).trimmed().toLongLong();
            QVERIFY(pid > 0);
            QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
            return;
        }
        QCOMPARE(mainWindow()->FileList()->rowTexts(), rows);
        if (c.errors.isEmpty()) {
            QVERIFY(!OpenInstance<Message>());
            return;
        }
        QString pattern;
        const QStringList pieces = at(c.errors.join(CR) + CR).split(anyOutput);
        for (qsizetype i = 0; i < pieces.size(); ++i)
            pattern += (i > 0 ? QStringLiteral(".*") : QString()) + QRegularExpression::escape(pieces.at(i));
        const QRegularExpression expected(QRegularExpression::anchoredPattern(pattern),
                                          QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expected.match(messageText()).hasMatch(), qPrintable(messageText()));
        QVERIFY(messageHasOk());
    }

    void closingTheMainWindowEndsTheRun_data()
    {
        QTest::addColumn<bool>("whileToolRuns");
        QTest::newRow("while the tool runs") << true;
        QTest::newRow("while events run") << false;
    }

    void closingTheMainWindowEndsTheRun()
    {
        QFETCH(bool, whileToolRuns);
        const QString pidFile = path(QStringLiteral("tool.pid"));
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")),
                                                StandInTool::recordArguments(m_record) + "echo $$ > "
                                                    + StandInTool::quoted(pidFile) + "\nexec sleep 30");
        mainWindow()->cbSaveInSource()->setValue(true);
        mainWindow()->cbCrop()->setValue(true);
        const QString first = makeMovie(QStringLiteral("films/a.mp4"));
        queue({first, makeMovie(QStringLiteral("films/b.mp4"))});
        QFile::remove(preferencesPath());

        bool closed = false;
        bool messageStayed = false;
        const Watcher watcher([&] {
            Window1 *main = mainWindow();
            if (closed || !main || main->FileList()->SelectedRowIndex() != 0)
                return;
            if (whileToolRuns != Shell::isToolRunning() || (whileToolRuns && !QFile::exists(pidFile)))
                return;
            closed = true;
            Message *message = OpenInstance<Message>();
            closeFromDesktop(message->windowHandle());
            messageStayed = OpenInstance<Message>() == message && message->isVisible();
            closeFromDesktop(main->windowHandle());
        });
        QElapsedTimer clock;
        clock.start();
        pressProcess();

        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(closed);
        QVERIFY(app()->isQuitting());
        QVERIFY(!Shell::isToolRunning());
        if (whileToolRuns) {
            QVERIFY(messageStayed);
            // The tool is gone, and the second movie was never started.
            const qint64 pid = readFile(pidFile).trimmed().toLongLong();
            QVERIFY(pid > 0);
            QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
            QCOMPARE(StandInTool::recordedRuns(m_record).size(), 1);
        } else {
            QVERIFY(!toolRan());
        }
        // Nothing reached the main window by name after it closed.
        QVERIFY(!mainWindow());
        QCOMPARE(app()->theFiles.first(), QStringLiteral("--> Processing...: ") + first + QStringLiteral("~~~~~~"));
        QVERIFY(!app()->isProcessing);
        // The settings were saved as the window closed.
        const QByteArray saved = readFile(preferencesPath());
        QVERIFY2(saved.contains("[output]\n1\n"), saved.constData());
        QVERIFY(saved.contains("c:1"));
    }
};

QTEST_MAIN(TestBatchCases)
#include "tst_batchcases.moc"
