#include "platform/ListBoxPainting.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextLayout>

void ListScrollBar::sliderChange(SliderChange change)
{
    // Transient scroll bars show themselves on every change; leave those to Qt.
    if (change != SliderValueChange || !m_shown || style()->styleHint(QStyle::SH_ScrollBar_Transient, nullptr, this)) {
        QScrollBar::sliderChange(change);
        return;
    }
    const Look now = look();
    if (now == *m_shown)
        return;
    // At either end the arrows change too.
    if (now.atMinimum != m_shown->atMinimum || now.atMaximum != m_shown->atMaximum) {
        QScrollBar::sliderChange(change);
        return;
    }
    // Only the handle moved: redraw where it was and where it is. A fill of the
    // whole groove is handed to helper threads, which costs more than it draws.
    const int margin = 2;
    update(m_shown->handle.united(now.handle).adjusted(-margin, -margin, margin, margin));
    m_shown = now;
}

void ListScrollBar::paintEvent(QPaintEvent *event)
{
    m_shown = look();
    QScrollBar::paintEvent(event);
}

ListScrollBar::Look ListScrollBar::look() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
            value() == minimum(), value() == maximum()};
}

namespace {

// Enough for every row a window shows and the ones it showed just before.
constexpr qsizetype MaxLayouts = 512;

QTextOption textOptionFor(const QStyleOptionViewItem &option)
{
    QTextOption textOption;
    textOption.setWrapMode(option.features & QStyleOptionViewItem::WrapText ? QTextOption::WordWrap
                                                                            : QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    return textOption;
}

} // namespace

ListRowDelegate::ListRowDelegate(int rowHeight, QObject *parent)
    : QStyledItemDelegate(parent)
    , m_rowHeight(rowHeight)
{
}

ListRowDelegate::~ListRowDelegate() = default;

QSize ListRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    return {QStyledItemDelegate::sizeHint(option, index).width(), m_rowHeight};
}

const QTextLayout &ListRowDelegate::laidOut(const QStyleOptionViewItem &option, int width) const
{
    const LayoutSetting setting{option.font, width, option.direction, option.displayAlignment,
                                bool(option.features & QStyleOptionViewItem::WrapText)};
    if (!(setting == m_setting) || m_layouts.size() >= MaxLayouts) {
        m_layouts.clear();
        m_setting = setting;
    }
    std::shared_ptr<QTextLayout> &layout = m_layouts[option.text];
    if (!layout) {
        layout = std::make_shared<QTextLayout>(option.text, option.font);
        layout->setTextOption(textOptionFor(option));
        // Keep the shaped glyphs, or every drawing shapes the text again.
        layout->setCacheEnabled(true);
        qreal height = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, height));
            height += line.height();
        }
        layout->endLayout();
    }
    return *layout;
}

void ListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Text that the style would shorten with an ellipsis is drawn by the style.
    if (item.text.isEmpty() || item.textElideMode != Qt::ElideNone) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget *widget = item.widget;
    const QStyle *style = widget ? widget->style() : QApplication::style();

    // Background, selection, focus: the style's own drawing, without the text.
    const QString text = item.text;
    item.text.clear();
    const QRect textArea = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    item.text = text;

    // The text, where and in the colour the style puts it.
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = textArea.adjusted(textMargin, 0, -textMargin, 0);
    const QTextLayout &layout = laidOut(item, textRect.width());
    const QSize layoutSize(textRect.width(), int(layout.boundingRect().height()));
    const QRect placed = QStyle::alignedRect(item.direction, item.displayAlignment, layoutSize, textRect);

    QPalette::ColorGroup group = item.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(item.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->save();
    painter->setClipRect(item.rect);
    painter->setPen(item.palette.color(group, item.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                 : QPalette::Text));
    layout.draw(painter, QPointF(textRect.x(), placed.top()));
    painter->restore();
}
