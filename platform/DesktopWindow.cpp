/*
 * Provides the program's window base on QMainWindow. Controls live in a content widget, and every
 * size the program sets or reads is the content's size, with the menu bar and toolbars added on
 * top. construct() runs the subclass's layout and control creation, re-applies the size limits
 * once the toolbars exist, and then raises the opening event. Show, ShowBlocking and ShowModal
 * differ in modality and in whether a nested event loop waits for the close. Closing runs
 * Event_Closing once, removes the window from the registry and emits closed; after that the Show
 * calls do nothing.
 */
#include "platform/DesktopWindow.h"

#include "platform/DesktopApplication.h"
#include "platform/WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLayout>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

#include <algorithm>

DesktopWindow::DesktopWindow()
    : m_content(new QWidget(this))
{
    // With delete-on-close the object is destroyed after a close is accepted, which ShowModal's
    // destroyed connection covers.
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(m_content);
}

DesktopWindow::~DesktopWindow()
{
    WindowRegistry::remove(this);
}

void DesktopWindow::construct()
{
    Layout();
    CreateControls();
    // The toolbar exists only now; the design and the limits count below it.
    setContentMinimumSize(contentMinimumSize().width(), contentMinimumSize().height());
    setContentMaximumSize(contentMaximumSize().width(), contentMaximumSize().height());
    if (m_designSize.isValid())
        setContentSize(m_designSize.width(), m_designSize.height());
    // Set only after the sizing above, so resize events raised by it do not reach Event_Resizing.
    m_constructed = true;
    Event_Opening();
}

void DesktopWindow::setDesignSize(int width, int height)
{
    m_designSize = QSize(width, height);
    m_locks = new LockedLayout(m_content, m_designSize);
    m_content->resize(width, height);
    setContentSize(width, height);
}

LockedLayout *DesktopWindow::locks()
{
    Q_ASSERT(m_locks);
    return m_locks;
}

void DesktopWindow::addControl(const QString &name, QWidget *control)
{
    control->setObjectName(name);
    m_controls.insert(name, control);
}

namespace {
void bringToFront(QWidget *window)
{
    // Offscreen rendering has no stacking order and complains when asked for one.
    const bool stacked = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (stacked)
        window->raise();
    // A window that holds the others' input stays above them and keeps the keyboard.
    if (QWidget *blocking = QApplication::activeModalWidget(); blocking && blocking != window) {
        if (stacked)
            blocking->raise();
        blocking->activateWindow();
    }
}
} // namespace

void DesktopWindow::Show()
{
    if (m_closed)
        return;
    show();
    bringToFront(this);
}

bool DesktopWindow::waitUntilExposed(int milliseconds)
{
    const QWindow *handle = windowHandle();
    if (!handle || m_closed || !isVisible())
        return false;
    const QDeadlineTimer deadline(milliseconds);
    // Wakes the wait below when the time is up.
    QTimer alarm;
    // The deadline tracks the limit; the alarm only makes sure a wait for more events returns by
    // then, after at least 1 ms when milliseconds is 0 or less.
    alarm.start(std::max(milliseconds, 1));
    const DesktopApplication *app = DesktopApplication::ApplicationObject();
    // Also stops as soon as the program starts quitting.
    while (!handle->isExposed() && !m_closed && !deadline.hasExpired() && !(app && app->isQuitting()))
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Returns false if the window closed, the time ran out or quitting began before the window was
    // exposed.
    return !m_closed && handle->isExposed();
}

void DesktopWindow::ShowBlocking()
{
    if (m_closed)
        return;
    if (windowModality() != Qt::ApplicationModal) {
        // Qt applies a new modality only when the window is shown again.
        if (isVisible())
            hide();
        setWindowModality(Qt::ApplicationModal);
    }
    show();
    bringToFront(this);
    activateWindow();
}

void DesktopWindow::ShowModal()
{
    if (m_closed)
        return;
    QEventLoop loop;
    // The nested loop ends when the window is closed or destroyed, whichever comes first.
    connect(this, &DesktopWindow::closed, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    ShowBlocking();
    loop.exec(QEventLoop::DialogExec);
}

void DesktopWindow::Close()
{
    close();
}

int DesktopWindow::Width() const
{
    return m_content->width();
}

int DesktopWindow::Height() const
{
    return m_content->height();
}

int DesktopWindow::chromeHeight() const
{
    int extra = 0;
    if (QWidget *bar = menuWidget(); bar && !bar->isHidden())
        extra += bar->sizeHint().height();
    // Only visible direct child toolbars count, each by the height of its size hint.
    for (QToolBar *toolbar : findChildren<QToolBar *>(Qt::FindDirectChildrenOnly)) {
        if (!toolbar->isHidden())
            extra += toolbar->sizeHint().height();
    }
    return extra;
}

void DesktopWindow::setContentSize(int width, int height)
{
    // A shown window with laid-out content is resized by the difference between the wanted and
    // current content size. Example: content of 380x250 with 400x300 wanted grows the window by
    // 20x50.
    if (isVisible() && m_content->height() > 0) {
        resize(size() + QSize(width, height) - m_content->size());
        return;
    }
    // Otherwise the window is sized from the estimated chrome, and the layout is forced so the
    // content gets its real size. Any remaining gap is corrected once. Example: wanted 400x300
    // with chrome 30 gives 400x330; if the content ends up 400x296, the window grows 4 more.
    resize(width, height + chromeHeight());
    if (layout())
        layout()->activate();
    const QSize wanted(width, height);
    if (m_content->size() != wanted && m_content->height() > 0) {
        resize(size() + wanted - m_content->size());
        if (layout())
            layout()->activate();
    }
}

void DesktopWindow::setWidth(int width)
{
    setContentSize(width, Height());
}

QSize DesktopWindow::chromeSize() const
{
    return QSize(0, chromeHeight());
}

void DesktopWindow::setContentMinimumSize(int width, int height)
{
    m_content->setMinimumSize(width, height);
    setMinimumSize(QSize(width, height) + chromeSize());
}

void DesktopWindow::setContentMaximumSize(int width, int height)
{
    // Both limits are clamped to Qt's largest widget size, so a caller may pass a very large value
    // to mean no limit.
    m_content->setMaximumSize(std::min(width, QWIDGETSIZE_MAX), std::min(height, QWIDGETSIZE_MAX));
    const QSize chrome = chromeSize();
    setMaximumSize(std::min(width + chrome.width(), QWIDGETSIZE_MAX),
                   std::min(height + chrome.height(), QWIDGETSIZE_MAX));
}

QSize DesktopWindow::contentMinimumSize() const
{
    return m_content->minimumSize();
}

QSize DesktopWindow::contentMaximumSize() const
{
    return m_content->maximumSize();
}

void DesktopWindow::closeEvent(QCloseEvent *event)
{
    // A second close, such as Close() after the user has already closed the window, is accepted
    // without running the closing handler again.
    if (m_closed) {
        event->accept();
        return;
    }
    // The closing handler still reaches this window by name; after it, nothing does.
    Event_Closing();
    m_closed = true;
    WindowRegistry::remove(this);
    event->accept();
    emit closed();
}

void DesktopWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Resizes during construction and after closing raise no event.
    if (m_constructed && !m_closed)
        Event_Resizing();
}

void DesktopWindow::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter clicks the default button only when it is visible and enabled; otherwise the
    // key goes to QMainWindow.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_defaultButton
        && m_defaultButton->isVisible() && m_defaultButton->isEnabled()) {
        m_defaultButton->click();
        return;
    }
    QMainWindow::keyPressEvent(event);
}
