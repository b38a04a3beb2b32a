/*
 * Describes a folder as sorted lines, one per entry. describe calls folderContents for each
 * subfolder, so the whole tree ends up in one comparable list.
 */
#include "support/FolderContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/stat.h>

namespace {
QString describe(const QString &path)
{
    struct stat info;
    // lstat does not follow links, so a link is reported with its target rather than as what it
    // names.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(info.st_mode))
        return QStringLiteral("link to ") + QFileInfo(path).symLinkTarget();
    if (S_ISDIR(info.st_mode))
        return QStringLiteral("folder {") + folderContents(path).join(QStringLiteral("; ")) + u'}';
    if (!S_ISREG(info.st_mode))
        return QStringLiteral("no file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unreadable file");
    // Percent-encoding turns any bytes into printable Latin-1, so binary content fits on one line
    // and compares exactly.
    return QStringLiteral("file [%1]").arg(QString::fromLatin1(file.readAll().toPercentEncoding()));
}
} // namespace

QStringList folderContents(const QString &folder)
{
    QStringList lines;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name))
        lines.append(name + QStringLiteral(": ") + describe(dir.filePath(name)));
    return lines;
}

QStringList withoutEntries(QStringList lines, const QStringList &names)
{
    // Matching on "name: " keeps the name "a" from also removing an entry "ab".
    lines.removeIf([&names](const QString &line) {
        return std::any_of(names.begin(), names.end(),
                           [&line](const QString &name) { return line.startsWith(name + QStringLiteral(": ")); });
    });
    return lines;
}
