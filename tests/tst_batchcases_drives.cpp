/*
 * Runs data-driven Qt Test batch cases in which the transcoder fails, the output drive fills up,
 * or the output folder turns read-only. batchCases_data hands addRows a list of BatchCase rows.
 * Each row gives a tool, setup steps, the queued sources, the runs expected, the files that must
 * remain, each queued row's final state and the error texts. batchCases then fetches one row at a
 * time and passes it to runBatchCase. initMain enters MountNamespace first, before QTEST_MAIN
 * builds the application.
 */
#include "support/BatchCases.h"
#include "support/MountNamespace.h"

#include <QTest>

using namespace BatchCases;

// Batches with the transcoder itself, and batches on small drives that fill
// up or turn read-only.
class TestBatchCasesDrives : public BatchCasesTest
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    // Batches that must never lose, replace or misreport a movie when the tool or the drive fails.
    void batchCases_data()
    {
        // Rows are filled by field name, so a row that omits .tool, .runs or .errors keeps that
        // member's default; the two read-only rows name neither a tool nor any runs. Worked case:
        // the linked-folder row gives the output as @/Videos/, a link into the small disk. Its
        // expected files list b.m4v under disk/Videos and no a.m4v. a.mp4's row is left processing
        // and only b.mp4's row ends ready.
        addRows({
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
                .name = "saved next to itself in a folder where no file can be made",
                .setup = {smallDrive("films"), source("films/Movie.m4v"), readOnly("films")},
                .queued = {"films/Movie.m4v"},
                .output = nextToSources,
                .files = {unchanged("films/Movie.m4v")},
                .rows = {processing("@/films/Movie.m4v")},
                .errors = {"'@/films/Movie.m4v': " + sameAsInput},
            },
            {
                .name = "saved next to itself, in other letter case, in a folder where no file can be made",
                .setup = {smallDrive("films"), source("films/MVI_0001.M4V"), readOnly("films")},
                .queued = {"films/MVI_0001.M4V"},
                .output = nextToSources,
                .files = {unchanged("films/MVI_0001.M4V")},
                .rows = {processing("@/films/MVI_0001.M4V")},
                .errors = {"'@/films/MVI_0001.M4V': " + sameNameCase},
            },
            {
                .name = "a linked output folder on a full drive: the cut-off movie goes, the next one fits",
                .tool = Tool::Real,
                .setup = {silentClip("films/a.mp4"), source("films/b.mp4"), smallDrive("disk", 96),
                          textFile("disk/Videos/notes.txt", "notes"), symLink("disk/Videos", "Videos")},
                .queued = {"films/a.mp4", "films/b.mp4"},
                .output = "@/Videos/",
                .runs = {"films/a.mp4>Videos/a.m4v", "films/b.mp4>Videos/b.m4v"},
                .files = {unchanged("films/a.mp4"), unchanged("films/b.mp4"), unchanged("disk/Videos/notes.txt"),
                          realMovie("disk/Videos/b.m4v")},
                .rows = {processing("@/films/a.mp4"), ready("@/films/b.mp4")},
                .errors = {"'@/Videos/a.m4v': the converted movie is incomplete because the drive is full, so it "
                           "was not kept."},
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
        });
    }

    // QTest calls this slot once for every row that batchCases_data added, because the two slots
    // share a name apart from the _data suffix; renaming one without the other breaks that
    // pairing.
    void batchCases()
    {
        // QFETCH declares c from the current row's column named c, so that column must exist with
        // type BatchCase; a different name or type makes QFETCH fail the test.
        QFETCH(const BatchCase, c);
        // Setup, the runs and every expected file, row state and error are all handled in this one
        // call; the slot itself checks nothing.
        runBatchCase(c);
    }
};

// QTEST_MAIN generates main, which calls initMain before it creates the application object. The
// moc include below is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestBatchCasesDrives)
#include "tst_batchcases_drives.moc"
