/*
 * Finds system programs, searching the sbin folders as well, and runs them to their end within a
 * minute, returning their merged output.
 */
#include "support/Programs.h"

#include <QProcess>
#include <QStandardPaths>

namespace Programs {

QString find(const QString &name)
{
    QString path = QStandardPaths::findExecutable(name);
    // The second search looks only in the sbin folders, for programs outside PATH.
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return path;
}

bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A program that could not start also makes this false, so it too reads "did not end"; on
    // timeout it is killed and reaped before returning.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        *output = program + QStringLiteral(" did not end");
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace Programs
