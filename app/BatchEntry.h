#pragma once

#include "platform/FolderItem.h"

#include <QString>
#include <QStringList>

// One queued movie as one text: source path, folder path with its trailing
// separator, and the shown label, joined by "~~~". A batch rewrites it into
// the in-progress or the ready form, which hold only the prefixed label.
namespace BatchEntry {
inline constexpr const char *Delimiter = "~~~";
inline constexpr const char *RemovalMarker = "99999999";

// "--> Processing...: " and "Ready : " with the current texts.
QString ProcessingPrefix();
QString ReadyPrefix();

// The queued form for a movie file.
QString queued(const FolderItem &movie);
QString inProgress(const QString &label);
QString ready(const QString &label);

QStringList fields(const QString &entry);
// What the file list shows: the third field, or the first when it is empty.
QString label(const QString &entry);
// Whether a batch leaves the entry alone: it is in progress or ready.
bool isMarked(const QString &sourceField);
} // namespace BatchEntry
