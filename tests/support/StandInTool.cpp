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
    return findPaths() + writeMovie("movie");
}

QByteArray writeMovie(const QByteArray &text)
{
    // The free box's size is 8 and the text's length in bytes, big-endian.
    return "movie_text=" + text + "\n"
           "n=$((8 + $(printf %s \"$movie_text\" | wc -c)))\n"
           "{ printf '\\000\\000\\000\\020ftypisom\\000\\000\\000\\000\\000\\000\\000\\010moov'\n"
           "  printf \"$(printf '\\\\%03o\\\\%03o\\\\%03o\\\\%03o' $((n >> 24 & 255)) $((n >> 16 & 255)) $((n >> 8 & 255)) "
           "$((n & 255)))\"\n"
           "  printf 'free%s' \"$movie_text\"; } > \"$out\"\n";
}

QByteArray movie(const QByteArray &text)
{
    QByteArray bytes("\0\0\0\x10" "ftypisom\0\0\0\0" "\0\0\0\x08" "moov", 24);
    const quint32 size = quint32(8 + text.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char((size >> shift) & 0xff));
    return bytes + "free" + text;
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
