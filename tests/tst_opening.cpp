/*
 * Starts the application through TestApp under various resource and preferences setups, then
 * checks what opens first: the main window's state, the presets message when the listing is
 * missing, the about window, and which resources folder is used. Several tests remove
 * defaultpresets.txt before start so the presets message appears, then check that it stays modal
 * over the other windows, that no version request goes out, and that a click on Process does
 * nothing until the message closes. MessageWatcher polls the message window throughout start, so
 * texts shown inside nested waits are still recorded. clickProcess sends its click through the
 * window system so modality applies to it, and processClickReachesTheBatch shows the same click
 * works when nothing blocks.
 */
#include "support/Clips.h"
#include "support/LoopbackHttpsServer.h"
#include "support/TestApp.h"

#include "about/Splash.h"
#include "platform/Desktop.h"
#include "windows/Message.h"
#include "windows/Toolbar1.h"
#include "windows/Window1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace {

// The exact text the message window must show when the presets listing cannot be read; it is
// compared whole, so any change of wording in the application must be matched here.
const QString PresetsText =
    QStringLiteral("There is a problem with reading presets. Installing HandBrake might solve it.");

// Presses "Process" the way the mouse does, through the window system, so a
// window that is blocked by another does not hear it.
void clickProcess(Window1 *main)
{
    // widgetForAction gives the toolbar button that shows the Process action, or null if there is
    // none, which the next check catches before the click.
    QWidget *button = main->Toolbar11()->widgetForAction(main->Toolbar11()->tbProcess);
    QVERIFY(button && button->isVisible());
    // The click point is the button's centre in main-window coordinates, since a mouse click on a
    // QWindow takes positions relative to that window.
    const QPoint at = button->mapTo(main, button->rect().center());
    // Sending the click to the QWindow takes Qt's window-system input path, where a modal window
    // keeps input from the windows it blocks.
    QTest::mouseClick(main->windowHandle(), Qt::LeftButton, {}, at);
}

// Notes every text the message window shows while it runs, and answers a
// question with "OK" so that a nested wait cannot hold the test.
class MessageWatcher : public QObject
{
public:
    MessageWatcher()
    {
        // The timer polls every 10 ms from construction, so the watcher must exist before
        // app.start() to see messages shown during opening.
        m_poll.setInterval(10);
        connect(&m_poll, &QTimer::timeout, this, &MessageWatcher::look);
        m_poll.start();
    }

    // Each distinct text in the order seen; a text is stored again only after a different one, so
    // A, A, B gives [A, B] but A, B, A gives [A, B, A].
    QStringList texts;
    // Set once a question is seen and never cleared, so a question answered at once still shows
    // afterwards.
    bool questionAsked = false;

private:
    void look()
    {
        // Looked up on every tick, because the message window may be created, closed or built anew
        // between ticks.
        Message *message = OpenInstance<Message>();
        if (!message || !message->isVisible())
            return;
        const QString text = message->TextArea1()->text();
        if (texts.isEmpty() || texts.last() != text)
            texts.append(text);
        // Only a visible PushButton2 marks a question; a one-button message is recorded but left
        // open, which lets the tests find the presets message still showing.
        if (message->PushButton2()->isVisible()) {
            questionAsked = true;
            message->PushButton1()->click();
        }
    }

    // Owned by the watcher, so polling ends when the watcher goes out of scope at the end of a
    // test.
    QTimer m_poll;
};

} // namespace

// Each test builds its own TestApp, so windows, resources and application state are fresh per
// test; m_identities is set up once and gives the loopback HTTPS server the identity it serves.
class TestOpening : public QObject
{
    Q_OBJECT

    TestIdentities m_identities;

private slots:
    void initTestCase()
    {
        // A failure here fails every test in the class, as QTest treats a failing initTestCase.
        QVERIFY(m_identities.setUp());
    }

    void withTheShippedListing()
    {
        TestApp app;
        // TestApp is built before start(), so resource files and app-> fields can be changed
        // between the two, as later tests do.
        app.start();
        QVERIFY(!OpenInstance<Message>());
        QVERIFY(!app->isQuitting());
        QVERIFY(app->AllowAutoQuit());
        QCOMPARE(app->theToolPath, app.resourcesDir() + QStringLiteral("/HandBrakeCLI"));
        QVERIFY(QFileInfo(app->theToolPath).isExecutable());
        // More than 50 is a floor for the shipped listing rather than an exact count, so adding
        // presets does not break the test.
        QVERIFY(app->thePresets.size() > 50);
        QVERIFY(!app->osversionText.isEmpty());

        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("quorvantile"));
        // One menu row per preset, with the first row selected and the same preset held in
        // thePreset.
        QCOMPARE(main->PopupMenuPreset()->RowCount(), int(app->thePresets.size()));
        QCOMPARE(main->PopupMenuPreset()->SelectedRowIndex(), 0);
        QCOMPARE(app->thePreset, app->thePresets.first());
        // The four extensions in this order; the first, .m4v, is the default in both the menu and
        // theExtension.
        QCOMPARE(app->theExtensions, (QStringList{".m4v", ".mp4", ".mkv", ".webm"}));
        QCOMPARE(main->PopupMenuEXT()->RowCount(), 4);
        QCOMPARE(main->PopupMenuEXT()->currentText(), QStringLiteral(".m4v"));
        QCOMPARE(app->theExtension, QStringLiteral(".m4v"));
        // With no movies the list holds a single placeholder row instead of being empty.
        QCOMPARE(main->FileList()->rowTexts(), QStringList{QStringLiteral("Drag movies onto this window...")});
        QCOMPARE(main->ProcInfo()->text(), QString());
        QVERIFY(main->acceptedDropTypes().startsWith(QLatin1String("video/3gpp;")));
    }

    void withoutTheListing()
    {
        TestApp app;
        // The removal must succeed, or the test would run with presets and prove nothing.
        QVERIFY(QFile::remove(app.resourcesDir() + QStringLiteral("/defaultpresets.txt")));
        app.start();
        Message *message = OpenInstance<Message>();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->TextArea1()->text(), PresetsText);
        QVERIFY(app->thePresets.isEmpty());
        // The user reads the message first; the program ends when it closes.
        QVERIFY(!app->isQuitting());
        // The main window exists while the message waits, and is gone once the message's button
        // ends the program.
        QVERIFY(OpenInstance<Window1>());
        message->PushButton1()->click();
        QVERIFY(app->isQuitting());
        QVERIFY(!OpenInstance<Window1>());
    }

    // The presets message stays the window in front: it blocks the main window
    // and the about window, even though both are shown after it.
    void presetsMessageBlocksTheOtherWindows()
    {
        TestApp app;
        QVERIFY(QFile::remove(app.resourcesDir() + QStringLiteral("/defaultpresets.txt")));
        app.start();
        Message *message = OpenInstance<Message>();
        Window1 *main = OpenInstance<Window1>();
        Splash *about = OpenInstance<Splash>();
        QVERIFY(message && main && about);
        QVERIFY(main->isVisible() && about->isVisible() && message->isVisible());
        // Both the widget-level and the window-level modal checks must name the message;
        // activeWindow is awaited because activation arrives later from the window system.
        QCOMPARE(QApplication::activeModalWidget(), message);
        QCOMPARE(QGuiApplication::modalWindow(), message->windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), message);

        // Showing the main window again leaves the message in charge.
        main->Show();
        QCOMPARE(QApplication::activeModalWidget(), message);
        QCOMPARE(message->TextArea1()->text(), PresetsText);
        QVERIFY(message->PushButton1()->isVisible());
        QVERIFY(!message->PushButton2()->isVisible());
    }

    // No version question replaces the presets message: that run asks nothing.
    void presetsMessageIsNotReplacedByTheVersionQuestion()
    {
        TestApp app;
        QVERIFY(QFile::remove(app.resourcesDir() + QStringLiteral("/defaultpresets.txt")));
        QList<QUrl> opened;
        // Every URL the program would open is collected instead, so the test can confirm that
        // nothing was opened after the message closes.
        Desktop::setUrlOpenerForTesting([&opened](const QUrl &url) { opened.append(url); });
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        // The server is ready to answer with a version script, so an empty request list shows the
        // check was never made rather than that it could not connect.
        server.respond(200, "document.write('v9.9');");
        app->versionFileUrl = server.url(QStringLiteral("/downloads/quorvantile/files/qvt-version.js"));

        MessageWatcher watcher;
        app.start();
        // A short wait gives any queued version check or second message time to happen before the
        // checks.
        QTest::qWait(50);

        QVERIFY(server.requests().isEmpty());
        QVERIFY(!watcher.questionAsked);
        // Exactly one text was ever shown, so no other message replaced the presets one even
        // briefly.
        QCOMPARE(watcher.texts, QStringList{PresetsText});
        Message *message = OpenInstance<Message>();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->TextArea1()->text(), PresetsText);
        QVERIFY(!message->PushButton2()->isVisible());
        QVERIFY(!app->isQuitting());

        message->PushButton1()->click();
        QVERIFY(app->isQuitting());
        QVERIFY(opened.isEmpty());
    }

    // Movies handed to a program that is waiting to end are listed, but
    // "Process" does nothing until the presets message closes the program.
    void processDoesNothingWhileThePresetsMessageWaits_data()
    {
        QTest::addColumn<bool>("saveInSource");
        // Each row sets the save-in-source box before the click, so Process is tried with it on
        // and off.
        QTest::newRow("save in source") << true;
        QTest::newRow("no output folder") << false;
    }

    void processDoesNothingWhileThePresetsMessageWaits()
    {
        QFETCH(bool, saveInSource);
        TestApp app;
        QVERIFY(QFile::remove(app.resourcesDir() + QStringLiteral("/defaultpresets.txt")));
        QTemporaryDir movies;
        const QString movie = movies.filePath(QStringLiteral("clip.mp4"));
        // Skips rather than fails, since the test needs a real movie file to queue.
        if (!Clips::make(movie))
            QSKIP("ffmpeg could not make a test clip");

        MessageWatcher watcher;
        // The movie is handed over at start, so it is listed while the presets message is already
        // waiting.
        app.start({movie});
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main);
        QCOMPARE(app->theFiles.size(), 1);
        main->cbSaveInSource()->setValue(saveInSource);
        // A copy of the queue taken before the click, to show afterwards that Process removed
        // nothing from it.
        const QStringList queued = app->theFiles;

        clickProcess(main);
        // A fixed wait rather than a QTRY, because the test shows something does not happen and
        // must give processing time to begin.
        QTest::qWait(300);

        QCOMPARE(app->theFiles, queued);
        QVERIFY(!app->isProcessing);
        QCOMPARE(watcher.texts, QStringList{PresetsText});
        Message *message = OpenInstance<Message>();
        QVERIFY(message && message->isVisible());
        QCOMPARE(message->TextArea1()->text(), PresetsText);
        // Only the source clip is in its folder, so no output file was written beside it.
        QVERIFY(QDir(movies.path()).entryList(QDir::Files) == QStringList{QStringLiteral("clip.mp4")});

        message->PushButton1()->click();
        QVERIFY(app->isQuitting());
    }

    // The click above does reach "Process" when nothing blocks the main window.
    void processClickReachesTheBatch()
    {
        TestApp app;
        // These preferences are the ones the aboutWindowAtStart rows show open no about window, so
        // nothing else stands over the main window.
        writeFile(preferencesPath(), "1\n\n[output]\n\n[v]\n3.6\n");
        app.start();
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main && !OpenInstance<Message>());
        main->cbSaveInSource()->setValue(true);
        clickProcess(main);
        // With no movies queued, the click leads to a message whose text must be the
        // processed-none text.
        QTRY_VERIFY(OpenInstance<Message>());
        QCOMPARE(OpenInstance<Message>()->TextArea1()->text(), App::ltProcessedNone());
    }

    void withAnEmptyListing()
    {
        TestApp app;
        // A listing that exists but is empty is not reported: no message, no presets and an empty
        // preset menu.
        writeFile(app.resourcesDir() + QStringLiteral("/defaultpresets.txt"), "");
        app.start();
        QVERIFY(!OpenInstance<Message>());
        QVERIFY(app->thePresets.isEmpty());
        QCOMPARE(OpenInstance<Window1>()->PopupMenuPreset()->RowCount(), 0);
        QVERIFY(!app->isQuitting());
    }

    void withoutAResourcesFolder()
    {
        // With no resources folder the tool path stays empty and a message is shown, yet the
        // program does not start quitting.
        TestApp app(TestApp::Resources::None);
        app.start();
        QCOMPARE(app->theToolPath, QString());
        QVERIFY(OpenInstance<Message>());
        QVERIFY(app->thePresets.isEmpty());
        QVERIFY(!app->isQuitting());
    }

    // Only the folder named after the executable counts when both exist.
    void bothResourcesFolders()
    {
        TestApp app(TestApp::Resources::Empty);
        // The plain resources folder gets only a one-line listing while a full copy goes to the
        // folder named after the executable, so the preset read back and the tool path tell which
        // folder was used.
        copyShippedResources(app.programDir() + QStringLiteral("/quorvantile Resources"));
        writeFile(app.resourcesDir() + QStringLiteral("/defaultpresets.txt"), "    Only In Plain\n");
        writeFile(app.programDir() + QStringLiteral("/quorvantile Resources/defaultpresets.txt"),
                  "G/\n    Only In Named\n");
        app.start();
        QCOMPARE(app->thePresets, QStringList{QStringLiteral("Only In Named")});
        // The tool path comes from the same folder as the presets.
        QCOMPARE(app->theToolPath, app.programDir() + QStringLiteral("/quorvantile Resources/HandBrakeCLI"));
    }

    void aboutWindowAtStart_data()
    {
        QTest::addColumn<QByteArray>("preferences");
        QTest::addColumn<bool>("aboutShown");
        // An empty QByteArray means no preferences file is written at all.
        QTest::newRow("no file") << QByteArray() << true;
        QTest::newRow("flag 0") << QByteArray("0\n\n[output]\n\n[v]\n\n\n") << true;
        QTest::newRow("flag 1 for this version") << QByteArray("1\n\n[output]\n\n[v]\n3.6\n") << false;
        QTest::newRow("flag 1 of an older version") << QByteArray("1\n\n[output]\n\n[v]\n3.5\n") << true;
        QTest::newRow("flag 2") << QByteArray("2\n\n[output]\n\n") << false;
    }

    void aboutWindowAtStart()
    {
        QFETCH(QByteArray, preferences);
        QFETCH(bool, aboutShown);
        TestApp app;
        if (!preferences.isEmpty())
            writeFile(preferencesPath(), preferences);
        app.start();
        Splash *about = OpenInstance<Splash>();
        // The about window exists exactly when the row expects it.
        QCOMPARE(about != nullptr, aboutShown);
        if (about) {
            QVERIFY(about->isVisible());
            // Not modal, so the main window beside it stays usable.
            QVERIFY(!about->isModal());
            QVERIFY(OpenInstance<Window1>()->isVisible());
        }
    }

    // The about window is built only once the main window is on screen.
    void mainWindowAppearsBeforeTheAboutWindow()
    {
        // Records the first expose of the main window and every show of the about window, in
        // order, through an application-wide event filter.
        struct Recorder : QObject
        {
            QStringList seen;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Expose && watched->isWindowType()) {
                    const auto *window = static_cast<QWindow *>(watched);
                    // OpenInstance is checked for null first, because windows may be exposed
                    // before the main window exists.
                    if (window->isExposed() && OpenInstance<Window1>()
                        && window == OpenInstance<Window1>()->windowHandle() && !seen.contains(QLatin1String("main exposed"))) {
                        seen.append(QStringLiteral("main exposed"));
                    }
                }
                if (event->type() == QEvent::Show && qobject_cast<Splash *>(watched))
                    seen.append(QStringLiteral("about shown"));
                // Returning false lets every event go on to its target unchanged.
                return false;
            }
        } recorder;
        TestApp app;
        // The filter is installed only around start(), so events after opening add nothing, and it
        // is removed before the local recorder is destroyed.
        qApp->installEventFilter(&recorder);
        app.start();
        qApp->removeEventFilter(&recorder);
        // Exactly these two entries in this order; a second show of the about window would add a
        // third.
        QCOMPARE(recorder.seen, (QStringList{QStringLiteral("main exposed"), QStringLiteral("about shown")}));
    }

    void waitingForAHiddenWindowEndsAtOnce()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        // The first wait must succeed, so the later false result comes from hiding and not from a
        // window never shown.
        QVERIFY(main->waitUntilExposed(1000));
        main->hide();
        QElapsedTimer timer;
        timer.start();
        // The limit is 5000 ms but less than 1000 ms may pass, so the wait must return early for a
        // hidden window instead of running out.
        QVERIFY(!main->waitUntilExposed(5000));
        QVERIFY(timer.elapsed() < 1000);
    }

    void toolMissingIsNotReportedAtStart()
    {
        TestApp app;
        // The path still names where the tool should be; its absence is not reported at start.
        QVERIFY(QFile::remove(app.resourcesDir() + QStringLiteral("/HandBrakeCLI")));
        app.start();
        QVERIFY(!OpenInstance<Message>());
        QCOMPARE(app->theToolPath, app.resourcesDir() + QStringLiteral("/HandBrakeCLI"));
    }
};

QTEST_MAIN(TestOpening)
#include "tst_opening.moc"
