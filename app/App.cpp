/*
 * Small shared operations of the application object: reaching the one App instance, showing the
 * message window, resetting the queue and its list, saving at session end, and ending the program.
 */
#include "app/App.h"

#include "windows/Message.h"
#include "windows/Window1.h"

App::App() = default;

App::~App() = default;

App *App::Instance()
{
    return static_cast<App *>(DesktopApplication::ApplicationObject());
}

void App::showMessage(const QString &message)
{
    setMouseCursor(Cursor::StandardPointer);
    Message *window = Message::ImplicitInstance();
    window->TextArea1()->setText(message);
    window->Show();
}

// Leaves one placeholder row in the list; mode is not read. cleanList is cleared so the next
// open-documents event does not empty the list again.
void App::initFields(const QString &mode)
{
    Q_UNUSED(mode);
    theFiles.clear();
    writtenOutputs.clear();
    Window1 *window = Window1::ImplicitInstance();
    DesktopListBox *list = window->FileList();
    list->RemoveAllRows();
    list->setColumnWidths(QStringLiteral("100%"));
    list->AddRow(ltDragFiles());
    window->ProcInfo()->setText(QString());
    cleanList = false;
}

void App::Event_SessionEnding()
{
    // What closing the main window saves.
    Preferences(QStringLiteral("S"));
}

void App::endProgram()
{
    if (auto *main = OpenInstance<Window1>())
        main->Close();
    else
        Quit();
}
