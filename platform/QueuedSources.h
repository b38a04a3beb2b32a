#pragma once

#include "platform/FileStamp.h"
#include "platform/Paths.h"

#include <QMultiHash>
#include <QString>

#include <functional>

// The sources of one batch, taken once at its start, so that no movie
// replaces one of them. Their numbers count only while a source's path still
// holds the file they were taken from.
class QueuedSources
{
public:
    void insert(const QString &path);
    // See Paths::FileSet::match().
    Paths::Match match(const Paths::FileKey &file, const Paths::FolderProbe *probe = nullptr) const
    {
        return m_files.match(file, probe);
    }
    // Whether `isIt` holds for one of the sources, asked with its path and its
    // stamp now, for those alone whose size at the start was `size`.
    using IsIt = std::function<bool(const QString &path, const FileStamp &now)>;
    bool anyOf(qint64 size, const IsIt &isIt) const;

private:
    Paths::FileSet m_files;
    QMultiHash<qint64, QString> m_bySize;
};
