#include "BenchSupport.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "app/VideoFileTypes.h"
#include "platform/Desktop.h"
#include "platform/DesktopWindow.h"
#include "platform/FileDialogs.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

Ratio pairedRatio(const QString &what, const QList<double> &a, const QList<double> &b, double goal)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.append(a.at(i) / b.at(i));
    Ratio ratio{what, median(ratios), goal};
    if (ratios.size() > 1) {
        ratio.lowest = *std::min_element(ratios.cbegin(), ratios.cend());
        ratio.highest = *std::max_element(ratios.cbegin(), ratios.cend());
    }
    return ratio;
}

QString seconds(double milliseconds)
{
    if (milliseconds < 1000)
        return QString::number(milliseconds, 'f', 1) + QStringLiteral(" ms");
    return QString::number(milliseconds / 1000, 'f', 3) + QStringLiteral(" s");
}

QString ratioText(double value)
{
    return QString::number(value, 'f', 3);
}

double timed(const std::function<void()> &step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

namespace {

// Closes every window and forgets it, without the closing handlers: ending a
// measurement is no user action.
void closeAllWindows()
{
    QList<QPointer<DesktopWindow>> windows;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<DesktopWindow *>(widget))
            windows.append(window);
    }
    for (const QPointer<DesktopWindow> &window : windows) {
        if (!window)
            continue;
        window->blockSignals(true);
        WindowRegistry::remove(window);
        delete window.data();
    }
    QApplication::processEvents();
}

void forgetSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QFile::remove(QDir(folder).filePath(QStringLiteral("qvt-prefs.ini")));
}

} // namespace

BenchApp::BenchApp()
{
    forgetSettings();
    closeAllWindows();
    Pictures::clearCacheForTesting();
    VideoFileTypes();
    m_app = std::make_unique<App>();
    m_app->setVersionData(3, 6, 0, 0, 3, QStringLiteral("3.6 - bench"), QStringLiteral("3.6"),
                          QStringLiteral("3.6 - bench"));
    m_app->setExecutableFileForTesting(QStringLiteral(QVT_PROGRAM_FILE));
    m_app->versionFileUrl = QUrl();
    m_app->RegisterMenuHandlers();
    Desktop::setUrlOpenerForTesting([](const QUrl &) {});
    m_app->startUp(&Startup::OpenDefaultWindow, {});
    QApplication::processEvents();
}

BenchApp::~BenchApp()
{
    closeAllWindows();
    Desktop::setUrlOpenerForTesting({});
    setDialogResponderForTesting({});
    m_app.reset();
    Pictures::clearCacheForTesting();
    forgetSettings();
}

QString helperProgram(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

bool makeClip(const QString &path, QString *why)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QStringList arguments = {
        QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=1"),
        QStringLiteral("-f"), QStringLiteral("lavfi"),
        QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=1"),
        QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
        QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
        QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), path};
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"), arguments);
    if (!ffmpeg.waitForStarted(-1)) {
        *why = QStringLiteral("ffmpeg could not be started: ") + ffmpeg.errorString();
        return false;
    }
    ffmpeg.waitForFinished(-1);
    if (ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0 || QFileInfo(path).size() <= 0) {
        *why = QStringLiteral("ffmpeg could not make a clip: ") + QString::fromLocal8Bit(ffmpeg.readAll()).trimmed();
        return false;
    }
    return true;
}

bool writeFiles(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("movie") != 5)
            return false;
    }
    return true;
}
