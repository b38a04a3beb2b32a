#include "support/BindMount.h"
#include "support/Clips.h"
#include "support/ExfatDrive.h"
#include "support/MountNamespace.h"
#include "support/PeakMemory.h"
#include "support/SmallFileSystem.h"
#include "support/StandInTool.h"
#include "support/TestApp.h"

#include "app/BatchEntry.h"
#include "app/CommandLine.h"
#include "platform/Desktop.h"
#include "platform/FolderItem.h"
#include "platform/Shell.h"
#include "windows/Message.h"
#include "windows/Toolbar1.h"
#include "windows/Window1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>

#include <csignal>
#include <unistd.h>

namespace {

const QString CR(QChar(13));
const QString Preset = QStringLiteral("Very Fast 480p30");

Window1 *mainWindow()
{
    return OpenInstance<Window1>();
}

QString messageText()
{
    Message *message = OpenInstance<Message>();
    return message ? message->TextArea1()->text() : QString();
}

bool messageHasOk()
{
    Message *message = OpenInstance<Message>();
    return message && message->PushButton1()->isVisible();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void closeFromDesktop(QObject *target)
{
    QCloseEvent close;
    QSpontaneKeyEvent::setSpontaneous(&close);
    qApp->notify(target, &close);
}

// Runs `step` at every turn of the event loop while the batch runs.
class Watcher
{
public:
    explicit Watcher(std::function<void()> step)
    {
        QObject::connect(&m_timer, &QTimer::timeout, std::move(step));
        m_timer.start(0);
    }

private:
    QTimer m_timer;
};

} // namespace

class TestBatch : public QObject
{
    Q_OBJECT

public:
    // Called by QTEST_MAIN before any thread exists: the test's mounts stay its own.
    static void initMain() { MountNamespace::enter(); }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_work = m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()));
        if (const char *row = QTest::currentDataTag())
            m_work += QLatin1Char('-')
                + QString::fromLatin1(row).replace(QRegularExpression(QStringLiteral("\\W")), QStringLiteral("_"));
        QDir(m_work).removeRecursively();
        QVERIFY(QDir().mkpath(m_work));
        m_record = path(QStringLiteral("tool-arguments"));
        m_app = std::make_unique<TestApp>();
        m_app->start();
        QVERIFY(mainWindow());
        (*m_app)->thePreset = Preset;
        (*m_app)->theExtension = QStringLiteral(".m4v");
    }

    void cleanup()
    {
        const bool quitting = m_app && (*m_app)->isQuitting();
        m_app.reset();
        if (quitting) {
            // The program's end left every later event loop to return at once;
            // one turn of the application's own loop clears that.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        }
    }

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

    void emptyQueue_data()
    {
        QTest::addColumn<QStringList>("queue");
        QTest::newRow("empty queue") << QStringList();
        QTest::newRow("only empty entries") << QStringList{QString(), QString()};
    }

    void emptyQueue()
    {
        QFETCH(QStringList, queue);
        useRecordingTool();
        chooseOutputFolder(path(QStringLiteral("out")));
        app()->theFiles = queue;
        const QString status = mainWindow()->ProcInfo()->text();

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("No files processed."));
        QVERIFY(messageHasOk());
        QCOMPARE(mainWindow()->ProcInfo()->text(), status);
        QCOMPARE(app()->theFiles, queue);
        QVERIFY(!app()->isProcessing);
        QVERIFY(app()->cleanList);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!toolRan());
    }

    void allEntriesMarked()
    {
        useRecordingTool();
        chooseOutputFolder(path(QStringLiteral("out")));
        app()->theFiles = {BatchEntry::inProgress(QStringLiteral("/films/a.mp4")), QString(),
                           BatchEntry::ready(QStringLiteral("/films/b.mp4"))};
        mainWindow()->ShowFileList(QStringLiteral("N"));

        pressProcess();

        QVERIFY(!toolRan());
        QVERIFY(!OpenInstance<Message>());
        QCOMPARE(mainWindow()->ProcInfo()->text(), QStringLiteral("Conversion has finished. 3 movies converted."));
        QVERIFY(!app()->isProcessing);
        QVERIFY(app()->cleanList);
    }

    void firstFailsSecondSucceeds()
    {
        app()->theToolPath = StandInTool::write(
            path(QStringLiteral("tool")),
            StandInTool::findPaths()
                + "case $in in *broken*) echo 'cannot read the input'; exit 2 ;; esac\n"
                  "printf movie > \"$out\"\n");
        const QString broken = makeMovie(QStringLiteral("films/a broken.mp4"));
        const QString good = makeMovie(QStringLiteral("films/b good.mp4"));
        const QString out = path(QStringLiteral("out"));
        chooseOutputFolder(out);
        queue({broken, good});

        pressProcess();

        QCOMPARE(app()->theFiles, (QStringList{BatchEntry::inProgress(broken), BatchEntry::ready(good)}));
        QCOMPARE(mainWindow()->FileList()->rowTexts(),
                 (QStringList{QStringLiteral("--> Processing...: ") + broken, QStringLiteral("Ready : ") + good}));
        QCOMPARE(messageText(), QStringLiteral("Error 2") + CR + QStringLiteral("cannot read the input\n") + CR);
        QVERIFY(messageHasOk());
        QVERIFY(!mainWindow()->ProcInfo()->text().startsWith(QStringLiteral("Conversion has finished.")));
        QVERIFY(!QFile::exists(out + QStringLiteral("/a broken.m4v")));
        QCOMPARE(readFile(out + QStringLiteral("/b good.m4v")), QByteArray("movie"));
        QVERIFY(!app()->isProcessing);
        QVERIFY(app()->cleanList);
    }

    void toolCannotStart()
    {
        app()->theToolPath = path(QStringLiteral("Resources/HandBrakeCLI"));
        const QString movie = makeMovie(QStringLiteral("films/a.mp4"));
        chooseOutputFolder(path(QStringLiteral("out")));
        queue({movie});

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("Error -1") + CR + QStringLiteral("Could not start \"")
                                    + app()->theToolPath + QStringLiteral("\": the file does not exist.") + CR);
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::inProgress(movie)});
    }

    void argumentsThroughTheBatch_data()
    {
        QTest::addColumn<bool>("autoCrop");
        QTest::newRow("crop on") << true;
        QTest::newRow("crop off") << false;
    }

    void argumentsThroughTheBatch()
    {
        QFETCH(bool, autoCrop);
        useRecordingTool();
        app()->thePreset = QStringLiteral("Fast 1080p30");
        mainWindow()->cbCrop()->setValue(autoCrop);
        const QString movie = makeMovie(QStringLiteral("my movies/$(touch pwned) a&b; 'c' `id`.mp4"));
        const QString out = path(QStringLiteral("out put"));
        chooseOutputFolder(out);
        queue({movie});

        pressProcess();

        const QString output = out + QStringLiteral("/$(touch pwned) a&b; 'c' `id`.m4v");
        const QList<QStringList> runs = StandInTool::recordedRuns(m_record);
        QCOMPARE(runs.size(), 1);
        QStringList arguments = runs.first();
        // Only the output argument names the temporary, which keeps the extension.
        QCOMPARE(finalNameOf(arguments.takeLast()), output);
        QStringList expected = {"--preset", "Fast 1080p30", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6"};
        if (!autoCrop)
            expected << "--crop" << "0:0:0:0";
        expected << "--no-comb-detect" << "--no-deinterlace" << "--no-decomb" << "-i" << movie << "-o";
        QCOMPARE(arguments, expected);
        QCOMPARE(readFile(output), QByteArray("movie"));
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::ready(movie)});
        QVERIFY(!QFile::exists(path(QStringLiteral("my movies/pwned"))));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    void samePath_data()
    {
        QTest::addColumn<QString>("outputLabel");
        QTest::addColumn<bool>("saveInSource");
        QTest::newRow("save in source") << QString() << true;
        QTest::newRow("through a link") << QStringLiteral("alias/") << false;
        QTest::newRow("through /./") << QStringLiteral("films/./") << false;
        QTest::newRow("through //") << QStringLiteral("films//") << false;
    }

    void samePath()
    {
        QFETCH(QString, outputLabel);
        QFETCH(bool, saveInSource);
        useRecordingTool();
        const QString movie = makeMovie(QStringLiteral("films/movie.m4v"));
        QVERIFY(QFile::link(path(QStringLiteral("films")), path(QStringLiteral("alias"))));
        const QByteArray before = readFile(movie);
        if (saveInSource)
            mainWindow()->cbSaveInSource()->setValue(true);
        else
            mainWindow()->TextAreaOutput()->setText(path(outputLabel));
        queue({movie});

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("'") + movie
                                    + QStringLiteral("': not converted because the output file is the same as the input file.")
                                    + CR);
        QVERIFY(!toolRan());
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::inProgress(movie)});
        QCOMPARE(readFile(movie), before);
    }

    void outputWouldBeAQueuedSource()
    {
        // movie.mkv would become movie.m4v, which is queued too: neither is written.
        useRecordingTool();
        const QString m4v = makeMovie(QStringLiteral("films/movie.m4v"));
        const QString mkv = makeMovie(QStringLiteral("films/movie.mkv"));
        const QString other = makeMovie(QStringLiteral("films/other.mkv"));
        mainWindow()->cbSaveInSource()->setValue(true);
        queue({mkv, m4v, other});
        QCOMPARE(app()->theFiles.first(), BatchEntry::queued(FolderItem(m4v)));

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("'") + m4v
                                    + QStringLiteral("': not converted because the output file is the same as the input file.")
                                    + CR + QStringLiteral("'") + mkv
                                    + QStringLiteral("': not converted because its output file would replace another movie in the list.")
                                    + CR);
        const QList<QStringList> runs = StandInTool::recordedRuns(m_record);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(finalNameOf(runs.first().last()), path(QStringLiteral("films/other.m4v")));
        QCOMPARE(app()->theFiles, (QStringList{BatchEntry::inProgress(m4v), BatchEntry::inProgress(mkv),
                                               BatchEntry::ready(other)}));
    }

    void exitZeroLeavingAnOldMovie()
    {
        // A movie from an earlier run is no proof that this run wrote one.
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), "exit 0");
        const QString movie = makeMovie(QStringLiteral("films/clip.mp4"));
        const QString out = path(QStringLiteral("out"));
        writeFile(out + QStringLiteral("/clip.m4v"), "earlier movie");
        chooseOutputFolder(out);
        queue({movie});

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("Error 0") + CR + CR + QStringLiteral("'") + out
                                    + QStringLiteral("/clip.m4v': no output file was written.") + CR);
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::inProgress(movie)});
        QCOMPARE(readFile(out + QStringLiteral("/clip.m4v")), QByteArray("earlier movie"));
    }

    void baseNames_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("outputName");
        QTest::newRow("two dots") << QStringLiteral("clip.part1.mp4") << QStringLiteral("clip.part1.mkv");
        QTest::newRow("no dot") << QStringLiteral("movie") << QStringLiteral("movie.mkv");
        QTest::newRow("leading dot only") << QStringLiteral(".movie") << QStringLiteral(".movie.mkv");
    }

    void baseNames()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, outputName);
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")),
                                                StandInTool::recordArguments(m_record) + StandInTool::writeOutput());
        app()->theExtension = QStringLiteral(".mkv");
        const QString movie = makeMovie(QStringLiteral("films/") + fileName);
        const QString out = path(QStringLiteral("out"));
        chooseOutputFolder(out);
        queue({movie});

        pressProcess();

        QCOMPARE(messageText(), QString());
        QCOMPARE(finalNameOf(StandInTool::recordedRuns(m_record).value(0).last()), out + QLatin1Char('/') + outputName);
        QCOMPARE(readFile(out + QLatin1Char('/') + outputName), QByteArray("movie"));
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::ready(movie)});
    }

    void listFollowsTheMovie()
    {
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), StandInTool::writeOutput());
        Window1 *main = mainWindow();
        main->setContentSize(609, 450);
        chooseOutputFolder(path(QStringLiteral("out")));
        QStringList movies;
        for (int i = 0; i < 20; ++i)
            movies.append(path(QStringLiteral("films/movie%1.mp4").arg(i, 2, 10, QLatin1Char('0'))));
        queue(movies);
        DesktopListBox *list = main->FileList();
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 5);
        list->setScrollPosition(3);

        QMap<int, int> scrollAt; // selected row -> scroll position while it converts
        const Watcher watcher([&] {
            if (Window1 *window = mainWindow()) {
                const int row = window->FileList()->SelectedRowIndex();
                if (row >= 0)
                    scrollAt[row] = window->FileList()->ScrollPosition();
            }
        });
        pressProcess();

        QCOMPARE(scrollAt.keys().size(), 20);
        QCOMPARE(scrollAt.value(0), 0);
        for (int row = 1; row <= 15; ++row)
            QVERIFY2(scrollAt.value(row) <= row, qPrintable(QString::number(row)));
        QCOMPARE(scrollAt.value(16), 1);
        QCOMPARE(scrollAt.value(17), 2);
        QCOMPARE(scrollAt.value(18), 3);
        QCOMPARE(scrollAt.value(19), 4);
        QCOMPARE(main->ProcInfo()->text(), QStringLiteral("Conversion has finished. 20 movies converted."));
    }

    void saveInSourceSwitchedDuringRun()
    {
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), StandInTool::writeOutput());
        const QString out = path(QStringLiteral("out"));
        chooseOutputFolder(out);
        queue({makeMovie(QStringLiteral("A/a.mp4")), makeMovie(QStringLiteral("B/b.mp4")),
               makeMovie(QStringLiteral("C/c.mp4"))});

        // On while the first movie converts, off again while the second does.
        const Watcher watcher([] {
            if (Window1 *window = mainWindow()) {
                const int row = window->FileList()->SelectedRowIndex();
                if (row == 0)
                    window->cbSaveInSource()->setValue(true);
                else if (row == 1)
                    window->cbSaveInSource()->setValue(false);
            }
        });
        pressProcess();

        QCOMPARE(messageText(), QString());
        QVERIFY(QFile::exists(out + QStringLiteral("/a.m4v")));
        QVERIFY(QFile::exists(path(QStringLiteral("B/b.m4v"))));
        QVERIFY(QFile::exists(path(QStringLiteral("B/c.m4v"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("C/c.m4v"))));
    }

    void outputLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ran");
        QTest::newRow("blanks only") << QStringLiteral("   ") << (QStringLiteral("No folder chosen for converted movies") + CR)
                                     << true;
        QTest::newRow("empty") << QString() << QStringLiteral("Please choose a folder where to save the converted movies.")
                               << false;
    }

    void outputLabel()
    {
        QFETCH(QString, label);
        QFETCH(QString, message);
        QFETCH(bool, ran);
        useRecordingTool();
        mainWindow()->TextAreaOutput()->setText(label);
        queue({makeMovie(QStringLiteral("films/a.mp4"))});
        const QStringList before = app()->theFiles;

        pressProcess();

        QCOMPARE(messageText(), message);
        QVERIFY(messageHasOk());
        QCOMPARE(app()->theFiles, before);
        QVERIFY(!toolRan());
        QVERIFY(!app()->isProcessing);
        QCOMPARE(app()->cleanList, ran);
    }

    void toolbarWaitsForTheBatch()
    {
        const QString flag = path(QStringLiteral("go-on"));
        app()->theToolPath = StandInTool::write(
            path(QStringLiteral("tool")),
            StandInTool::recordArguments(m_record) + "while [ ! -e " + StandInTool::quoted(flag)
                + " ]; do sleep 0.02; done\n" + StandInTool::writeOutput());
        chooseOutputFolder(path(QStringLiteral("out")));
        const QString movie = makeMovie(QStringLiteral("films/a.mp4"));
        queue({movie});

        QStringList duringRun;
        QTimer::singleShot(50, this, [&] {
            Toolbar1 *toolbar = mainWindow()->Toolbar11();
            mainWindow()->Toolbar11_Pressed(toolbar->tbStartOver);
            mainWindow()->Toolbar11_Pressed(toolbar->tbProcess);
            duringRun = app()->theFiles;
            writeFile(flag, "");
        });
        pressProcess();

        QCOMPARE(duringRun, QStringList{BatchEntry::inProgress(movie)});
        QCOMPARE(StandInTool::recordedRuns(m_record).size(), 1);
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::ready(movie)});
    }

    void convertsWithTheRealTool_data()
    {
        QTest::addColumn<bool>("saveInSource");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("format");
        QTest::newRow("next to the sources") << true << QStringLiteral(".m4v") << QStringLiteral("mp4");
        QTest::newRow("into a chosen folder") << false << QStringLiteral(".mkv") << QStringLiteral("matroska");
    }

    void convertsWithTheRealTool()
    {
        QFETCH(bool, saveInSource);
        QFETCH(QString, extension);
        QFETCH(QString, format);
        QVERIFY(QFileInfo(app()->theToolPath).isExecutable());
        QVERIFY(app()->thePresets.contains(Preset));
        const QString first = makeMovie(QStringLiteral("my movies/first clip.mp4"));
        const QString second = makeMovie(QStringLiteral("plain/second.mp4"));
        const QString out = path(QStringLiteral("converted movies"));
        if (saveInSource)
            mainWindow()->cbSaveInSource()->setValue(true);
        else
            chooseOutputFolder(out);
        app()->theExtension = extension;
        queue({second, first});

        pressProcess();

        QCOMPARE(messageText(), QString());
        const QStringList outputs = saveInSource
            ? QStringList{path(QStringLiteral("my movies/first clip") + extension),
                          path(QStringLiteral("plain/second") + extension)}
            : QStringList{out + QStringLiteral("/first clip") + extension, out + QStringLiteral("/second") + extension};
        for (const QString &output : outputs) {
            QVERIFY2(Clips::formatName(output).contains(format), qPrintable(output));
            QCOMPARE(Clips::videoStreams(output), 1);
            QVERIFY(Clips::duration(output) > 0.5);
        }
        QCOMPARE(mainWindow()->FileList()->rowTexts(),
                 (QStringList{QStringLiteral("Ready : ") + first, QStringLiteral("Ready : ") + second}));
        QCOMPARE(mainWindow()->ProcInfo()->text(), QStringLiteral("Conversion has finished. 2 movies converted."));
        QVERIFY(!OpenInstance<Message>());
        QVERIFY(!app()->isProcessing);
        QVERIFY(app()->cleanList);
        QVERIFY(!QApplication::overrideCursor());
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

private:
    App *app() const { return m_app->app(); }

    QString path(const QString &relative) const { return m_work + QLatin1Char('/') + relative; }

    QString makeMovie(const QString &relative) const
    {
        const QString moviePath = path(relative);
        if (!Clips::make(moviePath))
            return {};
        return moviePath;
    }

    void chooseOutputFolder(const QString &folder)
    {
        QDir().mkpath(folder);
        mainWindow()->TextAreaOutput()->setText(folder + QLatin1Char('/'));
    }

    void queue(const QStringList &movies)
    {
        for (const QString &movie : movies)
            app()->theFiles.append(BatchEntry::queued(FolderItem(movie)));
        mainWindow()->ShowFileList(QStringLiteral("S"));
    }

    void useRecordingTool()
    {
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")),
                                                StandInTool::recordArguments(m_record) + StandInTool::writeOutput());
    }

    bool toolRan() const { return QFile::exists(m_record); }

    // The final name of a temporary output the tool was given; empty when the
    // name is no temporary of the program's.
    static QString finalNameOf(const QString &unfinished)
    {
        static const QRegularExpression tag(QStringLiteral("\\.qvt-unfinished-[a-z0-9]{10}(\\.[^./]+)$"));
        const QRegularExpressionMatch match = tag.match(unfinished);
        if (!match.hasMatch())
            return {};
        return unfinished.left(match.capturedStart()) + match.captured(1);
    }

    // Every file under `folder` by its relative path, with its bytes.
    static QMap<QString, QByteArray> filesUnder(const QString &folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            files.insert(QDir(folder).relativeFilePath(file), readFile(file));
        }
        return files;
    }

    void pressProcess()
    {
        Window1 *main = mainWindow();
        main->Toolbar11_Pressed(main->Toolbar11()->tbProcess);
    }

    QTemporaryDir m_dir;
    QString m_work;
    QString m_record;
    std::unique_ptr<TestApp> m_app;
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
