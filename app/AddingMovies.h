#pragma once

#include "platform/FolderItem.h"

#include <QStringList>

namespace AddingMovies {
// Queues one movie; every way of adding goes through here. The program's own
// unfinished file, left beside a final name by a run killed outright, is no
// movie and is left out.
void appendMovie(const FolderItem &movie, QStringList &queue);
// Whether a child of an added folder is taken as a movie: its registered type,
// or the text after the last "." of its path, occurs in the accepted type names.
bool accepts(const FolderItem &child);
// Appends the queued entries of the folder's accepted direct children.
void appendAcceptedChildren(const FolderItem &folder, QStringList &queue);
// What a dropped or handed-over item adds: a folder its accepted direct
// children, a file itself (whatever its type).
void append(const FolderItem &item, QStringList &queue);
} // namespace AddingMovies
