/*
 * Makes a character device node with mknod and tells whether a path is one, using stat.
 */
#include "support/DeviceNode.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

bool makeZeroDevice(const QString &path)
{
    // Major 1, minor 5 is the zero device on Linux.
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0644, makedev(1, 5)) == 0;
}

bool isCharacterDevice(const QString &path)
{
    // stat follows links, so a link that names a character device also counts.
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISCHR(info.st_mode);
}
