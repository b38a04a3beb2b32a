/*
 * Wraps Qt widgets in the program's own control types. A plain-text label and a read-only text
 * area show carriage-return line breaks but keep the text as given. A canvas draws a picture it
 * does not own and reports clicks. A combo box adds rows silently and keeps its selection. A
 * tree-view list box is backed by a string-list model. The list box forwards row edits to that
 * model, which signals views only about rows that differ and raises a revision number on edits.
 * Selection, scroll position, column width and key handling are layered on QTreeView.
 */
#include "platform/Controls.h"

#include "platform/ListBoxPainting.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

namespace {
// Turns CRLF pairs into one LF first, then any CR left over into LF, so "a\r\nb" gives one line
// break, not two.
QString withLineBreaks(const QString &text)
{
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QChar(13), QChar(10));
    return shown;
}
} // namespace

DesktopLabel::DesktopLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

// Keeps the caller's text in m_text so text() returns it unchanged, while the widget shows the
// converted form.
void DesktopLabel::setText(const QString &text)
{
    m_text = text;
    QLabel::setText(withLineBreaks(text));
}

void DesktopLabel::setTextColor(const QColor &color)
{
    QPalette p = palette();
    p.setColor(QPalette::WindowText, color);
    setPalette(p);
}

QColor DesktopLabel::textColor() const
{
    return palette().color(QPalette::WindowText);
}

void DesktopLabel::mousePressEvent(QMouseEvent *event)
{
    // Lets QLabel handle the press first, then reports the point in the label's own coordinates.
    QLabel::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y());
}

DesktopTextArea::DesktopTextArea(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void DesktopTextArea::setText(const QString &text)
{
    m_text = text;
    setPlainText(withLineBreaks(text));
}

DesktopCanvas::DesktopCanvas(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void DesktopCanvas::setBackdrop(const Picture *picture)
{
    m_picture = picture;
    update();
}

void DesktopCanvas::paintEvent(QPaintEvent *)
{
    // Draws nothing until a picture is set; the canvas only stores the pointer. The pixmap is
    // chosen for the device pixel ratio but drawn into a rectangle of the picture's logical size.
    if (!m_picture)
        return;
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, 0), m_picture->size), m_picture->pixmapFor(devicePixelRatioF()));
}

void DesktopCanvas::mousePressEvent(QMouseEvent *event)
{
    const QPoint at = event->position().toPoint();
    emit mouseDown(at.x(), at.y());
}

void DesktopCanvas::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    emit mouseEnter();
}

DesktopPopupMenu::DesktopPopupMenu(QWidget *parent)
    : QComboBox(parent)
{
    // Every index change emits selectionChanged, whether it comes from the user or from
    // setSelectedRowIndex; the row-editing methods below block it.
    connect(this, &QComboBox::currentIndexChanged, this, &DesktopPopupMenu::selectionChanged);
}

void DesktopPopupMenu::RemoveAllRows()
{
    QSignalBlocker blocker(this);
    clear();
}

void DesktopPopupMenu::AddRow(const QString &text)
{
    // Blocks signals for the whole call and restores the index held before addItem. Adding the
    // first row to an empty chooser therefore leaves the index at -1 and emits nothing.
    QSignalBlocker blocker(this);
    const int selected = currentIndex();
    addItem(text);
    // QComboBox selects the first row it gets; the chooser does not.
    setCurrentIndex(selected);
}

void DesktopPopupMenu::AddSeparator()
{
    QSignalBlocker blocker(this);
    const int selected = currentIndex();
    // The separator is appended at count(), so it takes the next index just as a row does.
    insertSeparator(count());
    setCurrentIndex(selected);
}

bool DesktopPopupMenu::isSeparator(int row) const
{
    // Checks for the marker string QComboBox puts on the rows it inserts as separators.
    return itemData(row, Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

int ListBoxModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ListBoxModel::data(const QModelIndex &index, int role) const
{
    // Invalid or out-of-range indexes give an empty QVariant; the tooltip shows the full row text.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows.at(index.row());
    return {};
}

void ListBoxModel::clear()
{
    // When there are no rows, skips the reset and leaves the revision unchanged.
    if (m_rows.isEmpty())
        return;
    ++m_revision;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void ListBoxModel::append(const QString &text)
{
    const int row = int(m_rows.size());
    ++m_revision;
    // Announces a one-row insertion at the end, so views add just that row instead of resetting.
    beginInsertRows({}, row, row);
    m_rows.append(text);
    endInsertRows();
}

void ListBoxModel::setRows(const QStringList &rows)
{
    // The revision goes up on every call, even when no row differs.
    ++m_revision;
    // A different row count forces a full model reset.
    if (rows.size() != m_rows.size()) {
        beginResetModel();
        m_rows = rows;
        endResetModel();
        return;
    }
    // Same number of rows: tell the views about the changed stretches only.
    int first = -1;
    // Runs one step past the last row, where changed is false, so a stretch that reaches the end
    // is still flushed. Example: old a,b,c,d and new a,X,Y,d mark rows 1 and 2; at i=3 a single
    // dataChanged covers rows 1 to 2.
    for (int i = 0; i <= int(rows.size()); ++i) {
        // Rows that share the same data pointer and size count as equal without comparing
        // characters; otherwise the strings are compared in full.
        const bool changed = i < rows.size()
            && (rows.at(i).constData() != m_rows.at(i).constData() || rows.at(i).size() != m_rows.at(i).size())
            && rows.at(i) != m_rows.at(i);
        if (changed) {
            m_rows[i] = rows.at(i);
            if (first < 0)
                first = i;
        } else if (first >= 0) {
            emit dataChanged(index(first), index(i - 1), {Qt::DisplayRole});
            first = -1;
        }
    }
}

void ListBoxModel::setRow(int row, const QString &text)
{
    // Out-of-range rows and unchanged text are ignored, so neither the revision nor the views
    // change.
    if (row < 0 || row >= m_rows.size() || m_rows.at(row) == text)
        return;
    ++m_revision;
    m_rows[row] = text;
    emit dataChanged(index(row), index(row), {Qt::DisplayRole});
}

DesktopListBox::DesktopListBox(QWidget *parent)
    : QTreeView(parent)
    , m_model(new ListBoxModel(this))
{
    setVerticalScrollBar(new ListScrollBar(Qt::Vertical, this));
    setItemDelegate(new ListRowDelegate(RowHeight, this));
    setModel(m_model);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    // Scrolling per item makes the vertical scroll bar's value count rows, which ScrollPosition
    // and setScrollPosition rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setStretchLastSection(false);
    applyColumnWidth();
}

void DesktopListBox::RemoveAllRows()
{
    m_model->clear();
}

void DesktopListBox::AddRow(const QString &text)
{
    m_model->append(text);
}

void DesktopListBox::setRows(const QStringList &rows)
{
    m_model->setRows(rows);
}

void DesktopListBox::setRow(int row, const QString &text)
{
    m_model->setRow(row, text);
}

int DesktopListBox::RowCount() const
{
    return m_model->rowCount();
}

QString DesktopListBox::cellText(int row) const
{
    return m_model->rows().value(row);
}

void DesktopListBox::setColumnWidths(const QString &widths)
{
    if (widths == m_columnWidths)
        return;
    m_columnWidths = widths;
    applyColumnWidth();
}

void DesktopListBox::applyColumnWidth()
{
    bool isNumber = false;
    const int pixels = m_columnWidths.toInt(&isNumber);
    const int fill = viewport()->width();
    // A number gives a width of at least the viewport's width; anything that does not parse, such
    // as "100%" or "", fills the viewport exactly. Example: in a 300-pixel viewport "150" gives
    // 300, while "500" gives 500 and a horizontal scroll bar.
    header()->resizeSection(0, isNumber ? std::max(pixels, fill) : fill);
}

void DesktopListBox::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    // Runs after the base class has resized, so the new viewport width is used.
    applyColumnWidth();
}

int DesktopListBox::SelectedRowIndex() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    // Returns the lowest selected row, not the current one, or -1 when nothing is selected.
    int first = -1;
    for (const QModelIndex &index : rows) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

void DesktopListBox::setSelectedRowIndex(int row)
{
    // Any out-of-range row, including -1, clears the selection.
    if (row < 0 || row >= RowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex index = m_model->index(row);
    // Makes the row current as well as the only selected row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int DesktopListBox::SelectedRowCount() const
{
    return int(selectionModel()->selectedRows().size());
}

bool DesktopListBox::isRowSelected(int row) const
{
    return selectionModel()->isRowSelected(row, {});
}

int DesktopListBox::ScrollPosition() const
{
    return verticalScrollBar()->value();
}

void DesktopListBox::setScrollPosition(int row)
{
    verticalScrollBar()->setValue(row);
}

void DesktopListBox::Refresh()
{
    // New rows are laid out at the next turn of the event loop; do it now.
    executeDelayedItemsLayout();
    // Changed rows, a new selection and scrolling have each asked for a redraw of
    // their own part of the window; deliver that request now. A whole repaint()
    // would redraw every visible row and both scroll bars.
    QCoreApplication::sendPostedEvents(window(), QEvent::UpdateRequest);
}

void DesktopListBox::keyPressEvent(QKeyEvent *event)
{
    // Without a handler every key goes to QTreeView. Backspace, Delete and the four arrow keys are
    // mapped to single control characters before the handler sees them.
    if (m_keyDown) {
        QString key = event->text();
        if (event->key() == Qt::Key_Backspace)
            key = QString(QChar(8));
        else if (event->key() == Qt::Key_Delete)
            key = QString(QChar(127));
        else if (event->key() == Qt::Key_Left)
            key = QString(QChar(28));
        else if (event->key() == Qt::Key_Right)
            key = QString(QChar(29));
        else if (event->key() == Qt::Key_Up)
            key = QString(QChar(30));
        else if (event->key() == Qt::Key_Down)
            key = QString(QChar(31));
        // Only a true result swallows the key. Keys with no text, or a false result, fall through
        // to the normal list navigation.
        if (!key.isEmpty() && m_keyDown(key)) {
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}
