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

namespace {
// A marked entry keeps only its prefixed label; the two path fields are empty.
QString marked(const QString &prefix, const QString &label)
{
    return prefix + label + QLatin1String(Delimiter) + QLatin1String(Delimiter);
}
} // namespace

QString inProgress(const QString &label)
{
    return marked(ProcessingPrefix(), label);
}

QString ready(const QString &label)
{
    return marked(ReadyPrefix(), label);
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
    const QString readyText = ReadyPrefix();
    return Text::equals(Text::left(sourceField, readyText.size()), readyText);
}

bool namesOneMovie(const QStringList &fields)
{
    if (fields.size() != 3)
        return false;
    const QString &source = fields.at(0);
    const QString &folder = fields.at(1);
    // Compared exactly: both fields are written from one path, and a folder
    // that differs in letter case is another folder on most drives.
    return Paths::isAbsolute(folder) && source.size() > folder.size() && source.startsWith(folder);
}

QString movieName(const QString &entry)
{
    const QString delimiter = QLatin1String(Delimiter);
    const qsizetype length = entry.size();
    // Try each delimiter as the one after the source: the source then ends the
    // entry too, and what lies between is the folder and one more delimiter.
    for (qsizetype at = entry.indexOf(delimiter); at > 0; at = entry.indexOf(delimiter, at + 1)) {
        const qsizetype folderLength = length - 2 * at - 2 * delimiter.size();
        if (folderLength < 0)
            break;
        const QStringView source = QStringView(entry).left(at);
        const QStringView folder = QStringView(entry).mid(at + delimiter.size(), folderLength);
        if (QStringView(entry).right(at) == source
            && QStringView(entry).mid(at + delimiter.size() + folderLength, delimiter.size()) == delimiter
            && source.startsWith(folder))
            return source.toString();
    }
    return label(entry);
}

} // namespace BatchEntry
