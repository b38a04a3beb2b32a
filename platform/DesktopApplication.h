#pragma once

#include <QFileInfo>
#include <QHash>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

// An application-level event handed to the program. The open-documents request
// is class "aevt", id "odoc", and lists its files and folders under "----".
struct AppleEvent
{
    QString eventClass;
    QString eventID;
    // The "----" parameter: the documents as paths, or nothing.
    std::optional<QStringList> documents;

    static AppleEvent openDocuments(const QStringList &paths)
    {
        return {QStringLiteral("aevt"), QStringLiteral("odoc"), paths};
    }
};

// Base of the program's application object, on top of QApplication.
// QApplication must exist before it is created.
class DesktopApplication : public QObject
{
    Q_OBJECT

public:
    enum class Cursor { StandardPointer, Wait, FingerPointer };

    DesktopApplication();
    ~DesktopApplication() override;

    static DesktopApplication *ApplicationObject();

    void setVersionData(int major, int minor, int bug, int nonRelease, int stageCode,
                        const QString &longVersion, const QString &shortVersion,
                        const QString &packageInfo);
    // The short version, which the program compares, stores and shows.
    QString Version() const { return m_version; }
    // Kept as start-up gives them; the program itself reads neither.
    QString LongVersion() const { return m_longVersion; }
    QString PackageInfo() const { return m_packageInfo; }

    // Menu items of every window call the handler registered under their name.
    void AddMenuHandler(const QString &itemName, const std::function<bool()> &handler);
    bool hasMenuHandler(const QString &itemName) const;
    std::optional<bool> invokeMenuHandler(const QString &itemName);

    // Lets pending events run for at most `milliseconds`.
    void DoEvents(int milliseconds);
    void setMouseCursor(Cursor cursor);

    void setAllowAutoQuit(bool allow);
    bool AllowAutoQuit() const;

    QFileInfo ExecutableFile() const;
    // Tests pretend the program runs from another place.
    void setExecutableFileForTesting(const QString &path);

    // Ends the event loop (and every nested one). Code that waited in a nested
    // loop must look at isQuitting() before it touches a window again.
    void Quit();
    bool isQuitting() const { return m_quitting; }
    // Ends the program as the user would; by default it just quits.
    virtual void endProgram() { Quit(); }
    // SIGTERM, SIGINT and SIGHUP call endProgram() from the event loop from now
    // on, until this object is gone; one ignored at the start stays ignored.
    // run() does it.
    void endOnTerminationSignals();

    // Runs the program: the opening event, then the default-window request, then
    // the documents the program was started with as one open-documents request.
    int run(const std::function<void()> &defaultWindowRequest, const QStringList &documents);
    // The part of run() that happens once the event loop turns; tests call it directly.
    void startUp(const std::function<void()> &defaultWindowRequest, const QStringList &documents);

    // Delivers an open-documents request now (or once start-up is done).
    void deliverOpenDocuments(const QStringList &paths);

protected:
    virtual void Event_Opening() {}
    // The desktop session is ending (a logoff, a shutdown): the last chance to
    // save, since the program may be ended without any window being closed.
    virtual void Event_SessionEnding() {}
    virtual bool Event_AppleEventReceived(const AppleEvent &event, const QString &eventClass,
                                          const QString &eventID)
    {
        Q_UNUSED(event);
        Q_UNUSED(eventClass);
        Q_UNUSED(eventID);
        return false;
    }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void raiseAppleEvent(const AppleEvent &event);

    QString m_version;
    QString m_longVersion;
    QString m_packageInfo;
    QHash<QString, std::function<bool()>> m_menuHandlers;
    QString m_executableForTesting;
    bool m_quitting = false;
    bool m_started = false;
    QList<QStringList> m_pendingDocuments;
};
