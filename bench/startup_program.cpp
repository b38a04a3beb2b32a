// The program's own start-up, for the start-up figure: the steps of
// Startup::runProgram through App and Startup::OpenDefaultWindow, with the
// version file pointed nowhere so no network wait counts, and the program
// folder of the build so the shipped Resources are found. It ends once the
// main window has been shown.
#include "ShownReporter.h"

#include "app/App.h"
#include "app/Startup.h"
#include "app/VideoFileTypes.h"
#include "platform/Localization.h"
#include "platform/SpecialFolder.h"
#include "windows/Window1.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>

// Resources of a static library have to be pulled in by hand.
static void initResources()
{
    Q_INIT_RESOURCE(appicon);
}

int main(int argc, char *argv[])
{
    // Never the user's settings, whatever HOME the benchmark hands over.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const ShownReporter reporter([](QWidget *widget) { return qobject_cast<Window1 *>(widget) != nullptr; });

    initResources();
    QIcon icon;
    for (const char *size : {"16", "32", "48", "256"})
        icon.addFile(QStringLiteral(":/appicon/%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    QApplication::setApplicationName(QStringLiteral("Quorvantile"));

    VideoFileTypes();

    App app;
    const QString longVersion = QStringLiteral("3.6 - ") + QLatin1String(Startup::CopyrightNotice);
    app.setVersionData(3, 6, 0, 0, 3, longVersion, QStringLiteral("3.6"), longVersion);
    app.setExecutableFileForTesting(QStringLiteral(QVT_PROGRAM_FILE));
    app.versionFileUrl = QUrl();
    if (const auto resources = SpecialFolder::ResourcesFolder())
        Localization::loadTranslations(QDir(resources->NativePath()));
    app.RegisterMenuHandlers();
    return app.run(&Startup::OpenDefaultWindow, {});
}
