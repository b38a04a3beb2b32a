#include "support/BatchFixture.h"
#include "support/Clips.h"
#include "support/StandInTool.h"

#include "app/BatchEntry.h"
#include "app/CommandLine.h"
#include "platform/Desktop.h"
#include "platform/Shell.h"
#include "windows/Message.h"
#include "windows/Toolbar1.h"
#include "windows/Window1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScrollBar>
#include <QTest>

using namespace BatchFixture;

// The batch run: what it converts, which lines it reports, how it drives the list.
class TestBatch : public BatchTestCase
{
    Q_OBJECT

private slots:
    // Two ways of having nothing to convert: a list with no entries, and a list whose entries are
    // all empty strings. Both rows must end the same way.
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
        // Assigned directly instead of through queue(), so the empty entries reach the batch
        // exactly as given.
        app()->theFiles = queue;
        // Captured before the run, to show that a batch with nothing to do leaves the status line
        // as it was.
        const QString status = mainWindow()->ProcInfo()->text();

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("No files processed."));
        QVERIFY(messageHasOk());
        // Besides the OK message, every piece of run state must be back at rest: status, list,
        // processing flag, cleanList, cursor, and no tool start.
        QCOMPARE(mainWindow()->ProcInfo()->text(), status);
        QCOMPARE(app()->theFiles, queue);
        QVERIFY(!app()->isProcessing);
        QVERIFY(app()->cleanList);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!toolRan());
    }

    // Entries already marked as in progress or ready, plus an empty entry, are not converted
    // again. The tool never runs, yet the finishing line counts 3, the number of entries in the
    // list.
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
                + StandInTool::writeMovie("movie"));
        const QString broken = makeMovie(QStringLiteral("films/a broken.mp4"));
        const QString good = makeMovie(QStringLiteral("films/b good.mp4"));
        const QString out = path(QStringLiteral("out"));
        chooseOutputFolder(out);
        queue({broken, good});

        pressProcess();

        // A failed movie keeps its "--> Processing...: " mark while the batch goes on to the next
        // one. Stored entries end in the "~~~~~~" separators, and the visible rows show the same
        // text without them.
        QCOMPARE(app()->theFiles, (QStringList{QStringLiteral("--> Processing...: ") + broken + QStringLiteral("~~~~~~"),
                                               QStringLiteral("Ready : ") + good + QStringLiteral("~~~~~~")}));
        QCOMPARE(mainWindow()->FileList()->rowTexts(),
                 (QStringList{QStringLiteral("--> Processing...: ") + broken, QStringLiteral("Ready : ") + good}));
        // The error report is "Error " with the exit code, then the tool's printed output, with CR
        // closing each part.
        QCOMPARE(messageText(), QStringLiteral("Error 2") + CR + QStringLiteral("cannot read the input\n") + CR);
        QVERIFY(messageHasOk());
        // One failure is enough to keep the "Conversion has finished." line from appearing, even
        // though the second movie was converted.
        QVERIFY(!mainWindow()->ProcInfo()->text().startsWith(QStringLiteral("Conversion has finished.")));
        QVERIFY(!QFile::exists(out + QStringLiteral("/a broken.m4v")));
        QCOMPARE(readFile(out + QStringLiteral("/b good.m4v")), StandInTool::movie("movie"));
        QVERIFY(!app()->isProcessing);
        QVERIFY(app()->cleanList);
    }

    void toolCannotStart()
    {
        // This file does not exist, so the process never starts. The report uses exit code -1 with
        // the start failure's text, and the entry stays marked in progress.
        app()->theToolPath = path(QStringLiteral("Resources/HandBrakeCLI"));
        const QString movie = makeMovie(QStringLiteral("films/a.mp4"));
        chooseOutputFolder(path(QStringLiteral("out")));
        queue({movie});

        pressProcess();

        QCOMPARE(messageText(), QStringLiteral("Error -1") + CR + QStringLiteral("Could not start \"")
                                    + app()->theToolPath + QStringLiteral("\": the file does not exist.") + CR);
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::inProgress(movie)});
    }

    // Crop on and off, to check that the crop option appears in the tool's arguments only when
    // automatic cropping is turned off.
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
        // The name holds command substitution, backticks, an ampersand, a semicolon and quotes.
        // The checks at the end show it reached the tool as one argument that no shell evaluated.
        const QString movie = makeMovie(QStringLiteral("my movies/$(touch pwned) a&b; 'c' `id`.mp4"));
        const QString out = path(QStringLiteral("out put"));
        chooseOutputFolder(out);
        queue({movie});

        pressProcess();

        const QString output = out + QStringLiteral("/$(touch pwned) a&b; 'c' `id`.m4v");
        // Reads back the argument lists the recording tool saved, one list per time it was
        // started.
        const QList<QStringList> runs = StandInTool::recordedRuns(m_record);
        QCOMPARE(runs.size(), 1);
        QStringList arguments = runs.first();
        // Only the output argument names the temporary, which keeps the extension.
        QCOMPARE(finalNameOf(arguments.takeLast()), output);
        // Expected order: preset, audio tracks 1 to 6, subtitles 1 to 6, "--crop 0:0:0:0" only
        // when cropping is off, the three filter-off flags, then "-i" with the movie and "-o". The
        // output value was already taken off above.
        QStringList expected = {"--preset", "Fast 1080p30", "--audio", "1,2,3,4,5,6", "--subtitle", "1,2,3,4,5,6"};
        if (!autoCrop)
            expected << "--crop" << "0:0:0:0";
        expected << "--no-comb-detect" << "--no-deinterlace" << "--no-decomb" << "-i" << movie << "-o";
        QCOMPARE(arguments, expected);
        QCOMPARE(readFile(output), StandInTool::movie("movie"));
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::ready(movie)});
        // No file named pwned may appear, either beside the movie or in the current folder. Either
        // one would mean a shell had run the $(touch pwned) part of the name.
        QVERIFY(!QFile::exists(path(QStringLiteral("my movies/pwned"))));
        QVERIFY(!QFile::exists(QStringLiteral("pwned")));
    }

    // Four ways of aiming the output at the source's own folder: saving next to sources, a
    // symbolic link to films, a "/./" step, and a doubled slash. The batch must see each as the
    // same file.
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
        // The link is made in every row, but only the "through a link" row sends output through
        // it.
        QVERIFY(QFile::link(path(QStringLiteral("films")), path(QStringLiteral("alias"))));
        const QByteArray before = readFile(movie);
        if (saveInSource)
            mainWindow()->cbSaveInSource()->setValue(true);
        else
            mainWindow()->TextAreaOutput()->setText(path(outputLabel));
        queue({movie});

        pressProcess();

        // Refused before any run: the tool never starts, the entry stays in progress and the
        // source bytes are unchanged.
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
        // queue() puts movie.m4v first although it was passed second, and stores its entry in this
        // form.
        QCOMPARE(app()->theFiles.first(), m4v + QStringLiteral("~~~") + path(QStringLiteral("films/~~~")) + m4v);

        pressProcess();

        // Both refusals are reported, in list order, one CR-terminated line each. Only other.mkv
        // is handed to the tool.
        QCOMPARE(messageText(), QStringLiteral("'") + m4v
                                    + QStringLiteral("': not converted because the output file is the same as the input file.")
                                    + CR + QStringLiteral("'") + mkv
                                    + QStringLiteral("': not converted because its output file would replace another movie in the list.")
                                    + CR);
        const QList<QStringList> runs = StandInTool::recordedRuns(m_record);
        QCOMPARE(runs.size(), 1);
        QCOMPARE(finalNameOf(runs.first().last()), path(QStringLiteral("films/other.m4v")));
        // Refused entries keep their in-progress mark, and only the converted one is marked ready.
        QCOMPARE(app()->theFiles, (QStringList{BatchEntry::inProgress(m4v), BatchEntry::inProgress(mkv),
                                               BatchEntry::ready(other)}));
    }

    void exitZeroLeavingAnOldMovie()
    {
        // A movie from an earlier run is no proof that this run wrote one.
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), "exit 0");
        const QString movie = makeMovie(QStringLiteral("films/clip.mp4"));
        const QString out = path(QStringLiteral("out"));
        // An output left by an earlier run sits under the final name before the batch starts.
        writeFile(out + QStringLiteral("/clip.m4v"), "earlier movie");
        chooseOutputFolder(out);
        queue({movie});

        pressProcess();

        // Exit code 0 is still reported as an error: "Error 0", an empty tool output between two
        // CRs, then a line naming the missing output.
        QCOMPARE(messageText(), QStringLiteral("Error 0") + CR + CR + QStringLiteral("'") + out
                                    + QStringLiteral("/clip.m4v': no output file was written.") + CR);
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::inProgress(movie)});
        // The earlier file keeps its content, so the failed run neither removed nor overwrote it.
        QCOMPARE(readFile(out + QStringLiteral("/clip.m4v")), QByteArray("earlier movie"));
    }

    // Only the text after the last dot is treated as the extension. "clip.part1.mp4" becomes
    // "clip.part1.mkv", a name without a dot gets ".mkv" appended, and ".movie" keeps its leading
    // dot as part of the base, giving ".movie.mkv".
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

        // An empty message means the single conversion reported nothing wrong.
        QCOMPARE(messageText(), QString());
        QCOMPARE(finalNameOf(StandInTool::recordedRuns(m_record).value(0).last()), out + QLatin1Char('/') + outputName);
        QCOMPARE(readFile(out + QLatin1Char('/') + outputName), StandInTool::movie("movie", QStringLiteral(".mkv")));
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::ready(movie)});
    }

    void listFollowsTheMovie()
    {
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")), StandInTool::writeOutput());
        Window1 *main = mainWindow();
        // A fixed window size, so that twenty rows need scrolling and the expected scroll
        // positions stay the same from run to run.
        main->setContentSize(609, 450);
        chooseOutputFolder(path(QStringLiteral("out")));
        QStringList movies;
        for (int i = 0; i < 20; ++i)
            movies.append(path(QStringLiteral("films/movie%1.mp4").arg(i, 2, 10, QLatin1Char('0'))));
        queue(movies);
        DesktopListBox *list = main->FileList();
        // Waits until the list can really scroll, so that starting at position 3 takes effect. The
        // first check then shows that the run scrolls back to row 0.
        QTRY_VERIFY(list->verticalScrollBar()->maximum() > 5);
        list->setScrollPosition(3);

        QMap<int, int> scrollAt; // selected row -> scroll position while it converts
        // Called during the run. The main window may be gone, and no row may be selected yet, so
        // both cases are skipped.
        const Watcher watcher([&] {
            if (Window1 *window = mainWindow()) {
                const int row = window->FileList()->SelectedRowIndex();
                if (row >= 0)
                    scrollAt[row] = window->FileList()->ScrollPosition();
            }
        });
        pressProcess();

        // Every one of the 20 rows was selected at some point during the run.
        QCOMPARE(scrollAt.keys().size(), 20);
        QCOMPARE(scrollAt.value(0), 0);
        // While early rows convert, the list never scrolls past the selected row.
        for (int row = 1; row <= 15; ++row)
            QVERIFY2(scrollAt.value(row) <= row, qPrintable(QString::number(row)));
        // From row 16 on, the expected position rises by one per row: 1, 2, 3, 4 for rows 16 to
        // 19.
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
        // The checks pin where each movie lands: the first in the chosen folder, the second beside
        // its source in B, and the third in B as well, not in C.
        QVERIFY(QFile::exists(out + QStringLiteral("/a.m4v")));
        QVERIFY(QFile::exists(path(QStringLiteral("B/b.m4v"))));
        QVERIFY(QFile::exists(path(QStringLiteral("B/c.m4v"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("C/c.m4v"))));
    }

    // A label of blanks and an empty label are stopped in different ways. The third column gives
    // the cleanList value expected afterwards, not whether the tool ran.
    void outputLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("ran");
        // The blank label yields a CR-terminated batch message and leaves cleanList set.
        QTest::newRow("blanks only") << QStringLiteral("   ") << (QStringLiteral("No folder chosen for converted movies") + CR)
                                     << true;
        // The empty label yields a prompt to choose a folder, with no CR, and leaves cleanList
        // unset.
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
        // In both rows the list entries are unchanged and the tool never starts.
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
        // Fires after 50 ms, while pressProcess() is still waiting on the first run. Start Over
        // and Process are pressed in mid-run, the list is captured, and then the flag releases the
        // tool.
        QTimer::singleShot(50, this, [&] {
            Toolbar1 *toolbar = mainWindow()->Toolbar11();
            mainWindow()->Toolbar11_Pressed(toolbar->tbStartOver);
            mainWindow()->Toolbar11_Pressed(toolbar->tbProcess);
            duringRun = app()->theFiles;
            // Without this file the tool would keep polling and pressProcess() would never return.
            writeFile(flag, "");
        });
        pressProcess();

        QCOMPARE(duringRun, QStringList{BatchEntry::inProgress(movie)});
        // Neither toolbar press during the run started a second conversion or changed the list.
        QCOMPARE(StandInTool::recordedRuns(m_record).size(), 1);
        QCOMPARE(app()->theFiles, QStringList{BatchEntry::ready(movie)});
    }

    // The configured tool, converting into an MP4 container with .m4v and into Matroska with .mkv,
    // both next to the sources and into a chosen folder.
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
        // A missing tool or preset fails here, before the batch runs.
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
        // Queued second first, yet the rows below list the first movie first.
        queue({second, first});

        pressProcess();

        QCOMPARE(messageText(), QString());
        const QStringList outputs = saveInSource
            ? QStringList{path(QStringLiteral("my movies/first clip") + extension),
                          path(QStringLiteral("plain/second") + extension)}
            : QStringList{out + QStringLiteral("/first clip") + extension, out + QStringLiteral("/second") + extension};
        for (const QString &output : outputs) {
            // Each output is probed: the container name must contain the expected format, there
            // must be exactly one video stream, and the duration must exceed half a second.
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
};

// QTEST_MAIN builds the application and runs every private slot, each _data slot supplying rows to
// its test.
QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
