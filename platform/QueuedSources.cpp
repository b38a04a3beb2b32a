#include "platform/QueuedSources.h"

void QueuedSources::insert(const QString &path)
{
    m_files.insert(Paths::FileKey(path));
    const FileStamp stamp = FileStamp::following(path);
    if (stamp.kind == FileStamp::Kind::File)
        m_bySize.insert(stamp.size, path);
}

bool QueuedSources::anyOf(qint64 size, const IsIt &isIt) const
{
    for (auto [at, end] = m_bySize.equal_range(size); at != end; ++at) {
        if (isIt(*at, FileStamp::following(*at)))
            return true;
    }
    return false;
}
