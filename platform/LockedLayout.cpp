/*
 * Anchors controls to the edges of a parent widget. place records a control and sizes it at once,
 * and the parent's resize events rerun apply over every recorded entry.
 */
#include "platform/LockedLayout.h"

#include <QEvent>

LockedLayout::LockedLayout(QWidget *parent, QSize designSize)
    : QObject(parent)
    , m_parent(parent)
    , m_designSize(designSize)
{
    parent->installEventFilter(this);
}

void LockedLayout::place(QWidget *control, const QRect &designGeometry, int locks)
{
    m_entries.append({control, designGeometry, locks});
    control->setGeometry(geometryFor(m_entries.last(), m_parent->size()));
}

void LockedLayout::apply()
{
    const QSize size = m_parent->size();
    for (const Entry &entry : std::as_const(m_entries)) {
        // QPointer turns null once its control is deleted; that entry stays in the list but is
        // skipped.
        if (entry.control)
            entry.control->setGeometry(geometryFor(entry, size));
    }
}

QRect LockedLayout::geometryFor(const Entry &entry, QSize parentSize) const
{
    const QRect &d = entry.design;
    const int rightGap = m_designSize.width() - (d.x() + d.width());
    const int bottomGap = m_designSize.height() - (d.y() + d.height());

    int x = d.x();
    int width = d.width();
    // Example: design width 400 and a control at x 10, width 100, leave rightGap 290. In a parent
    // 600 wide, Left+Right gives width 600-10-290 = 300, and Right alone gives x = 600-290-100 =
    // 210.
    if ((entry.locks & Left) && (entry.locks & Right))
        width = std::max(0, parentSize.width() - d.x() - rightGap);
    else if (entry.locks & Right)
        x = parentSize.width() - rightGap - width;

    int y = d.y();
    int height = d.height();
    if ((entry.locks & Top) && (entry.locks & Bottom))
        height = std::max(0, parentSize.height() - d.y() - bottomGap);
    else if (entry.locks & Bottom)
        y = parentSize.height() - bottomGap - height;

    return QRect(x, y, width, height);
}

bool LockedLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parent && event->type() == QEvent::Resize)
        apply();
    return QObject::eventFilter(watched, event);
}
