#include "app/App.h"

#include "app/BatchEntry.h"
#include "app/BatchErrors.h"
#include "app/CommandLine.h"
#include "app/MovieOutput.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "windows/Message.h"
#include "windows/Window1.h"

namespace {

// The main window after a wait, or nullptr when the program is ending: the
// window may be gone by then, and reaching it by name would build a new one.
Window1 *mainWindowAfterWait()
{
    if (App::Instance()->isQuitting())
        return nullptr;
    return OpenInstance<Window1>();
}

void closeMessage()
{
    if (Message *message = OpenInstance<Message>())
        message->Close();
}

// The files the batch is about to convert; no output may overwrite one of them.
QueuedSources queuedSourceFiles(const QStringList &queue)
{
    QueuedSources files;
    for (const QString &entry : queue) {
        if (entry.isEmpty())
            continue;
        const QString source = BatchEntry::fields(entry).value(0);
        if (!BatchEntry::isMarked(source))
            files.insert(source);
    }
    return files;
}

} // namespace

void App::processBatch()
{
    const auto endSteps = [this](Window1 *window) {
        isProcessing = false;
        cleanList = true;
        setMouseCursor(Cursor::StandardPointer);
        if (window)
            window->repaint();
    };

    isProcessing = true;
    setMouseCursor(Cursor::Wait);
    Message::ImplicitInstance()->PushButton1()->setVisible(false);
    // showMessage sets the standard pointer again, so the wait cursor shows
    // only until "Processing..." does: during the run the windows keep
    // painting, and the pointer stays the usual one over them.
    showMessage(ltProcessing());
    BatchErrors errors;
    const int scrollThreshold = 15;

    Window1 *window = Window1::ImplicitInstance();
    QString outputFolder = Text::trim(window->TextAreaOutput()->text());
    if (outputFolder.isEmpty() && !window->cbSaveInSource()->Value())
        errors.add(ltErrNoFolder() + Text::CR);
    if (!errors.isEmpty()) {
        closeMessage();
        showMessage(errors.text());
        endSteps(window);
        return;
    }

    Shell shell;
    shell.setClosableWindowClass(QLatin1String(Window1::ClassName));
    DesktopListBox *list = window->FileList();
    list->setFocus();
    if (list->ScrollPosition() > 0)
        list->setScrollPosition(0);
    bool found = false;
    const QueuedSources queuedSources = queuedSourceFiles(theFiles);

    // After every wait: the program may be ending, and the main window gone.
    const auto programEnded = [&] {
        window = mainWindowAfterWait();
        if (window)
            return false;
        endSteps(nullptr);
        return true;
    };

    for (int i = 0; i <= theFiles.size() - 1; ++i) {
        const QString entry = theFiles.at(i);
        if (entry.isEmpty())
            continue;
        found = true;
        const QStringList fields = BatchEntry::fields(entry);
        const QString source = fields.value(0);
        if (BatchEntry::isMarked(source))
            continue;
        const QString folderField = fields.value(1);
        const bool namesOneMovie = BatchEntry::namesOneMovie(fields);
        // An entry that does not split into its own paths shows the movie it was queued for.
        const QString label = namesOneMovie ? fields.value(2) : BatchEntry::movieName(entry);

        QString baseName;
        if (namesOneMovie) {
            if (window->cbSaveInSource()->Value())
                outputFolder = folderField;
            // The file name is what follows the folder field: both fields were
            // written from one path, so the cut needs no search for a separator.
            baseName = CommandLine::baseName(source.mid(folderField.size()));
        }

        theFiles[i] = BatchEntry::inProgress(label);
        window->ShowFileList(QStringLiteral("N"));
        list = window->FileList();
        list->setSelectedRowIndex(i);
        if (i > scrollThreshold)
            list->setScrollPosition(i - scrollThreshold);
        list->Refresh();
        DoEvents(40);
        if (programEnded())
            return;

        // Converting it could read another movie and write outside its folder.
        if (!namesOneMovie) {
            errors.add(ErrorLines::unreadableEntry(label));
            continue;
        }
        const MovieOutput::Movie movie{
            .label = label, .source = source, .output = Paths::join(outputFolder, baseName + theExtension)};
        const MovieOutput::Result result
            = MovieOutput::convert(movie, queuedSources, writtenOutputs, [&](const QString &temporary) {
                  shell.TimeOut = -1;
                  shell.Execute(theToolPath,
                                CommandLine::arguments(thePreset, window->cbCrop()->Value(), source, temporary));
                  if (programEnded())
                      return MovieOutput::ToolRun{.programEnded = true, .exitCode = 0, .output = {}};
                  return MovieOutput::ToolRun{.programEnded = false, .exitCode = shell.ErrorCode(), .output = shell.Result()};
              });
        // The checks after a run can wait too (a FUSE drive's cache), and the
        // main window may have been closed meanwhile.
        if (result.programEnded || programEnded())
            return;
        if (!result.errorLines.isEmpty())
            errors.add(result.errorLines);
        if (!result.ready)
            continue;

        theFiles[i] = BatchEntry::ready(label);
        window->ShowFileList(QStringLiteral("N"));
        window->FileList()->Refresh();
        DoEvents(40);
        if (programEnded())
            return;
    }

    shell.Close();
    closeMessage();
    if (!errors.isEmpty()) {
        showMessage(errors.text());
    } else if (found) {
        window->ProcInfo()->setText(ltConversionFin1() + QStringLiteral(" ") + QString::number(theFiles.size())
                                    + QStringLiteral(" ") + ltConversionFin2());
    } else {
        showMessage(ltProcessedNone());
    }
    endSteps(window);
}
