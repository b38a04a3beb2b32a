/*
 * Builds the plain text of the about window's text area. assemble writes two lines naming the
 * system family with its version text and the tool path. It then walks the fixed release table
 * from history() in stored order, and ends with the fixed lines from closingBlock(). Every line
 * goes through one local helper that appends the line and then a single Text::CR, so the whole
 * text uses that one line end. systemFamily is settled at compile time, except on systems outside
 * the three named, where Qt is asked at run time. The history table is the only state, built once
 * and then shared.
 */
#include "about/AboutText.h"

#include "app/Startup.h"
#include "platform/Text.h"

#include <QStringList>
#include <QSysInfo>

namespace {

// One release in the about text. assemble prints its version, then its date, each on its own line,
// then every item in list order.
struct HistoryEntry
{
    // Plain C strings that assemble wraps in QLatin1String, so they must hold Latin-1 text only.
    const char *version;
    // Printed exactly as written, parentheses included; nothing parses it.
    const char *date;
    // The newest releases set their items off from the date by an empty line.
    bool gapAfterDate;
    // Each string becomes exactly one line. Any leading "- " marker is part of the string itself,
    // so entries written without one print without one.
    QStringList items;
};

// Newest first.
const QList<HistoryEntry> &history()
{
    // A function-local static: it is built on the first call and shared after that, so assemble
    // takes it by reference without copying the table. assemble prints the entries in list order,
    // so a new release belongs at the front. Only the four newest entries set gapAfterDate.
    static const QList<HistoryEntry> entries = {
        {"v3.6", "(03-Oct-2025)", true,
         {QStringLiteral("- Fixed: Choosing About while the about window is open no longer opens a second one."),
          QStringLiteral("- Fixed: Movie names holding a double quote reach the transcoder unchanged.")}},
        {"v3.5", "(27-Sep-2025)", true,
         {QStringLiteral("- Fixed: The chosen preset was lost when the settings were saved from the about window.")}},
        {"v3.4", "(26-Sep-2025)", true,
         {QStringLiteral("- Changed: The queue is sorted by name, letter case ignored."),
          QStringLiteral("- Fixed: A movie whose result would replace the movie itself is skipped with an error line."),
          QStringLiteral("- Fixed: The Delete key no longer removes rows while a batch runs."),
          QStringLiteral("- Fixed: The output folder chooser starts at the desktop again."),
          QStringLiteral("- Added: .webm as an output container."),
          QStringLiteral("- Added: A \"Start over\" button in the toolbar empties the queue."),
          QStringLiteral("- Added: Ctrl+F adds a whole folder of movies."),
          QStringLiteral("- Added: A check for a newer version at start-up.")}},
        {"v3.3", "(23-Sep-2025)", true,
         {QStringLiteral("- Added: Movies can be opened with Quorvantile from the file manager."),
          QStringLiteral("- Added: Each result can be saved next to its source movie."),
          QStringLiteral("- Added: Automatic cropping can be switched off."),
          QStringLiteral("- Fixed: A dropped folder adds only the video files it holds."),
          QStringLiteral("- Fixed: After a batch the status line tells how many entries the queue holds."),
          QStringLiteral("- Audio and subtitle tracks 1 to 6 are kept in the result."),
          QStringLiteral("- Changed: The message window grows with the main window.")}},
        {"v3.2", "(10-Sep-2025)", false,
         {QStringLiteral("- macOS: Asks for full disk access when a movie folder cannot be read."),
          QStringLiteral("- Dark appearance for every window."),
          QStringLiteral("- Sharper pictures on high-resolution displays."),
          QStringLiteral("- The chosen preset is remembered between runs.")}},
        {"v3.1", "(09-Jul-2025)", false,
         {QStringLiteral("- Updated list of transcoder presets."),
          QStringLiteral("- .mts and .m2ts movies are accepted.")}},
        {"v3.0", "(22-May-2024)", false,
         {QStringLiteral("- Built for 64-bit systems only."),
          QStringLiteral("- New program icon and toolbar pictures.")}},
        {"v2.9", "(19-May-2023)", false,
         {QStringLiteral("- Faster start with long preset listings."),
          QStringLiteral("- The movie being converted is marked in the list.")}},
        {"v2.8", "(04-Apr-2023)", false,
         {QStringLiteral("Ships with a newer release of the transcoder.")}},
        {"v2.7", "(11-Jan-2023)", false,
         {QStringLiteral("Closing the main window stops a running batch."),
          QStringLiteral("Error messages include the transcoder's own output."),
          QStringLiteral("Small layout corrections in the main window.")}},
        {"v2.6", "(02-May-2022)", false,
         {QStringLiteral("Fix: Output folders with blanks in their names work again."),
          QStringLiteral("Update: New presets for phones and tablets."),
          QStringLiteral("Update: Refreshed translations."),
          QStringLiteral("Update: Newer transcoder included.")}},
        {"v2.5", "(30-Nov-2021)", false,
         {QStringLiteral("Bug fix: A movie removed from the disk during a batch no longer stops the program.")}},
        {"v2.4", "(14-may-2021)", false,
         {QStringLiteral("Movies with upper-case extensions are accepted.")}},
        {"v2.3", "(03-may-2021)", false,
         {QStringLiteral(".mkv added to the output containers."),
          QStringLiteral("The preset chooser separates the preset groups.")}},
        {"v2.2", "(29-apr-2021)", false,
         {QStringLiteral("Whole folders of movies can be dropped on the window."),
          QStringLiteral("The queue can be emptied with one click."),
          QStringLiteral("Selected movies can be removed with the Delete key."),
          QStringLiteral("The output folder is remembered between runs.")}},
        {"v2.1", "(09-dec-2019)", false,
         {QStringLiteral("Works with the new preset names of the transcoder.")}},
        {"v2.0", "(09-apr-2019)", false,
         {QStringLiteral("Rewritten from the ground up."),
          QStringLiteral("Any of the transcoder's presets can be chosen."),
          QStringLiteral("The output container can be chosen."),
          QStringLiteral("The results can go into one output folder."),
          QStringLiteral("Errors are gathered and shown once at the end of a batch.")}},
        {"v1.9", "(18-feb-2019)", false,
         {QStringLiteral("Long file names are shown in full in the list."),
          QStringLiteral("Menus with keyboard shortcuts."),
          QStringLiteral("A manual on the web site, opened from the Help menu.")}},
        {"v1.8", "(4-jun-2018)", false,
         {QStringLiteral("Automatic cropping as an option."),
          QStringLiteral("The about window names the transcoder in use.")}},
        {"v1.7", "(28-feb-2017)", false,
         {QStringLiteral("Movies already converted are not converted again."),
          QStringLiteral("Better handling of movies on network drives.")}},
        {"v1.6", "(22-apr-2016)", false,
         {QStringLiteral("Support for high-resolution displays."),
          QStringLiteral("The list scrolls to the movie being converted.")}},
        {"v1.5", "(8-sep-2012)", false,
         {QStringLiteral("No more crash when the preset listing is missing.")}},
        {"v1.4", "(7-sep-2012)", false,
         {QStringLiteral("Several movies can be added at once."),
          QStringLiteral("A status line below the list."),
          QStringLiteral("Converted movies are marked as ready.")}},
        {"v1.3", "(13-sep-2011)", false,
         {QStringLiteral("New: Movies can be added from the File menu.")}},
        {"v1.2", "(5-jul-2011)", false,
         {QStringLiteral("Bug fix: Movies with long paths were skipped.")}},
        {"v1.1", "(27-jun-2011)", false,
         {QStringLiteral("Small speed improvements.")}},
        {"v1.0", "(24-jun-2011)", false,
         {QStringLiteral("First release.")}},
    };
    return entries;
}

// The lines that follow the history, each printed as its own line. Unlike the history table, the
// list is built again on every call.
QStringList closingBlock()
{
    return {
        QStringLiteral("Quorvantile: QUeued Offline Re-encoding of Videos, All Neatly Transcoded In Line, Effortlessly."),
        QStringLiteral("Quorvantile is made for:"),
        QStringLiteral("- converting many movies in one go with one of the transcoder's presets,"),
        QStringLiteral("- making recordings fit for phones, tablets, television boxes and the web,"),
        QStringLiteral("- saving disk space by re-encoding old movies with newer codecs."),
        QStringLiteral("Note 1: Quorvantile does no video work itself: the transcoder named above converts every movie."),
        QStringLiteral("Note 2: A movie whose result would replace the movie itself is skipped; choose another container or an output folder."),
        QStringLiteral("Note 3: The output container is not remembered; check it before every batch."),
        QStringLiteral("Some advice: try a preset on one short movie before you queue a whole series."),
        QString(37, QLatin1Char('-')),
        // The same notice as the long version carries.
        QLatin1String(Startup::CopyrightNotice) + QStringLiteral(". All rights reserved."),
        QStringLiteral("The program icon and the pictures were drawn for Quorvantile."),
        QStringLiteral("This program comes as it is, without any warranty; use it at your own risk."),
        QStringLiteral("Questions, bugs and ideas: support@quorvantile.example"),
    };
}

} // namespace

namespace AboutText {

// Chosen from Qt's platform macros at compile time, so a build names the system it was built for.
// On a system that matches none of the three macros, QSysInfo::kernelType() gives the kernel name
// at run time, for example "freebsd".
QString systemFamily()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macOS");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("Linux");
#else
    return QSysInfo::kernelType();
#endif
}

// The three arguments are pasted in unchanged, and an empty one still gets its line with nothing
// after the label. Traced: family "Linux" with osversionText "6.8" gives "Linux version : 6.8",
// then "using : " followed by the path, then an empty line.
QString assemble(const QString &osversionText, const QString &toolPath, const QString &family)
{
    // One line end for the whole text; Splash hands the result to the text area as it is.
    const QChar lineEnd = Text::CR;
    QString text;
    // Captures text by reference so every call grows the same string. Each line, empty ones too,
    // gets exactly one line end after it.
    const auto addLine = [&text, lineEnd](const QString &line) {
        text += line;
        text += lineEnd;
    };

    addLine(family + QStringLiteral(" version : ") + osversionText);
    addLine(QStringLiteral("using : ") + toolPath);
    // The empty line between the tool line and the first release.
    addLine(QString());

    const QList<HistoryEntry> &entries = history();
    // An index loop rather than a range-for, so the last entry can be told apart. For the newest
    // entry the lines come out as "v3.6", its date, an empty line from gapAfterDate, its two
    // items, then an empty line before "v3.5". An entry without the gap goes straight from its
    // date to its items.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const HistoryEntry &entry = entries.at(i);
        addLine(QLatin1String(entry.version));
        addLine(QLatin1String(entry.date));
        if (entry.gapAfterDate)
            addLine(QString());
        for (const QString &item : entry.items)
            addLine(item);
        // Adds an empty line only between releases. The oldest entry gets none, so the first
        // closing line directly follows its last item.
        if (i + 1 < entries.size())
            addLine(QString());
    }

    for (const QString &line : closingBlock())
        addLine(line);
    // One more line end after the closing block's last line has already ended, so the text
    // finishes with an empty line.
    text += lineEnd;
    return text;
}

} // namespace AboutText
