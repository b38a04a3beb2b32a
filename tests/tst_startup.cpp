/*
 * Tests start-up and the application-level actions: how a request for the default window meets the
 * opening sequence, which menu handlers are registered by name, that the web pages use the build's
 * host, the version data set up for the application, About opening its window modally, and
 * quitting through the main window. Tests that need the full start-up call app.start(); the others
 * work on a TestApp that has not run it.
 */
#include "support/TestApp.h"

#include "about/Splash.h"
#include "app/Startup.h"
#include "app/WebPages.h"
#include "platform/Desktop.h"
#include "windows/Window1.h"

#include <BuildSettings.h>

#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {
// The page as written for the default build; a build with a web host of its own serves it there.
QUrl onWebHost(const char *page)
{
    QUrl url(QString::fromLatin1(page));
    url.setHost(QString::fromLatin1(BuildSettings::WebHost));
    return url;
}

QAction *menuAction(QWidget *window, const QString &name)
{
    // Takes the window's first menu bar and looks the action up by object name; findChild returns
    // null when nothing matches.
    return window->findChild<QMenuBar *>()->findChild<QAction *>(name);
}
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void openingComesBeforeTheDefaultWindow()
    {
        TestApp app;
        Window1 *seenByRequest = nullptr;
        bool shownBeforeRequest = false;
        QRect geometryBefore;
        QString titleBefore;
        // The first callback runs during start-up at a point where the main window is already
        // shown, as the checks below require. It records that window's state and then asks for the
        // default window.
        app->startUp(
            [&] {
                seenByRequest = OpenInstance<Window1>();
                shownBeforeRequest = seenByRequest && seenByRequest->isVisible();
                geometryBefore = seenByRequest ? seenByRequest->geometry() : QRect();
                titleBefore = seenByRequest ? seenByRequest->windowTitle() : QString();
                Startup::OpenDefaultWindow();
            },
            {});
        QVERIFY(seenByRequest);
        QVERIFY(shownBeforeRequest);
        // The request finds the open window and changes nothing.
        QCOMPARE(OpenInstance<Window1>(), seenByRequest);
        QCOMPARE(seenByRequest->geometry(), geometryBefore);
        QCOMPARE(seenByRequest->windowTitle(), titleBefore);
        QCOMPARE(seenByRequest->windowTitle(), QStringLiteral("quorvantile"));
    }

    void defaultWindowRequestCreatesTheWindowWhenNoneIsOpen()
    {
        TestApp app;
        app->theExtensions = {QStringLiteral(".m4v")};
        QVERIFY(!OpenInstance<Window1>());
        // With no main window open, the request makes one.
        Startup::OpenDefaultWindow();
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main);
        // Created, not shown: showing is the opening sequence's job.
        QVERIFY(!main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("Quorvantile"));
    }

    void menuHandlersAreRegisteredByName()
    {
        TestApp app;
        // Each of these names must have a handler; FileQuit has none registered by name, and
        // exitQuitsThroughTheMainWindow reaches it through the main window's menu instead.
        for (const char *name : {"About", "FileOpenFile", "FileOpenFolder", "HelpHelp"})
            QVERIFY2(app->hasMenuHandler(QString::fromLatin1(name)), name);
        QVERIFY(!app->hasMenuHandler(QStringLiteral("FileQuit")));
    }

    void helpOpensTheProductPage()
    {
        TestApp app;
        app.start();
        QList<QUrl> opened;
        // The lambda captures the local list, so it records only URLs opened while this test runs.
        Desktop::setUrlOpenerForTesting([&](const QUrl &url) { opened.append(url); });
        menuAction(OpenInstance<Window1>(), QStringLiteral("HelpHelp"))->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        QCOMPARE(opened.first().path(), QStringLiteral("/downloads/quorvantile/"));
        QCOMPARE(opened.first(), onWebHost("https://www.quorvantile.example/downloads/quorvantile/"));
        // The Help handler returns false.
        QVERIFY(app->_HelpHelp_Action() == false);
    }

    void webPagesAreOnTheBuildsHost_data()
    {
        QTest::addColumn<QUrl>("page");
        QTest::addColumn<QUrl>("expected");
        // Each WebPages URL must equal the default page with only its host replaced by the
        // build's.
        QTest::newRow("product page") << WebPages::productPage()
                                      << onWebHost("https://www.quorvantile.example/downloads/quorvantile/");
        QTest::newRow("download page") << WebPages::downloadPage()
                                       << onWebHost("https://www.quorvantile.example/downloads/quorvantile/index.html");
        QTest::newRow("version file")
            << WebPages::versionFile()
            << onWebHost("https://www.quorvantile.example/downloads/quorvantile/files/qvt-version.js");
    }

    void webPagesAreOnTheBuildsHost()
    {
        QFETCH(QUrl, page);
        QFETCH(QUrl, expected);
        QCOMPARE(page, expected);
    }

    void setUpGivesVersionDataAndVersionFile()
    {
        TestApp app;
        // The test fixture turned the check off; set up again as the program does.
        Startup::SetUpApplicationObject(*app.app());
        QCOMPARE(app->versionFileUrl,
                 onWebHost("https://www.quorvantile.example/downloads/quorvantile/files/qvt-version.js"));
        QCOMPARE(app->Version(), QStringLiteral("3.6"));
        QCOMPARE(app->LongVersion(), QStringLiteral("3.6 - Copyright (c) 2011-2025 the Quorvantile developers"));
        QCOMPARE(app->PackageInfo(), app->LongVersion());
        // The version the application object reports has three parts, while Version() above has
        // two.
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("3.6.0"));
    }

    void aboutShowsTheAboutWindowModally()
    {
        TestApp app;
        app.start();
        Splash *shown = nullptr;
        bool wasModal = false;
        // Fires inside the modal wait of _About_Action; closing the window ends that wait, so the
        // call returns.
        QTimer::singleShot(0, [&] {
            shown = OpenInstance<Splash>();
            wasModal = shown && shown->isModal();
            if (shown)
                shown->Close();
        });
        QVERIFY(app->_About_Action());
        QVERIFY(shown);
        QVERIFY(wasModal);
        QVERIFY(!OpenInstance<Splash>());
    }

    void exitQuitsThroughTheMainWindow()
    {
        TestApp app;
        app.start();
        QVERIFY(!app->isQuitting());
        // Quitting goes through the main window: triggering FileQuit closes it and puts the
        // application into its quitting state.
        menuAction(OpenInstance<Window1>(), QStringLiteral("FileQuit"))->trigger();
        QVERIFY(!OpenInstance<Window1>());
        QVERIFY(app->isQuitting());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
