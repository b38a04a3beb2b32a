#include "support/ThisProgram.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <unistd.h>

namespace {
QString noted;
} // namespace

namespace ThisProgram {

void noteFile()
{
    if (!noted.isEmpty())
        return;
    // Called before the application object exists, which Qt's own lookup needs.
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length > 0 && size_t(length) < sizeof path)
        noted = QFile::decodeName(QByteArray(path, length));
}

QString filePath()
{
    return noted.isEmpty() ? QCoreApplication::applicationFilePath() : noted;
}

} // namespace ThisProgram
