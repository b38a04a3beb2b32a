/*
 * Builds the transcoder's argument list and the text a failed run adds to the batch's errors.
 * failureText chooses between two forms: the privacy advice, or the exit code with the tool's
 * output. That choice rests on usesPrivacyAdvice, which looks only at the OS text's tail. baseName
 * strips the extension that the output name then replaces.
 */
#include "app/CommandLine.h"

#include "app/App.h"
#include "platform/Text.h"

namespace CommandLine {

QStringList arguments(const QString &preset, bool autoCrop, const QString &source,
                      const QString &output)
{
    // The same six track numbers select both the audio and the subtitle tracks.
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
    // For example, "macOS 10.15.7" gives " 10.15.7", then "10.15.7", then "10.15".
    return Text::left(Text::trim(Text::right(osText, 8)), 5);
}

bool usesPrivacyAdvice(int exitCode, const QString &osText, bool isMacOS)
{
    // A zero or negative exit code never gets the advice.
    return exitCode > 0 && isMacOS && Text::compare(osTail(osText), QStringLiteral("10.14")) >= 0;
}

QString failureText(int exitCode, const QString &output, const QString &osText, bool isMacOS)
{
    if (usesPrivacyAdvice(exitCode, osText, isMacOS)) {
        return App::ltErrProcessing() + QStringLiteral(" (") + output + QStringLiteral(").") + Text::CR
            + App::ltErrFDA() + Text::CR;
    }
    // Otherwise the exit code and the tool's output each take a line of their own.
    return App::ltErr() + QStringLiteral(" ") + QString::number(exitCode) + Text::CR + output + Text::CR;
}

QString baseName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return fileName;
    return fileName.left(dot);
}

} // namespace CommandLine
