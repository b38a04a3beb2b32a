#include "app/PresetListing.h"

#include "platform/Text.h"

void parsePresetListing(const QString &listing, QStringList &presets)
{
    QStringList pieces = Text::split(listing, QStringLiteral("\n"));
    if (pieces.size() < 2)
        pieces = Text::split(listing, QString(Text::CR));

    const QString fourBlanks(4, u' ');
    const QString fiveBlanks(5, u' ');
    bool addedPreset = false;
    for (const QString &piece : std::as_const(pieces)) {
        const QString stripped = Text::trim(piece);
        if (Text::right(stripped, 1) == QLatin1String("/") && addedPreset) {
            presets.append(QString());
            continue;
        }
        if (Text::left(piece, 5) == fiveBlanks)
            continue;
        if (Text::left(piece, 4) != fourBlanks)
            continue;
        if (Text::indexOf(presets, stripped) >= 0)
            continue;
        presets.append(stripped);
        addedPreset = true;
    }
}
