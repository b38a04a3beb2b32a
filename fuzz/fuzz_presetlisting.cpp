// The preset listing shipped beside the tool: any text must parse into unique,
// trimmed names and group breaks, without crashing.
#include "FuzzInput.h"

#include "app/PresetListing.h"
#include "platform/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput::forEachReading(data, size, [](const QString &listing) {
        QStringList presets;
        parsePresetListing(listing, presets);

        const qsizetype lines = listing.count(u'\n') + listing.count(u'\r') + 1;
        FuzzInput::require(presets.size() <= lines, "no more entries than lines");
        for (qsizetype i = 0; i < presets.size(); ++i) {
            const QString &name = presets.at(i);
            if (name.isEmpty())
                continue;
            FuzzInput::require(name == Text::trim(name), "names are trimmed");
            FuzzInput::require(listing.contains(name), "names come from the listing");
            for (qsizetype j = i + 1; j < presets.size(); ++j)
                FuzzInput::require(!Text::equals(name, presets.at(j)), "names are not repeated");
        }

        // The parser only appends: what the list held before stays in front.
        QStringList appended{QStringLiteral("kept")};
        parsePresetListing(listing, appended);
        FuzzInput::require(appended.value(0) == QLatin1String("kept"), "earlier entries kept");
    });
    return 0;
}
