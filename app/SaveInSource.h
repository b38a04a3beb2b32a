#pragma once

#include <QString>

namespace SaveInSource {
// Saving next to the sources leaves no output folder chosen: ticking the box
// forgets the folder, unticking it keeps whatever folder is there.
inline QString outputFolder(bool saveInSource, const QString &chosenFolder)
{
    return saveInSource ? QString() : chosenFolder;
}
} // namespace SaveInSource
