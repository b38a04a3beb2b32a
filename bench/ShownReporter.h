#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <functional>

// Watches the whole program for the first expose of a chosen top-level widget.
// Once that expose has been handled (the first frame is painted by then), it
// writes "shown" on standard output and ends the event loop. The benchmark
// times a start from launching the process to reading that line.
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
            // Report after the expose itself has been handled.
            QTimer::singleShot(0, qApp, [] {
                std::fputs("shown\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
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
