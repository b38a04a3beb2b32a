#include "support/BatchCases.h"
#include "support/FileContents.h"
#include "support/MountNamespace.h"
#include "support/StandInTool.h"
#include "support/TestApp.h"

#include "platform/Shell.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QWindow>

#include <csignal>

using namespace BatchFixture;
using namespace BatchCases;

// Batches on the work folder's own drive, some ended early: which files are
// left, what they hold, and what the batch reports and keeps. The exFAT rows
// are in tst_batchcases_exfat, those with the real tool or a small drive in
// tst_batchcases_drives.
class TestBatchCases : public BatchCasesTest
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    // Batches over real files that must never lose, replace or misreport a movie.
    void batchCases_data()
    {
        // The rows cover output paths and names: a folder given without its closing separator, an
        // extension of ".webm" that makes a 251-letter base name 256 characters long and too long
        // for the drive, and names holding "~~~" or ending in "~", which the list cannot store
        // unambiguously. They also cover clashes between the output and the sources: hard or
        // symbolic links from the output name to a source, two sources sharing an output name,
        // names that differ only in letter case, and a source added again, by the same or another
        // spelling.
        addRows({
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
            // Written into and searched, never read: the folder is held without reading
            // it, and only its names cannot be brought to the disk.
            {
                .name = "an output folder the user may write into but not list",
                .asOrdinaryUser = true,
                .setup = {source("films/clip.mp4"), folder("out", 0300)},
                .queued = {"films/clip.mp4"},
                .between = {permissions("out", 0755)}, // so that the files afterwards can be listed
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {ready("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': the converted movie has this name, but the drive did not confirm that "
                           "the name was brought safely to the disk (Permission denied)."},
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
            {
                .name = "the output folder renamed during the run",
                .tool = Tool::MovesFolder,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out.moved/clip.m4v", "@/films/clip.mp4")},
                .rows = {ready("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': " + folderMoved, "'@/out.moved/clip.m4v': " + nowHere},
            },
            {
                .name = "the output folder swapped for a link during the run",
                .tool = Tool::LinksFolder,
                .setup = {source("films/clip.mp4")},
                .queued = {"films/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out.moved/clip.m4v", "@/films/clip.mp4")},
                .rows = {ready("@/films/clip.mp4")},
                .errors = {"'@/out/clip.m4v': " + folderMoved, "'@/out.moved/clip.m4v': " + nowHere},
            },
            {
                .name = "a movie of this list deleted, its file number given to a file at another movie's name",
                .setup = {source("a/x.mp4"), source("b/y.mp4")},
                .queued = {"a/x.mp4"},
                .between = {numberReused("out/x.m4v", "out/y.m4v")},
                .again = {"b/y.mp4"},
                .runs = {"a/x.mp4>out/x.m4v", "b/y.mp4>out/y.m4v"},
                .files = {unchanged("a/x.mp4"), unchanged("b/y.mp4"), movieFrom("out/y.m4v", "@/b/y.mp4")},
                .rows = {ready("@/b/y.mp4"), ready("@/a/x.mp4")},
            },
            // The stand-in reads no input, so c, gone before its run, still gets a movie.
            {
                .name = "a queued source deleted during a run, its file number given to a file at another movie's "
                        "output name",
                .setup = {source("films/a.mp4"), source("films/b.mp4"), source("films/c.mp4")},
                .queued = {"films/a.mp4", "films/b.mp4", "films/c.mp4"},
                .meanwhile = {numberReused("films/c.mp4", "out/b.m4v")},
                .runs = {"films/a.mp4>out/a.m4v", "films/b.mp4>out/b.m4v", "films/c.mp4>out/c.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("films/b.mp4"),
                          movieFrom("out/a.m4v", "@/films/a.mp4"), movieFrom("out/b.m4v", "@/films/b.mp4"),
                          movieFrom("out/c.m4v", "@/films/c.mp4")},
                .rows = {ready("@/films/a.mp4"), ready("@/films/b.mp4"), ready("@/films/c.mp4")},
            },
            {
                .name = "the same movie added again under another spelling of its path",
                .setup = {source("films/clip.mp4"), symLink("films", "alias")},
                .queued = {"films/clip.mp4"},
                .again = {"alias/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v", "alias/clip.mp4>out/clip.m4v"},
                .files = {unchanged("films/clip.mp4"), movieFrom("out/clip.m4v", "@/alias/clip.mp4")},
                .rows = {ready("@/alias/clip.mp4"), ready("@/films/clip.mp4")},
            },
            {
                .name = "another movie under another spelling of a converted movie's path",
                .setup = {source("films/clip.mp4"), symLink("films", "alias")},
                .queued = {"films/clip.mp4"},
                .between = {replaced("films/clip.mp4", "films/clip.mp4")},
                .again = {"alias/clip.mp4"},
                .runs = {"films/clip.mp4>out/clip.m4v"},
                .files = {holding("films/clip.mp4", "another source films/clip.mp4"),
                          movieFrom("out/clip.m4v", "@/films/clip.mp4")},
                .rows = {processing("@/alias/clip.mp4"), ready("@/films/clip.mp4")},
                .errors = {"'@/alias/clip.mp4': " + changedSince},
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
        });
    }

    // Further rows follow what happens between and during batches. A file replaced at the same
    // path is reported as changed since the earlier batch. A file number reused by another file
    // produces no false refusal. A file appearing under the final name during the run is left
    // alone, and the movie is kept under a "qvt-unfinished" name instead. An output folder renamed
    // or swapped for a link leaves the movie in out.moved, with two lines of report.
    void batchCases()
    {
        // Other rows check what is left on failure: an exit 0 with no output, a cut-off output or
        // a folder in place of the output, a close or SIGTERM in mid-run, a write-protected older
        // movie, and a folder whose names cannot be brought to the disk. An older movie is never
        // lost in any of them. Its mode is carried over, as 0640, except for set-user-ID bits:
        // 06755 becomes 0755.
        QFETCH(const BatchCase, c);
        // Sets up the row's files, runs its batch or batches with the in-between steps, then
        // compares tool runs, files, rows and error lines with the row.
        runBatchCase(c);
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
        // Removed so that the saved settings checked below can only come from closing the window.
        QFile::remove(preferencesPath());

        bool closed = false;
        bool messageStayed = false;
        const Watcher watcher([&] {
            Window1 *main = mainWindow();
            // Acts once only, and only while the first row is selected.
            if (closed || !main || main->FileList()->SelectedRowIndex() != 0)
                return;
            // Waits for the moment this row asks for. When the tool is running, it also waits
            // until the number file exists, so the number read later is the real one.
            if (whileToolRuns != Shell::isToolRunning() || (whileToolRuns && !QFile::exists(pidFile)))
                return;
            closed = true;
            Message *message = OpenInstance<Message>();
            // The message window is closed first. While the tool runs it must still be open and
            // visible afterwards.
            closeFromDesktop(message->windowHandle());
            messageStayed = OpenInstance<Message>() == message && message->isVisible();
            closeFromDesktop(main->windowHandle());
        });
        QElapsedTimer clock;
        clock.start();
        pressProcess();

        // Well under the tool's 30-second sleep, so passing shows the tool was ended rather than
        // waited for.
        QVERIFY(clock.elapsed() < 10000);
        QVERIFY(closed);
        QVERIFY(app()->isQuitting());
        QVERIFY(!Shell::isToolRunning());
        if (whileToolRuns) {
            QVERIFY(messageStayed);
            // The tool is gone, and the second movie was never started.
            const qint64 pid = readFile(pidFile).trimmed().toLongLong();
            QVERIFY(pid > 0);
            // Signal 0 only tests whether the process still exists. QTRY_VERIFY retries until kill
            // fails, meaning the process is gone.
            QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
            // A single recorded run: the second movie was never handed to the tool.
            QCOMPARE(StandInTool::recordedRuns(m_record).size(), 1);
        } else {
            QVERIFY(!toolRan());
        }
        // Nothing reached the main window by name after it closed.
        QVERIFY(!mainWindow());
        // The first entry keeps its in-progress mark, and the batch is no longer marked as
        // processing.
        QCOMPARE(app()->theFiles.first(), QStringLiteral("--> Processing...: ") + first + QStringLiteral("~~~~~~"));
        QVERIFY(!app()->isProcessing);
        // The settings were saved as the window closed.
        const QByteArray saved = readFile(preferencesPath());
        QVERIFY2(saved.contains("[output]\n1\n"), saved.constData());
        QVERIFY(saved.contains("c:1"));
    }
};

// QTEST_MAIN calls initMain before creating the application, then runs the slots.
QTEST_MAIN(TestBatchCases)
#include "tst_batchcases.moc"
