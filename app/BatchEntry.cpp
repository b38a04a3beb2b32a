#include "app/BatchEntry.h"

#include "app/App.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace BatchEntry {

QString ProcessingPrefix()
{
    return QStringLiteral("--> ") + App::ltProcessing() + QStringLiteral(": ");
}

QString ReadyPrefix()
{
    return App::ltProcessedReady() + QStringLiteral(" : ");
}

QString queued(const FolderItem &movie)
{
    const QString source = movie.ShellPath();
    // A movie in a root folder: the root's path already ends in the separator.
    const QString folder = Paths::withTrailingSeparator(movie.Parent().ShellPath());
    return source + QLatin1String(Delimiter) + folder + QLatin1String(Delimiter) + source;
}

QString inProgress(const QString &label)
{
    return ProcessingPrefix() + label + QLatin1String(Delimiter) + QLatin1String(Delimiter);
}

QString ready(const QString &label)
{
    return ReadyPrefix() + label + QLatin1String(Delimiter) + QLatin1String(Delimiter);
}

QStringList fields(const QString &entry)
{
    return Text::split(entry, QLatin1String(Delimiter));
}

QString label(const QString &entry)
{
    const QStringList parts = fields(entry);
    const QString third = parts.value(2);
    return third.isEmpty() ? parts.value(0) : third;
}

bool isMarked(const QString &sourceField)
{
    if (Text::left(sourceField, 3) == QLatin1String("-->"))
        return true;
    const QString readyText = App::ltProcessedReady() + QStringLiteral(" : ");
    return Text::equals(Text::left(sourceField, readyText.size()), readyText);
}

} // namespace BatchEntry
