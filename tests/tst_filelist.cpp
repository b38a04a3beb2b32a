/*
 * Drives Window1's queue view, its preset chooser and its container chooser through a started
 * TestApp. Each test sets the app's lists directly, then reads back rows, status text, column
 * widths and window width. Queue entries are strings split by "~~~"; ShowFileList turns them into
 * rows. Mode S also sorts the app's list in place, while mode N keeps its order and may redraw
 * only the rows that changed. Each test starts its own app, so no state carries over.
 */
#include "support/TestApp.h"

#include "windows/Window1.h"

#include <QTest>

class TestFileList : public QObject
{
    Q_OBJECT

private:
    // start() must come first; OpenInstance then finds the window that the start opened.
    Window1 *mainWindow(TestApp &app)
    {
        app.start();
        return OpenInstance<Window1>();
    }

    // What the view shows in each row.
    static QStringList shownRows(DesktopListBox *list)
    {
        // Reads the model's display role, which is what the view paints, as a check beside
        // rowTexts.
        QStringList rows;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            rows.append(list->model()->index(row, 0).data(Qt::DisplayRole).toString());
        return rows;
    }

private slots:
    void emptyQueue_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("N") << "N";
        QTest::newRow("S") << "S";
    }

    void emptyQueue()
    {
        QFETCH(QString, mode);
        TestApp app;
        Window1 *main = mainWindow(app);
        main->ProcInfo()->setText(QStringLiteral("old"));
        // An empty queue shows one placeholder row in either mode, blanks the status and sets a
        // single column of full width.
        main->ShowFileList(mode);
        QCOMPARE(main->FileList()->rowTexts(), QStringList{QStringLiteral("Drag video files onto this window...")});
        QCOMPARE(main->ProcInfo()->text(), QString());
        QCOMPARE(main->FileList()->ColumnWidths(), QStringLiteral("100%"));
    }

    void sortsTheQueueItself()
    {
        TestApp app;
        Window1 *main = mainWindow(app);
        app->theFiles = {QStringLiteral("/b.mp4~~~/~~~/b.mp4"), QStringLiteral("/C.mp4~~~/~~~/C.mp4"),
                         QStringLiteral("/a.mp4~~~/~~~/a.mp4")};
        // Mode S sorts theFiles itself, ignoring letter case, so /C comes after /b; each row shows
        // the entry's third "~~~" field.
        main->ShowFileList(QStringLiteral("S"));
        QCOMPARE(app->theFiles, (QStringList{"/a.mp4~~~/~~~/a.mp4", "/b.mp4~~~/~~~/b.mp4", "/C.mp4~~~/~~~/C.mp4"}));
        QCOMPARE(main->FileList()->rowTexts(), (QStringList{"/a.mp4", "/b.mp4", "/C.mp4"}));
        QCOMPARE(main->ProcInfo()->text(), QStringLiteral("Number of files read : 3"));
        QCOMPARE(main->FileList()->ColumnWidths(), QString());
    }

    void keepsTheOrderWithN()
    {
        TestApp app;
        Window1 *main = mainWindow(app);
        app->theFiles = {QStringLiteral("/b.mp4~~~/~~~/b.mp4"), QStringLiteral("/a.mp4~~~/~~~/a.mp4")};
        main->ShowFileList(QStringLiteral("N"));
        QCOMPARE(main->FileList()->rowTexts(), (QStringList{"/b.mp4", "/a.mp4"}));
        // The third field of this entry is empty, so the row shows the text before the tildes, in
        // the same place.
        app->theFiles[0] = QStringLiteral("--> Processing...: /b.mp4~~~~~~");
        main->ShowFileList(QStringLiteral("N"));
        QCOMPARE(main->FileList()->rowTexts(), (QStringList{"--> Processing...: /b.mp4", "/a.mp4"}));
        app->theFiles.removeFirst();
        main->ShowFileList(QStringLiteral("N"));
        QCOMPARE(main->FileList()->rowTexts(), (QStringList{"/a.mp4"}));
        QCOMPARE(main->ProcInfo()->text(), QStringLiteral("Number of files read : 1"));
    }

    // Redrawing only what changed must look exactly like a full rebuild.
    void incrementalRedrawMatchesAFullOne()
    {
        TestApp app;
        Window1 *main = mainWindow(app);
        // Entries m00 to m49; the zero padding means sorting in mode S keeps this order.
        for (int i = 0; i < 50; ++i)
            app->theFiles.append(QStringLiteral("/m%1.mp4~~~/~~~/m%1.mp4").arg(i, 2, 10, QLatin1Char('0')));
        main->ShowFileList(QStringLiteral("S"));
        // One label grows past the list's width, so the column width follows the labels too.
        for (int i = 0; i < 50; i += 7) {
            // Rows 0, 7, and so on to 49 (eight rows) become Ready entries, with a redraw after
            // each; the 120-character name in row 42 makes a label long enough to set an explicit
            // column width.
            const QString name = i == 42 ? QString(120, u'x') : QStringLiteral("m%1").arg(i, 2, 10, QLatin1Char('0'));
            app->theFiles[i] = QStringLiteral("Ready : /%1.mp4~~~~~~").arg(name);
            main->ShowFileList(QStringLiteral("N"));
        }
        QVERIFY(!main->FileList()->ColumnWidths().isEmpty());
        QStringList expected;
        for (const QString &entry : std::as_const(app->theFiles))
            expected.append(entry.startsWith(QLatin1String("Ready")) ? entry.chopped(6) : entry.section(QStringLiteral("~~~"), 2, 2));
        DesktopListBox *list = main->FileList();
        QCOMPARE(list->rowTexts(), expected);
        const QStringList incremental = shownRows(list);
        const QString incrementalWidths = list->ColumnWidths();
        const QString incrementalStatus = main->ProcInfo()->text();

        // Rows the list did not draw itself make the next redraw a full rebuild.
        list->RemoveAllRows();
        main->ShowFileList(QStringLiteral("N"));
        QCOMPARE(list->rowTexts(), expected);
        // The full rebuild must match what the incremental redraws painted, down to widths and
        // status text.
        QCOMPARE(shownRows(list), incremental);
        QCOMPARE(list->ColumnWidths(), incrementalWidths);
        QCOMPARE(main->ProcInfo()->text(), incrementalStatus);
    }

    void widensForLongLabels_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("columnWidths");
        QTest::addColumn<int>("width");
        // From 88 characters the column is seven per character (88 gives 616, 100 gives 700), and
        // the window is 44 wider than the column. At 87 characters no width is set and the window
        // stays 609 wide.
        QTest::newRow("100 characters") << 100 << "700" << 744;
        QTest::newRow("87 characters") << 87 << "" << 609;
        QTest::newRow("88 characters") << 88 << "616" << 660;
    }

    void widensForLongLabels()
    {
        QFETCH(int, length);
        QFETCH(QString, columnWidths);
        QFETCH(int, width);
        TestApp app;
        Window1 *main = mainWindow(app);
        const QString path = QStringLiteral("/") + QString(length - 5, u'x') + QStringLiteral(".mp4");
        QCOMPARE(path.size(), length);
        app->theFiles = {path + QStringLiteral("~~~/~~~") + path};
        main->ShowFileList(QStringLiteral("S"));
        QCOMPARE(main->FileList()->ColumnWidths(), columnWidths);
        QCOMPARE(main->Width(), width);
    }

    void neverWiderThanTheScreen()
    {
        TestApp app;
        Window1 *main = mainWindow(app);
        const QString path = QStringLiteral("/") + QString(3000, u'x') + QStringLiteral(".mp4");
        app->theFiles = {path + QStringLiteral("~~~/~~~") + path};
        main->ShowFileList(QStringLiteral("S"));
        // A 3005-character path gives a column of 7 × 3005 = 21035, yet the window is held within
        // the screen's available width and stays at least 609 wide.
        QCOMPARE(main->FileList()->ColumnWidths(), QString::number(7 * path.size()));
        QVERIFY(main->frameGeometry().width() <= main->screen()->availableGeometry().width());
        QVERIFY(main->Width() >= 609);
    }

    void presetChooser_data()
    {
        QTest::addColumn<QStringList>("presets");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("stored");
        // Empty entries become separators. An unknown name falls back to row 0 and stores "A", and
        // a match in another letter case stores the list's spelling. With no presets nothing is
        // selected (-1) and the stored name is kept.
        QTest::newRow("restored name") << QStringList{"A", "", "B"} << "B" << 2 << "B";
        QTest::newRow("unknown name") << QStringList{"A", "", "B"} << "C" << 0 << "A";
        QTest::newRow("other letter case") << QStringList{"A", "", "B"} << "b" << 2 << "B";
        QTest::newRow("no presets") << QStringList{} << "C" << -1 << "C";
    }

    void presetChooser()
    {
        QFETCH(QStringList, presets);
        QFETCH(QString, chosen);
        QFETCH(int, row);
        QFETCH(QString, stored);
        TestApp app;
        Window1 *main = mainWindow(app);
        app->thePresets = presets;
        app->thePreset = chosen;
        main->buildPopSetPreset();
        DesktopPopupMenu *chooser = main->PopupMenuPreset();
        QCOMPARE(chooser->RowCount(), int(presets.size()));
        QCOMPARE(chooser->SelectedRowIndex(), row);
        QCOMPARE(app->thePreset, stored);
        if (presets.size() == 3)
            QVERIFY(chooser->isSeparator(1));
    }

    void choosingARowStoresItsEntry()
    {
        TestApp app;
        Window1 *main = mainWindow(app);
        app->thePresets = {QStringLiteral("A"), QString(), QStringLiteral("B")};
        app->thePreset = QStringLiteral("A");
        main->buildPopSetPreset();
        // Selecting a row writes its entry back to the app; in the container chooser, row 3 is
        // .webm.
        main->PopupMenuPreset()->setSelectedRowIndex(2);
        QCOMPARE(app->thePreset, QStringLiteral("B"));
        main->PopupMenuEXT()->setSelectedRowIndex(3);
        QCOMPARE(app->theExtension, QStringLiteral(".webm"));
    }

    void containerChooserStartsAtTheFirst()
    {
        TestApp app;
        Window1 *main = mainWindow(app);
        app->theExtension = QStringLiteral(".mkv");
        main->buildPopExtensions();
        DesktopPopupMenu *chooser = main->PopupMenuEXT();
        QCOMPARE(chooser->RowCount(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(chooser->itemText(i), app->theExtensions.at(i));
        // Row 0 is selected whatever theExtension held, and .mkv is overwritten with .m4v.
        QCOMPARE(chooser->SelectedRowIndex(), 0);
        QCOMPARE(app->theExtension, QStringLiteral(".m4v"));
    }
};

QTEST_MAIN(TestFileList)
#include "tst_filelist.moc"
