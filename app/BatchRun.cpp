#include "app/App.h"

#include "app/BatchEntry.h"
#include "app/CommandLine.h"
#include "platform/Desktop.h"
#include "platform/FileStamp.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Text.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <QSet>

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
QSet<QString> queuedSourceFiles(const QStringList &queue)
{
    QSet<QString> files;
    for (const QString &entry : queue) {
        if (entry.isEmpty())
            continue;
        const QString source = BatchEntry::fields(entry).value(0);
        if (BatchEntry::isMarked(source))
            continue;
        const QString file = Paths::canonical(source);
        if (!file.isEmpty())
            files.insert(file);
    }
    return files;
}

bool wouldOverwriteSource(const QString &output, const QString &source, const QSet<QString> &queuedSources)
{
    // An output that does not exist yet overwrites nothing.
    const QString target = Paths::canonical(output);
    if (target.isEmpty())
        return false;
    return queuedSources.contains(target) || target == Paths::canonical(source);
}

// Exit code 0 alone is no proof: the tool can refuse a preset, say so, exit 0
// and write nothing. A movie is a non-empty file that this run wrote.
bool wroteMovie(const QString &output, const FileStamp &before)
{
    const FileStamp after = FileStamp::of(output);
    return after.exists && after.size > 0 && after != before;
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
    showMessage(ltProcessing());
    QString errors;
    const int scrollThreshold = 15;

    Window1 *window = Window1::ImplicitInstance();
    QString outputFolder = Text::trim(window->TextAreaOutput()->text());
    if (outputFolder.isEmpty() && !window->cbSaveInSource()->Value())
        errors += ltErrNoFolder() + Text::CR;
    if (!errors.isEmpty()) {
        closeMessage();
        showMessage(errors);
        endSteps(window);
        return;
    }

    Shell shell;
    shell.Mode = 0;
    shell.setClosableWindowClass(QLatin1String(Window1::ClassName));
    DesktopListBox *list = window->FileList();
    list->setFocus();
    if (list->ScrollPosition() > 0)
        list->setScrollPosition(0);
    bool found = false;
    const QSet<QString> queuedSources = queuedSourceFiles(theFiles);

    for (int i = 0; i <= theFiles.size() - 1; ++i) {
        const QString entry = theFiles.at(i);
        if (entry.isEmpty())
            continue;
        found = true;
        const QStringList fields = BatchEntry::fields(entry);
        const QString source = fields.value(0);
        const QString folderField = fields.value(1);
        const QString label = fields.value(2);
        if (BatchEntry::isMarked(source))
            continue;

        if (window->cbSaveInSource()->Value())
            outputFolder = folderField;
        const QString fileName = source.mid(folderField.size());
        const QString baseName = CommandLine::baseName(fileName);

        theFiles[i] = BatchEntry::inProgress(label);
        window->ShowFileList(QStringLiteral("N"));
        list = window->FileList();
        list->setSelectedRowIndex(i);
        if (i > scrollThreshold)
            list->setScrollPosition(i - scrollThreshold);
        list->Refresh();
        DoEvents(40);
        window = mainWindowAfterWait();
        if (!window) {
            endSteps(nullptr);
            return;
        }

        const QString outputPath = outputFolder + baseName + theExtension;
        if (wouldOverwriteSource(outputPath, source, queuedSources)) {
            errors += CommandLine::sameFileLine(label);
            continue;
        }

        const FileStamp before = FileStamp::of(outputPath);
        shell.TimeOut = -1;
        shell.Execute(theToolPath,
                      CommandLine::arguments(thePreset, window->cbCrop()->Value(), source, outputPath));
        window = mainWindowAfterWait();
        if (!window) {
            endSteps(nullptr);
            return;
        }
        if (shell.ErrorCode() != 0 || !wroteMovie(outputPath, before)) {
            errors += CommandLine::failureText(shell.ErrorCode(), shell.Result(), Desktop::osVersionString(),
                                               Desktop::isMacOS());
            continue;
        }

        theFiles[i] = BatchEntry::ready(label);
        window->ShowFileList(QStringLiteral("N"));
        window->FileList()->Refresh();
        DoEvents(40);
        window = mainWindowAfterWait();
        if (!window) {
            endSteps(nullptr);
            return;
        }
    }

    shell.Close();
    closeMessage();
    if (!errors.isEmpty()) {
        showMessage(errors);
    } else if (found) {
        window->ProcInfo()->setText(ltConversionFin1() + QStringLiteral(" ") + QString::number(theFiles.size())
                                    + QStringLiteral(" ") + ltConversionFin2());
    } else {
        showMessage(ltProcessedNone());
    }
    endSteps(window);
}
