/*
 * Turns the Qt application into a running program: the icon, name and accepted video types are set
 * before the App object exists, then the object gets its version data, translations and menu
 * handlers, and its run loop starts with the launch documents. Each menu handler is a lambda over
 * the object App::Instance() gives when the handlers are registered, so that must be the object
 * being set up.
 */
#include "app/Startup.h"

#include "about/Splash.h"
#include "app/App.h"
#include "app/VideoFileTypes.h"
#include "app/WebPages.h"
#include "platform/Desktop.h"
#include "platform/Localization.h"
#include "platform/StandardFolders.h"
#include "windows/Window1.h"

#include <QApplication>
#include <QIcon>

// Resources of a static library have to be pulled in by hand.
static void initResources()
{
    Q_INIT_RESOURCE(appicon);
}

namespace Startup {

const char *const CopyrightNotice = "Copyright (c) 2011-2025 the Quorvantile developers";

void OpenDefaultWindow()
{
    Window1::ImplicitInstance();
}

void InitApplication()
{
    // Must come first, since the icon files below are read from these resources.
    initResources();
    QIcon icon;
    // The icon offers four sizes, one PNG per size, so the system can pick the one nearest its
    // need.
    for (const char *size : {"16", "32", "48", "256"})
        icon.addFile(QStringLiteral(":/appicon/%1.png").arg(QLatin1String(size)));
    QApplication::setWindowIcon(icon);
    QApplication::setApplicationName(QStringLiteral("Quorvantile"));
    // Registers the video types while no App exists yet.
    VideoFileTypes();
}

void SetUpApplicationObject(App &app)
{
    const QString longVersion = QStringLiteral("3.6 - ") + QLatin1String(CopyrightNotice);
    app.setVersionData(3, 6, 0, 0, 3, longVersion, QStringLiteral("3.6"), longVersion);
    app.versionFileUrl = WebPages::versionFile();
    // Translations load only when a resources folder is found; otherwise none are loaded.
    if (const auto resources = SpecialFolder::ResourcesFolder())
        Localization::loadTranslations(resources->NativePath());
    app.RegisterMenuHandlers();
}

int runProgram(QApplication &application)
{
    // The files the desktop hands over ("Open with") form one open-documents request.
    QStringList documents = application.arguments();
    // The first argument is the program itself; only what follows is a document to open.
    documents.removeFirst();

    // This order matters: setup before the App object, then its data, then the run loop, which
    // calls OpenDefaultWindow when a window is needed.
    InitApplication();
    App app;
    SetUpApplicationObject(app);
    return app.run(&OpenDefaultWindow, documents);
}

} // namespace Startup

void App::RegisterMenuHandlers()
{
    App *app = App::Instance();
    // Each lambda holds the pointer taken once above and calls through it when the menu item
    // fires.
    AddMenuHandler(QStringLiteral("About"), [app] { return app->_About_Action(); });
    AddMenuHandler(QStringLiteral("FileOpenFile"), [app] { return app->_FileOpenFile_Action(); });
    AddMenuHandler(QStringLiteral("FileOpenFolder"), [app] { return app->_FileOpenFolder_Action(); });
    AddMenuHandler(QStringLiteral("HelpHelp"), [app] { return app->_HelpHelp_Action(); });
}

bool App::_About_Action()
{
    Splash::ImplicitInstance()->ShowModal();
    return true;
}

bool App::_HelpHelp_Action()
{
    Desktop::ShowURL(WebPages::productPage());
    return false;
}
