#include "support/StandInTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StandInTool {

QString write(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray quoted(const QString &text)
{
    QByteArray quotedText = text.toUtf8();
    quotedText.replace('\'', "'\\''");
    return '\'' + quotedText + '\'';
}

QByteArray recordArguments(const QString &file)
{
    // One NUL-ended argument after the other, and a NUL line between runs.
    return "printf '%s\\0' \"$@\" >> " + quoted(file) + "\nprintf '\\n\\0' >> " + quoted(file) + "\n";
}

QByteArray findPaths()
{
    return "in=; out=; prev=\n"
           "for arg in \"$@\"; do\n"
           "  case $prev in -i) in=$arg ;; -o) out=$arg ;; esac\n"
           "  prev=$arg\n"
           "done\n";
}

QByteArray writeOutput()
{
    return findPaths() + "printf 'movie' > \"$out\"\n";
}

QList<QStringList> recordedRuns(const QString &file)
{
    QFile record(file);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> runs;
    QStringList run;
    const QList<QByteArray> pieces = record.readAll().split('\0');
    for (const QByteArray &piece : pieces) {
        if (piece == "\n") {
            runs.append(run);
            run.clear();
        } else if (!piece.isEmpty() || &piece != &pieces.last()) {
            run.append(QString::fromUtf8(piece));
        }
    }
    return runs;
}

} // namespace StandInTool
