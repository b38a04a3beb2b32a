#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace Paths {

QString separator()
{
    return QString(QDir::separator());
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(separator()))
        return folder;
    return folder + separator();
}

QString canonical(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString resolved = QFileInfo(path).canonicalFilePath();
#ifdef Q_OS_WIN
    return resolved.toLower(); // letter case does not tell files apart there
#else
    return resolved;
#endif
}

bool isNonEmptyFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace Paths
