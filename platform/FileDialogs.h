#pragma once

#include "platform/FolderItem.h"

#include <QStringList>

#include <functional>
#include <optional>

// What a file dialog is asked to show.
struct FolderItemDialog
{
    enum class Kind { OpenFile, SelectFolder };
    Kind kind = Kind::OpenFile;
    QString ActionButtonCaption;
    QString CancelButtonCaption;
    QString SuggestedFileName;
    QString Title;
    QString PromptText;
    QString Filter; // ";"-joined names of registered file types
    FolderItem InitialFolder;
    bool AllowMultipleSelections = false;
};

// Shows the dialog modally; the chosen items, or nothing when cancelled.
std::optional<QList<FolderItem>> ShowFolderItemDialog(const FolderItemDialog &dialog);

// Tests answer dialogs themselves: the responder gets the dialog and returns
// the chosen paths, or nothing for "cancelled". Pass {} to restore.
void setDialogResponderForTesting(
    std::function<std::optional<QStringList>(const FolderItemDialog &)> responder);
