#include "platform/Shell.h"

#include "platform/DesktopApplication.h"
#include "platform/InputBlocker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>
#endif
#ifdef Q_OS_UNIX
#include <cstring>
#endif

namespace {

// The tool that runs now; there is at most one.
QProcess *s_runningTool = nullptr;

bool programIsEnding()
{
    const DesktopApplication *app = DesktopApplication::ApplicationObject();
    return app && app->isQuitting();
}

QString tr(const char *text)
{
    return QCoreApplication::translate("Shell", text);
}

QString whyNotStarted(const QString &program, const QProcess &process)
{
    if (program.isEmpty())
        return tr("no program was given");
    // A bare name is looked up on the search path; only a path can be looked at here.
    if (program.contains(QLatin1Char('/')) || program.contains(QDir::separator())) {
        const QFileInfo file(program);
        if (!file.exists())
            return tr("the file does not exist");
        if (file.isDir())
            return tr("it is a folder");
        if (!file.isExecutable())
            return tr("the file is not executable");
    }
    return process.errorString();
}

QString withLine(const QString &output, const QString &line)
{
    if (output.isEmpty() || output.endsWith(QLatin1Char('\n')) || output.endsWith(QLatin1Char('\r')))
        return output + line;
    return output + QLatin1Char('\n') + line;
}

QString signalName(int signal)
{
#ifdef Q_OS_UNIX
    if (const char *name = ::strsignal(signal))
        return QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(name));
#else
    Q_UNUSED(signal);
#endif
    return {};
}

} // namespace

Shell::Shell() = default;

Shell::~Shell()
{
    Close();
}

void Shell::Execute(const QString &program, const QStringList &arguments)
{
    m_errorCode = 0;
    m_result.clear();

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // The tool dies with the program, however the program ends.
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
#endif
    // Standard input stays an open pipe: the tool polls it for commands.
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        m_errorCode = -1;
        m_result = tr("Could not start \"%1\": %2.")
                       .arg(QDir::toNativeSeparators(program), whyNotStarted(program, process));
        return;
    }

    QProcess *outerTool = s_runningTool;
    s_runningTool = &process;
    m_process = &process;
    bool timedOut = false;
    {
        const InputBlocker blocker(m_closableWindowClass);
        const QDeadlineTimer deadline = TimeOut < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                    : QDeadlineTimer(TimeOut);
        // Wakes the wait below when the time is up.
        QTimer alarm;
        if (TimeOut >= 0)
            alarm.start(std::max(TimeOut, 1));
        while (process.state() != QProcess::NotRunning) {
            if (programIsEnding()) {
                process.kill();
            } else if (deadline.hasExpired()) {
                timedOut = true;
                process.kill();
            }
            if (process.state() != QProcess::NotRunning && !process.waitForFinished(0))
                QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
    }
    m_process = nullptr;
    s_runningTool = outerTool;

    const QString output = QString::fromLocal8Bit(process.readAll());
    if (timedOut) {
        m_errorCode = -2;
        m_result = withLine(output, tr("Shell timed out"));
    } else if (process.exitStatus() == QProcess::CrashExit) {
        const int signal = process.exitCode();
        m_errorCode = signal > 0 ? -signal : -1;
        m_result = withLine(output, tr("%1 was ended by signal %2%3.")
                                        .arg(QFileInfo(program).fileName())
                                        .arg(signal)
                                        .arg(signalName(signal)));
    } else {
        m_errorCode = process.exitCode();
        m_result = output;
    }
}

void Shell::Close()
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
    m_errorCode = 0;
    m_result.clear();
}

void Shell::endRunningTool()
{
    if (s_runningTool && s_runningTool->state() != QProcess::NotRunning)
        s_runningTool->kill();
}

bool Shell::isToolRunning()
{
    return s_runningTool && s_runningTool->state() != QProcess::NotRunning;
}
