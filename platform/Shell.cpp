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

// A NUL would end the text where the system reads it, so the tool would get
// another path than the one the program built.
QString whyRefused(const QString &program, const QStringList &arguments)
{
    const QChar nul(0);
    if (program.contains(nul))
        return tr("its path holds a NUL character");
    for (const QString &argument : arguments) {
        if (argument.contains(nul))
            return tr("an argument holds a NUL character");
    }
    return {};
}

QString shownPath(const QString &program)
{
    return QDir::toNativeSeparators(program).replace(QChar(0), QLatin1String("\\0"));
}

// Keeps the end of what the tool writes, while it writes: a tool that prints
// without end costs no more than twice the bound.
class OutputTail
{
public:
    void append(const QByteArray &bytes)
    {
        m_bytes += bytes;
        if (m_bytes.size() > 2 * Shell::KeptOutputBytes)
            dropFront();
    }

    QString text()
    {
        if (m_bytes.size() > Shell::KeptOutputBytes)
            dropFront();
        if (!m_cut)
            return QString::fromLocal8Bit(m_bytes);
        // Start at a whole character, not in the middle of one.
        qsizetype start = 0;
        while (start < 3 && start < m_bytes.size() && (quint8(m_bytes.at(start)) & 0xC0) == 0x80)
            ++start;
        return tr("[The beginning of the output was cut; only its last %1 KiB are kept.]")
                   .arg(Shell::KeptOutputBytes / 1024)
            + QLatin1Char('\n') + QString::fromLocal8Bit(m_bytes.constData() + start, m_bytes.size() - start);
    }

private:
    void dropFront()
    {
        m_bytes.remove(0, m_bytes.size() - Shell::KeptOutputBytes);
        m_cut = true;
    }

    QByteArray m_bytes;
    bool m_cut = false;
};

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

    const QString refusal = whyRefused(program, arguments);
    if (!refusal.isEmpty()) {
        m_errorCode = -1;
        m_result = tr("Could not start \"%1\": %2.").arg(shownPath(program), refusal);
        return;
    }

    // Declared first, so it outlives the process that writes into it.
    OutputTail output;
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
    QObject::connect(&process, &QProcess::readyRead, [&] { output.append(process.readAll()); });
    // Standard input stays an open pipe: the tool polls it for commands.
    process.start(QIODevice::ReadWrite);
    if (!process.waitForStarted(-1)) {
        m_errorCode = -1;
        m_result = tr("Could not start \"%1\": %2.")
                       .arg(shownPath(program), whyNotStarted(program, process));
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

    output.append(process.readAll());
    const QString text = output.text();
    if (timedOut) {
        m_errorCode = -2;
        m_result = withLine(text, tr("Shell timed out"));
    } else if (process.exitStatus() == QProcess::CrashExit) {
        const int signal = process.exitCode();
        m_errorCode = signal > 0 ? -signal : -1;
        m_result = withLine(text, tr("%1 was ended by signal %2%3.")
                                        .arg(QFileInfo(program).fileName())
                                        .arg(signal)
                                        .arg(signalName(signal)));
    } else {
        m_errorCode = process.exitCode();
        m_result = text;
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
