#include "support/BatchCases.h"
#include "support/MountNamespace.h"

#include <QTest>

using namespace BatchCases;

// One folder reached two ways: through a link, or through a FUSE pass-through
// (bindfs, a mergerfs pool) that gives the same files a device of their own.
class TestBatchCasesViews : public BatchCasesTest
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    // No source is replaced by its own conversion, nor one movie by another,
    // however its folder is reached; no temporary is left in a linked folder.
    void batchCases_data()
    {
        QList<BatchCase> cases;
        for (const bool pool : {false, true}) {
            const SetupStep view = pool ? mergerfsPool("pool") : bindfsView("view");
            cases.append({
                .name = pool ? "mergerfs pool: the output folder is the source's folder through the pool"
                             : "bindfs view: the output folder is the source's folder through the view",
                .setup = {source("movies/gui.m4v"), view},
                .queued = {"movies/gui.m4v"},
                .output = "#/movies/",
                .files = {unchanged("movies/gui.m4v")},
                .rows = {processing("@/movies/gui.m4v")},
                .errors = {"'@/movies/gui.m4v': " + sameAsInput},
            });
            cases.append({
                .name = pool ? "mergerfs pool: the source added through the pool, its own folder as output"
                             : "bindfs view: the source added through the view, its own folder as output",
                .setup = {source("movies/gui.m4v"), view},
                .queued = {"#/movies/gui.m4v"},
                .output = "@/movies/",
                .files = {unchanged("movies/gui.m4v")},
                .rows = {processing("#/movies/gui.m4v")},
                .errors = {"'#/movies/gui.m4v': " + sameAsInput},
            });
            cases.append({
                .name = pool ? "mergerfs pool: saved in the source folder, through the pool"
                             : "bindfs view: saved in the source folder, through the view",
                .setup = {source("movies/gui.m4v"), view},
                .queued = {"#/movies/gui.m4v"},
                .output = nextToSources,
                .files = {unchanged("movies/gui.m4v")},
                .rows = {processing("#/movies/gui.m4v")},
                .errors = {"'#/movies/gui.m4v': " + sameAsInput},
            });
            cases.append({
                .name = pool ? "mergerfs pool: two sources saved next to themselves, one through the pool"
                             : "bindfs view: two sources saved next to themselves, one through the view",
                .setup = {source("movies/party.mp4"), source("movies/party.mov"), view},
                .queued = {"movies/party.mp4", "#/movies/party.mov"},
                .output = nextToSources,
                .runs = {"movies/party.mp4>movies/party.m4v"},
                .files = {unchanged("movies/party.mov"), movieFrom("movies/party.m4v", "@/movies/party.mp4"),
                          unchanged("movies/party.mp4")},
                .rows = {ready("@/movies/party.mp4"), processing("#/movies/party.mov")},
                .errors = {"'#/movies/party.mov': " + replacesConverted},
            });
        }
        // A pool of two drives, as at home: a new file goes to A, the freer one,
        // and a file the pool renames onto a name of B's is taken off B.
        const QList<SetupStep> twoDrives = {smallDrive("A", 8192), smallDrive("B", 2048), folder("A/Videos"),
                                            folder("B/Videos")};
        const SetupStep pool = mergerfsPoolOf({"A", "B"}, "pool");
        cases.append({
            .name = "a pool of two drives: the source on the smaller drive, the pool as output folder",
            .setup = twoDrives + QList<SetupStep>{source("B/Videos/holiday.m4v"), pool},
            .queued = {"B/Videos/holiday.m4v"},
            .output = "@/pool/Videos/",
            .files = {unchanged("B/Videos/holiday.m4v")},
            .rows = {processing("@/B/Videos/holiday.m4v")},
            .errors = {"'@/B/Videos/holiday.m4v': " + sameAsInput},
        });
        cases.append({
            .name = "a pool of two drives: saved in the source folder, a movie of the list under the final name",
            .setup = twoDrives + QList<SetupStep>{source("B/Videos/party.mp4"), source("A/Videos/party.mov"), pool},
            .queued = {"B/Videos/party.mp4", "pool/Videos/party.mov"},
            .output = nextToSources,
            .runs = {"B/Videos/party.mp4>B/Videos/party.m4v"},
            .files = {unchanged("A/Videos/party.mov"), movieFrom("B/Videos/party.m4v", "@/B/Videos/party.mp4"),
                      unchanged("B/Videos/party.mp4")},
            .rows = {ready("@/B/Videos/party.mp4"), processing("@/pool/Videos/party.mov")},
            .errors = {"'@/pool/Videos/party.mov': " + replacesConverted},
        });
        cases.append({
            .name = "a pool of two drives: saved in the source folder, a queued source under the final name",
            .setup = twoDrives
                     + QList<SetupStep>{source("A/Videos/holiday.mp4"), source("B/Videos/holiday.m4v"), pool},
            .queued = {"pool/Videos/holiday.mp4", "B/Videos/holiday.m4v"},
            .output = nextToSources,
            .files = {unchanged("A/Videos/holiday.mp4"), unchanged("B/Videos/holiday.m4v")},
            .rows = {processing("@/B/Videos/holiday.m4v"), processing("@/pool/Videos/holiday.mp4")},
            // The list sorts B's movie first.
            .errors = {"'@/B/Videos/holiday.m4v': " + sameAsInput, "'@/pool/Videos/holiday.mp4': " + replacesQueued},
        });
        // ~/Videos as a link to a folder elsewhere.
        const QList<SetupStep> linked = {source("films/clip.mp4"), textFile("disk/Videos/notes.txt", "notes"),
                                         symLink("disk/Videos", "Videos")};
        cases.append({
            .name = "a linked output folder: a good movie",
            .setup = linked,
            .queued = {"films/clip.mp4"},
            .output = "@/Videos/",
            .runs = {"films/clip.mp4>Videos/clip.m4v"},
            .files = {unchanged("films/clip.mp4"), unchanged("disk/Videos/notes.txt"),
                      movieFrom("disk/Videos/clip.m4v", "@/films/clip.mp4")},
            .rows = {ready("@/films/clip.mp4")},
        });
        cases.append({
            .name = "a linked output folder: exit 0 without output",
            .tool = Tool::Exit0,
            .setup = linked,
            .queued = {"films/clip.mp4"},
            .output = "@/Videos/",
            .runs = {"films/clip.mp4>Videos/clip.m4v"},
            .files = {unchanged("films/clip.mp4"), unchanged("disk/Videos/notes.txt")},
            .rows = {processing("@/films/clip.mp4")},
            .errors = {"Error 0", "Incompatible video encoder 'x264' for muxer 'WebM'\n",
                       "'@/Videos/clip.m4v': no output file was written."},
        });
        cases.append({
            .name = "a linked output folder: a cut-off movie",
            .tool = Tool::CutOff,
            .setup = linked,
            .queued = {"films/clip.mp4"},
            .output = "@/Videos/",
            .runs = {"films/clip.mp4>Videos/clip.m4v"},
            .files = {unchanged("films/clip.mp4"), unchanged("disk/Videos/notes.txt")},
            .rows = {processing("@/films/clip.mp4")},
            .errors = {"'@/Videos/clip.m4v': the converted movie is incomplete although the tool reported "
                       "success, so it was not kept."},
        });
        cases.append({
            .name = "a linked output folder: refused before the run",
            .setup = {source("films/clip.mp4"), textFile("disk/Videos/clip.m4v/keep", "kept"),
                      symLink("disk/Videos", "Videos")},
            .queued = {"films/clip.mp4"},
            .output = "@/Videos/",
            .files = {unchanged("films/clip.mp4"), unchanged("disk/Videos/clip.m4v/keep")},
            .rows = {processing("@/films/clip.mp4")},
            .errors = {"'@/films/clip.mp4': not converted because a folder has the name of its output file."},
        });
        cases.append({
            .name = "saved in the source folder, the movie added through a linked folder, exit 0 without output",
            .tool = Tool::Exit0,
            .setup = {source("disk/films/clip.mp4"), symLink("disk/films", "films")},
            .queued = {"films/clip.mp4"},
            .output = nextToSources,
            .runs = {"films/clip.mp4>films/clip.m4v"},
            .files = {unchanged("disk/films/clip.mp4")},
            .rows = {processing("@/films/clip.mp4")},
            .errors = {"Error 0", "Incompatible video encoder 'x264' for muxer 'WebM'\n",
                       "'@/films/clip.m4v': no output file was written."},
        });
        addRows(cases);
    }

    void batchCases()
    {
        QFETCH(const BatchCase, c);
        runBatchCase(c);
    }
};

QTEST_MAIN(TestBatchCasesViews)
#include "tst_batchcases_views.moc"
