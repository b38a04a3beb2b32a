#pragma once

#include "platform/FileStamp.h"
#include "platform/Paths.h"

#include <QHash>
#include <QMultiHash>
#include <QString>

#include <functional>
#include <vector>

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
    // The key of the source queued as `path`, worked out at the start; null
    // for a path not queued.
    const Paths::FileKey *keyOf(const QString &path) const;

private:
    Paths::FileSet m_files;
    std::vector<Paths::FileKey> m_keys;
    QHash<QString, size_t> m_keyAt;
    QMultiHash<qint64, QString> m_bySize;
};
