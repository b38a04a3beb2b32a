#include "support/TestApp.h"
#include "support/ThisProgram.h"

#include "windows/Window1.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSocketNotifier>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {
void ownHandler(int)
{
}

constexpr const char *Ignore = "ignore";
constexpr const char *Default = "default";
constexpr const char *OwnHandler = "own handler";

using SignalHandler = void (*)(int);

SignalHandler handlerFor(const char *previous)
{
    if (qstrcmp(previous, Ignore) == 0)
        return SIG_IGN;
    if (qstrcmp(previous, OwnHandler) == 0)
        return ownHandler;
    return SIG_DFL;
}

SignalHandler currentHandler(int signal)
{
    struct sigaction action = {};
    ::sigaction(signal, nullptr, &action);
    return action.sa_handler;
}
} // namespace

// The ways the program is ended without a batch running; a run cut short by
// them is part of tst_batchcases.
class TestClosing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // ctest may run in a shell's background job, which starts it with SIGINT ignored.
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            std::signal(signal, SIG_DFL);
    }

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

    // Started under nohup or in a shell's background job, the program keeps
    // running on the signal its starter ignored; SIGTERM still ends it, saving.
    void anIgnoredSignalStaysIgnored_data()
    {
        QTest::addColumn<int>("ignored");
        QTest::newRow("SIGHUP, as under nohup") << int(SIGHUP);
        QTest::newRow("SIGINT, as in a background job") << int(SIGINT);
    }

    void anIgnoredSignalStaysIgnored()
    {
        QFETCH(int, ignored);
        QProcess program;
        program.setChildProcessModifier([ignored] { std::signal(ignored, SIG_IGN); });
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(ThisProgram::filePath(), {QStringLiteral("--run-until-ended")});
        QVERIFY(program.waitForStarted());
        const auto kill = qScopeGuard([&program] { program.kill(); program.waitForFinished(); });
        QTRY_VERIFY_WITH_TIMEOUT(program.canReadLine(), 20000);
        QCOMPARE(program.readLine(), QByteArray("started\n"));

        QCOMPARE(::kill(pid_t(program.processId()), ignored), 0);
        // The second answer comes only after the loop turn in which a handled
        // signal would have ended the program.
        for (int ping = 0; ping < 2; ++ping) {
            QCOMPARE(program.write("?\n"), qint64(2));
            QTRY_VERIFY(program.canReadLine() || program.state() != QProcess::Running);
            QCOMPARE(program.readLine(), QByteArray("running\n"));
        }
        QCOMPARE(program.state(), QProcess::Running);

        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(program.readAll().contains("saved: 1\n"));
    }

    // Once the program is gone, each signal does again what it did before it.
    void theSignalsGetBackWhatTheyDid_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QByteArray>("previous");
        for (const auto &[signal, name] : {std::pair(SIGTERM, "SIGTERM"), std::pair(SIGINT, "SIGINT"),
                                           std::pair(SIGHUP, "SIGHUP")}) {
            for (const char *previous : {Ignore, Default, OwnHandler})
                QTest::addRow("%s, %s", name, previous) << signal << QByteArray(previous);
        }
    }

    void theSignalsGetBackWhatTheyDid()
    {
        QFETCH(int, signal);
        QFETCH(QByteArray, previous);
        const SignalHandler before = handlerFor(previous.constData());
        std::signal(signal, before);
        const auto backToDefault = qScopeGuard([signal] { std::signal(signal, SIG_DFL); });
        {
            TestApp app;
            app.start();
            app->endOnTerminationSignals();
            QCOMPARE(currentHandler(signal) == before, before == SIG_IGN);
        }
        QVERIFY(currentHandler(signal) == before);
    }
};

namespace {

// Runs in a child process: the program as started, with the crop box set and
// no settings file yet. It answers each line on standard input with
// "running" from its event loop; once ended, it tells whether it saved.
int runUntilEnded(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int status = 0;
    QByteArray saved;
    {
        TestApp app;
        app.start();
        app->endOnTerminationSignals();
        OpenInstance<Window1>()->cbCrop()->setValue(true);
        QFile::remove(preferencesPath());
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QObject::connect(&input, &QSocketNotifier::activated, [&input] {
            char bytes[64];
            if (::read(STDIN_FILENO, bytes, sizeof bytes) <= 0) {
                input.setEnabled(false);
                return;
            }
            std::printf("running\n");
            std::fflush(stdout);
        });
        std::printf("started\n");
        std::fflush(stdout);
        status = QCoreApplication::exec();
        QFile file(preferencesPath());
        if (file.open(QIODevice::ReadOnly))
            saved = file.readAll().contains("c:1") ? "1" : "0";
    }
    std::printf("saved: %s\n", saved.isEmpty() ? "none" : saved.constData());
    return status;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--run-until-ended") == 0)
        return runUntilEnded(argc, argv);
    QApplication application(argc, argv);
    TestClosing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_closing.moc"
