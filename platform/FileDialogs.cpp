/*
 * Shows a modal dialog for picking files or a folder, as a FolderItemDialog describes it, and
 * returns the chosen paths as FolderItems, or nothing on cancel or an empty choice. While a
 * responder is set through setDialogResponderForTesting, it answers every call and no widget is
 * built; passing {} empties it, and Qt's dialog runs again.
 */
#include "platform/FileDialogs.h"

#include "platform/FileTypeRegistry.h"

#include <QFileDialog>

namespace {
// One function-local static shared by all calls; it stays empty until a test sets it.
std::function<std::optional<QStringList>(const FolderItemDialog &)> &responder()
{
    static std::function<std::optional<QStringList>(const FolderItemDialog &)> answer;
    return answer;
}

QList<FolderItem> itemsOf(const QStringList &paths)
{
    QList<FolderItem> items;
    for (const QString &path : paths)
        items.append(FolderItem(path));
    return items;
}
} // namespace

void setDialogResponderForTesting(
    std::function<std::optional<QStringList>(const FolderItemDialog &)> answer)
{
    responder() = std::move(answer);
}

std::optional<QList<FolderItem>> ShowFolderItemDialog(const FolderItemDialog &dialog)
{
    // A responder's nullopt counts as cancel; any list it gives becomes items unchecked.
    if (responder()) {
        const auto chosen = responder()(dialog);
        if (!chosen)
            return std::nullopt;
        return itemsOf(*chosen);
    }

    // Qt's own dialog, so the captions, title and prompt show as set.
    QFileDialog fileDialog;
    fileDialog.setOption(QFileDialog::DontUseNativeDialog);
    fileDialog.setWindowTitle(dialog.Title);
    fileDialog.setLabelText(QFileDialog::Accept, dialog.ActionButtonCaption);
    // Empty captions and prompt keep Qt's default labels.
    if (!dialog.CancelButtonCaption.isEmpty())
        fileDialog.setLabelText(QFileDialog::Reject, dialog.CancelButtonCaption);
    if (!dialog.PromptText.isEmpty())
        fileDialog.setLabelText(QFileDialog::LookIn, dialog.PromptText);
    if (dialog.InitialFolder.isValid())
        fileDialog.setDirectory(dialog.InitialFolder.NativePath());
    if (!dialog.SuggestedFileName.isEmpty())
        fileDialog.selectFile(dialog.SuggestedFileName);

    if (dialog.kind == FolderItemDialog::Kind::SelectFolder) {
        fileDialog.setFileMode(QFileDialog::Directory);
        fileDialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        fileDialog.setFileMode(dialog.AllowMultipleSelections ? QFileDialog::ExistingFiles
                                                               : QFileDialog::ExistingFile);
        // The filter reads "name (patterns)": Filter "Images" with patterns *.png and *.jpg gives
        // "Images (*.png *.jpg)". Without patterns, every file is shown.
        const QStringList patterns = FileTypeRegistry::patternsFor(dialog.Filter);
        if (!patterns.isEmpty())
            fileDialog.setNameFilter(dialog.Filter + QStringLiteral(" (") + patterns.join(u' ') + u')');
    }

    if (fileDialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = fileDialog.selectedFiles();
    // An accepted dialog with no selection is treated like a cancel.
    if (chosen.isEmpty())
        return std::nullopt;
    return itemsOf(chosen);
}
