#pragma once

#include <QString>
#include <QStringList>

// The shipped listing is about 15 KB and 4 MiB holds some 200,000 preset lines;
// a larger file is no listing and reads as one that cannot be read.
inline constexpr qint64 PresetListingMaxBytes = 4 * 1024 * 1024;

// Appends the preset names of a listing in HandBrakeCLI's "--preset-list"
// format to `presets`: names without repeats, an empty entry for each group
// that begins after the first preset.
void parsePresetListing(const QString &listing, QStringList &presets);
