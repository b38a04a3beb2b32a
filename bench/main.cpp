// The benchmark: measures the batch, the folder path of adding movies and the
// start-up side by side with the plainest way to do the same work, and prints
// one line per figure with the absolute times and the ratios against their goals.
#include "BenchSupport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// Qt's offscreen platform warns about window features it lacks; that says
// nothing about the program, so it stays out of the figures.
void dropPlatformNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    std::fputs(qPrintable(qFormatLogMessage(type, context, message) + QLatin1Char('\n')), stderr);
}

void print(const QString &line)
{
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Prints the figure's line; false when it could not be measured or missed a goal.
bool report(const Figure &figure)
{
    QString line = QStringLiteral("%1. %2: ").arg(figure.number).arg(figure.title);
    if (!figure.error.isEmpty()) {
        print(line + QStringLiteral("NOT MEASURED: ") + figure.error);
        return false;
    }
    bool met = true;
    QStringList ratios;
    for (const Ratio &ratio : figure.ratios) {
        const QString rounds = ratio.highest > 0
            ? QStringLiteral("rounds %1-%2, ").arg(ratioText(ratio.lowest), ratioText(ratio.highest))
            : QString();
        ratios.append(QStringLiteral("%1 %2 (%3goal <= %4) %5")
                          .arg(ratio.what, ratioText(ratio.value), rounds, QString::number(ratio.goal),
                               ratio.met() ? QStringLiteral("ok") : QStringLiteral("MISSED")));
        met = met && ratio.met();
    }
    print(line + figure.times.join(QStringLiteral(", ")) + QStringLiteral("; ") + ratios.join(QStringLiteral("; ")));
    return met;
}

} // namespace

int main(int argc, char *argv[])
{
    // What runs here is the program under measurement, not the user's session:
    // no screen, and a home of its own so no real settings are read or written.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "qt.qpa.*=false");
    const QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    // Qt warns when there is none (as for root); a private one keeps the output to the figures.
    const QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
    QStandardPaths::setTestModeEnabled(true);
    qInstallMessageHandler(dropPlatformNoise);

    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Quorvantile's benchmark"));
    parser.addHelpOption();
    const QCommandLineOption repeatOption(QStringLiteral("repeat"),
                                          QStringLiteral("Rounds per measurement; the median counts (default 3)."),
                                          QStringLiteral("rounds"), QStringLiteral("3"));
    const QCommandLineOption figureOption(QStringLiteral("figure"),
                                          QStringLiteral("Measure only this figure (1 to 4); may be repeated."),
                                          QStringLiteral("number"));
    parser.addOption(repeatOption);
    parser.addOption(figureOption);
    parser.process(application);

    const QTemporaryDir work;
    BenchOptions options;
    options.repeats = std::max(1, parser.value(repeatOption).toInt());
    options.workFolder = work.path();
    QStringList figures = parser.values(figureOption);
    if (figures.isEmpty())
        figures = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")};

    print(QStringLiteral("Quorvantile benchmark: times are medians of %1 rounds (more for the short figures), ratios the median of the rounds' side-by-side ratios; Qt %2; %3 CPUs")
              .arg(options.repeats)
              .arg(QLatin1String(qVersion()))
              .arg(QThread::idealThreadCount()));
    bool allMet = true;
    for (const QString &number : figures) {
        Figure figure;
        if (number == QLatin1String("1"))
            figure = realBatchFigure(options);
        else if (number == QLatin1String("2"))
            figure = overheadFigure(options);
        else if (number == QLatin1String("3"))
            figure = addFolderFigure(options);
        else if (number == QLatin1String("4"))
            figure = startupFigure(options);
        else {
            print(QStringLiteral("There is no figure %1.").arg(number));
            return 2;
        }
        allMet = report(figure) && allMet;
    }
    return allMet ? 0 : 1;
}
