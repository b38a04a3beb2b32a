#include "support/Clips.h"

#include "fixtures/Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString probe(const QString &path, const QString &entries, const QStringList &extra = {})
{
    return run(QStringLiteral("ffprobe"), QStringList{QStringLiteral("-v"), QStringLiteral("error")} + extra
                   + QStringList{QStringLiteral("-show_entries"), entries, QStringLiteral("-of"),
                                 QStringLiteral("default=noprint_wrappers=1:nokey=1"), path});
}

// One clip per test program; copies are cheap.
QString sourceClip()
{
    static QTemporaryDir folder;
    static QString clip;
    if (!clip.isEmpty())
        return clip;
    const QString path = folder.filePath(QStringLiteral("source.mp4"));
    if (Fixtures::makeClip(path))
        clip = path;
    return clip;
}

QString silentClip()
{
    static QTemporaryDir folder;
    static QString clip;
    if (!clip.isEmpty())
        return clip;
    const QString path = folder.filePath(QStringLiteral("silent.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("testsrc=size=640x480:rate=25"),
                  QStringLiteral("-t"), QStringLiteral("20"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  QStringLiteral("-preset"), QStringLiteral("ultrafast"), QStringLiteral("-pix_fmt"),
                  QStringLiteral("yuv420p"), path});
    if (ffmpeg.waitForFinished(120000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0)
        clip = path;
    return clip;
}

bool copyTo(const QString &clip, const QString &path)
{
    if (clip.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    return QFile::copy(clip, path);
}

} // namespace

namespace Clips {

bool make(const QString &path)
{
    return copyTo(sourceClip(), path);
}

bool makeSilent(const QString &path)
{
    return copyTo(silentClip(), path);
}

QString formatName(const QString &path)
{
    return probe(path, QStringLiteral("format=format_name"));
}

int videoStreams(const QString &path)
{
    const QString streams = probe(path, QStringLiteral("stream=codec_type"),
                                  {QStringLiteral("-select_streams"), QStringLiteral("v")});
    return streams.isEmpty() ? 0 : int(streams.split(QLatin1Char('\n')).size());
}

double duration(const QString &path)
{
    return probe(path, QStringLiteral("format=duration")).toDouble();
}

} // namespace Clips
