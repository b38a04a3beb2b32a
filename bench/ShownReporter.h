#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

// Watches the whole program for the first expose of a chosen top-level widget.
// It has the window handle that expose at once (Qt paints the first frame
// while it does), writes "shown" on standard output and ends the event loop.
// The benchmark times a start from launching the process to reading that line.
class ShownReporter : public QObject
{
public:
    explicit ShownReporter(std::function<bool(QWidget *)> isTarget)
        : m_isTarget(std::move(isTarget))
    {
        qApp->installEventFilter(this);
    }
    explicit ShownReporter(QWidget *target)
        : ShownReporter([target](QWidget *widget) { return widget == target; })
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_reported && event->type() == QEvent::Expose && watched->isWindowType() && isTargetWindow(watched)) {
            m_reported = true;
            // Handled here rather than after the filter, so the report follows
            // the first frame whatever the program goes on to do.
            watched->event(event);
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::quit();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool isTargetWindow(QObject *window) const
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->windowHandle() == window)
                return m_isTarget(widget);
        }
        return false;
    }

    std::function<bool(QWidget *)> m_isTarget;
    bool m_reported = false;
};
