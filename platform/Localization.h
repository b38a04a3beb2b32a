#pragma once

#include <QString>

namespace Localization {
// The translation filed under `key` for the language (empty: the system's),
// or `defaultText` when there is none.
QString lookup(const QString &key, const QString &defaultText, const QString &language = {});
// Installs the translation of the system's language from the folder, if it ships one.
bool loadTranslations(const QString &folderPath);
} // namespace Localization
