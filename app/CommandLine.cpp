#include "app/CommandLine.h"

#include "app/App.h"
#include "app/BatchEntry.h"
#include "platform/Text.h"

namespace CommandLine {

QStringList arguments(const QString &preset, bool autoCrop, const QString &source,
                      const QString &output)
{
    const QString tracks = QStringLiteral("1,2,3,4,5,6");
    QStringList line = {QStringLiteral("--preset"), preset,
                        QStringLiteral("--audio"), tracks,
                        QStringLiteral("--subtitle"), tracks};
    if (!autoCrop)
        line << QStringLiteral("--crop") << QStringLiteral("0:0:0:0");
    line << QStringLiteral("--no-comb-detect") << QStringLiteral("--no-deinterlace")
         << QStringLiteral("--no-decomb")
         << QStringLiteral("-i") << source
         << QStringLiteral("-o") << output;
    return line;
}

QString osTail(const QString &osText)
{
    return Text::left(Text::trim(Text::right(osText, 8)), 5);
}

bool usesPrivacyAdvice(int exitCode, const QString &osText, bool isMacOS)
{
    return exitCode > 0 && isMacOS && Text::compare(osTail(osText), QStringLiteral("10.14")) >= 0;
}

QString failureText(int exitCode, const QString &output, const QString &osText, bool isMacOS)
{
    if (usesPrivacyAdvice(exitCode, osText, isMacOS)) {
        return App::ltErrProcessing() + QStringLiteral(" (") + output + QStringLiteral(").") + Text::CR
            + App::ltErrFDA() + Text::CR;
    }
    return App::ltErr() + QStringLiteral(" ") + QString::number(exitCode) + Text::CR + output + Text::CR;
}

namespace {
// "'name': text." and a CR, the form of every line about one movie.
QString movieLine(const QString &name, const QString &text)
{
    return QStringLiteral("'") + name + QStringLiteral("': ") + text + QStringLiteral(".") + Text::CR;
}
} // namespace

QString sameFileLine(const QString &label)
{
    return movieLine(label, App::ltErrSameFile());
}

QString queuedSourceLine(const QString &label)
{
    return movieLine(label, App::ltErrQueuedSource());
}

QString sameOutputLine(const QString &label)
{
    return movieLine(label, App::ltErrSameOutput());
}

QString sameOutputCaseLine(const QString &label)
{
    return movieLine(label, App::ltErrSameOutputCase());
}

QString tempFileLine(const QString &label, const QString &why)
{
    return movieLine(label, App::ltErrTempFile() + QStringLiteral(" (") + why + QStringLiteral(")"));
}

QString renameLine(const QString &output, const QString &why)
{
    return movieLine(output, App::ltErrRename() + QStringLiteral(" (") + why + QStringLiteral(")"));
}

QString noOutputLine(const QString &output)
{
    return movieLine(output, App::ltErrNoOutput());
}

QString unreadableEntryLine(const QString &name)
{
    // "clip.mp4~" and the delimiter after it read as "clip.mp4" and "~~~~".
    if (!name.contains(QLatin1String(BatchEntry::Delimiter)) && name.endsWith(QLatin1Char('~')))
        return movieLine(name, App::ltErrTildeEnd());
    return movieLine(name, App::ltErrReadEntry());
}

QString baseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return fileName;
    return fileName.left(dot);
}

} // namespace CommandLine
