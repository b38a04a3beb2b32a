// The program's own start-up, for the start-up figure: the steps of
// Startup::runProgram through App and Startup::OpenDefaultWindow, with the
// version file pointed nowhere so no network wait counts, and the program
// folder of the build so the shipped Resources are found. It ends once the
// main window has been shown.
#include "ShownReporter.h"

#include "app/App.h"
#include "app/Startup.h"
#include "windows/Window1.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char *argv[])
{
    // Never the user's settings, whatever HOME the benchmark hands over.
    QStandardPaths::setTestModeEnabled(true);
    QApplication application(argc, argv);
    const ShownReporter reporter([](QWidget *widget) { return qobject_cast<Window1 *>(widget) != nullptr; });

    Startup::InitApplication();
    App app;
    // The build's program folder, so the shipped Resources are found; no version check.
    app.setExecutableFileForTesting(QStringLiteral(QVT_PROGRAM_FILE));
    Startup::SetUpApplicationObject(app);
    app.versionFileUrl = QUrl();
    return app.run(&Startup::OpenDefaultWindow, {});
}
