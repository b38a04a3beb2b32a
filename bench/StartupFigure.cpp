// Figure 4: from launching the process to the main window shown, against a
// bare Qt program that shows one empty window. Both report "shown" the same
// way (see ShownReporter.h); each start gets a fresh home of its own.
#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

struct Start
{
    double milliseconds = 0;
    QString error;
};

QProcessEnvironment startEnvironment(const QString &home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The settings folders follow HOME alone.
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false"));
    return environment;
}

Start timeStart(const QString &program, const QStringList &arguments = {})
{
    Start start;
    QTemporaryDir home;
    QProcess process;
    process.setProcessEnvironment(startEnvironment(home.path()));
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    QByteArray output;
    while (!output.contains("shown\n")) {
        if (timer.elapsed() > 30000 || process.state() == QProcess::NotRunning) {
            start.error = QFileInfo(program).fileName() + QStringLiteral(" never showed its window: ")
                + QString::fromLocal8Bit(process.readAllStandardError()).trimmed().left(300);
            process.kill();
            process.waitForFinished(-1);
            return start;
        }
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
    }
    start.milliseconds = double(timer.nsecsElapsed()) / 1e6;
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(-1);
    }
    return start;
}

} // namespace

Figure startupFigure(const BenchOptions &options)
{
    Figure figure;
    figure.number = 4;
    figure.title = QStringLiteral("start-up to the main window shown, against a bare Qt window");

    const QString program = helperProgram(QStringLiteral("qvt-bench-startup"));
    const QString bare = helperProgram(QStringLiteral("qvt-bench-bare"));
    // Untimed first starts fill the system's file caches for both.
    for (const QString &each : {program, bare}) {
        const Start warmUp = timeStart(each);
        if (!warmUp.error.isEmpty()) {
            figure.error = warmUp.error;
            return figure;
        }
    }
    // Starts are short: more rounds steady the medians at little cost.
    const int rounds = std::max(9, 3 * options.repeats);
    QList<double> programTimes;
    QList<double> bareTimes;
    for (int i = 0; i < rounds; ++i) {
        const Start first = timeStart(i % 2 ? bare : program);
        const Start second = timeStart(i % 2 ? program : bare);
        if (!first.error.isEmpty() || !second.error.isEmpty()) {
            figure.error = first.error.isEmpty() ? second.error : first.error;
            return figure;
        }
        programTimes.append(i % 2 ? second.milliseconds : first.milliseconds);
        bareTimes.append(i % 2 ? first.milliseconds : second.milliseconds);
    }
    // For information: the bare window with one line of text, as the floor of
    // any window that shows text.
    QList<double> textTimes;
    QList<double> textPairs;
    for (int i = 0; i < rounds; ++i) {
        const Start text = timeStart(bare, {QStringLiteral("--text")});
        const Start bareAgain = timeStart(bare);
        if (!text.error.isEmpty() || !bareAgain.error.isEmpty()) {
            figure.error = text.error.isEmpty() ? bareAgain.error : text.error;
            return figure;
        }
        textTimes.append(text.milliseconds);
        textPairs.append(text.milliseconds / bareAgain.milliseconds);
    }
    const double ours = median(programTimes);
    const double reference = median(bareTimes);
    figure.times = {QStringLiteral("program ") + seconds(ours), QStringLiteral("bare Qt ") + seconds(reference),
                    QStringLiteral("bare Qt with one line of text ") + seconds(median(textTimes))
                        + QStringLiteral(" (") + ratioText(median(textPairs)) + QStringLiteral(" of bare)")};
    figure.ratios = {pairedRatio(QStringLiteral("program/bare"), programTimes, bareTimes, 1.5)};
    return figure;
}
