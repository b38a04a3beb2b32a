/*
 * Runs the main window: a file list above a settings box for preset, container, crop, output
 * folder and save-in-source, plus a toolbar to process or start over. Settings and the file queue
 * live in the App singleton; the handlers here write choices into it and refuse queue changes
 * while App::isProcessing is set. Dropped folders and movie files are filtered, appended to
 * App::theFiles and shown through ShowFileList(). ShowFileList() keeps a copy of the entries last
 * shown so that repeated refreshes relabel only changed rows, and widens the window to fit long
 * labels. Drops are refused until Event_Opening sets the accepted file types.
 */
#include "windows/Window1.h"

#include "app/AddingMovies.h"
#include "app/App.h"
#include "app/BatchEntry.h"
#include "app/SaveInSource.h"
#include "app/VideoFileTypes.h"
#include "platform/DragItem.h"
#include "platform/FileDialogs.h"
#include "platform/FileTypeRegistry.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/StandardFolders.h"
#include "platform/Text.h"
#include "windows/MenuBar1.h"
#include "windows/Toolbar1.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QScreen>

#include <algorithm>

namespace {
constexpr int DesignWidth = 609;
constexpr int DesignHeight = 690;
// Estimated pixel width of one label character, used to size the list column.
constexpr int PixelsPerCharacter = 7;
// Extra width added to the list column width to get the window width.
constexpr int WidthMargin = 44;
// Window position of the group box; controls inside the box are given in window coordinates and
// shifted by this point.
const QPoint BoxOrigin(20, 445);

const QColor DarkRed(126, 1, 0);
const QColor Black(0, 0, 0);
const QColor Grey(102, 102, 102);

// A chooser shows `items` row for row, an empty item as a separator.
// The item behind its selected row, or none when no row is selected.
const QString *selectedItem(const DesktopPopupMenu *chooser, const QStringList &items)
{
    // The returned pointer points into items and is valid only while items is unchanged.
    const int row = chooser->SelectedRowIndex();
    if (chooser->RowCount() > 0 && row >= 0 && row < items.size())
        return &items.at(row);
    return nullptr;
}

// Refills the chooser from `items` and selects row `chosen` into `choice`;
// nothing is selected when the chooser has no rows or `chosen` is negative.
void fillChooser(DesktopPopupMenu *chooser, const QStringList &items, int chosen, QString &choice)
{
    // Clearing rows and selection first leaves the chooser empty and unselected when items is
    // empty.
    chooser->RemoveAllRows();
    chooser->setSelectedRowIndex(-1);
    for (const QString &item : items) {
        if (item.isEmpty())
            chooser->AddSeparator();
        else
            chooser->AddRow(item);
    }
    // When there are rows, chosen must be a valid index into items; choice is left untouched when
    // nothing is selected.
    if (chooser->RowCount() > 0 && chosen >= 0) {
        chooser->setSelectedRowIndex(chosen);
        choice = items.at(chosen);
    }
}
} // namespace

Window1::Window1() = default;

void Window1::Layout()
{
    setMenuBar(MenuBar1::Instance().buildMenuBar(this));
    setWindowTitle(QStringLiteral("Quorvantile"));
    setDesignSize(DesignWidth, DesignHeight);
    setContentMinimumSize(609, 450);
    setContentMaximumSize(32000, 32000);
    // Drops are enabled here, but acceptableItems refuses everything until Event_Opening sets the
    // types.
    setAcceptDrops(true);
}

void Window1::CreateControls()
{
    using L = LockedLayout;
    QWidget *area = content();

    auto *procInfo = new DesktopLabel(area);
    addControl(QStringLiteral("ProcInfo"), procInfo);
    procInfo->setTextColor(DarkRed);
    QFont italic = procInfo->font();
    italic.setItalic(true);
    procInfo->setFont(italic);
    locks()->place(procInfo, QRect(151, 413, 306, 20), L::Left | L::Right | L::Bottom);

    m_toolbar = new Toolbar1(this);
    addToolBar(Qt::TopToolBarArea, m_toolbar);
    connect(m_toolbar, &Toolbar1::pressed, this, &Window1::Toolbar11_Pressed);

    auto *box = new DesktopGroupBox(area);
    addControl(QStringLiteral("GroupBox1"), box);
    // Anchored left, right and bottom, the box keeps its height and follows the window's bottom
    // edge.
    locks()->place(box, QRect(BoxOrigin, QSize(569, 225)), L::Left | L::Right | L::Bottom);
    auto *inBox = new LockedLayout(box, QSize(569, 225));
    // Example: the preset chooser at window position 243,461 lands at 223,16 inside the box.
    const auto placeInBox = [inBox](QWidget *control, QRect windowGeometry) {
        inBox->place(control, windowGeometry.translated(-BoxOrigin), L::Left | L::Top);
    };
    const auto staticLabel = [&](const QString &name, const QString &text, QRect geometry) {
        auto *label = new DesktopLabel(box);
        addControl(name, label);
        label->setText(text);
        label->setTextColor(Black);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeInBox(label, geometry);
        return label;
    };

    auto *presets = new DesktopPopupMenu(box);
    addControl(QStringLiteral("PopupMenuPreset"), presets);
    placeInBox(presets, QRect(243, 461, 185, 20));
    connect(presets, &DesktopPopupMenu::selectionChanged, this, &Window1::PopupMenuPreset_SelectionChanged);

    staticLabel(QStringLiteral("StaticText18"), App::ltSaveInto(), QRect(40, 555, 191, 20));
    staticLabel(QStringLiteral("StaticText181"), App::ltPresetSelect(), QRect(40, 461, 191, 20));
    staticLabel(QStringLiteral("StaticText1811"), App::ltMovieTypeSelect(), QRect(40, 493, 191, 20));

    auto *folderButton = new DesktopButton(box);
    addControl(QStringLiteral("PushButton1"), folderButton);
    folderButton->setText(App::ltFolderSelect());
    folderButton->setAutoDefault(false);
    placeInBox(folderButton, QRect(244, 555, 184, 20));
    connect(folderButton, &QPushButton::clicked, this, &Window1::PushButton1_Pressed);

    auto *output = new DesktopLabel(box);
    addControl(QStringLiteral("TextAreaOutput"), output);
    output->setTextColor(Grey);
    output->setWordWrap(true);
    output->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeInBox(output, QRect(243, 619, 326, 39));

    staticLabel(QStringLiteral("StaticText1812"), App::ltOr(), QRect(40, 587, 192, 20));

    auto *saveInSource = new DesktopCheckBox(box);
    addControl(QStringLiteral("cbSaveInSource"), saveInSource);
    saveInSource->setText(App::ltSaveInSorce());
    placeInBox(saveInSource, QRect(242, 587, 327, 20));
    connect(saveInSource, &QCheckBox::toggled, this, &Window1::cbSaveInSource_ValueChanged);

    auto *crop = new DesktopCheckBox(box);
    addControl(QStringLiteral("cbCrop"), crop);
    crop->setText(App::ltAutoCrop());
    placeInBox(crop, QRect(243, 525, 326, 18));

    auto *containers = new DesktopPopupMenu(box);
    addControl(QStringLiteral("PopupMenuEXT"), containers);
    // These rows are replaced when buildPopExtensions refills the chooser on opening.
    for (const char *row : {"m4v", "mp4", "mkv", "webm"})
        containers->AddRow(QString::fromLatin1(row));
    placeInBox(containers, QRect(243, 495, 124, 20));
    connect(containers, &DesktopPopupMenu::selectionChanged, this, &Window1::PopupMenuEXT_SelectionChanged);

    auto *list = new DesktopListBox(area);
    addControl(QStringLiteral("FileList"), list);
    locks()->place(list, QRect(20, 20, 569, 381), L::Left | L::Top | L::Right | L::Bottom);
    // The handler's return value tells the list whether the key was consumed.
    list->setKeyDownHandler([this](const QString &key) { return FileList_KeyDown(key); });

    // Keyboard order as designed: the settings box first, then the list.
    setTabOrder(presets, folderButton);
    setTabOrder(folderButton, saveInSource);
    setTabOrder(saveInSource, crop);
    setTabOrder(crop, containers);
    setTabOrder(containers, list);
}

void Window1::Event_Opening()
{
    // The choosers are filled first, and each writes its selected row into the App's preset or
    // extension.
    buildPopSetPreset();
    buildPopExtensions();
    // Until this runs, m_dropTypes is empty and every drag is refused.
    AcceptFileDrop(QString::fromLatin1(VideoFileTypeNames));
    App::Instance()->initFields(QStringLiteral("A"));
}

void Window1::Event_Closing()
{
    App *app = App::Instance();
    // Preferences are saved before the running tool is ended and the program quits.
    app->Preferences(QStringLiteral("S"));
    // No conversion outlives the program; the batch sees the end and returns.
    Shell::endRunningTool();
    app->Quit();
}

void Window1::Toolbar11_Pressed(QAction *item)
{
    App *app = App::Instance();
    // A batch never starts inside another, and the queue never empties under it.
    if (!item || app->isProcessing)
        return;
    // Dispatch is by the action's object name, ignoring case; the spacer's name matches neither
    // branch, so pressing it does nothing.
    const QString name = item->objectName().toLower();
    if (name == QLatin1String("tbstartover")) {
        app->initFields(QStringLiteral("N"));
    } else if (name == QLatin1String("tbprocess")) {
        // Processing needs an output folder in the label or save-in-source checked; otherwise a
        // message asks for a folder and no batch starts.
        if (TextAreaOutput()->text().isEmpty() && !cbSaveInSource()->Value()) {
            app->showMessage(App::ltSaveIntoMsg());
            return;
        }
        app->processBatch();
    }
}

void Window1::PopupMenuPreset_SelectionChanged()
{
    App *app = App::Instance();
    // Nothing changes when no valid row is selected.
    if (const QString *preset = selectedItem(PopupMenuPreset(), app->thePresets))
        app->thePreset = *preset;
}

void Window1::PopupMenuEXT_SelectionChanged()
{
    App *app = App::Instance();
    if (const QString *extension = selectedItem(PopupMenuEXT(), app->theExtensions))
        app->theExtension = *extension;
}

void Window1::PushButton1_Pressed()
{
    FolderItemDialog dialog;
    dialog.kind = FolderItemDialog::Kind::SelectFolder;
    dialog.ActionButtonCaption = App::ltSelect();
    // The dialog title is the button caption with its first "..." removed.
    dialog.Title = Text::replaceFirst(App::ltFolderSelect(), QStringLiteral("..."), QString());
    dialog.PromptText = App::ltSelectPrompt();
    dialog.InitialFolder = SpecialFolder::Desktop();
    const auto chosen = ShowFolderItemDialog(dialog);
    // A cancelled or empty choice, or a window closed while the dialog was open, leaves the folder
    // as it was.
    if (!chosen || chosen->isEmpty() || isClosed())
        return;
    // Only the first chosen item is used, stored with a trailing separator.
    TextAreaOutput()->setText(Paths::withTrailingSeparator(chosen->first().ShellPath()));
}

void Window1::cbSaveInSource_ValueChanged()
{
    const bool inSource = cbSaveInSource()->Value();
    // The folder button is disabled while output goes beside the sources.
    PushButton1()->setEnabled(!inSource);
    const QString folder = SaveInSource::outputFolder(inSource, TextAreaOutput()->text());
    // The label is written only when the computed folder differs from what it shows.
    if (folder != TextAreaOutput()->text())
        TextAreaOutput()->setText(folder);
}

bool Window1::FileList_KeyDown(const QString &key)
{
    App *app = App::Instance();
    DesktopListBox *list = FileList();
    // With an empty queue the list shows only the placeholder row; its selection is dropped and
    // the key is left to the list.
    if (app->theFiles.isEmpty()) {
        list->setSelectedRowIndex(-1);
        return false;
    }
    // Only the first character counts; 8 and 127 are the ASCII codes for backspace and delete.
    const ushort code = key.isEmpty() ? 0 : key.at(0).unicode();
    if (list->SelectedRowCount() > 0 && (code == 8 || code == 127)) {
        // The batch reaches its entries by index: leave the queue alone while it runs.
        if (app->isProcessing)
            return true;
        // Selected rows are first overwritten with a marker and then removed together, so no
        // removal shifts the indices of rows still to be checked; rows past the queue's length are
        // skipped.
        const QString marker = QLatin1String(BatchEntry::RemovalMarker);
        for (int row = 0; row < list->RowCount() && row < app->theFiles.size(); ++row) {
            if (list->isRowSelected(row))
                app->theFiles[row] = marker;
        }
        app->theFiles.removeAll(marker);
        // "N" keeps the current order, so the queue is not sorted again after a deletion.
        ShowFileList(QStringLiteral("N"));
        return true;
    }
    return false;
}

void Window1::Event_DropObject(const QList<DragItem> &items)
{
    App *app = App::Instance();
    if (app->isProcessing)
        return;
    // With cleanList set, a drop starts a new list instead of adding to the old one.
    if (app->cleanList)
        app->initFields(QStringLiteral("A"));
    for (const DragItem &dragged : items) {
        // Only dragged entries that carry a folder item are added.
        if (dragged.FolderItemAvailable)
            AddingMovies::append(dragged.item, app->theFiles);
    }
    // "S" sorts the queue before it is shown.
    ShowFileList(QStringLiteral("S"));
}

void Window1::AcceptFileDrop(const QString &typeNames)
{
    m_dropTypes = typeNames;
}

QList<DragItem> Window1::acceptableItems(const QMimeData *mime) const
{
    QList<DragItem> items;
    // Missing mime data, no URLs or no registered types give an empty list, which refuses the
    // drag.
    if (!mime || !mime->hasUrls() || m_dropTypes.isEmpty())
        return items;
    for (const QUrl &url : mime->urls()) {
        // Non-local URLs and paths that no longer exist are skipped.
        if (!url.isLocalFile())
            continue;
        const FolderItem item(url.toLocalFile());
        if (!item.Exists())
            continue;
        // Folders always come through; files only when they are of a registered movie type.
        if (item.IsFolder() || FileTypeRegistry::isListed(item.Type(), m_dropTypes))
            items.append({true, item});
    }
    return items;
}

void Window1::dragEnterEvent(QDragEnterEvent *event)
{
    // Enter and move both repeat the full check, so a drag holding no acceptable item shows as
    // refused.
    if (!acceptableItems(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Window1::dragMoveEvent(QDragMoveEvent *event)
{
    if (!acceptableItems(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void Window1::dropEvent(QDropEvent *event)
{
    // The items are checked again at the drop instead of being reused from the drag.
    const QList<DragItem> items = acceptableItems(event->mimeData());
    if (items.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    Event_DropObject(items);
}

void Window1::buildPopSetPreset()
{
    App *app = App::Instance();
    // The last preset named as the chosen one, else the first row.
    int chosen = 0;
    for (int i = 0; i < app->thePresets.size(); ++i) {
        const QString &preset = app->thePresets.at(i);
        if (!preset.isEmpty() && Text::equals(preset, app->thePreset))
            chosen = i;
    }
    // fillChooser writes the selected row back into thePreset.
    fillChooser(PopupMenuPreset(), app->thePresets, chosen, app->thePreset);
}

void Window1::buildPopExtensions()
{
    App *app = App::Instance();
    // The first container: the choice is not saved with the preferences.
    const auto first = std::find_if(app->theExtensions.cbegin(), app->theExtensions.cend(),
                                    [](const QString &extension) { return !extension.isEmpty(); });
    // When every entry is empty, -1 leaves the chooser unselected and theExtension unchanged.
    const int chosen = first == app->theExtensions.cend() ? -1 : int(first - app->theExtensions.cbegin());
    fillChooser(PopupMenuEXT(), app->theExtensions, chosen, app->theExtension);
}

// A batch redraws the list twice per movie and changes one entry each time:
// relabel only the entries that are no longer the very ones shown.
void Window1::relabelChangedRows(DesktopListBox *list)
{
    // The caller has checked that the cache has as many entries as the queue and that the list's
    // rows are unchanged since the last refresh.
    const QStringList &entries = App::Instance()->theFiles;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString &entry = entries.at(i);
        const QString &shown = std::as_const(m_shownEntries).at(i);
        // QString copies share their data, so an entry still pointing at the buffer and length
        // shown last time is the same string and is skipped; a replaced entry has new data.
        if (entry.constData() == shown.constData() && entry.size() == shown.size())
            continue;
        // Element by element, so the queue and this copy never share one list
        // (writing to a shared list would copy all of it).
        m_shownEntries[i] = entry;
        const QString label = BatchEntry::label(entry);
        m_labelLengths[i] = int(label.size());
        list->setRow(int(i), label);
    }
    // Recorded after this method's own row edits, so only later changes made elsewhere make the
    // revisions differ.
    m_shownRevision = list->rowsRevision();
}

void Window1::relabelAllRows(DesktopListBox *list)
{
    const QStringList &entries = App::Instance()->theFiles;
    QStringList labels;
    labels.reserve(entries.size());
    // m_labelLengths ends with one length per queue entry, which ShowFileList needs to find the
    // longest.
    m_labelLengths.clear();
    m_labelLengths.reserve(entries.size());
    for (const QString &entry : entries) {
        labels.append(BatchEntry::label(entry));
        m_labelLengths.append(int(labels.last().size()));
    }
    list->setRows(labels);
    m_shownEntries.clear();
    m_shownEntries.reserve(entries.size());
    for (const QString &entry : entries)
        m_shownEntries.append(entry);
    m_shownRevision = list->rowsRevision();
}

void Window1::ShowFileList(const QString &mode)
{
    App *app = App::Instance();
    DesktopListBox *list = FileList();
    // The column width starts from the window width, never below the design width of 609.
    int measure = std::max(Width(), DesignWidth);
    QString columnWidths;

    if (app->theFiles.isEmpty()) {
        ProcInfo()->setText(QString());
        // An empty queue shows one placeholder row across the full width and drops the cached
        // entries, so the next non-empty refresh relabels every row.
        list->setRows({App::ltFilesDrag()});
        columnWidths = QStringLiteral("100%");
        m_shownEntries.clear();
        m_labelLengths.clear();
    } else {
        if (mode != QLatin1String("N"))
            Text::sort(app->theFiles);
        const qsizetype count = app->theFiles.size();
        // Rows are relabelled selectively only when the count matches and nothing else has changed
        // the list's rows since the last refresh; otherwise all rows are rebuilt.
        if (count == m_shownEntries.size() && list->rowsRevision() == m_shownRevision)
            relabelChangedRows(list);
        else
            relabelAllRows(list);
        // Non-empty here, because both relabel paths give one length per entry and the queue is
        // not empty.
        const int longest = *std::max_element(m_labelLengths.cbegin(), m_labelLengths.cend());
        // Example: a longest label of 120 characters needs 840 pixels, more than 609, so the
        // column becomes 840 wide; labels that fit leave the column width empty.
        if (PixelsPerCharacter * longest > measure) {
            measure = PixelsPerCharacter * longest;
            columnWidths = QString::number(measure);
        }
        ProcInfo()->setText(App::ltFilesRead() + QStringLiteral(" ") + QString::number(count));
    }
    list->clearSelection();
    list->setColumnWidths(columnWidths);

    // The window grows only for a fixed pixel column: 840 plus the 44 margin gives 884, capped by
    // the screen's available width minus the window frame and never below 609.
    if (!columnWidths.isEmpty() && columnWidths != QLatin1String("100%")) {
        int widest = measure + WidthMargin;
        if (QScreen *display = screen()) {
            const int frame = frameGeometry().width() - width();
            widest = std::min(widest, display->availableGeometry().width() - frame);
        }
        widest = std::max(widest, DesignWidth);
        // The window is only widened here, never narrowed.
        if (widest > Width())
            setWidth(widest);
    }
}
