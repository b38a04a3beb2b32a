/*
 * Turns files and folders, whether chosen in a dialog or handed over by the system, into queue
 * entries in App::theFiles. Every path ends in appendMovie, which drops unfinished-file names and
 * stores BatchEntry::queued for each remaining movie. A folder contributes only the direct
 * children that accepts passes. The two menu actions and the open-documents event all refuse to
 * add while a batch runs, and afterwards ask the main window to redraw its list.
 */
#include "app/AddingMovies.h"

#include "app/App.h"
#include "app/BatchEntry.h"
#include "app/VideoFileTypes.h"
#include "platform/FileDialogs.h"
#include "platform/StandardFolders.h"
#include "platform/Text.h"
#include "platform/UnfinishedFile.h"
#include "windows/Window1.h"

namespace AddingMovies {

bool accepts(const FolderItem &child)
{
    const QString names = QString::fromLatin1(VideoFileTypeNames);
    // The text after the last "." of the whole path; the whole path when it has none.
    const QString path = child.NativePath();
    // Example: "/m/clip.mkv" gives "mkv", and "a.b.mp4" gives "mp4".
    const QString extension = path.mid(path.lastIndexOf(u'.') + 1);
    // Either match alone is enough.
    return Text::indexOf(names, child.Type()) >= 0 || Text::indexOf(names, extension) >= 0;
}

void appendMovie(const FolderItem &movie, QStringList &queue)
{
    if (!UnfinishedFile::isUnfinishedName(movie.Name()))
        queue.append(BatchEntry::queued(movie));
}

void appendAcceptedChildren(const FolderItem &folder, QStringList &queue)
{
    // Direct children only; subfolders are not entered.
    for (const FolderItem &child : folder.Children()) {
        if (accepts(child))
            appendMovie(child, queue);
    }
}

void append(const FolderItem &item, QStringList &queue)
{
    // A single file is queued without the accepts check.
    if (item.IsFolder())
        appendAcceptedChildren(item, queue);
    else
        appendMovie(item, queue);
}

} // namespace AddingMovies

bool App::_FileOpenFile_Action()
{
    // The batch reaches its entries by index: no additions while it runs.
    if (isProcessing)
        return false;
    FolderItemDialog dialog;
    dialog.kind = FolderItemDialog::Kind::OpenFile;
    dialog.ActionButtonCaption = ltOpenFileButton();
    dialog.CancelButtonCaption = ltCancel();
    dialog.SuggestedFileName = QString();
    dialog.Title = ltOpenFileTitle();
    dialog.PromptText = ltOpenFileTitle();
    dialog.AllowMultipleSelections = true;
    dialog.Filter = QString::fromLatin1(VideoFileTypeNames);
    const auto chosen = ShowFolderItemDialog(dialog);
    // Checked again after the dialog closes, since the program may have begun quitting, or a batch
    // may have started, while the dialog was shown. Files picked here are not passed through
    // accepts.
    if (!chosen || isQuitting() || isProcessing)
        return false;
    for (const FolderItem &file : *chosen)
        AddingMovies::appendMovie(file, theFiles);
    Window1::ImplicitInstance()->ShowFileList(QStringLiteral("S"));
    return false;
}

bool App::_FileOpenFolder_Action()
{
    if (isProcessing)
        return false;
    FolderItemDialog dialog;
    dialog.kind = FolderItemDialog::Kind::SelectFolder;
    // Drops the first "..." from the caption; a caption such as "Choose..." becomes "Choose".
    dialog.ActionButtonCaption = Text::replaceFirst(ltFolderSelect(), QStringLiteral("..."), QString());
    dialog.CancelButtonCaption = ltCancel();
    dialog.SuggestedFileName = QString();
    dialog.Title = ltOpenFolderTitle();
    dialog.PromptText = ltOpenFolderTitle();
    dialog.InitialFolder = SpecialFolder::Documents();
    const auto chosen = ShowFolderItemDialog(dialog);
    if (!chosen || chosen->isEmpty() || isQuitting() || isProcessing)
        return false;
    // Only the first chosen item is used.
    AddingMovies::appendAcceptedChildren(chosen->first(), theFiles);
    Window1::ImplicitInstance()->ShowFileList(QStringLiteral("S"));
    return false;
}

bool App::Event_AppleEventReceived(const AppleEvent &event, const QString &eventClass, const QString &eventID)
{
    if (isProcessing)
        return false;
    // A list marked for cleaning is emptied first, even when the event turns out not to be an
    // open-documents event.
    if (cleanList)
        initFields(QStringLiteral("A"));
    if (eventClass != QLatin1String("aevt") || eventID != QLatin1String("odoc"))
        return false;
    // An open-documents event without a document list still counts as handled and adds nothing.
    if (!event.documents)
        return true;
    const QStringList &documents = *event.documents;
    for (qsizetype i = 0; i < documents.size(); ++i) {
        const FolderItem item(documents.at(i));
        if (!item.Exists())
            continue; // a path that names nothing
        AddingMovies::append(item, theFiles);
    }
    // Redrawn once, after all the documents are added.
    Window1::ImplicitInstance()->ShowFileList(QStringLiteral("S"));
    return true;
}
