#pragma once

#include <QString>
#include <QUrl>

// The check for a newer version at start-up: fetch the version file, read the
// published version out of it, and offer the download page when it is greater.
namespace VersionCheck {

// When the fetch gives up; as built, these are the program's own limits.
struct FetchLimits
{
    // Seconds without progress.
    int quietSeconds = 5;
    // Seconds in all, however the server keeps the fetch alive: a slow but real
    // connection has the few bytes in long before.
    int totalSeconds = 30;
};

// The version file is a few bytes; of a longer body only this much is kept.
inline constexpr qint64 MaxVersionFileBytes = 64 * 1024;

// The published version in the version file's body: the text after "ite('v" up
// to the first "');" after it. Without the opening marker the text starts at
// position 5. Gives "" when no closing marker follows.
QString publishedVersion(const QString &body);

// Whether `published`, read as a decimal number, is greater than `running`
// (both times ten, as the version numbers were always compared). "3.10" reads
// as 3.1; a text that does not begin with a number reads as 0.
bool isNewer(const QString &published, const QString &running);

// The question put to the user, naming the published version as extracted.
QString questionText(const QString &published);

// The version file's body (its first MaxVersionFileBytes), or "" when nothing
// arrived within the limits; lets events run meanwhile.
QString fetchVersionFile(const QUrl &versionFileUrl, FetchLimits limits);

// Asks in the message window and opens the download page when the answer is "OK".
void askForDownload(const QString &published);

// The whole check against the running version.
void run(const QUrl &versionFileUrl, const QString &runningVersion, FetchLimits limits);

} // namespace VersionCheck
