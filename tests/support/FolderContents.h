#pragma once

#include <QStringList>

// Each entry of `folder`, hidden ones too, sorted by name, as one line: its
// name and what it is, with a regular file's content, a link's target and a
// folder's entries. Two equal lists mean nothing in the folder changed.
QStringList folderContents(const QString &folder);
// `lines` of folderContents without the entries of these names.
QStringList withoutEntries(QStringList lines, const QStringList &names);
