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
// Whether the fields of a queued entry name one movie: exactly three fields,
// and an absolute folder that is the leading part of the source path. A path
// holding the delimiter splits the entry elsewhere and fails this.
bool namesOneMovie(const QStringList &fields);
// The movie an entry was queued for, found even when its path holds the
// delimiter (the entry is source, folder, source); else the entry's label.
QString movieName(const QString &entry);
} // namespace BatchEntry
