#pragma once

#include <QString>

// Real movies for the tests, made and read with ffmpeg's tools.
namespace Clips {

// A one-second 160x120 movie with sound, made once per test program and copied
// to `path` (folders created). False when ffmpeg could not make it.
bool make(const QString &path);
// A 20-second 640x480 movie without a sound track, made once per test program:
// larger than a small drive holds, so the tool runs out of room while writing.
bool makeSilent(const QString &path);

// What ffprobe reads in a file: the container's format names (for example
// "mov,mp4,m4a,3gp,3g2,mj2"), or "" when it is no movie it can read.
QString formatName(const QString &path);
// The number of video streams that ffprobe finds.
int videoStreams(const QString &path);
// The duration in seconds that ffprobe reads, or 0.
double duration(const QString &path);

} // namespace Clips
