/*
 * Declares the main desktop window class. Most controls are looked up by name each time their
 * accessor is called. The toolbar is the exception: it is kept in a member pointer. Drops come in
 * through the Qt drag and drop overrides and are checked against a stored list of type names. The
 * list view keeps a record of what it last showed so that later redraws can be limited to the rows
 * that changed.
 */
#pragma once

#include "platform/Controls.h"
#include "platform/DesktopWindow.h"
#include "platform/WindowRegistry.h"

class QAction;
class Toolbar1;
struct DragItem;

// The main window: the file list, the status line and the settings box.
class Window1 : public DesktopWindow
{
    Q_OBJECT

public:
    static constexpr const char *ClassName = "Window1.Window1";
    // Hands back whatever the global ImplicitInstance template returns for this class, so callers
    // can reach the window without holding their own pointer to it.
    static Window1 *ImplicitInstance() { return ::ImplicitInstance<Window1>(); }

    Window1();

    // Controls.
    DesktopLabel *ProcInfo() const { return control<DesktopLabel>(QStringLiteral("ProcInfo")); }
    // Reads a member rather than looking anything up, and gives null until m_toolbar is assigned.
    Toolbar1 *Toolbar11() const { return m_toolbar; }
    DesktopGroupBox *GroupBox1() const { return control<DesktopGroupBox>(QStringLiteral("GroupBox1")); }
    DesktopPopupMenu *PopupMenuPreset() const { return control<DesktopPopupMenu>(QStringLiteral("PopupMenuPreset")); }
    DesktopLabel *StaticText18() const { return control<DesktopLabel>(QStringLiteral("StaticText18")); }
    DesktopLabel *StaticText181() const { return control<DesktopLabel>(QStringLiteral("StaticText181")); }
    DesktopLabel *StaticText1811() const { return control<DesktopLabel>(QStringLiteral("StaticText1811")); }
    DesktopButton *PushButton1() const { return control<DesktopButton>(QStringLiteral("PushButton1")); }
    DesktopLabel *TextAreaOutput() const { return control<DesktopLabel>(QStringLiteral("TextAreaOutput")); }
    DesktopLabel *StaticText1812() const { return control<DesktopLabel>(QStringLiteral("StaticText1812")); }
    DesktopCheckBox *cbSaveInSource() const { return control<DesktopCheckBox>(QStringLiteral("cbSaveInSource")); }
    DesktopCheckBox *cbCrop() const { return control<DesktopCheckBox>(QStringLiteral("cbCrop")); }
    DesktopPopupMenu *PopupMenuEXT() const { return control<DesktopPopupMenu>(QStringLiteral("PopupMenuEXT")); }
    DesktopListBox *FileList() const { return control<DesktopListBox>(QStringLiteral("FileList")); }

    // Control handlers.
    void Toolbar11_Pressed(QAction *item);
    void PopupMenuPreset_SelectionChanged();
    void PushButton1_Pressed();
    void cbSaveInSource_ValueChanged();
    void PopupMenuEXT_SelectionChanged();
    bool FileList_KeyDown(const QString &key);

    // Window handlers.
    void Event_Closing() override;
    void Event_DropObject(const QList<DragItem> &items);
    void Event_Opening() override;

    void buildPopExtensions();
    void buildPopSetPreset();
    void ShowFileList(const QString &mode);

    // The file types the window takes by drag and drop (";"-joined names).
    void AcceptFileDrop(const QString &typeNames);
    QString acceptedDropTypes() const { return m_dropTypes; }

protected:
    void Layout() override;
    void CreateControls() override;

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QList<DragItem> acceptableItems(const class QMimeData *mime) const;

    // relabelChangedRows and relabelAllRows give two redraw paths: one relabels only the rows that
    // changed, the other relabels every row.
    void relabelChangedRows(DesktopListBox *list);
    void relabelAllRows(DesktopListBox *list);

    Toolbar1 *m_toolbar = nullptr;
    QString m_dropTypes;
    // What the list showed last, so a redraw touches only the rows that changed.
    QStringList m_shownEntries;
    QList<int> m_labelLengths;
    // Starts at zero and is part of the record of what the list last showed.
    quint64 m_shownRevision = 0;
};
