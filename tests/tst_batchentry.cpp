/*
 * Checks BatchEntry, the text form of one row of the movie list: three fields joined by "~~~". A
 * queued movie's entry holds its path, its folder ending in the separator, then the path again; a
 * movie in progress or ready becomes a prefixed label followed by two empty fields. The slots
 * check building entries, reading their label and mark, and recovering the movie name when tildes
 * in a path upset the split. The last slot checks that initFields empties both the file list and
 * the window.
 */
#include "support/TestApp.h"

#include "app/BatchEntry.h"
#include "windows/Window1.h"

#include <QDir>
#include <QTest>

class TestBatchEntry : public QObject
{
    Q_OBJECT

private slots:
    void queuedForm_data()
    {
        QTest::addColumn<QString>("movie");
        QTest::addColumn<QString>("entry");
        // The queued form is the cleaned path, its folder with a trailing slash, then the path
        // again.
        QTest::newRow("plain") << "/films/clip.mp4" << "/films/clip.mp4~~~/films/~~~/films/clip.mp4";
        QTest::newRow("blank in folder") << "/my films/a b.mov" << "/my films/a b.mov~~~/my films/~~~/my films/a b.mov";
        // The root already ends in the separator; a second one would cut the file name short.
        QTest::newRow("root folder") << "/clip.mp4" << "/clip.mp4~~~/~~~/clip.mp4";
        // The dots are resolved before any field is built, so the fields hold /films/clip.mp4 and
        // /films/.
        QTest::newRow("dots resolved") << "/films/./x/../clip.mp4" << "/films/clip.mp4~~~/films/~~~/films/clip.mp4";
    }

    void queuedForm()
    {
        QFETCH(QString, movie);
        QFETCH(QString, entry);
        TestApp app;
        QCOMPARE(BatchEntry::queued(FolderItem(movie)), entry);
        // The batch cuts the file name off field 1 by the length of field 2.
        const QStringList fields = BatchEntry::fields(entry);
        // Worked example: '/films/clip.mp4' minus the 7 characters of '/films/' leaves 'clip.mp4',
        // the name QFileInfo gives.
        QVERIFY(fields.at(0).startsWith(fields.at(1)));
        QCOMPARE(fields.at(0).mid(fields.at(1).size()), QFileInfo(movie).fileName());
    }

    void readers_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("marked");
        // The expected labels are the third field, or the first when the third is empty. The mark
        // depends only on the first field's prefix.
        QTest::newRow("queued") << "/a.mp4~~~/~~~/a.mp4" << "/a.mp4" << false;
        QTest::newRow("in progress") << "--> Processing...: /a.mp4~~~~~~" << "--> Processing...: /a.mp4" << true;
        QTest::newRow("ready") << "Ready : /a.mp4~~~~~~" << "Ready : /a.mp4" << true;
        QTest::newRow("ready in other case") << "READY : /a.mp4~~~~~~" << "READY : /a.mp4" << true;
        QTest::newRow("ready without blank") << "Ready: /a.mp4~~~~~~" << "Ready: /a.mp4" << false;
        // The arrow alone marks a row; 'Ready' needs its following blank, in any letter case.
        QTest::newRow("arrow only") << "-->x~~~/~~~" << "-->x" << true;
        QTest::newRow("empty label shows field 1") << "/a.mp4~~~/~~~" << "/a.mp4" << false;
        // Tildes inside the path split it into five pieces whose third is '/', so that is the
        // label expected.
        QTest::newRow("tildes in the path") << "/a~~~b.mp4~~~/~~~/a~~~b.mp4" << "/" << false;
    }

    void readers()
    {
        QFETCH(QString, entry);
        QFETCH(QString, label);
        QFETCH(bool, marked);
        TestApp app;
        QCOMPARE(BatchEntry::label(entry), label);
        QCOMPARE(BatchEntry::isMarked(BatchEntry::fields(entry).at(0)), marked);
    }

    void namesOneMovie_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("oneMovie");
        QTest::addColumn<QString>("name");
        // The first two rows are the only ones expected to name one movie; the rest break the form
        // by tildes, a relative folder, a folder that does not lead the path case for case, a
        // missing file name or a missing field.
        QTest::newRow("as queued") << "/films/clip.mp4~~~/films/~~~/films/clip.mp4" << true << "/films/clip.mp4";
        QTest::newRow("root folder") << "/clip.mp4~~~/~~~/clip.mp4" << true << "/clip.mp4";
        QTest::newRow("tildes in the name") << "/tl/a~~~b.mp4~~~/tl/~~~/tl/a~~~b.mp4" << false << "/tl/a~~~b.mp4";
        QTest::newRow("tildes in the folder") << "/t~~~l/a.mp4~~~/t~~~l/~~~/t~~~l/a.mp4" << false << "/t~~~l/a.mp4";
        // Splits into three fields, the wrong ones.
        QTest::newRow("a tilde ending the name") << "/tl/a~~~~/tl/~~~/tl/a~" << false << "/tl/a~";
        QTest::newRow("four tildes in the name") << "/tl/a~~~~b~~~/tl/~~~/tl/a~~~~b" << false << "/tl/a~~~~b";
        QTest::newRow("relative folder") << "films/clip.mp4~~~films/~~~films/clip.mp4" << false << "films/clip.mp4";
        QTest::newRow("folder not leading the source") << "/films/clip.mp4~~~/other/~~~/films/clip.mp4" << false
                                                       << "/films/clip.mp4";
        QTest::newRow("folder in other letter case") << "/Films/clip.mp4~~~/films/~~~/Films/clip.mp4" << false
                                                     << "/Films/clip.mp4";
        QTest::newRow("no file name") << "/films/~~~/films/~~~/films/" << false << "/films/";
        QTest::newRow("two fields") << "/films/clip.mp4~~~/films/" << false << "/films/clip.mp4";
        // movieName still yields the full path in every other row; only this one falls back to its
        // last piece, '/c'.
        QTest::newRow("unrecoverable") << "/a~~~/b/~~~/c" << false << "/c";
    }

    void namesOneMovie()
    {
        QFETCH(QString, entry);
        QFETCH(bool, oneMovie);
        QFETCH(QString, name);
        QCOMPARE(BatchEntry::namesOneMovie(BatchEntry::fields(entry)), oneMovie);
        QCOMPARE(BatchEntry::movieName(entry), name);
    }

    void stateForms()
    {
        TestApp app;
        // The prefixes are read after TestApp exists; ready and inProgress append two empty
        // fields, which fields keeps as empty strings.
        QCOMPARE(BatchEntry::ProcessingPrefix(), QStringLiteral("--> Processing...: "));
        QCOMPARE(BatchEntry::ReadyPrefix(), QStringLiteral("Ready : "));
        QCOMPARE(BatchEntry::inProgress(QStringLiteral("/a.mp4")), QStringLiteral("--> Processing...: /a.mp4~~~~~~"));
        QCOMPARE(BatchEntry::ready(QStringLiteral("/a.mp4")), QStringLiteral("Ready : /a.mp4~~~~~~"));
        QCOMPARE(BatchEntry::fields(BatchEntry::ready(QStringLiteral("/a.mp4"))),
                 (QStringList{"Ready : /a.mp4", "", ""}));
    }

    void initFieldsResets_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("A") << "A";
        QTest::newRow("N") << "N";
    }

    void initFieldsResets()
    {
        QFETCH(QString, mode);
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        // Two queued entries, shown in the list before the reset.
        app->theFiles = {QStringLiteral("/b.mp4~~~/~~~/b.mp4"), QStringLiteral("/a.mp4~~~/~~~/a.mp4")};
        main->ShowFileList(QStringLiteral("S"));
        app->cleanList = true;
        // Modes A and N must both leave the same empty state: no files, the placeholder row, one
        // full-width column, no progress text and cleanList cleared.
        app->initFields(mode);
        QVERIFY(app->theFiles.isEmpty());
        QCOMPARE(main->FileList()->rowTexts(), QStringList{QStringLiteral("Drag movies onto this window...")});
        QCOMPARE(main->FileList()->ColumnWidths(), QStringLiteral("100%"));
        QCOMPARE(main->ProcInfo()->text(), QString());
        QVERIFY(!app->cleanList);
    }
};

// The full QTEST_MAIN rather than the GUI-less form, since initFieldsResets opens a Window1.
QTEST_MAIN(TestBatchEntry)
#include "tst_batchentry.moc"
