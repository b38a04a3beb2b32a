#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

// Places controls at their designed geometry and keeps each one's distance to
// the edges of its parent that it is locked to; locked on two opposite edges,
// it stretches between them.
class LockedLayout : public QObject
{
public:
    enum Lock { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    // `designSize` is the parent's size at which the designed geometries hold.
    LockedLayout(QWidget *parent, QSize designSize);

    void place(QWidget *control, const QRect &designGeometry, int locks);
    void apply();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        QPointer<QWidget> control;
        QRect design;
        int locks;
    };
    QRect geometryFor(const Entry &entry, QSize parentSize) const;

    QWidget *m_parent;
    QSize m_designSize;
    QList<Entry> m_entries;
};
