/*
 * Builds /bin/sh scripts that stand in for an external tool: write() saves a body behind a shebang
 * and makes it executable, and the other functions return body pieces to combine.
 * recordArguments() and recordedRuns() are a pair: the script appends NUL-ended arguments to a
 * file and the test splits them back into one list per run. writeMovie() builds in shell the
 * layout movie() builds in C++: a fixed header, a big-endian length and the text.
 */
#include "support/StandInTool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace StandInTool {

QString write(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile script(path);
    // An empty string means the file could not be opened.
    if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    // Owner-only read, write and execute, mode 0700.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QByteArray quoted(const QString &text)
{
    QByteArray quotedText = text.toUtf8();
    // Each single quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    quotedText.replace('\'', "'\\''");
    return '\'' + quotedText + '\'';
}

// A run ends with a newline followed by a NUL, which recordedRuns() reads as a lone newline piece.
QByteArray recordArguments(const QString &file)
{
    // One NUL-ended argument after the other, and a NUL line between runs.
    return "printf '%s\\0' \"$@\" >> " + quoted(file) + "\nprintf '\\n\\0' >> " + quoted(file) + "\n";
}

QByteArray findPaths()
{
    // Takes the argument following -i or -o; when a flag repeats, the last one wins.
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

// text is pasted unquoted after movie_text=, so it must be one shell word, such as a quoted()
// string or "$in". Worked: bytes 300 2 emits \001\054, as 300 >> 8 is 1 and 300 & 255 is 44, octal
// 054.
QByteArray writeMovie(const QByteArray &text)
{
    // bytes VALUE COUNT prints VALUE as COUNT big-endian bytes.
    return "movie_text=" + text + "\n" + QByteArray(R"sh(n=$(printf %s "$movie_text" | wc -c)
bytes() {
  s=; c=$2
  while [ "$c" -gt 0 ]; do c=$((c - 1)); s="$s\\$(printf %03o $((($1 >> (8 * c)) & 255)))"; done
  printf "$s"
}
case $out in
*.mkv|*.webm|*.MKV|*.WEBM)
  { printf '\032\105\337\243\213\102\202\210matroska\030\123\200\147\001'; bytes "$n" 7
    printf %s "$movie_text"; } > "$out" ;;
*)
  { printf '\000\000\000\020ftypisom\000\000\000\000\000\000\000\010moov'; bytes $((8 + n)) 4
    printf 'free%s' "$movie_text"; } > "$out" ;;
esac
)sh");
}

QByteArray movie(const QByteArray &text, const QString &extension)
{
    // Most significant byte first: 264 with count 4 gives 00 00 01 08.
    const auto bigEndian = [](quint64 value, int count) {
        QByteArray bytes;
        for (int shift = 8 * (count - 1); shift >= 0; shift -= 8)
            bytes.append(char((value >> shift) & 0xff));
        return bytes;
    };
    const QString kind = extension.toLower();
    // Matches the extension without regard to case; any other extension, an empty one too, gets
    // the MP4 layout.
    if (kind == QLatin1String(".mkv") || kind == QLatin1String(".webm"))
        return QByteArray("\x1a\x45\xdf\xa3\x8b\x42\x82\x88" "matroska" "\x18\x53\x80\x67\x01", 21)
            + bigEndian(quint64(text.size()), 7) + text;
    // Explicit lengths keep the embedded zero bytes. The length before "free" counts its 8-byte
    // head plus the text, so "movie" gives 13.
    return QByteArray("\0\0\0\x10" "ftypisom\0\0\0\0" "\0\0\0\x08" "moov", 24) + bigEndian(quint64(8 + text.size()), 4)
        + "free" + text;
}

QList<QStringList> recordedRuns(const QString &file)
{
    QFile record(file);
    if (!record.open(QIODevice::ReadOnly))
        return {};
    QList<QStringList> runs;
    QStringList run;
    // Splitting on NUL leaves an empty last piece after the final separator.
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
