/*
 * Adds to presets each listing line indented by exactly four spaces, trimmed, unless its equality
 * key is already present. A trimmed line ending in "/" adds an empty entry as a separator once
 * some name has been added.
 */
#include "app/PresetListing.h"

#include "platform/Text.h"

#include <QSet>

void parsePresetListing(const QString &listing, QStringList &presets)
{
    QStringList pieces = Text::split(listing, QStringLiteral("\n"));
    // A listing with no "\n" has fewer than two pieces, so it is tried as CR-separated.
    if (pieces.size() < 2)
        pieces = Text::split(listing, QString(Text::CR));

    // The names already in the list, so "already there" costs no search of it.
    QSet<QString> present;
    present.reserve(presets.size() + pieces.size());
    for (const QString &entry : std::as_const(presets))
        present.insert(Text::equalityKey(entry));

    const QString fourBlanks(4, u' ');
    const QString fiveBlanks(5, u' ');
    bool addedPreset = false;
    for (const QString &piece : std::as_const(pieces)) {
        const QString stripped = Text::trim(piece);
        // A "/" line before any added name adds no separator, so the list never opens with a
        // blank.
        if (Text::right(stripped, 1) == QLatin1String("/") && addedPreset) {
            presets.append(QString());
            present.insert(QString());
            continue;
        }
        // Five or more leading blanks mark deeper lines, which are passed over.
        if (Text::left(piece, 5) == fiveBlanks)
            continue;
        if (Text::left(piece, 4) != fourBlanks)
            continue;
        const QString key = Text::equalityKey(stripped);
        if (present.contains(key))
            continue;
        presets.append(stripped);
        present.insert(key);
        addedPreset = true;
    }
}
