/*
 * Provides the base application object on top of QApplication: one registered instance, menu
 * handlers looked up by item name, cursor overrides, version data and the start-up sequence. run()
 * defers startUp() to the first turn of the event loop. startUp() raises the opening event, asks
 * for the default window and then delivers open-documents requests. File-open events that arrive
 * before start-up finishes are queued behind the documents given at launch; later ones are
 * delivered at once. Quit() sets a flag that start-up and nested waits check.
 */
#include "platform/DesktopApplication.h"

#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCursor>
#include <QFileOpenEvent>
#include <QSessionManager>
#include <QTimer>

namespace {
DesktopApplication *s_instance = nullptr;
}

DesktopApplication::DesktopApplication()
{
    Q_ASSERT(qApp);
    // Registers this object as the instance ApplicationObject() returns; a later instance replaces
    // an earlier one.
    s_instance = this;
    // Nothing may end the program before its opening sequence says so.
    QApplication::setQuitOnLastWindowClosed(false);
    // The filter on the application catches file-open requests for eventFilter.
    qApp->installEventFilter(this);
#if QT_CONFIG(sessionmanager)
    // Qt 6 no longer closes the windows when the session ends, so no close handler runs then.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &) { Event_SessionEnding(); });
#endif
}

DesktopApplication::~DesktopApplication()
{
    TerminationSignals::restore();
    // Clears the instance only if it still points here, so destroying an older object leaves a
    // newer one registered.
    if (s_instance == this)
        s_instance = nullptr;
}

DesktopApplication *DesktopApplication::ApplicationObject()
{
    return s_instance;
}

void DesktopApplication::setVersionData(int major, int minor, int bug, int nonRelease, int stageCode,
                                        const QString &longVersion, const QString &shortVersion,
                                        const QString &packageInfo)
{
    // Nothing asks for the non-release number or the stage code.
    Q_UNUSED(stageCode);
    Q_UNUSED(nonRelease);
    m_version = shortVersion;
    m_longVersion = longVersion;
    m_packageInfo = packageInfo;
    // Only major, minor and bug form the Qt application version; for example 2, 5 and 1 give
    // "2.5.1".
    QCoreApplication::setApplicationVersion(QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(bug));
}

void DesktopApplication::AddMenuHandler(const QString &itemName, const std::function<bool()> &handler)
{
    // insert replaces any handler already registered under the same name.
    m_menuHandlers.insert(itemName, handler);
}

bool DesktopApplication::hasMenuHandler(const QString &itemName) const
{
    return m_menuHandlers.contains(itemName);
}

std::optional<bool> DesktopApplication::invokeMenuHandler(const QString &itemName)
{
    const auto it = m_menuHandlers.constFind(itemName);
    if (it == m_menuHandlers.constEnd())
        return std::nullopt;
    // Copy: the handler may run a nested loop in which handlers are replaced.
    const auto handler = it.value();
    // std::nullopt means no handler was found; otherwise the result is the handler's own true or
    // false.
    return handler();
}

void DesktopApplication::DoEvents(int milliseconds)
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
}

void DesktopApplication::setMouseCursor(Cursor cursor)
{
    switch (cursor) {
    case Cursor::Wait:
        // Override cursors stack, and each layer needs its own restore. A wait cursor is pushed
        // only when the top one is not already a wait cursor, so repeated wait calls add a single
        // layer.
        if (!QApplication::overrideCursor() || QApplication::overrideCursor()->shape() != Qt::WaitCursor)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        break;
    case Cursor::FingerPointer:
        // Pushes a new layer on every call.
        QApplication::setOverrideCursor(Qt::PointingHandCursor);
        break;
    case Cursor::StandardPointer:
        // Removing every override lets a control's own cursor (a pointing hand) show again.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        break;
    }
}

void DesktopApplication::setAllowAutoQuit(bool allow)
{
    QApplication::setQuitOnLastWindowClosed(allow);
}

bool DesktopApplication::AllowAutoQuit() const
{
    return QApplication::quitOnLastWindowClosed();
}

QFileInfo DesktopApplication::ExecutableFile() const
{
    if (!m_executableForTesting.isEmpty())
        return QFileInfo(m_executableForTesting);
    return QFileInfo(QCoreApplication::applicationFilePath());
}

void DesktopApplication::setExecutableFileForTesting(const QString &path)
{
    m_executableForTesting = path;
}

void DesktopApplication::Quit()
{
    m_quitting = true;
    QCoreApplication::quit();
}

void DesktopApplication::endOnTerminationSignals()
{
    TerminationSignals::handle([this] { endProgram(); });
}

int DesktopApplication::run(const std::function<void()> &defaultWindowRequest, const QStringList &documents)
{
    endOnTerminationSignals();
    // Before exec() Qt ignores quit(), so the opening sequence runs from the loop.
    QTimer::singleShot(0, this, [this, defaultWindowRequest, documents] {
        startUp(defaultWindowRequest, documents);
    });
    return QApplication::exec();
}

void DesktopApplication::startUp(const std::function<void()> &defaultWindowRequest,
                                 const QStringList &documents)
{
    Event_Opening();
    // Event_Opening may call Quit(), in which case the default window is not requested.
    if (!m_quitting && defaultWindowRequest)
        defaultWindowRequest();
    m_started = true;
    if (!documents.isEmpty())
        m_pendingDocuments.prepend(documents);
    // Each queued list becomes its own open-documents event, in arrival order; delivery stops once
    // quitting begins.
    while (!m_pendingDocuments.isEmpty() && !m_quitting)
        raiseAppleEvent(AppleEvent::openDocuments(m_pendingDocuments.takeFirst()));
}

void DesktopApplication::deliverOpenDocuments(const QStringList &paths)
{
    // Requests that arrive before start-up has finished are queued.
    if (!m_started) {
        m_pendingDocuments.append(paths);
        return;
    }
    raiseAppleEvent(AppleEvent::openDocuments(paths));
}

void DesktopApplication::raiseAppleEvent(const AppleEvent &event)
{
    Event_AppleEventReceived(event, event.eventClass, event.eventID);
}

bool DesktopApplication::eventFilter(QObject *watched, QEvent *event)
{
    // A file-open event carries one file and is consumed here, so Qt handles it no further.
    if (watched == qApp && event->type() == QEvent::FileOpen) {
        const auto *open = static_cast<QFileOpenEvent *>(event);
        deliverOpenDocuments({open->file()});
        return true;
    }
    return QObject::eventFilter(watched, event);
}
