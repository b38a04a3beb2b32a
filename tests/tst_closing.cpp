#include "support/TestApp.h"

#include "windows/Window1.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <unistd.h>

// The ways the program is ended without a batch running; a run cut short by
// them is part of tst_batchcases.
class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void endingTheProgramSavesAndQuits_data()
    {
        QTest::addColumn<int>("signal"); // 0: the main window is closed
        QTest::newRow("main window closed") << 0;
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void endingTheProgramSavesAndQuits()
    {
        QFETCH(int, signal);
        TestApp app;
        app.start();
        app->endOnTerminationSignals();
        Window1 *main = OpenInstance<Window1>();
        main->cbCrop()->setValue(true);
        QFile::remove(preferencesPath());

        if (signal == 0) {
            main->Close();
        } else {
            QVERIFY(::kill(::getpid(), signal) == 0);
            QTRY_VERIFY(app->isQuitting());
        }

        QVERIFY(app->isQuitting());
        QVERIFY(!OpenInstance<Window1>());
        QFile file(preferencesPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("c:1"));
    }
};

QTEST_MAIN(TestClosing)
#include "tst_closing.moc"
