#include "support/TestApp.h"

#include "about/Splash.h"
#include "app/Startup.h"
#include "platform/Desktop.h"
#include "windows/Window1.h"

#include <QMenuBar>
#include <QTest>
#include <QTimer>

namespace {
QAction *menuAction(QWidget *window, const QString &name)
{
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
        for (const char *name : {"About", "FileOpenFile", "FileOpenFolder", "HelpHelp"})
            QVERIFY2(app->hasMenuHandler(QString::fromLatin1(name)), name);
        QVERIFY(!app->hasMenuHandler(QStringLiteral("FileQuit")));
    }

    void helpOpensTheProductPage()
    {
        TestApp app;
        app.start();
        QList<QUrl> opened;
        Desktop::setUrlOpenerForTesting([&](const QUrl &url) { opened.append(url); });
        menuAction(OpenInstance<Window1>(), QStringLiteral("HelpHelp"))->trigger();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().scheme(), QStringLiteral("https"));
        QCOMPARE(opened.first().path(), QStringLiteral("/downloads/quorvantile/"));
        QVERIFY(app->_HelpHelp_Action() == false);
    }

    void aboutShowsTheAboutWindowModally()
    {
        TestApp app;
        app.start();
        Splash *shown = nullptr;
        bool wasModal = false;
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
        menuAction(OpenInstance<Window1>(), QStringLiteral("FileQuit"))->trigger();
        QVERIFY(!OpenInstance<Window1>());
        QVERIFY(app->isQuitting());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
