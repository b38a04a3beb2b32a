#pragma once

#include <QByteArray>
#include <QString>

// What a test reads back from a file it or the program wrote.

// The whole file at `path`; empty when it cannot be read.
QByteArray readFile(const QString &path);

// The whole file at `path`, or "<unreadable>" when it cannot be read, so that
// a missing file never compares equal to an empty one.
QByteArray bytesOf(const QString &path);

// The permission bits of the file at `path` (links followed), or -1 when there is none.
int modeOf(const QString &path);
