/*
 * Records each queued source three ways: in a FileSet for matching, its key by exact path for
 * keyOf, and its path by size for anyOf.
 */
#include "platform/QueuedSources.h"

void QueuedSources::insert(const QString &path)
{
    const Paths::FileKey key(path);
    m_files.insert(key);
    // A path queued twice keeps the key from its first insert, so keyOf answers with that one.
    if (!m_keyAt.contains(path)) {
        m_keyAt.insert(path, m_keys.size());
        m_keys.push_back(key);
    }
    const FileStamp stamp = FileStamp::following(path);
    if (stamp.kind == FileStamp::Kind::File)
        m_bySize.insert(stamp.size, path);
}

const Paths::FileKey *QueuedSources::keyOf(const QString &path) const
{
    const auto at = m_keyAt.constFind(path);
    return at == m_keyAt.cend() ? nullptr : &m_keys.at(*at);
}

bool QueuedSources::anyOf(qint64 size, const IsIt &isIt) const
{
    for (auto [at, end] = m_bySize.equal_range(size); at != end; ++at) {
        if (isIt(*at, FileStamp::following(*at)))
            return true;
    }
    return false;
}
