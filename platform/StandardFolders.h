#pragma once

#include "platform/FolderItem.h"

#include <optional>

namespace SpecialFolder {
// The item `name` in the program's resources folder: beside the executable,
// the folder named after the executable (without ".exe") plus " Resources"
// when it exists, else the folder "Resources". Nothing when neither exists.
// The item need not exist.
std::optional<FolderItem> GetResource(const QString &name);
// The folder GetResource() uses, if any.
std::optional<FolderItem> ResourcesFolder();

// The user's preferences folder (created when missing).
FolderItem Preferences();
FolderItem Documents();
FolderItem Desktop();
} // namespace SpecialFolder
