#include "platform/LongPath.h"

#ifdef Q_OS_WIN

#include <QDir>

namespace LongPath {

QString of(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const bool onDrive = native.size() >= 3 && native.at(0).isLetter() && native.at(1) == u':' && native.at(2) == u'\\';
    const bool onShare = native.startsWith(QLatin1String("\\\\")) && !native.startsWith(QLatin1String("\\\\?\\"))
                         && !native.startsWith(QLatin1String("\\\\.\\"));
    if (!onDrive && !onShare)
        return native;
    // A share's two leading separators stay out of the clean-up, which would merge them.
    if (onShare)
        return QLatin1String("\\\\?\\UNC\\") + QDir::toNativeSeparators(QDir::cleanPath(path.mid(2)));
    return QLatin1String("\\\\?\\") + QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace LongPath

#endif
