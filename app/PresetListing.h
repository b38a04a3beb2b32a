#pragma once

#include <QString>
#include <QStringList>

// The shipped listing is about 15 KB; a file larger than this is no listing and
// reads as one that cannot be read.
inline constexpr qint64 PresetListingMaxBytes = 1024 * 1024;

// Appends the preset names of a listing in HandBrakeCLI's "--preset-list"
// format to `presets`: names without repeats, an empty entry for each group
// that begins after the first preset.
void parsePresetListing(const QString &listing, QStringList &presets);
