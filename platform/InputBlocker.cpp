/*
 * Blocks input for exactly as long as the object lives, through one application-wide event filter
 * added on construction and removed on destruction. Listed input types are swallowed outright, and
 * a spontaneous close reaching a widget passes only for the window isClosable matches.
 */
#include "platform/InputBlocker.h"

#include "platform/DesktopWindow.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QEvent>

InputBlocker::InputBlocker(const QString &closableWindowClass)
    : m_closableWindowClass(closableWindowClass)
{
    // Filters installed later run first, so this one sees events before any other.
    qApp->installEventFilter(this);
}

InputBlocker::~InputBlocker()
{
    qApp->removeEventFilter(this);
}

// Each listed type is user input or a file-open request; anything unlisted, such as paint, resize
// or timers, falls to default and passes.
bool InputBlocker::isInputEvent(int type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::Gesture:
    case QEvent::NativeGesture:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::DragLeave:
    case QEvent::Drop:
    case QEvent::ContextMenu:
    case QEvent::FileOpen:
        return true;
    default:
        return false;
    }
}

bool InputBlocker::isClosable(QObject *watched) const
{
    // With an empty class name nothing is closable, so every spontaneous widget close is dropped.
    return !m_closableWindowClass.isEmpty() && watched == WindowRegistry::find(m_closableWindowClass);
}

bool InputBlocker::eventFilter(QObject *watched, QEvent *event)
{
    if (isInputEvent(event->type())) {
        // Returning true after ignoring stops the event here: neither later filters nor the target
        // see it.
        event->ignore();
        return true;
    }
    // Judged where the close reaches the widget: the platform window gets the
    // program's own Close() calls as spontaneous events too, the widget only
    // the desktop's requests.
    if (event->type() == QEvent::Close && event->spontaneous() && watched->isWidgetType()
        && !isClosable(watched)) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
