/*
 * Makes real test movies with ffmpeg and reads them back with ffprobe. Each clip kind is made at
 * most once per test program into one temporary folder shared by every call, and callers get their
 * own copy of it. run is the single path to both tools; probe and the property getters build on
 * it. A clip that could not be made is remembered as an empty path, so copyTo fails for it.
 */
#include "support/Clips.h"

#include "fixtures/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include <optional>

namespace {

// What the program wrote to its standard output, or nothing when it failed.
std::optional<QString> run(const QString &program, const QStringList &arguments, int timeoutMs = 60000)
{
    // waitForFinished also returns false when the program cannot be started. A timeout, a crash or
    // a nonzero exit code all give nullopt.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    // Trimmed, so the trailing newline of the last value is dropped.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString probe(const QString &path, const QString &entries, const QStringList &extra = {})
{
    // Each value comes out on its own line with no key or section wrapper. Failure and empty
    // output both become "", so callers cannot tell them apart.
    return run(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + extra
                   + QStringList{QStringLiteral("-show_entries"), entries, QStringLiteral("-of"),
                                 QStringLiteral("default=noprint_wrappers=1:nokey=1"), path})
        .value_or(QString());
}

// Each clip is made once per test program by `make`; copies are cheap.
QString cachedClip(const QString &name, bool (*make)(const QString &path))
{
    // Static, so the folder and its clips last until the program exits and are then removed
    // together.
    static QTemporaryDir folder;
    static QHash<QString, QString> clips;
    if (!clips.contains(name)) {
        const QString path = folder.filePath(name);
        // A failed make is cached as "" and is not tried again.
        clips.insert(name, make(path) ? path : QString());
    }
    return clips.value(name);
}

bool makeWithSound(const QString &path)
{
    return Fixtures::makeClip(path);
}

bool makeWithoutSound(const QString &path)
{
    return run(QStringLiteral("ffmpeg"),
               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=640x480:rate=25"),
                QStringLiteral("-t"), QStringLiteral("20"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                QStringLiteral("yuv420p"), path},
               120000)
        .has_value();
}

bool copyTo(const QString &clip, const QString &path)
{
    if (clip.isEmpty())
        return false;
    // QFile::copy will not overwrite an existing file, so any old file at the destination is
    // removed first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::copy(clip, path);
}

} // namespace

namespace Clips {

bool make(const QString &path)
{
    return copyTo(cachedClip(QStringLiteral("source.mp4"), makeWithSound), path);
}

bool makeSilent(const QString &path)
{
    return copyTo(cachedClip(QStringLiteral("silent.mp4"), makeWithoutSound), path);
}

QString formatName(const QString &path)
{
    return probe(path, QStringLiteral("format=format_name"));
}

int videoStreams(const QString &path)
{
    const QString streams = probe(path, QStringLiteral("stream=codec_type"),
                                  {QStringLiteral("-select_streams"), QStringLiteral("v")});
    // The empty case is checked first because splitting "" gives one element. For example,
    // "video\nvideo" counts as 2.
    return streams.isEmpty() ? 0 : int(streams.split(QLatin1Char('\n')).size());
}

double duration(const QString &path)
{
    return probe(path, QStringLiteral("format=duration")).toDouble();
}

} // namespace Clips
