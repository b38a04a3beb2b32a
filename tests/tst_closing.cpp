#include "support/StandInTool.h"
#include "support/TestApp.h"

#include "windows/Toolbar1.h"
#include "windows/Window1.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void closingTheMainWindowSavesAndQuits()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        main->cbCrop()->setValue(true);
        main->Close();
        QVERIFY(app->isQuitting());
        QVERIFY(!OpenInstance<Window1>());
        QFile file(preferencesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("c:1"));
    }

    // Closing during a conversion ends the tool, saves the settings and lets the batch return untouched.
    void closingWhileAToolRuns()
    {
        TestApp app;
        app.start();
        QTemporaryDir work;
        const QString pidFile = work.filePath(QStringLiteral("tool.pid"));
        const QString tool = StandInTool::write(work.filePath(QStringLiteral("slow-tool")),
                                                "echo $$ > " + StandInTool::quoted(pidFile) + "\nexec sleep 60\n");
        writeFile(work.filePath(QStringLiteral("a.mp4")), "movie");
        writeFile(work.filePath(QStringLiteral("b.mp4")), "movie");
        app->theToolPath = tool;
        app->theFiles = {work.filePath(QStringLiteral("a.mp4")) + QStringLiteral("~~~") + work.path() + QStringLiteral("/~~~a"),
                         work.filePath(QStringLiteral("b.mp4")) + QStringLiteral("~~~") + work.path() + QStringLiteral("/~~~b")};
        Window1 *main = OpenInstance<Window1>();
        main->ShowFileList(QStringLiteral("S"));
        main->cbSaveInSource()->setValue(true);
        main->cbCrop()->setValue(true);
        QFile::remove(preferencesPath());

        qint64 pid = 0;
        QTimer poll;
        poll.setInterval(20);
        connect(&poll, &QTimer::timeout, [&] {
            QFile file(pidFile);
            if (!file.open(QIODevice::ReadOnly))
                return;
            pid = file.readAll().trimmed().toLongLong();
            if (pid > 0) {
                poll.stop();
                // What the window manager sends when the user closes the window.
                QCloseEvent request;
                QApplication::sendEvent(main, &request);
            }
        });
        poll.start();

        QElapsedTimer clock;
        clock.start();
        main->Toolbar11()->tbProcess->trigger();
        QVERIFY2(clock.elapsed() < 20000, "the batch waited for the tool");
        QVERIFY(pid > 0);
        QVERIFY(app->isQuitting());
        QVERIFY(!OpenInstance<Window1>());
        // The tool is gone, and the second movie was never started.
        QTRY_VERIFY(::kill(pid_t(pid), 0) != 0);
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().trimmed().toLongLong(), pid);
        QVERIFY(QFile::exists(preferencesPath()));
        QFile preferences(preferencesPath());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        const QByteArray saved = preferences.readAll();
        QVERIFY(saved.contains("[output]\n1\n"));
        QVERIFY(saved.contains("c:1"));
    }
};

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
