#pragma once

// What the list box draws with: Qt's own scroll bar and item drawing, made
// cheap to redraw. A batch steps the list once per movie and redraws it twice.

#include <QFont>
#include <QHash>
#include <QRect>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <memory>
#include <optional>

class QTextLayout;

// Redraws for a new value only the part that changed: in a long list one step
// moves the handle by a fraction of a pixel, and the groove never changes.
class ListScrollBar : public QScrollBar
{
    Q_OBJECT
public:
    using QScrollBar::QScrollBar;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Look
    {
        QRect handle;
        bool atMinimum = false;
        bool atMaximum = false;
        bool operator==(const Look &) const = default;
    };
    Look look() const;

    std::optional<Look> m_shown;
};

// Draws rows exactly as the style does, at a fixed row height, and keeps the
// laid-out text of the rows it drew: a row redrawn for a new selection, a
// moved focus or a scroll is not shaped again.
class ListRowDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    ListRowDelegate(int rowHeight, QObject *parent = nullptr);
    ~ListRowDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const QTextLayout &laidOut(const QStyleOptionViewItem &option, int width) const;

    // What a layout depends on besides its text.
    struct LayoutSetting
    {
        QFont font;
        int width = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        bool wrap = false;
        bool operator==(const LayoutSetting &) const = default;
    };

    int m_rowHeight;
    // Layouts are kept for one setting at a time.
    mutable LayoutSetting m_setting;
    mutable QHash<QString, std::shared_ptr<QTextLayout>> m_layouts;
};
