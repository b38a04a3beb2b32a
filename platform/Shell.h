#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Runs one outside program at a time and waits for it to end.
//
// The program is started from an argument vector, never through a command
// interpreter, so nothing in an argument can change what runs. While it runs
// the windows keep painting but the program takes no input (see InputBlocker);
// a close request on the closable window still comes through, and when the
// program is ending the tool is ended with it.
class Shell
{
public:
    Shell();
    ~Shell();
    Shell(const Shell &) = delete;
    Shell &operator=(const Shell &) = delete;

    // Milliseconds before the tool is ended; -1 waits as long as it takes.
    int TimeOut = -1;

    // Close requests of the window registered under this class name are let
    // through while a tool runs.
    void setClosableWindowClass(const QString &className) { m_closableWindowClass = className; }

    // Returns when the tool has ended.
    void Execute(const QString &program, const QStringList &arguments);

    // The tool's exit code. -1: it could not be started, or a NUL in its path or
    // in an argument refused it before it started; -2: it ran past TimeOut;
    // below 0 otherwise: it crashed or was ended by a signal (minus the signal number).
    int ErrorCode() const { return m_errorCode; }
    // Standard output and standard error together, in the order written;
    // when ErrorCode is negative, followed by what went wrong. Of a longer
    // output only the last KeptOutputBytes are kept, after a line that says
    // the beginning was cut.
    QString Result() const { return m_result; }
    static constexpr qsizetype KeptOutputBytes = 1024 * 1024;

    // Ends a tool that still runs and forgets the last result.
    void Close();

    // Ends the tool that is running now, if any; the waiting Execute returns.
    // For the main window's closing handler.
    static void endRunningTool();
    static bool isToolRunning();

private:
    int m_errorCode = 0;
    QString m_result;
    QString m_closableWindowClass;
    QProcess *m_process = nullptr;
};
