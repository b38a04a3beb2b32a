/*
 * Gives each test a fresh App with settings and resources of its own: the constructor resets the
 * home folder, windows and picture cache, prepares the resources folder, builds and sets up the
 * App, clears the version check URL and swaps in a URL opener that does nothing. The destructor
 * closes windows, drains a pending quit, resets the test hooks and then destroys the App. The free
 * helpers copy shipped resources, write files and locate the preferences file.
 */
#include "support/TestApp.h"

#include "fixtures/Fixtures.h"

#include "app/Pictures.h"
#include "app/Startup.h"
#include "app/VideoFileTypes.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

QString shippedResourcesDir()
{
    return QStringLiteral(QVT_RESOURCES_DIR);
}

void copyShippedResources(const QString &target)
{
    QDir().mkpath(target);
    const QDir source(shippedResourcesDir());
    // Symlinks are recreated as links to the same target; QDir::System lists broken links too.
    // Files already at the target are left, since neither copy nor link overwrites.
    for (const QFileInfo &info : source.entryInfoList(QDir::Files | QDir::System)) {
        const QString to = QDir(target).filePath(info.fileName());
        if (info.isSymLink())
            QFile::link(info.symLinkTarget(), to);
        else
            QFile::copy(info.absoluteFilePath(), to);
    }
}

void writeFile(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // On failure QVERIFY2 marks the test failed and returns, so nothing is written.
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(text);
}

void isolateSettings()
{
    // Test processes run side by side: each gets a home of its own for the settings.
    static QTemporaryDir home;
    // The static folder lives until the program ends, so all tests of one process share it; HOME
    // is set only when it differs.
    if (qgetenv("HOME") != home.path().toLocal8Bit())
        qputenv("HOME", home.path().toLocal8Bit());
    // Test mode points the standard locations at test folders under that home.
    QStandardPaths::setTestModeEnabled(true);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The preferences file goes on every call, so each test starts from default settings.
    QFile::remove(QDir(folder).filePath(QStringLiteral("qvt-prefs.ini")));
}

QString preferencesPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath(QStringLiteral("qvt-prefs.ini"));
}

TestApp::TestApp(Resources resources)
{
    isolateSettings();
    closeAllWindows();
    Pictures::clearCacheForTesting();
    VideoFileTypes();
    if (resources == Resources::Shipped)
        copyShippedResources(resourcesDir());
    else if (resources == Resources::Empty)
        QDir().mkpath(resourcesDir());
    m_app = std::make_unique<App>();
    m_app->setExecutableFileForTesting(executable());
    Startup::SetUpApplicationObject(*m_app);
    // No version check unless a test points it at its own server.
    m_app->versionFileUrl = QUrl();
    Desktop::setUrlOpenerForTesting([](const QUrl &) {});
}

TestApp::~TestApp()
{
    closeAllWindows();
    if (m_app->isQuitting()) {
        // After quit() every event loop returns at once; a loop that runs and ends clears that.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        QCoreApplication::exec();
    }
    // Hooks are reset before the App goes, so later tests find no leftover opener or dialog
    // responder.
    Desktop::setUrlOpenerForTesting({});
    setDialogResponderForTesting({});
    // Destroyed only after windows are closed and a pending quit is drained.
    m_app.reset();
    Pictures::clearCacheForTesting();
}

void TestApp::start(const QStringList &documents)
{
    m_app->startUp(&Startup::OpenDefaultWindow, documents);
}

void TestApp::closeAllWindows()
{
    Fixtures::closeAllWindows();
}
