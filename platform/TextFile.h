#pragma once

#include <QString>

#include <optional>

namespace TextFile {
// The whole file as UTF-8 text; nothing when it cannot be read.
std::optional<QString> readAll(const QString &path);
// Replaces the file atomically: a failure or a crash leaves the old file whole.
bool saveAtomically(const QString &path, const QString &text);
} // namespace TextFile
