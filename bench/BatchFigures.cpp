// Figures 1 and 2: the batch against a plain loop that runs the same tool with
// the same arguments one movie after the other.
#include "BenchSupport.h"

#include "fixtures/Fixtures.h"

#include "app/App.h"
#include "app/BatchEntry.h"
#include "app/CommandLine.h"
#include "platform/FileSystem.h"
#include "platform/FolderItem.h"
#include "platform/Paths.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <functional>

namespace {

const QString Preset = QStringLiteral("Very Fast 480p30");
const QString Extension = QStringLiteral(".m4v");

// One run of a queue, by the batch or by the loop; `error` stays empty when it went well.
struct Run
{
    double milliseconds = 0;
    QString error;
};

QString outputPath(const QString &outputFolder, const QString &source)
{
    return outputFolder + QLatin1Char('/') + CommandLine::baseName(QFileInfo(source).fileName()) + Extension;
}

// processBatch on a fresh, started application object, writing into `outputFolder`.
Run batchRun(const QString &tool, const QStringList &sources, const QString &outputFolder)
{
    QDir(outputFolder).removeRecursively();
    QDir().mkpath(outputFolder);
    BenchApp app;
    Window1 *window = Window1::ImplicitInstance();
    app->theToolPath = tool;
    app->thePreset = Preset;
    app->theExtension = Extension;
    window->cbSaveInSource()->setValue(false);
    window->TextAreaOutput()->setText(outputFolder + QLatin1Char('/'));
    QStringList labels;
    for (const QString &source : sources) {
        const QString entry = BatchEntry::queued(FolderItem(source));
        app->theFiles.append(entry);
        labels.append(BatchEntry::label(entry));
    }
    window->ShowFileList(QStringLiteral("S"));

    Run run;
    run.milliseconds = timed([&] { app->processBatch(); });

    if (Message *message = OpenInstance<Message>())
        run.error = QStringLiteral("the batch reported: ") + message->TextArea1()->text().left(300);
    else if (app->theFiles.size() != sources.size())
        run.error = QStringLiteral("the queue changed size");
    for (qsizetype i = 0; run.error.isEmpty() && i < app->theFiles.size(); ++i) {
        // The names sort as given, so row i is still source i.
        if (app->theFiles.at(i) != BatchEntry::ready(labels.at(i)))
            run.error = QStringLiteral("not ready after the batch: ") + app->theFiles.at(i);
    }
    QDir(outputFolder).removeRecursively();
    return run;
}

// The same tool with the same arguments, one run after the other, with nothing around it.
// A durable loop does what every movie needs to survive a power cut as well: the
// tool writes beside the final name, then the file is synced, renamed, and its
// folder synced.
Run loopRun(const QString &tool, bool autoCrop, const QStringList &sources, const QString &outputFolder,
            bool durable = false)
{
    QDir(outputFolder).removeRecursively();
    QDir().mkpath(outputFolder);
    Run run;
    run.milliseconds = timed([&] {
        for (const QString &source : sources) {
            const QString output = outputPath(outputFolder, source);
            const QString written = durable ? output + QStringLiteral(".part") + Extension : output;
            QProcess process;
            process.setProcessChannelMode(QProcess::MergedChannels);
            process.start(tool, CommandLine::arguments(Preset, autoCrop, source, written));
            process.waitForFinished(-1);
            process.readAll();
            if (run.error.isEmpty()
                && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)) {
                run.error = QStringLiteral("the loop's tool failed on ") + source;
            }
            if (durable
                && !(FileSystem::syncFile(written) && FileSystem::replaceFile(written, output)
                     && FileSystem::syncFolder(outputFolder))
                && run.error.isEmpty()) {
                run.error = QStringLiteral("the loop could not commit ") + output;
            }
        }
    });
    for (const QString &source : sources) {
        if (run.error.isEmpty() && QFileInfo(outputPath(outputFolder, source)).size() <= 0)
            run.error = QStringLiteral("the loop wrote no movie for ") + source;
    }
    QDir(outputFolder).removeRecursively();
    return run;
}

// The tool and the cropping choice a started program uses, read from a fresh
// application object so the loop runs exactly what the batch runs.
struct Setup
{
    QString shippedTool;
    bool autoCrop = false;
    bool presetListed = false;
};

Setup programSetup()
{
    BenchApp app;
    Setup setup;
    setup.shippedTool = app->theToolPath;
    setup.autoCrop = Window1::ImplicitInstance()->cbCrop()->Value();
    setup.presetListed = app->thePresets.contains(Preset);
    return setup;
}

} // namespace

Figure realBatchFigure(const BenchOptions &options)
{
    const int clips = 20;
    Figure figure;
    figure.number = 1;
    figure.title = QStringLiteral("real batch against a plain loop (%1 one-second clips, \"%2\")").arg(clips).arg(Preset);

    const Setup setup = programSetup();
    if (setup.shippedTool.isEmpty() || !QFileInfo(setup.shippedTool).isExecutable()) {
        figure.error = QStringLiteral("no transcoder in the build's Resources folder");
        return figure;
    }
    if (!setup.presetListed) {
        figure.error = QStringLiteral("the shipped listing has no preset \"%1\"").arg(Preset);
        return figure;
    }

    const QString folder = options.workFolder + QStringLiteral("/clips");
    const QString firstClip = folder + QStringLiteral("/clip 01.mp4");
    if (!Fixtures::makeClip(firstClip, &figure.error))
        return figure;
    QStringList sources = {firstClip};
    for (int i = 2; i <= clips; ++i) {
        const QString copy = folder + QStringLiteral("/clip %1.mp4").arg(i, 2, 10, QLatin1Char('0'));
        QFile::copy(firstClip, copy);
        sources.append(copy);
    }

    QList<double> batchTimes;
    QList<double> loopTimes;
    for (int i = 0; i < options.repeats; ++i) {
        // Alternate the order so a drift of the machine weighs on both sides alike.
        const auto runBatch = [&] {
            return batchRun(setup.shippedTool, sources, options.workFolder + QStringLiteral("/out-batch"));
        };
        const auto runLoop = [&] {
            return loopRun(setup.shippedTool, setup.autoCrop, sources, options.workFolder + QStringLiteral("/out-loop"));
        };
        const Run first = i % 2 ? runLoop() : runBatch();
        const Run second = i % 2 ? runBatch() : runLoop();
        const Run &batchResult = i % 2 ? second : first;
        const Run &loopResult = i % 2 ? first : second;
        if (!batchResult.error.isEmpty() || !loopResult.error.isEmpty()) {
            figure.error = batchResult.error.isEmpty() ? loopResult.error : batchResult.error;
            return figure;
        }
        batchTimes.append(batchResult.milliseconds);
        loopTimes.append(loopResult.milliseconds);
    }
    const double batch = median(batchTimes);
    const double loop = median(loopTimes);
    figure.times = {QStringLiteral("batch ") + seconds(batch), QStringLiteral("loop ") + seconds(loop)};
    figure.ratios = {pairedRatio(QStringLiteral("batch/loop"), batchTimes, loopTimes, 1.03)};
    QDir(folder).removeRecursively();
    return figure;
}

Figure overheadFigure(const BenchOptions &options)
{
    const int small = 1000;
    const int large = 4000;
    Figure figure;
    figure.number = 2;
    figure.title = QStringLiteral("per-movie overhead with a stand-in tool (queues of %1 and %2, "
                                  "all in one folder and each in a folder of its own)")
                       .arg(small)
                       .arg(large);

    const QString tool = helperProgram(QStringLiteral("qvt-bench-standin"));
    if (!QFileInfo(tool).isExecutable()) {
        figure.error = QStringLiteral("the stand-in tool is missing: ") + tool;
        return figure;
    }
    const bool autoCrop = programSetup().autoCrop;

    // Sources that exist, so the batch's checks of its paths see real files. The
    // same names twice: all in one folder, and each in a folder of its own, since
    // the batch's work may grow with the number of folders that hold sources.
    // Numbered folders keep the sorted queue in the order given.
    const QString folder = options.workFolder + QStringLiteral("/queue");
    const QString apartFolder = options.workFolder + QStringLiteral("/queue-apart");
    QStringList names;
    for (int i = 1; i <= large; ++i)
        names.append(QStringLiteral("movie %1.mp4").arg(i, 4, 10, QLatin1Char('0')));
    QStringList sources;
    QStringList apartSources;
    bool written = writeFiles(folder, names);
    for (qsizetype i = 0; written && i < names.size(); ++i) {
        const QString own = apartFolder + QStringLiteral("/%1").arg(i + 1, 4, 10, QLatin1Char('0'));
        written = writeFiles(own, {names.at(i)});
        sources.append(folder + QLatin1Char('/') + names.at(i));
        apartSources.append(own + QLatin1Char('/') + names.at(i));
    }
    if (!written) {
        figure.error = QStringLiteral("could not write the queued files");
        return figure;
    }
    const QStringList smallQueue = sources.mid(0, small);
    const QStringList smallApart = apartSources.mid(0, small);
    const QString out = options.workFolder + QStringLiteral("/out");

    QList<double> batchSmall;
    QList<double> loopSmall;
    QList<double> batchLarge;
    QList<double> batchSmallApart;
    QList<double> batchLargeApart;
    // The runs of a round, in order. Each ratio's two sides run next to each other,
    // and odd rounds go backwards, so a drift of the machine weighs on both sides
    // alike. One loop serves both layouts: the stand-in never reads its source.
    struct Step
    {
        std::function<Run()> run;
        QList<double> *times;
    };
    const QList<Step> steps = {
        {[&] { return batchRun(tool, apartSources, out); }, &batchLargeApart},
        {[&] { return batchRun(tool, smallApart, out); }, &batchSmallApart},
        {[&] { return loopRun(tool, autoCrop, smallQueue, out, true); }, &loopSmall},
        {[&] { return batchRun(tool, smallQueue, out); }, &batchSmall},
        {[&] { return batchRun(tool, sources, out); }, &batchLarge},
    };
    for (int i = 0; i < options.repeats; ++i) {
        for (qsizetype k = 0; k < steps.size(); ++k) {
            const Step &step = steps.at(i % 2 ? steps.size() - 1 - k : k);
            const Run run = step.run();
            if (!run.error.isEmpty()) {
                figure.error = run.error;
                return figure;
            }
            step.times->append(run.milliseconds);
        }
    }
    const double bs = median(batchSmall);
    const double ls = median(loopSmall);
    const double bl = median(batchLarge);
    const QString apart = QStringLiteral(", a folder each");
    figure.times = {QStringLiteral("batch(%1) ").arg(small) + seconds(bs),
                    QStringLiteral("loop(%1) ").arg(small) + seconds(ls),
                    QStringLiteral("batch(%1) ").arg(large) + seconds(bl),
                    QStringLiteral("batch %1 ms/movie, loop %2 ms/movie")
                        .arg(bs / small, 0, 'f', 2)
                        .arg(ls / small, 0, 'f', 2),
                    QStringLiteral("batch(%1%2) ").arg(small).arg(apart) + seconds(median(batchSmallApart)),
                    QStringLiteral("batch(%1%2) ").arg(large).arg(apart) + seconds(median(batchLargeApart))};
    figure.ratios = {
        pairedRatio(QStringLiteral("batch/loop at %1").arg(small), batchSmall, loopSmall, 1.5),
        pairedRatio(QStringLiteral("batch %1/%2").arg(large).arg(small), batchLarge, batchSmall, 4.4),
        pairedRatio(QStringLiteral("batch/loop at %1%2").arg(small).arg(apart), batchSmallApart, loopSmall, 1.5),
        pairedRatio(QStringLiteral("batch %1/%2%3").arg(large).arg(small).arg(apart), batchLargeApart,
                    batchSmallApart, 4.4)};
    QDir(folder).removeRecursively();
    QDir(apartFolder).removeRecursively();
    return figure;
}
