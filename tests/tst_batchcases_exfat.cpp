/*
 * Runs data-driven Qt Test batch cases on an exFAT drive, where two spellings of a name can be one
 * file and files can be numbered anew. batchCases_data hands addRows BatchCase rows set to
 * Drive::Exfat. Each row gives setup steps such as second mounts, remounts or replaced sources,
 * the sources queued and queued again, the runs expected, and the files, row states and errors
 * that must result. batchCases fetches each row in turn and passes it to runBatchCase. initMain
 * enters MountNamespace before QTEST_MAIN builds the application, so the mounts made for these
 * rows stay in the test's own namespace.
 */
#include "support/BatchCases.h"
#include "support/MountNamespace.h"

#include <QTest>

using namespace BatchCases;

// Batches on an exFAT drive, as on most camera cards: it ignores letter case,
// and numbers its files anew when mounted again or dropped from the cache.
class TestBatchCasesExfat : public BatchCasesTest
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    // Batches that must never lose, replace or misreport a movie where two names are one file.
    void batchCases_data()
    {
        // Worked cases from the rows below: clip.MOV and CLIP.mp4 saved next to themselves both
        // map to clip.m4v on a case-ignoring drive. So only clip.MOV>clip.m4v runs, and CLIP.mp4's
        // row stays processing with replacesConverted. Films/party.mp4 queued again as
        // FILMS/party.mp4 expects both runs, and the movie kept is the one from the FILMS run. In
        // the remount rows, the .between steps come after .queued and before .again. An unchanged
        // source is converted twice, but a replaced one yields a single run, with the first row
        // left processing and changedSince reported.
        addRows({
            // exfat-fuse on a card has the card's own device: a file on it is no view of another drive's.
            {
                .name = "exFAT: a plain copy of a source from another drive under the final name",
                .drive = Drive::Exfat,
                .setup = {smallDrive("usb"), source("usb/copy.m4v"), copied("usb/copy.m4v", "out/copy.m4v")},
                .queued = {"usb/copy.m4v"},
                .runs = {"usb/copy.m4v>out/copy.m4v"},
                .files = {movieFrom("out/copy.m4v", "@/usb/copy.m4v"), unchanged("usb/copy.m4v")},
                .rows = {ready("@/usb/copy.m4v")},
            },
            {
                .name = "exFAT: the source in other letter case",
                .drive = Drive::Exfat,
                .setup = {source("Movie.M4V")},
                .queued = {"Movie.M4V"},
                .output = nextToSources,
                .files = {unchanged("Movie.M4V")},
                .rows = {processing("@/Movie.M4V")},
                .errors = {"'@/Movie.M4V': " + sameNameCase},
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
            // One file either way: the second run replaces the first one's movie.
            {
                .name = "exFAT: one movie queued under two spellings of its folder",
                .drive = Drive::Exfat,
                .setup = {source("Films/party.mp4")},
                .queued = {"Films/party.mp4", "FILMS/party.mp4"},
                .runs = {"Films/party.mp4>out/party.m4v", "FILMS/party.mp4>out/party.m4v"},
                .files = {unchanged("Films/party.mp4"), movieFrom("out/party.m4v", "@/FILMS/party.mp4")},
                .rows = {ready("@/Films/party.mp4"), ready("@/FILMS/party.mp4")},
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
        });
    }

    // QTest runs this slot once per row added by batchCases_data, pairing the two through the
    // shared name plus the _data suffix; renaming only one of them breaks that pairing.
    void batchCases()
    {
        // QFETCH declares c from the current row's column named c, so that column must exist with
        // type BatchCase, or QFETCH fails the test.
        QFETCH(const BatchCase, c);
        // Drive choice, setup, runs and every expected file, row state and error are handled in
        // this one call; the slot adds no checks of its own.
        runBatchCase(c);
    }
};

// The generated main calls initMain before creating the application object, so MountNamespace is
// entered while only one thread exists. The moc include below is required because the Q_OBJECT
// class lives in this .cpp file.
QTEST_MAIN(TestBatchCasesExfat)
#include "tst_batchcases_exfat.moc"
