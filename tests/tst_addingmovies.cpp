/*
 * Tests every way movies enter the queue: the Add files and Add a folder menu actions,
 * open-documents requests, drops on the main window and file arguments at start. It also tests
 * removal by key, the output-folder button and the Process check. Each test builds a fresh TestApp
 * and makes files in one temporary folder, which init clears. File dialogs are answered through
 * setDialogResponderForTesting: its callback records the dialog asked for and returns the chosen
 * paths, or nothing for a cancel. Queue entries are compared with entryFor; the window's list and
 * info line show what the user sees.
 */
#include "support/TestApp.h"

#include "app/AddingMovies.h"
#include "platform/FileDialogs.h"
#include "platform/FileTypeRegistry.h"
#include "platform/StandardFolders.h"
#include "platform/UnfinishedFile.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The queue entry for a file: the path, "~~~", its folder with a trailing slash, "~~~", then the
// path again. "/m/a.mp4" gives "/m/a.mp4~~~/m/~~~/m/a.mp4".
QString entryFor(const QString &path)
{
    return path + QStringLiteral("~~~") + QFileInfo(path).absolutePath() + QStringLiteral("/~~~") + path;
}

// The caller owns the returned object. The helpers below hold it in a unique_ptr for as long as
// the events that point at it exist.
QMimeData *urlsOf(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}
} // namespace

class TestAddingMovies : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A name ending in '/' makes a folder; any other name makes a file holding "data", with
    // writeFile creating parent folders. cleanPath drops a folder's trailing slash, so "sub.mp4/"
    // returns a path ending in sub.mp4.
    QString make(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        if (name.endsWith(u'/'))
            QDir().mkpath(path);
        else
            writeFile(path, "data");
        return QDir::cleanPath(path);
    }

    // Sends only the enter event and reports whether the window accepted it. dragEnter tests the
    // refusal rule this way, without dropping anything.
    bool dragEnterAccepted(Window1 *main, const QStringList &paths)
    {
        std::unique_ptr<QMimeData> mime(urlsOf(paths));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        return enter.isAccepted();
    }

    // A drop as the desktop delivers it: enter, move, drop.
    void drop(Window1 *main, const QStringList &paths)
    {
        std::unique_ptr<QMimeData> mime(urlsOf(paths));
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &enter);
        QDragMoveEvent move(QPoint(52, 52), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &move);
        // All three events go through sendEvent, which delivers them at once, so the queue has
        // already changed when drop returns.
        QDropEvent event(QPointF(52, 52), Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(main, &event);
    }

private slots:
    // Empties the shared temporary folder before each test, so files left by an earlier test never
    // turn up in a folder scan.
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // The extension is matched without regard to case. mkv, webm and a name with no extension get
    // no type.
    void typeOfAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::newRow("mp4") << "clip.mp4" << "video/mp4";
        QTest::newRow("upper case") << "clip.MOV" << "video/quicktime";
        QTest::newRow("avi: first type listing it") << "clip.avi" << "video/avi";
        QTest::newRow("mpg") << "clip.mpg" << "video/mpeg";
        QTest::newRow("flv") << "clip.flv" << "video/Flash";
        QTest::newRow("mkv") << "clip.mkv" << "";
        QTest::newRow("webm") << "clip.webm" << "";
        QTest::newRow("no extension") << "clip" << "";
    }

    void typeOfAFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, type);
        TestApp app;
        QCOMPARE(FolderItem(make(name)).Type(), type);
    }

    // Only the text after the last dot counts: a.txt.wm is accepted, but a.wm.txt is not. A name
    // with no dot, or one ending in a dot, is refused. A folder named like a movie is accepted.
    void acceptRule_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("clip.mp4") << "clip.mp4" << true;
        QTest::newRow("clip.MOV by its type") << "clip.MOV" << true;
        QTest::newRow("clip.mkv") << "clip.mkv" << false;
        QTest::newRow("clip.webm") << "clip.webm" << false;
        QTest::newRow("readme.txt") << "readme.txt" << false;
        QTest::newRow("a.wm.txt") << "a.wm.txt" << false;
        QTest::newRow("a.txt.wm") << "a.txt.wm" << true;
        QTest::newRow("notes.s") << "notes.s" << true;
        QTest::newRow("no dot") << "README" << false;
        QTest::newRow("ends in a dot") << "clip." << false;
        QTest::newRow("folder named like a movie") << "sub.mp4/" << true;
    }

    void acceptRule()
    {
        QFETCH(QString, name);
        QFETCH(bool, accepted);
        TestApp app;
        QCOMPARE(AddingMovies::accepts(FolderItem(make(name))), accepted);
    }

    // Only accepted direct children are taken: c.mkv, readme.txt, the folder deeper and
    // deeper/inside.mp4 are left out. The expected order (a.MOV, then b.mp4) is not the order the
    // files were made in.
    void addFolderTakesAcceptedDirectChildren()
    {
        TestApp app;
        app.start();
        const QString mp4 = make(QStringLiteral("b.mp4"));
        const QString mov = make(QStringLiteral("a.MOV"));
        make(QStringLiteral("c.mkv"));
        make(QStringLiteral("readme.txt"));
        make(QStringLiteral("deeper/"));
        make(QStringLiteral("deeper/inside.mp4"));
        FolderItemDialog asked;
        setDialogResponderForTesting([&](const FolderItemDialog &dialog) {
            asked = dialog;
            // The responder chooses the temporary folder itself, as the user would in the folder
            // dialog.
            return std::optional<QStringList>(QStringList{m_dir.path()});
        });
        QVERIFY(!app->_FileOpenFolder_Action());
        QCOMPARE(asked.kind, FolderItemDialog::Kind::SelectFolder);
        QCOMPARE(asked.ActionButtonCaption, QStringLiteral("Select Folder"));
        QCOMPARE(asked.CancelButtonCaption, QStringLiteral("Cancel"));
        QCOMPARE(asked.Title, QStringLiteral("Select a Folder with Movie Files"));
        QCOMPARE(asked.PromptText, QStringLiteral("Select a Folder with Movie Files"));
        QCOMPARE(asked.InitialFolder.NativePath(), SpecialFolder::Documents().NativePath());
        QCOMPARE(app->theFiles, (QStringList{entryFor(mov), entryFor(mp4)}));
        // The info line counts the two accepted files.
        QCOMPARE(OpenInstance<Window1>()->ProcInfo()->text(), QStringLiteral("Number of files read : 2"));
    }

    // Files chosen in the dialog are queued without the accept rule: z.txt is taken, and a file
    // chosen twice is queued twice. The expected order differs from the order chosen.
    void addFilesTakesTheChosenFilesUntested()
    {
        TestApp app;
        app.start();
        const QString text = make(QStringLiteral("z.txt"));
        const QString movie = make(QStringLiteral("a.mp4"));
        FolderItemDialog asked;
        setDialogResponderForTesting([&](const FolderItemDialog &dialog) {
            asked = dialog;
            return std::optional<QStringList>(QStringList{text, movie, movie});
        });
        QVERIFY(!app->_FileOpenFile_Action());
        QCOMPARE(asked.kind, FolderItemDialog::Kind::OpenFile);
        QCOMPARE(asked.ActionButtonCaption, QStringLiteral("Add selected files"));
        QCOMPARE(asked.Title, QStringLiteral("Select one or more movie files"));
        QCOMPARE(asked.PromptText, QStringLiteral("Select one or more movie files"));
        QVERIFY(asked.AllowMultipleSelections);
        // The filter's size is fixed here, so any change to the types offered shows up. The
        // pattern lookup confirms .mov is offered and .mkv is not.
        QCOMPARE(asked.Filter.size(), 271);
        QVERIFY(FileTypeRegistry::patternsFor(asked.Filter).contains(QStringLiteral("*.mov")));
        QVERIFY(!FileTypeRegistry::patternsFor(asked.Filter).contains(QStringLiteral("*.mkv")));
        QCOMPARE(app->theFiles, (QStringList{entryFor(movie), entryFor(movie), entryFor(text)}));
    }

    // An empty optional stands for a cancel. Both actions must then leave the queue, the info line
    // and the placeholder row as they were.
    void cancelledDialogsChangeNothing()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        main->ProcInfo()->setText(QStringLiteral("kept"));
        setDialogResponderForTesting([](const FolderItemDialog &) { return std::optional<QStringList>(); });
        QVERIFY(!app->_FileOpenFile_Action());
        QVERIFY(!app->_FileOpenFolder_Action());
        QVERIFY(app->theFiles.isEmpty());
        QCOMPARE(main->ProcInfo()->text(), QStringLiteral("kept"));
        QCOMPARE(main->FileList()->rowTexts(), QStringList{QStringLiteral("Drag movies onto this window...")});
    }

    // cleanList marks a queue left by a finished batch. A menu addition appends to that queue and
    // leaves the flag set, unlike a drop.
    void menuAdditionsAppendToAFinishedQueue()
    {
        TestApp app;
        app.start();
        const QString movie = make(QStringLiteral("new.mp4"));
        app->theFiles = {QStringLiteral("Ready : /old.mp4~~~~~~")};
        app->cleanList = true;
        setDialogResponderForTesting([&](const FolderItemDialog &) { return std::optional<QStringList>(QStringList{movie}); });
        app->_FileOpenFile_Action();
        QCOMPARE(app->theFiles.size(), 2);
        QVERIFY(app->cleanList);
    }

    // While isProcessing is set, neither menu action opens a dialog, the open-documents request
    // reports it was not handled, and a drop adds nothing.
    void nothingIsAddedWhileABatchRuns()
    {
        TestApp app;
        app.start();
        const QString movie = make(QStringLiteral("new.mp4"));
        int asked = 0;
        setDialogResponderForTesting([&](const FolderItemDialog &) {
            ++asked;
            return std::optional<QStringList>(QStringList{movie});
        });
        app->isProcessing = true;
        app->_FileOpenFile_Action();
        app->_FileOpenFolder_Action();
        QCOMPARE(asked, 0);
        QVERIFY(!app->Event_AppleEventReceived(AppleEvent::openDocuments({movie}), QStringLiteral("aevt"),
                                               QStringLiteral("odoc")));
        drop(OpenInstance<Window1>(), {movie});
        QVERIFY(app->theFiles.isEmpty());
        app->isProcessing = false;
    }

    // A hidden movie is a direct child like any other: the accept rule decides.
    void hiddenChildrenAreTaken_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Add a folder...") << "menu";
        QTest::newRow("open-documents request") << "open";
        QTest::newRow("drop") << "drop";
    }

    void hiddenChildrenAreTaken()
    {
        QFETCH(QString, way);
        TestApp app;
        app.start();
        make(QStringLiteral("movies/"));
        const QString hidden = make(QStringLiteral("movies/.hidden.mp4"));
        const QString visible = make(QStringLiteral("movies/visible.mp4"));
        // This file is refused by the accept rule like any .txt; being hidden plays no part.
        make(QStringLiteral("movies/.hidden.txt"));
        const QString folder = m_dir.filePath(QStringLiteral("movies"));
        if (way == QLatin1String("menu")) {
            setDialogResponderForTesting([&](const FolderItemDialog &) {
                return std::optional<QStringList>(QStringList{folder});
            });
            app->_FileOpenFolder_Action();
        } else if (way == QLatin1String("open")) {
            AppleEvent event{QStringLiteral("aevt"), QStringLiteral("odoc"), QStringList{folder}};
            QVERIFY(app->Event_AppleEventReceived(event, event.eventClass, event.eventID));
        } else {
            drop(OpenInstance<Window1>(), {folder});
        }
        // Both movies are queued, the hidden one listed first.
        QCOMPARE(app->theFiles, (QStringList{entryFor(hidden), entryFor(visible)}));
    }

    // The marker counts only as the lower-case tag with its leading dot, followed by exactly ten
    // lower-case letters or digits and at most one final extension, at the very end of the name.
    void unfinishedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("unfinished");
        QTest::newRow("as a run makes it") << "movie.qvt-unfinished-k3j9x0q2mz.m4v" << true;
        QTest::newRow("digits only") << "movie.qvt-unfinished-0123456789.mp4" << true;
        QTest::newRow("base cut away for length") << ".qvt-unfinished-abcdefghij.webm" << true;
        QTest::newRow("final name without extension") << "movie.qvt-unfinished-abcdefghij" << true;
        QTest::newRow("a word of the user's") << "holiday.qvt-unfinished-notes.mp4" << false;
        QTest::newRow("nine letters") << "movie.qvt-unfinished-abcdefghi.mp4" << false;
        QTest::newRow("eleven letters") << "movie.qvt-unfinished-abcdefghijk.mp4" << false;
        QTest::newRow("capital letters") << "movie.qvt-unfinished-ABCDEFGHIJ.mp4" << false;
        QTest::newRow("other sign") << "movie.qvt-unfinished-abcdefghi_.mp4" << false;
        QTest::newRow("capital tag") << "movie.QVT-UNFINISHED-abcdefghij.mp4" << false;
        QTest::newRow("tag without its dot") << "movie-qvt-unfinished-abcdefghij.mp4" << false;
        QTest::newRow("not at the end") << "movie.qvt-unfinished-abcdefghij.m4v.mp4" << false;
        QTest::newRow("plain movie") << "movie.mp4" << false;
    }

    void unfinishedNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, unfinished);
        QCOMPARE(UnfinishedFile::isUnfinishedName(name), unfinished);
    }

    // A name made by UnfinishedFile::create must pass its own check, so the maker and the check
    // cannot drift apart.
    void unfinishedFileOfARunIsKnown()
    {
        UnfinishedFile made(m_dir.filePath(QStringLiteral("movie.m4v")));
        QString why;
        QVERIFY2(made.create(&why), qPrintable(why));
        QVERIFY2(UnfinishedFile::isUnfinishedName(QFileInfo(made.madeAs()).fileName()), qPrintable(made.madeAs()));
    }

    // What a run killed outright left beside its final name is not queued, by
    // any way of adding; a user's file that only looks a little like it is.
    void unfinishedFilesAreLeftOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("wholeFolder");
        // Add files can only pick files and Add a folder only a folder, so each makes one row;
        // drop and open-documents make both.
        for (const char *way : {"Add files...", "Add a folder...", "drop", "open-documents request"}) {
            if (qstrcmp(way, "Add a folder...") != 0)
                QTest::addRow("%s, the files", way) << QString::fromLatin1(way) << false;
            if (qstrcmp(way, "Add files...") != 0)
                QTest::addRow("%s, their folder", way) << QString::fromLatin1(way) << true;
        }
    }

    void unfinishedFilesAreLeftOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, wholeFolder);
        TestApp app;
        app.start();
        make(QStringLiteral("movies/"));
        const QString movie = make(QStringLiteral("movies/movie.mp4"));
        const QString leftOver = make(QStringLiteral("movies/movie.qvt-unfinished-k3j9x0q2mz.mp4"));
        const QString users = make(QStringLiteral("movies/holiday.qvt-unfinished-notes.mp4"));
        // Either the movies folder itself, or the three files inside it given one by one.
        const QStringList added = wholeFolder ? QStringList{m_dir.filePath(QStringLiteral("movies"))}
                                              : QStringList{movie, leftOver, users};
        setDialogResponderForTesting([&](const FolderItemDialog &) { return std::optional<QStringList>(added); });
        if (way == QLatin1String("Add files..."))
            app->_FileOpenFile_Action();
        else if (way == QLatin1String("Add a folder..."))
            app->_FileOpenFolder_Action();
        else if (way == QLatin1String("drop"))
            drop(OpenInstance<Window1>(), added);
        else
            QVERIFY(app->Event_AppleEventReceived(AppleEvent::openDocuments(added), QStringLiteral("aevt"),
                                                  QStringLiteral("odoc")));
        // The run's leftover is kept out by every way of adding. The user's file does not fit the
        // ten-character tag, so it stays, listed before movie.mp4.
        QCOMPARE(app->theFiles, (QStringList{entryFor(users), entryFor(movie)}));
    }

    // Rows: class aevt with id odoc is handled; after a batch, the old entry goes and only the new
    // ones are kept. Another class is not handled, yet it still empties a finished queue. Another
    // id leaves the queue as it was. A request with no list is handled and adds nothing.
    void openDocuments_data()
    {
        QTest::addColumn<QString>("eventClass");
        QTest::addColumn<QString>("eventID");
        QTest::addColumn<bool>("withList");
        QTest::addColumn<bool>("afterBatch");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("queued");
        QTest::newRow("folder and text file") << "aevt" << "odoc" << true << false << true << 3;
        QTest::newRow("after a batch: fresh queue") << "aevt" << "odoc" << true << true << true << 2;
        QTest::newRow("foreign class after a batch empties") << "misc" << "odoc" << true << true << false << 0;
        QTest::newRow("foreign id keeps the queue") << "aevt" << "quit" << true << false << false << 1;
        QTest::newRow("no list") << "aevt" << "odoc" << false << false << true << 1;
    }

    void openDocuments()
    {
        QFETCH(QString, eventClass);
        QFETCH(QString, eventID);
        QFETCH(bool, withList);
        QFETCH(bool, afterBatch);
        QFETCH(bool, handled);
        QFETCH(int, queued);
        TestApp app;
        app.start();
        make(QStringLiteral("movies/"));
        const QString movie = make(QStringLiteral("movies/a.mp4"));
        make(QStringLiteral("movies/b.mkv"));
        const QString text = make(QStringLiteral("notes.txt"));
        app->theFiles = {QStringLiteral("Ready : /old.mp4~~~~~~")};
        app->cleanList = afterBatch;
        AppleEvent event{eventClass, eventID, std::nullopt};
        if (withList)
            event.documents = QStringList{m_dir.filePath(QStringLiteral("movies")), text,
                                          m_dir.filePath(QStringLiteral("gone.mp4"))};
        QCOMPARE(app->Event_AppleEventReceived(event, eventClass, eventID), handled);
        QCOMPARE(app->theFiles.size(), queued);
        if (queued == 3 || queued == 2) {
            QVERIFY(app->theFiles.contains(entryFor(movie)));
            QVERIFY(app->theFiles.contains(entryFor(text)));
        }
    }

    void startedWithFileArguments()
    {
        TestApp app;
        const QString movie = make(QStringLiteral("a.mp4"));
        const QString other = make(QStringLiteral("b.avi"));
        // Arguments are passed as other, movie, but the queue and the list show movie first.
        app.start({other, movie});
        QCOMPARE(app->theFiles, (QStringList{entryFor(movie), entryFor(other)}));
        // Each row shows only the plain path, in the same order as the queue.
        QCOMPARE(OpenInstance<Window1>()->FileList()->rowTexts(), (QStringList{movie, other}));
    }

    // A folder lets the drag in even beside a refused mkv; a single refused file does not.
    void dragEnter_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("mp4") << QStringList{"a.mp4"} << true;
        QTest::newRow("mkv refused") << QStringList{"a.mkv"} << false;
        QTest::newRow("webm refused") << QStringList{"a.webm"} << false;
        QTest::newRow("text refused") << QStringList{"a.txt"} << false;
        QTest::newRow("folder") << QStringList{"dir/"} << true;
        QTest::newRow("mkv with a folder") << QStringList{"a.mkv", "dir/"} << true;
    }

    void dragEnter()
    {
        QFETCH(QStringList, names);
        QFETCH(bool, accepted);
        TestApp app;
        app.start();
        QStringList paths;
        for (const QString &name : names)
            paths.append(make(name));
        QCOMPARE(dragEnterAccepted(OpenInstance<Window1>(), paths), accepted);
    }

    // From the folder, only accepted direct children come in: a.avi, not b.mkv or sub/c.mp4. y.mkv
    // dropped on its own is refused, unlike a file chosen through Add files. single, dropped
    // twice, is queued twice.
    void dropFilesAndAFolderTogether()
    {
        TestApp app;
        app.start();
        const QString single = make(QStringLiteral("z.mov"));
        make(QStringLiteral("dir/"));
        const QString inside = make(QStringLiteral("dir/a.avi"));
        make(QStringLiteral("dir/b.mkv"));
        make(QStringLiteral("dir/sub/"));
        make(QStringLiteral("dir/sub/c.mp4"));
        const QString refused = make(QStringLiteral("y.mkv"));
        drop(OpenInstance<Window1>(), {single, m_dir.filePath(QStringLiteral("dir")), refused, single});
        QCOMPARE(app->theFiles, (QStringList{entryFor(inside), entryFor(single), entryFor(single)}));
        QCOMPARE(OpenInstance<Window1>()->FileList()->rowTexts(), (QStringList{inside, single, single}));
    }

    // A drop after a batch replaces the finished queue and clears cleanList, unlike a menu
    // addition.
    void dropAfterABatchStartsAFreshQueue()
    {
        TestApp app;
        app.start();
        const QString movie = make(QStringLiteral("a.mp4"));
        app->theFiles = {QStringLiteral("Ready : /old.mp4~~~~~~")};
        app->cleanList = true;
        drop(OpenInstance<Window1>(), {movie});
        QCOMPARE(app->theFiles, QStringList{entryFor(movie)});
        QVERIFY(!app->cleanList);
    }

    // The folder holds nothing accepted, so the queue ends empty. The list then shows a
    // placeholder text different from the one shown at start.
    void emptyFolderDropAfterABatchShowsTheOtherPlaceholder()
    {
        TestApp app;
        app.start();
        make(QStringLiteral("empty/"));
        make(QStringLiteral("empty/x.mkv"));
        app->theFiles = {QStringLiteral("Ready : /old.mp4~~~~~~")};
        app->cleanList = true;
        drop(OpenInstance<Window1>(), {m_dir.filePath(QStringLiteral("empty"))});
        QVERIFY(app->theFiles.isEmpty());
        QCOMPARE(OpenInstance<Window1>()->FileList()->rowTexts(),
                 QStringList{QStringLiteral("Drag video files onto this window...")});
    }

    void deleteKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Delete") << int(Qt::Key_Delete);
        QTest::newRow("Backspace") << int(Qt::Key_Backspace);
    }

    // Both keys remove every selected row, here rows 0 and 2, from the queue and the list; the
    // info line then recounts.
    void deleteKeys()
    {
        QFETCH(int, key);
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        // Each row shows the last field of its entry, as the expected row texts below show.
        app->theFiles = {QStringLiteral("/0.mp4~~~/~~~/0.mp4"), QStringLiteral("/1.mp4~~~/~~~/1.mp4"),
                         QStringLiteral("/2.mp4~~~/~~~/2.mp4"), QStringLiteral("/3.mp4~~~/~~~/3.mp4")};
        main->ShowFileList(QStringLiteral("S"));
        DesktopListBox *list = main->FileList();
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->select(list->model()->index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(list, Qt::Key(key));
        QCOMPARE(app->theFiles, (QStringList{"/1.mp4~~~/~~~/1.mp4", "/3.mp4~~~/~~~/3.mp4"}));
        QCOMPARE(list->rowTexts(), (QStringList{"/1.mp4", "/3.mp4"}));
        QCOMPARE(main->ProcInfo()->text(), QStringLiteral("Number of files read : 2"));
    }

    void keysThatChangeNothing()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        DesktopListBox *list = main->FileList();
        // A key on the empty list clears its selection.
        list->setSelectedRowIndex(0);
        // QChar(127) is Delete and QChar(8) Backspace, as the handler receives them. It returns
        // true only when it removes something.
        QVERIFY(!main->FileList_KeyDown(QString(QChar(127))));
        QCOMPARE(list->SelectedRowCount(), 0);

        app->theFiles = {QStringLiteral("/0.mp4~~~/~~~/0.mp4"), QStringLiteral("/1.mp4~~~/~~~/1.mp4")};
        main->ShowFileList(QStringLiteral("S"));
        // No row is selected, so Delete removes nothing.
        QVERIFY(!main->FileList_KeyDown(QString(QChar(127))));
        QCOMPARE(app->theFiles.size(), 2);
        list->setSelectedRowIndex(1);
        // A letter key removes nothing, even with a row selected.
        QVERIFY(!main->FileList_KeyDown(QStringLiteral("a")));
        QCOMPARE(app->theFiles.size(), 2);
        // While a batch runs, the queue stays as it is.
        app->isProcessing = true;
        main->FileList_KeyDown(QString(QChar(8)));
        QCOMPARE(app->theFiles.size(), 2);
        app->isProcessing = false;
        // Row 1 is still selected, so Backspace removes /1.mp4.
        QVERIFY(main->FileList_KeyDown(QString(QChar(8))));
        QCOMPARE(app->theFiles, QStringList{QStringLiteral("/0.mp4~~~/~~~/0.mp4")});
    }

    // The chosen folder is shown cleaned, with a trailing slash; "/" already ends in one and is
    // shown as it is. Ticking save-in-source disables the button and clears the field. Unticking
    // it enables the button again but does not bring the folder back.
    void outputFolderAndSaveInSource()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        FolderItemDialog asked;
        QString answer = m_dir.path();
        setDialogResponderForTesting([&](const FolderItemDialog &dialog) {
            asked = dialog;
            return std::optional<QStringList>(QStringList{answer});
        });
        main->PushButton1()->click();
        QCOMPARE(asked.ActionButtonCaption, QStringLiteral("Select"));
        QCOMPARE(asked.Title, QStringLiteral("Select Folder"));
        QCOMPARE(asked.PromptText, QStringLiteral("Select folder where to save converted movies"));
        QCOMPARE(main->TextAreaOutput()->text(), QDir::cleanPath(m_dir.path()) + u'/');
        answer = QStringLiteral("/");
        main->PushButton1()->click();
        QCOMPARE(main->TextAreaOutput()->text(), QStringLiteral("/"));

        main->cbSaveInSource()->setValue(true);
        QVERIFY(!main->PushButton1()->isEnabled());
        QCOMPARE(main->TextAreaOutput()->text(), QString());
        main->cbSaveInSource()->setValue(false);
        QVERIFY(main->PushButton1()->isEnabled());
        QCOMPARE(main->TextAreaOutput()->text(), QString());
    }

    void processWithoutAFolderAsksForOne()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        // Pressing Process with no output folder opens the Message window asking for one.
        main->Toolbar11_Pressed(main->findChild<QAction *>(QStringLiteral("tbProcess")));
        Message *message = OpenInstance<Message>();
        QVERIFY(message);
        QCOMPARE(message->TextArea1()->text(), QStringLiteral("Please choose a folder where to save the converted movies."));
    }
};

// Builds a full application, as the windows, drag events and key clicks need.
QTEST_MAIN(TestAddingMovies)
#include "tst_addingmovies.moc"
