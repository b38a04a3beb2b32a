#pragma once

#include <QString>
#include <QStringList>

// Appends the preset names of a listing in HandBrakeCLI's "--preset-list"
// format to `presets`: names without repeats, an empty entry for each group
// that begins after the first preset.
void parsePresetListing(const QString &listing, QStringList &presets);
