/*
 * Holds the benchmark's helpers: statistics over timed rounds, text formats for times and ratios,
 * a fresh started App per measurement, and files to queue. BenchApp wipes settings and windows on
 * both sides of its App's life, so runs do not leak into each other.
 */
#include "BenchSupport.h"

#include "fixtures/Fixtures.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "app/Startup.h"
#include "app/VideoFileTypes.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

// Sorts its own copy. An empty list gives 0. An even count averages the middle two: {4,1,3,2}
// sorts to 1,2,3,4 and gives 2.5.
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
    // Pairs index by index up to the shorter list; extra rounds on one side are ignored.
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        ratios.append(a.at(i) / b.at(i));
    Ratio ratio{what, median(ratios), goal};
    // After a single round, lowest and highest stay 0.
    if (ratios.size() > 1) {
        ratio.lowest = *std::min_element(ratios.cbegin(), ratios.cend());
        ratio.highest = *std::max_element(ratios.cbegin(), ratios.cend());
    }
    return ratio;
}

QString seconds(double milliseconds)
{
    // Below a second the text is in milliseconds, so 850 gives "850.0 ms"; from a second on it is
    // in seconds, so 2500 gives "2.500 s".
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
    // Nanoseconds divided by 1e6 give milliseconds with a fractional part.
    return double(timer.nsecsElapsed()) / 1e6;
}

namespace {

void forgetSettings()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Removing the settings file makes each App start from default preferences.
    QFile::remove(QDir(folder).filePath(QStringLiteral("qvt-prefs.ini")));
}

} // namespace

// The order matters: types are registered before the App exists, and the executable is set before
// setup. An empty version URL makes checkForNewVersion return at once, and the URL opener does
// nothing, so no browser opens.
BenchApp::BenchApp()
{
    forgetSettings();
    Fixtures::closeAllWindows();
    Pictures::clearCacheForTesting();
    VideoFileTypes();
    m_app = std::make_unique<App>();
    m_app->setExecutableFileForTesting(QStringLiteral(QVT_PROGRAM_FILE));
    Startup::SetUpApplicationObject(*m_app);
    m_app->versionFileUrl = QUrl();
    Desktop::setUrlOpenerForTesting([](const QUrl &) {});
    m_app->startUp(&Startup::OpenDefaultWindow, {});
    // Lets the events queued by start-up run before any measurement begins.
    QApplication::processEvents();
}

BenchApp::~BenchApp()
{
    Fixtures::closeAllWindows();
    Desktop::setUrlOpenerForTesting({});
    setDialogResponderForTesting({});
    // The windows and the test hooks go first, then the App itself, then the cache and the
    // settings it may have written.
    m_app.reset();
    Pictures::clearCacheForTesting();
    forgetSettings();
}

QString helperProgram(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

bool writeFiles(const QString &folder, const QStringList &names)
{
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &name : names) {
        QFile file(QDir(folder).filePath(name));
        // Each file holds the five bytes "movie". The first failure stops the loop, and the files
        // already written stay.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("movie") != 5)
            return false;
    }
    return true;
}
