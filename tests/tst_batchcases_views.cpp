/*
 * Checks how the batch treats one folder reached by two paths: bindfs views, mergerfs pools of two
 * or three drives (nested, or with xattr options), symbolic links, and a copy on another drive.
 * batchCases_data fills a list of BatchCase values. Each value names its setup steps, the movies
 * queued, the output folder, the tool runs expected, the files left afterwards, the list rows and
 * the error lines. addRows turns the list into test rows, and batchCases fetches one row and hands
 * it to runBatchCase.
 */
#include "support/BatchCases.h"
#include "support/MountNamespace.h"

#include <QTest>

using namespace BatchCases;

// One folder reached two ways: through a link, or through a FUSE pass-through
// (bindfs, a mergerfs pool) that gives the same files a device of their own;
// and a copy of a source on another drive, which is another file.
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
        // Cases are appended in this order; the view and pool variants built in the loop differ
        // only by the prefix of their names, which keeps those names distinct.
        QList<BatchCase> cases;
        // Each pass builds the same four cases, first over a bindfs view named view, then over a
        // mergerfs pool named pool, so the loop yields eight cases. The '#/' paths are the ones
        // the case names describe as reached through that view or pool.
        for (const bool pool : {false, true}) {
            // The view or pool step comes last in each setup, after the source files it is to
            // show; the same step value serves all four cases of one pass.
            const SetupStep view = pool ? mergerfsPool("pool") : bindfsView("view");
            // Queued by its own path, written to the same folder through the view: the output name
            // equals the source. The case expects no run, the file unchanged, the row left at
            // processing and the error sameAsInput.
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
            // The mirror case, queued through the view with the folder's direct path as output;
            // the same refusal is expected whichever side the view is on.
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
            // With nextToSources an .m4v source's output is its own path, here seen only through
            // the view, so the same refusal is expected.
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
            // Both sources map to movies/party.m4v. The .mp4, queued first, is converted, so the
            // .mov queued through the view would overwrite that fresh movie. The .mov is refused
            // with replacesConverted and its row stays at processing, while the .mp4 row becomes
            // ready.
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
        // One pool over both drives, reused by the cases below; A was made larger than B, 8192
        // against 2048.
        const SetupStep pool = mergerfsPoolOf({"A", "B"}, "pool");
        // The pool shows B's holiday.m4v at pool/Videos/holiday.m4v, which is exactly the output
        // name. The case expects sameAsInput even though the source path names B and the output
        // names the pool.
        cases.append({
            .name = "a pool of two drives: the source on the smaller drive, the pool as output folder",
            .setup = twoDrives + QList<SetupStep>{source("B/Videos/holiday.m4v"), pool},
            .queued = {"B/Videos/holiday.m4v"},
            .output = "@/pool/Videos/",
            .files = {unchanged("B/Videos/holiday.m4v")},
            .rows = {processing("@/B/Videos/holiday.m4v")},
            .errors = {"'@/B/Videos/holiday.m4v': " + sameAsInput},
        });
        // B's party.mp4 converts first, to B/Videos/party.m4v. A's party.mov, queued through the
        // pool, would then write pool/Videos/party.m4v, which the pool resolves to that converted
        // movie on B, hence replacesConverted.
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
        // Nothing runs: B's holiday.m4v is its own output, and A's holiday.mp4 through the pool
        // would take pool/Videos/holiday.m4v, which is B's queued source, so it gets
        // replacesQueued.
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
        // The pool shows the first drive's file under the final name and hides
        // the one on the source's drive, which a movie taking that name through
        // the pool would take off its drive. New files go to A, the freest.
        const QList<SetupStep> threeDrives = {smallDrive("A", 8192), smallDrive("B", 4096), smallDrive("C", 2048),
                                              folder("A/Movies"), folder("B/Movies"), folder("C/Movies")};
        // Three drives sized 8192, 4096 and 2048, listed A first in the pool.
        const SetupStep poolOfThree = mergerfsPoolOf({"A", "B", "C"}, "pool");
        // The pool shows A's text file as pool/Movies/y.m4v, so C's movie is not visible under
        // that name; the program must still find that the output name is also the source on C.
        // Both files are expected unchanged and the source refused with sameAsInput.
        cases.append({
            .name = "a pool of three drives: the source hidden under the final name by an older file on the first "
                    "drive",
            .setup = threeDrives
                     + QList<SetupStep>{source("C/Movies/y.m4v"), textFile("A/Movies/y.m4v", "older notes"),
                                        poolOfThree},
            .queued = {"C/Movies/y.m4v"},
            .output = "@/pool/Movies/",
            .files = {unchanged("A/Movies/y.m4v"), unchanged("C/Movies/y.m4v")},
            .rows = {processing("@/C/Movies/y.m4v")},
            .errors = {"'@/C/Movies/y.m4v': " + sameAsInput},
        });
        // As in the case before, plus a second source outside the pool: films/z.mp4 would take
        // pool/Movies/z.m4v, behind which C's queued z.m4v lies, so it is refused with
        // replacesQueued and nothing runs.
        cases.append({
            .name = "a pool of three drives: a queued source hidden under the final name by an older file on the first "
                    "drive",
            .setup = threeDrives
                     + QList<SetupStep>{source("films/z.mp4"), source("C/Movies/z.m4v"),
                                        textFile("A/Movies/z.m4v", "older notes"), poolOfThree},
            .queued = {"films/z.mp4", "C/Movies/z.m4v"},
            .output = "@/pool/Movies/",
            .files = {unchanged("A/Movies/z.m4v"), unchanged("C/Movies/z.m4v"), unchanged("films/z.mp4")},
            .rows = {processing("@/C/Movies/z.m4v"), processing("@/films/z.mp4")},
            // The list sorts C's movie first.
            .errors = {"'@/C/Movies/z.m4v': " + sameAsInput, "'@/films/z.mp4': " + replacesQueued},
        });
        // The same check over the two-drive pool, whose folders are Videos rather than Movies.
        cases.append({
            .name = "a pool of two drives: a queued source hidden under the final name by an older file on the first "
                    "drive",
            .setup = twoDrives
                     + QList<SetupStep>{source("films/z.mp4"), source("B/Videos/z.m4v"),
                                        textFile("A/Videos/z.m4v", "older notes"), pool},
            .queued = {"films/z.mp4", "B/Videos/z.m4v"},
            .output = "@/pool/Videos/",
            .files = {unchanged("A/Videos/z.m4v"), unchanged("B/Videos/z.m4v"), unchanged("films/z.mp4")},
            .rows = {processing("@/B/Videos/z.m4v"), processing("@/films/z.mp4")},
            .errors = {"'@/B/Videos/z.m4v': " + sameAsInput, "'@/films/z.mp4': " + replacesQueued},
        });
        // The source on B, hidden behind what A keeps under the final name,
        // whatever that is and however the pool is mounted. A pool whose files
        // answer no extended attribute still names its drives through the
        // control file at its root, unless the kernel stopped asking it (once
        // any file of an xattr=nosys pool was asked for one); a drive the pool
        // reaches at "far", where the program finds an empty folder, cannot be
        // examined.
        struct Hidden
        {
            // Row name, used unchanged.
            const char *name;
            // Steps that put something at A/Videos/y.m4v, and whatever that needs, before the
            // source on B is made.
            QList<SetupStep> onA;
            // Steps that mount the pool, and for one variant then query an attribute through it,
            // all after the source exists.
            QList<SetupStep> pooled;
            // Expected message after the quoted source path: sameAsInput where B's file behind the
            // pool can be found, poolUnchecked where the pool's drives cannot all be examined.
            QString error;
            // Further files expected unchanged, such as a link's target; empty by default.
            QList<FileAfter> alsoKept = {};
        };
        // Shared by the variants whose hiding file is a plain text file.
        const QList<SetupStep> olderOnA = {textFile("A/Videos/y.m4v", "older notes")};
        // Seven variants; the last two expect poolUnchecked, the other five sameAsInput. The link
        // variants expect a link on A to hide B's file just as a plain file does, whether its
        // target exists or not.
        const Hidden hiddenCases[] = {
            {"a pool of two drives: the source hidden under the final name by an older file on the first drive",
             olderOnA, {pool}, sameAsInput},
            {"a pool of two drives: the source hidden under the final name by a link to another file on the first "
             "drive",
             {textFile("A/notes.txt", "notes"), symLink("A/notes.txt", "A/Videos/y.m4v")}, {pool}, sameAsInput,
             {unchanged("A/notes.txt")}},
            {"a pool of two drives: the source hidden under the final name by a dangling link on the first drive",
             {symLink("A/gone.txt", "A/Videos/y.m4v")}, {pool}, sameAsInput},
            {"a pool of two drives without extended attributes (xattr=nosys): the source hidden under the final name "
             "by an older file on the first drive",
             olderOnA, {mergerfsPoolOf({"A", "B"}, "pool", {"xattr=nosys"})}, sameAsInput},
            {"a pool of two drives without extended attributes (xattr=noattr): the source hidden under the final "
             "name by an older file on the first drive",
             olderOnA, {mergerfsPoolOf({"A", "B"}, "pool", {"xattr=noattr"})}, sameAsInput},
            {"a pool of two drives without extended attributes (xattr=nosys), asked for one before: the source "
             "hidden under the final name by an older file on the first drive",
             olderOnA,
             {mergerfsPoolOf({"A", "B"}, "pool", {"xattr=nosys"}), attributeAsked("pool/Videos", "user.test")},
             poolUnchecked},
            {"a pool of two drives, the second out of the program's sight: the source hidden under the final name "
             "by an older file on the first drive",
             olderOnA, {mergerfsPoolOf({"A", "far=B"}, "pool")}, poolUnchecked},
        };
        // Each variant gets the same frame: the drives, what A holds, the source on B, then the
        // pool steps, in that order. Each expects both y.m4v entries unchanged and the source's
        // row left at processing.
        for (const Hidden &hidden : hiddenCases) {
            cases.append({
                .name = hidden.name,
                .setup = twoDrives + hidden.onA + QList<SetupStep>{source("B/Videos/y.m4v")} + hidden.pooled,
                .queued = {"B/Videos/y.m4v"},
                .output = "@/pool/Videos/",
                .files = QList<FileAfter>{unchanged("A/Videos/y.m4v"), unchanged("B/Videos/y.m4v")} + hidden.alsoKept,
                .rows = {processing("@/B/Videos/y.m4v")},
                .errors = {"'@/B/Videos/y.m4v': " + hidden.error},
            });
        }
        // The outer pool's first folder is the inner pool, which shows A's file.
        cases.append({
            .name = "a pool of pools: the source on the inner pool's second drive hidden under the final name by an "
                    "older file on its first drive",
            .setup = threeDrives
                     + QList<SetupStep>{source("B/Movies/y.m4v"), textFile("A/Movies/y.m4v", "older notes"),
                                        mergerfsPoolOf({"A", "B"}, "inner"), mergerfsPoolOf({"inner", "C"}, "pool")},
            .queued = {"B/Movies/y.m4v"},
            .output = "@/pool/Movies/",
            .files = {unchanged("A/Movies/y.m4v"), unchanged("B/Movies/y.m4v")},
            .rows = {processing("@/B/Movies/y.m4v")},
            .errors = {"'@/B/Movies/y.m4v': " + sameAsInput},
        });
        // Checked again right before the final name is given: by then the
        // pool no longer names its drives, so its older file is not replaced.
        cases.append({
            .name = "a pool of two drives without extended attributes (xattr=nosys), asked for one during the run: an "
                    "older file under the final name",
            .setup = twoDrives
                     + QList<SetupStep>{source("films/y.mp4"), textFile("A/Videos/y.m4v", "older notes"),
                                        mergerfsPoolOf({"A", "B"}, "pool", {"xattr=nosys"})},
            .queued = {"films/y.mp4"},
            .meanwhile = {attributeAsked("pool/Videos", "user.test")},
            .output = "@/pool/Videos/",
            .runs = {"films/y.mp4>pool/Videos/y.m4v"},
            .files = {unchanged("A/Videos/y.m4v"), keptMovie("A/Videos/y.m4v", "@/films/y.mp4"),
                      unchanged("films/y.mp4")},
            .rows = {processing("@/films/y.mp4")},
            .errors = {"'@/pool/Videos/y.m4v': the converted movie did not take this name, because the output folder is "
                       "a pool of drives, and what the pool keeps under this name on its drives could not all be "
                       "checked.",
                       "'" + anyOutput + "': the converted movie was kept under this name."},
        });
        // The output folder is on a drive, not in the pool: B's folder holds no
        // file under the final name, whatever the pool shows there.
        cases.append({
            .name = "a pool of two drives: the source added through the pool, the second drive's folder as output",
            .setup = twoDrives + QList<SetupStep>{source("A/Videos/m.m4v"), pool},
            .queued = {"pool/Videos/m.m4v"},
            .output = "@/B/Videos/",
            .runs = {"pool/Videos/m.m4v>B/Videos/m.m4v"},
            .files = {unchanged("A/Videos/m.m4v"), movieFrom("B/Videos/m.m4v", "@/pool/Videos/m.m4v")},
            .rows = {ready("@/pool/Videos/m.m4v")},
        });
        // Same size and same ends, but another file on another drive: a backup, replaced like any older file.
        cases.append({
            .name = "a plain copy of the source on another drive under the final name",
            .setup = {source("films/copy.m4v"), smallDrive("usb"), copied("films/copy.m4v", "usb/copy.m4v")},
            .queued = {"films/copy.m4v"},
            .output = "@/usb/",
            .runs = {"films/copy.m4v>usb/copy.m4v"},
            .files = {unchanged("films/copy.m4v"), movieFrom("usb/copy.m4v", "@/films/copy.m4v")},
            .rows = {ready("@/films/copy.m4v")},
        });
        // ~/Videos as a link to a folder elsewhere.
        const QList<SetupStep> linked = {source("films/clip.mp4"), textFile("disk/Videos/notes.txt", "notes"),
                                         symLink("disk/Videos", "Videos")};
        // Videos is a link to disk/Videos: the tool is run with Videos/clip.m4v, and the finished
        // movie is expected at disk/Videos/clip.m4v beside the untouched notes.txt.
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
        // The tool exits 0 but writes nothing. The expected errors are its exit line, its output
        // line and the missing-file message, and the expected files name only the source and
        // notes.txt.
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
        // The tool reports success but leaves an incomplete movie, which must not be kept in the
        // linked folder; again only the source and notes.txt are expected.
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
        // Writing disk/Videos/clip.m4v/keep makes clip.m4v a folder. Reached through the Videos
        // link, that folder blocks the output name, so the source is refused before any run and
        // the folder and its file stay.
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
        // Here the link is on the source side: films points to disk/films, and nextToSources puts
        // the output at films/clip.m4v. After the empty exit only disk/films/clip.mp4 is expected.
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
        // Turns the list into test rows; batchCases reads each row as column c.
        addRows(cases);
    }

    void batchCases()
    {
        // The row's whole BatchCase is fetched, and runBatchCase receives it; this slot holds no
        // checks of its own.
        QFETCH(const BatchCase, c);
        runBatchCase(c);
    }
};

// Runs batchCases once for each row that batchCases_data added.
QTEST_MAIN(TestBatchCasesViews)
#include "tst_batchcases_views.moc"
