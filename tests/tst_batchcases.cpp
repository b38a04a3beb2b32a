#include "support/BatchFixture.h"
#include "support/BindMount.h"
#include "support/Clips.h"
#include "support/ExfatDrive.h"
#include "support/MountNamespace.h"
#include "support/PeakMemory.h"
#include "support/SmallFileSystem.h"
#include "support/StandInTool.h"

#include "app/BatchEntry.h"
#include "platform/Shell.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

#include <csignal>
#include <unistd.h>

using namespace BatchFixture;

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
        QTest::addColumn<bool>("onExfat");        // on a drive that ignores letter case
        QTest::addColumn<QString>("tool");        // writes, exit0, slow, fills, real
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("setup");   // movie:rel  file:rel=text  hardlink:target>link  symlink:target>link
                                                  // tmpfs:rel (a drive of 64 KiB mounted there)
                                                  // bind:name (the drive mounted a second time, outside it)
        QTest::addColumn<QStringList>("queued");
        QTest::addColumn<QStringList>("again");   // added after the batch, then a second batch; "<start over>" first
                                                  // starts the list over before
        QTest::addColumn<QString>("output");      // "" saves next to the sources
        QTest::addColumn<QString>("end");         // "close" or "SIGTERM" while the tool runs: the program ends
        QTest::addColumn<QStringList>("runs");    // in>out, out being the final name the temporary stood for
        QTest::addColumn<QStringList>("files");   // rel=text; <same>: as before; <movie>: a movie the real tool made
        QTest::addColumn<QStringList>("rows");    // as the list shows them: a name holding "~~~" shows cut
        QTest::addColumn<QString>("errors");      // "|" ends a line; <output>: any tool output
        // "@" stands for the drive's root folder, "#" for its second mount, "%tool%" for the tool's path.

        const QString same = QStringLiteral("not converted because the output file is the same as the input file.|");
        const QString replace = QStringLiteral(
            "not converted because its output file would replace a movie converted in this batch.|");
        const QString queuedMovie = QStringLiteral(
            "not converted because its output file would replace another movie in the list.|");
        const QString unreadable = QStringLiteral("not converted because its path could not be read from the list "
                                                  "(a path holding \"~~~\" cannot be converted).|");
        const QString P = QStringLiteral("--> Processing...: @/");
        const QString R = QStringLiteral("Ready : @/");
        const QString out = QStringLiteral("@/out/");
        const QStringList none;

        QTest::newRow("exFAT: the source in other letter case")
            << true << "writes" << ".m4v" << QStringList{"movie:Movie.M4V"} << QStringList{"Movie.M4V"} << none
            << QString() << "" << QStringList() << QStringList{"Movie.M4V=<same>"} << QStringList{P + "Movie.M4V"}
            << "'@/Movie.M4V': " + same;
        QTest::newRow("exFAT: two sources, one output, real tool")
            << true << "real" << ".m4v" << QStringList{"movie:clip.MOV", "movie:CLIP.mp4"}
            << QStringList{"clip.MOV", "CLIP.mp4"} << none << QString() << "" << QStringList{"clip.MOV>clip.m4v"}
            << QStringList{"CLIP.mp4=<same>", "clip.MOV=<same>", "clip.m4v=<movie>"}
            << QStringList{R + "clip.MOV", P + "CLIP.mp4"} << "'@/CLIP.mp4': " + replace;
        // exfat-fuse gives each spelling its own inode, and the two mounts share no path.
        QTest::newRow("exFAT through a second mount: the source in other letter case")
            << true << "writes" << ".m4v" << QStringList{"movie:Movie.M4V", "bind:exbind"} << QStringList{"Movie.M4V"}
            << none << "#/" << "" << QStringList() << QStringList{"Movie.M4V=<same>"} << QStringList{P + "Movie.M4V"}
            << "'@/Movie.M4V': not converted because the output file is the same as the input file.|";
        QTest::newRow("output folder without its closing separator")
            << false << "writes" << ".m4v" << QStringList{"movie:films/a.mp4"} << QStringList{"films/a.mp4"} << none
            << "@/Movies" << "" << QStringList{"films/a.mp4>Movies/a.m4v"}
            << QStringList{"Movies/a.m4v=movie from @/films/a.mp4", "films/a.mp4=<same>"}
            << QStringList{R + "films/a.mp4"} << QString();
        QTest::newRow("letter case on a drive that tells it apart")
            << false << "writes" << ".m4v" << QStringList{"movie:films/Movie.mp4", "movie:films/movie.mp4"}
            << QStringList{"films/Movie.mp4", "films/movie.mp4"} << none << QString() << ""
            << QStringList{"films/Movie.mp4>films/Movie.m4v"}
            << QStringList{"films/Movie.m4v=movie from @/films/Movie.mp4", "films/Movie.mp4=<same>",
                           "films/movie.mp4=<same>"}
            << QStringList{R + "films/Movie.mp4", P + "films/movie.mp4"}
            << "'@/films/movie.mp4': not converted because its output file's name differs only in letter case "
               "from that of a movie this list writes.|";
        QTest::newRow("hard link to the source")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.mp4", "hardlink:films/clip.mp4>out/clip.m4v"}
            << QStringList{"films/clip.mp4"} << none << out << "" << QStringList()
            << QStringList{"films/clip.mp4=<same>", "out/clip.m4v=<same>"} << QStringList{P + "films/clip.mp4"}
            << "'@/films/clip.mp4': " + same;
        QTest::newRow("link to the source")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.mp4", "symlink:films/clip.mp4>out/clip.m4v"}
            << QStringList{"films/clip.mp4"} << none << out << "" << QStringList()
            << QStringList{"films/clip.mp4=<same>", "out/clip.m4v=<same>"} << QStringList{P + "films/clip.mp4"}
            << "'@/films/clip.mp4': " + same;
        QTest::newRow("hard link to another queued source")
            << false << "writes" << ".m4v"
            << QStringList{"movie:films/a.mp4", "movie:films/b.mp4", "hardlink:films/b.mp4>out/a.m4v"}
            << QStringList{"films/a.mp4", "films/b.mp4"} << none << out << "" << QStringList{"films/b.mp4>out/b.m4v"}
            << QStringList{"films/a.mp4=<same>", "films/b.mp4=<same>", "out/a.m4v=<same>",
                           "out/b.m4v=movie from @/films/b.mp4"}
            << QStringList{P + "films/a.mp4", R + "films/b.mp4"} << "'@/films/a.mp4': " + queuedMovie;
        QTest::newRow("two sources, one chosen folder")
            << false << "writes" << ".m4v" << QStringList{"movie:d1/clip.mp4", "movie:d2/clip.mp4"}
            << QStringList{"d2/clip.mp4", "d1/clip.mp4"} << none << out << "" << QStringList{"d1/clip.mp4>out/clip.m4v"}
            << QStringList{"d1/clip.mp4=<same>", "d2/clip.mp4=<same>", "out/clip.m4v=movie from @/d1/clip.mp4"}
            << QStringList{R + "d1/clip.mp4", P + "d2/clip.mp4"} << "'@/d2/clip.mp4': " + replace;
        QTest::newRow("two sources, saved next to them")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.MOV", "movie:films/clip.mp4"}
            << QStringList{"films/clip.mp4", "films/clip.MOV"} << none << QString() << ""
            << QStringList{"films/clip.MOV>films/clip.m4v"}
            << QStringList{"films/clip.MOV=<same>", "films/clip.m4v=movie from @/films/clip.MOV",
                           "films/clip.mp4=<same>"}
            << QStringList{R + "films/clip.MOV", P + "films/clip.mp4"} << "'@/films/clip.mp4': " + replace;
        QTest::newRow("two batches of one list, one output name")
            << false << "writes" << ".m4v" << QStringList{"movie:DCIM/100CAM/MVI_0001.mp4", "movie:DCIM/101CAM/MVI_0001.mp4"}
            << QStringList{"DCIM/100CAM/MVI_0001.mp4"} << QStringList{"DCIM/101CAM/MVI_0001.mp4"} << out << ""
            << QStringList{"DCIM/100CAM/MVI_0001.mp4>out/MVI_0001.m4v"}
            << QStringList{"DCIM/100CAM/MVI_0001.mp4=<same>", "DCIM/101CAM/MVI_0001.mp4=<same>",
                           "out/MVI_0001.m4v=movie from @/DCIM/100CAM/MVI_0001.mp4"}
            << QStringList{P + "DCIM/101CAM/MVI_0001.mp4", R + "DCIM/100CAM/MVI_0001.mp4"}
            << "'@/DCIM/101CAM/MVI_0001.mp4': not converted because its output file would replace a movie "
               "converted in this batch.|";
        QTest::newRow("two batches, the list started over between them")
            << false << "writes" << ".m4v" << QStringList{"movie:d1/clip.mp4", "movie:d2/clip.mp4"}
            << QStringList{"d1/clip.mp4"} << QStringList{"<start over>", "d2/clip.mp4"} << out << ""
            << QStringList{"d1/clip.mp4>out/clip.m4v", "d2/clip.mp4>out/clip.m4v"}
            << QStringList{"d1/clip.mp4=<same>", "d2/clip.mp4=<same>", "out/clip.m4v=movie from @/d2/clip.mp4"}
            << QStringList{R + "d2/clip.mp4"} << QString();
        QTest::newRow("a source added again")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.mp4", "file:out/clip.m4v=older movie"}
            << QStringList{"films/clip.mp4"} << QStringList{"films/clip.mp4"} << out << ""
            << QStringList{"films/clip.mp4>out/clip.m4v", "films/clip.mp4>out/clip.m4v"}
            << QStringList{"films/clip.mp4=<same>", "out/clip.m4v=movie from @/films/clip.mp4"}
            << QStringList{"Ready : @/films/clip.mp4", "Ready : @/films/clip.mp4"} << QString();
        QTest::newRow("the same movie twice")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.mp4"}
            << QStringList{"films/clip.mp4", "films/clip.mp4"} << none << out << ""
            << QStringList{"films/clip.mp4>out/clip.m4v", "films/clip.mp4>out/clip.m4v"}
            << QStringList{"films/clip.mp4=<same>", "out/clip.m4v=movie from @/films/clip.mp4"}
            << QStringList{R + "films/clip.mp4", R + "films/clip.mp4"} << QString();
        QTest::newRow("~~~ in the file name")
            << false << "writes" << ".m4v" << QStringList{"movie:tl/a~~~b.mp4", "movie:tl/a"}
            << QStringList{"tl/a~~~b.mp4"} << none << QString() << "" << QStringList()
            << QStringList{"tl/a=<same>", "tl/a~~~b.mp4=<same>"} << QStringList{P + "tl/a"}
            << "'@/tl/a~~~b.mp4': " + unreadable;
        QTest::newRow("~~~ in a folder name")
            << false << "writes" << ".m4v" << QStringList{"movie:t~~~l/clip.mp4", "movie:t"}
            << QStringList{"t~~~l/clip.mp4"} << none << out << "" << QStringList()
            << QStringList{"t=<same>", "t~~~l/clip.mp4=<same>"} << QStringList{P + "t"}
            << "'@/t~~~l/clip.mp4': " + unreadable;
        QTest::newRow("a tilde ending the name")
            << false << "writes" << ".m4v" << QStringList{"movie:tl/clip.mp4~", "movie:tl/clip.mp4"}
            << QStringList{"tl/clip.mp4~"} << none << QString() << "" << QStringList()
            << QStringList{"tl/clip.mp4=<same>", "tl/clip.mp4~=<same>"} << QStringList{"~"}
            << "'@/tl/clip.mp4~': not converted because its name ends in \"~\", which the list cannot tell apart "
               "from its separator \"~~~\".|";
        QTest::newRow("exit 0 without output")
            << false << "exit0" << ".m4v" << QStringList{"movie:films/clip.mp4"} << QStringList{"films/clip.mp4"}
            << none << out << "" << QStringList{"films/clip.mp4>out/clip.m4v"} << QStringList{"films/clip.mp4=<same>"}
            << QStringList{P + "films/clip.mp4"}
            << "Error 0|Incompatible video encoder 'x264' for muxer 'WebM'\n|'@/out/clip.m4v': no output file was written.|";
        // The real tool refuses H.264 in WebM, says so and exits 0.
        QTest::newRow("exit 0 without output, real tool")
            << false << "real" << ".webm" << QStringList{"movie:films/clip.mp4"} << QStringList{"films/clip.mp4"}
            << none << out << "" << QStringList{"films/clip.mp4>out/clip.webm"} << QStringList{"films/clip.mp4=<same>"}
            << QStringList{P + "films/clip.mp4"}
            << "Error 0|<output>Incompatible video encoder<output>|'@/out/clip.webm': no output file was written.|";
        QTest::newRow("failed run on a full drive, over an older movie")
            << false << "fills" << ".m4v" << QStringList{"movie:films/a.mp4", "tmpfs:out", "file:out/a.m4v=older movie"}
            << QStringList{"films/a.mp4"} << none << out << "" << QStringList{"films/a.mp4>out/a.m4v"}
            << QStringList{"films/a.mp4=<same>", "out/a.m4v=<same>"} << QStringList{P + "films/a.mp4"}
            << "Error 3|No space left on device\n|";
        QTest::newRow("output name taken by a folder")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.mp4", "file:out/clip.m4v/keep=kept"}
            << QStringList{"films/clip.mp4"} << none << out << "" << QStringList{"films/clip.mp4>out/clip.m4v"}
            << QStringList{"films/clip.mp4=<same>", "out/clip.m4v/keep=<same>"} << QStringList{P + "films/clip.mp4"}
            << "'@/out/clip.m4v': the converted movie could not be given this name (Is a directory).|";
        QTest::newRow("output folder holding a NUL")
            << false << "writes" << ".m4v" << QStringList{"movie:films/clip.mp4", "file:victim.txt=victim"}
            << QStringList{"films/clip.mp4"} << none << QStringLiteral("@/victim.txt") + QChar(0) + QStringLiteral("/")
            << "" << QStringList() << QStringList{"films/clip.mp4=<same>", "victim.txt=victim"}
            << QStringList{P + "films/clip.mp4"}
            << "'@/films/clip.mp4': not converted because no temporary file for it could be made in the output "
               "folder (the path cannot be used).|";
        QTest::newRow("closed during a run")
            << false << "slow" << ".m4v" << QStringList{"movie:films/a.mp4", "movie:films/b.mp4"}
            << QStringList{"films/a.mp4", "films/b.mp4"} << none << out << "close" << QStringList{"films/a.mp4>out/a.m4v"}
            << QStringList{"films/a.mp4=<same>", "films/b.mp4=<same>"}
            << QStringList{"--> Processing...: @/films/a.mp4", "@/films/b.mp4"} << QString();
        QTest::newRow("closed during a run over an older movie")
            << false << "slow" << ".m4v"
            << QStringList{"movie:films/a.mp4", "movie:films/b.mp4", "file:out/a.m4v=older movie"}
            << QStringList{"films/a.mp4", "films/b.mp4"} << none << out << "close" << QStringList{"films/a.mp4>out/a.m4v"}
            << QStringList{"films/a.mp4=<same>", "films/b.mp4=<same>", "out/a.m4v=older movie"}
            << QStringList{P + "films/a.mp4", "@/films/b.mp4"} << QString();
        QTest::newRow("SIGTERM during a run over an older movie")
            << false << "slow" << ".m4v"
            << QStringList{"movie:films/a.mp4", "movie:films/b.mp4", "file:out/a.m4v=older movie"}
            << QStringList{"films/a.mp4", "films/b.mp4"} << none << out << "SIGTERM" << QStringList{"films/a.mp4>out/a.m4v"}
            << QStringList{"films/a.mp4=<same>", "films/b.mp4=<same>", "out/a.m4v=older movie"}
            << QStringList{P + "films/a.mp4", "@/films/b.mp4"} << QString();
    }

    void batchCases()
    {
        QFETCH(bool, onExfat);
        QFETCH(QString, tool);
        QFETCH(QString, extension);
        QFETCH(QStringList, setup);
        QFETCH(QStringList, queued);
        QFETCH(QStringList, again);
        QFETCH(QString, output);
        QFETCH(QString, end);
        QFETCH(QStringList, runs);
        QFETCH(QStringList, files);
        QFETCH(QStringList, rows);
        QFETCH(QString, errors);

        std::unique_ptr<ExfatDrive> drive;
        QString root = path(QStringLiteral("drive"));
        if (onExfat) {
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

        const QString started = path(QStringLiteral("started"));
        QByteArray body = StandInTool::recordArguments(m_record) + StandInTool::findPaths();
        if (tool == QLatin1String("writes"))
            body += "printf 'movie from %s' \"$in\" > \"$out\"\n";
        else if (tool == QLatin1String("exit0"))
            body += "echo \"Incompatible video encoder 'x264' for muxer 'WebM'\"\n";
        else if (tool == QLatin1String("slow"))
            body += "printf partial > \"$out\"\necho $$ > " + StandInTool::quoted(started) + "\nexec sleep 30\n";
        else if (tool == QLatin1String("fills"))
            body += "head -c 1048576 /dev/zero > \"$out\" 2>/dev/null || { echo 'No space left on device'; exit 3; }\n";
        else if (tool == QLatin1String("real"))
            body += "exec " + StandInTool::quoted(app()->theToolPath) + " \"$@\"\n";
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), body);
        app()->theExtension = extension;

        SmallFileSystem smallDrive;
        std::unique_ptr<BindMount> secondMount;
        for (const QString &step : setup) {
            const QString kind = step.section(QLatin1Char(':'), 0, 0);
            const QString what = step.section(QLatin1Char(':'), 1);
            if (kind == QLatin1String("movie")) {
                const QString movie = root + QLatin1Char('/') + what;
                if (tool == QLatin1String("real"))
                    QVERIFY(Clips::make(movie));
                else
                    writeFile(movie, "source " + what.toUtf8());
            } else if (kind == QLatin1String("file")) {
                writeFile(root + QLatin1Char('/') + what.section(QLatin1Char('='), 0, 0),
                          what.section(QLatin1Char('='), 1).toUtf8());
            } else if (kind == QLatin1String("tmpfs")) {
                QString why;
                if (!smallDrive.mount(root + QLatin1Char('/') + what, 64, &why))
                    QSKIP(qPrintable(QStringLiteral("no small drive for this case: ") + why));
            } else if (kind == QLatin1String("bind")) {
                secondPlace = path(what);
                secondMount = std::make_unique<BindMount>(root, secondPlace);
                if (!secondMount->isMounted())
                    QSKIP(qPrintable(QStringLiteral("no second mount for this case: ") + secondMount->whyNotMounted()));
            } else {
                const QString target = root + QLatin1Char('/') + what.section(QLatin1Char('>'), 0, 0);
                const QString link = root + QLatin1Char('/') + what.section(QLatin1Char('>'), 1);
                QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
                if (kind == QLatin1String("hardlink"))
                    QVERIFY(::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0);
                else
                    QVERIFY(QFile::link(target, link));
            }
        }
        const QMap<QString, QByteArray> before = filesUnder(root);

        if (output.isEmpty()) {
            mainWindow()->cbSaveInSource()->setValue(true);
        } else {
            if (!output.contains(QChar(0)))
                QVERIFY(QDir().mkpath(at(output)));
            mainWindow()->TextAreaOutput()->setText(at(output));
        }
        const auto queueUnder = [&](const QStringList &relative) {
            QStringList movies;
            for (const QString &movie : relative)
                movies.append(root + QLatin1Char('/') + movie);
            queue(movies);
        };
        queueUnder(queued);

        if (!end.isEmpty())
            QFile::remove(preferencesPath());
        if (end == QLatin1String("SIGTERM"))
            app()->endOnTerminationSignals();
        bool ended = false;
        const Watcher watcher([&] {
            if (end.isEmpty() || ended || !QFile::exists(started))
                return;
            ended = true;
            if (end == QLatin1String("close"))
                closeFromDesktop(mainWindow()->windowHandle());
            else
                ::kill(::getpid(), SIGTERM);
        });
        pressProcess();
        if (!again.isEmpty()) {
            if (again.first() == QLatin1String("<start over>")) {
                app()->initFields(QStringLiteral("N"));
                again.removeFirst();
            }
            queueUnder(again);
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
        QCOMPARE(ran, runs);

        // Which files there are afterwards, and what they hold: no temporary is left.
        const QMap<QString, QByteArray> after = filesUnder(root);
        QStringList expectedNames;
        for (const QString &file : files)
            expectedNames.append(file.section(QLatin1Char('='), 0, 0));
        expectedNames.sort();
        QCOMPARE(after.keys(), expectedNames);
        for (const QString &file : files) {
            const QString name = file.section(QLatin1Char('='), 0, 0);
            const QString content = file.section(QLatin1Char('='), 1);
            if (content == QLatin1String("<same>")) {
                QVERIFY2(after.value(name) == before.value(name), qPrintable(name));
            } else if (content == QLatin1String("<movie>")) {
                QVERIFY2(!Clips::formatName(root + QLatin1Char('/') + name).isEmpty(), qPrintable(name));
                QCOMPARE(Clips::videoStreams(root + QLatin1Char('/') + name), 1);
            } else {
                QCOMPARE(QString::fromUtf8(after.value(name)), at(content));
            }
        }

        // Each row's final form, and the error text.
        QStringList labels;
        for (const QString &entry : std::as_const(app()->theFiles))
            labels.append(BatchEntry::label(entry));
        for (QString &row : rows)
            row = at(row);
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
        if (!end.isEmpty()) {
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
        if (errors.isEmpty()) {
            QVERIFY(!OpenInstance<Message>());
            return;
        }
        QString pattern;
        const QStringList pieces = at(errors).replace(QStringLiteral("%tool%"), app()->theToolPath)
                                       .replace(QLatin1Char('|'), CR)
                                       .split(QStringLiteral("<output>"));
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
