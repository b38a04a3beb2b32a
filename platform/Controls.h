#pragma once

#include "platform/Picture.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>

#include <functional>

// Texts of the program separate lines by a carriage return alone; the text
// controls show each one as a line break and give the CR form back.

class DesktopLabel : public QLabel
{
    Q_OBJECT
public:
    explicit DesktopLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    void setTextColor(const QColor &color);
    QColor textColor() const;

signals:
    void mouseDown(int x, int y);

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_text;
};

class DesktopTextArea : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit DesktopTextArea(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

using DesktopButton = QPushButton;
using DesktopGroupBox = QGroupBox;

class DesktopCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;
    bool Value() const { return isChecked(); }
    void setValue(bool value) { setChecked(value); }
};

// A picture drawn at its natural size from the top-left corner.
class DesktopCanvas : public QWidget
{
    Q_OBJECT
public:
    explicit DesktopCanvas(QWidget *parent = nullptr);
    void setBackdrop(const Picture *picture);
    const Picture *backdrop() const { return m_picture; }

signals:
    void mouseDown(int x, int y);
    void mouseEnter();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    const Picture *m_picture = nullptr;
};

// A chooser whose rows keep their indexes: a separator takes a row too.
// Adding rows changes neither the selection nor raises a notification.
class DesktopPopupMenu : public QComboBox
{
    Q_OBJECT
public:
    explicit DesktopPopupMenu(QWidget *parent = nullptr);
    void RemoveAllRows();
    void AddRow(const QString &text);
    void AddSeparator();
    int RowCount() const { return count(); }
    int SelectedRowIndex() const { return currentIndex(); }
    void setSelectedRowIndex(int row) { setCurrentIndex(row); }
    bool isSeparator(int row) const;

signals:
    void selectionChanged();
};

// The rows of a list box; only rows that change are repainted.
class ListBoxModel : public QAbstractListModel
{
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    const QStringList &rows() const { return m_rows; }
    void clear();
    void append(const QString &text);
    // Replaces every row, signalling the least the views need.
    void setRows(const QStringList &rows);
    void setRow(int row, const QString &text);
    // Changes with every change of the rows, so a caller can tell whether they are still the ones it set.
    quint64 revision() const { return m_revision; }

private:
    QStringList m_rows;
    quint64 m_revision = 0;
};

class DesktopListBox : public QTreeView
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 20;

    explicit DesktopListBox(QWidget *parent = nullptr);

    void RemoveAllRows();
    void AddRow(const QString &text);
    void setRows(const QStringList &rows);
    void setRow(int row, const QString &text);
    quint64 rowsRevision() const { return m_model->revision(); }
    int RowCount() const;
    QString cellText(int row) const;
    QStringList rowTexts() const { return m_model->rows(); }

    // "100%" or "" fill the list; digits set the column's width in pixels.
    void setColumnWidths(const QString &widths);
    QString ColumnWidths() const { return m_columnWidths; }

    int SelectedRowIndex() const;
    void setSelectedRowIndex(int row);
    int SelectedRowCount() const;
    bool isRowSelected(int row) const;

    // Index of the first visible row.
    int ScrollPosition() const;
    void setScrollPosition(int row);

    // Redraws at once what changed in the list since it was last drawn.
    void Refresh();

    // Handler of key presses: gets the key as text; returns true when it handled it.
    void setKeyDownHandler(std::function<bool(const QString &)> handler) { m_keyDown = std::move(handler); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColumnWidth();

    ListBoxModel *m_model;
    QString m_columnWidths;
    std::function<bool(const QString &)> m_keyDown;
};
