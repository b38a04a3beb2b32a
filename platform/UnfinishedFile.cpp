#include "platform/UnfinishedFile.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/RandomName.h"

#include <QFile>
#include <QFileInfo>


namespace {

// Most file systems take names of at most 255 bytes; the tag must not push a
// name that fits over it.
constexpr qsizetype LongestName = 255;
constexpr qsizetype RandomLength = 10;

// <base><tag><random><extension>, from <base><extension>.
QString unfinishedName(const QString &finalName)
{
    const qsizetype dot = finalName.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? finalName.left(dot) : finalName;
    const QString extension = dot > 0 ? finalName.mid(dot) : QString();
    const QString added = QLatin1String(UnfinishedFile::Tag) + RandomName::make(RandomLength) + extension;
    while (!base.isEmpty() && QFile::encodeName(base + added).size() > LongestName)
        base.chop(1);
    return base + added;
}

} // namespace

UnfinishedFile::UnfinishedFile(const QString &finalPath)
    : m_finalPath(finalPath)
    , m_finalName(QFileInfo(finalPath).fileName())
{
}

UnfinishedFile::~UnfinishedFile()
{
    remove();
}

bool UnfinishedFile::create(QString *why, bool *mayBeFull)
{
    if (!Paths::isUsable(m_finalPath)) {
        *why = QFile::tr("the path cannot be used");
        return false;
    }
    if (!m_folder.hold(madeIn(), why))
        return false;
    // Another name on the rare clash: a file that is already there is never taken over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = unfinishedName(m_finalName);
        switch (m_folder.makeFile(name, why)) {
        case HeldFolder::Made::Done:
            m_name = name;
            m_madeAs = Paths::join(madeIn(), name);
            m_made = true;
            return true;
        case HeldFolder::Made::Taken:
            continue;
        case HeldFolder::Made::Refused:
            // The drive answers so for any name: no other name is tried.
            if (mayBeFull)
                *mayBeFull = true;
            return false;
        case HeldFolder::Made::Failed:
            return false;
        }
    }
    *why = QFile::tr("no free name for it");
    return false;
}

QString UnfinishedFile::madeIn() const
{
    return QFileInfo(m_finalPath).absolutePath();
}

QString UnfinishedFile::pathNow() const
{
    return m_name.isEmpty() ? QString() : m_folder.pathOf(m_name);
}

QString UnfinishedFile::finalPathNow() const
{
    const QString folder = m_folder.pathNow();
    return folder.isEmpty() ? QString() : Paths::join(folder, m_finalName);
}

HeldFolder::Place UnfinishedFile::folderPlace(QString *why) const
{
    if (m_made && !m_folder.stamp(m_name).exists())
        return m_folder.placeAfterLoss(why);
    return m_folder.place(why);
}

bool UnfinishedFile::hasContent() const
{
    if (!m_made)
        return false;
    const FileStamp stamp = m_folder.stamp(m_name);
    return stamp.kind == FileStamp::Kind::File && stamp.size > 0;
}

MovieContainer::Check UnfinishedFile::checkMovie(QString *why) const
{
    return m_made ? m_folder.checkMovie(m_name, why) : MovieContainer::Check::NotWhole;
}

FileStamp UnfinishedFile::standing() const
{
    return m_folder.stamp(m_finalName);
}

bool UnfinishedFile::driveIsFull() const
{
    return m_folder.driveIsFull();
}

bool UnfinishedFile::isSeenIn(const QString &folder) const
{
    // A pool shows its drives' files, so a drive's own folder and its pool's
    // show each other's: there what stands under a name decides.
    return m_made && FileStamp::of(Paths::join(folder, m_name)).exists() && !m_folder.isInPool()
        && !FileIdentity::inPool(folder);
}

bool UnfinishedFile::ignoresLetterCase() const
{
    // The name's tag is in small letters, so its capitals are another spelling.
    return m_made && m_folder.stamp(m_name.toUpper()).exists();
}

UnfinishedFile::Moved UnfinishedFile::moveToFinalName(const FileStamp &before,
                                                      const std::function<void()> &beforeRename)
{
    if (!m_made)
        return {};
    std::optional<uint> permissions;
    if (before.kind == FileStamp::Kind::File)
        permissions = before.permissions;
    QString why;
    if (!m_folder.syncFile(m_name, &why, permissions))
        return keep(Move::NotSynced, why);
    if (beforeRename)
        beforeRename();
    Moved result = before.exists() ? replaceNoted(before) : moveToFreeName();
    if (result.move != Move::Done)
        return result;
    m_made = false;
    // Looked at once the name is given, so a move up to the rename itself is seen.
    result.folderPlace = m_folder.place(&result.why);
    if (result.folderPlace == HeldFolder::Place::Moved) {
        result.pathInMovedFolder = m_folder.pathOf(m_finalName);
        if (result.pathInMovedFolder.isEmpty())
            result.folderPlace = HeldFolder::Place::Unreachable;
    }
    if (!m_folder.sync(&why))
        result.folderNotSynced = why;
    return result;
}

UnfinishedFile::Moved UnfinishedFile::moveToFreeName()
{
    Moved moved;
    bool ownNameStays = false;
    if (m_folder.moveWithoutReplacing(m_name, m_finalName, &moved.why, &ownNameStays)) {
        moved.move = Move::Done;
        if (ownNameStays)
            moved.ownNameLeft = moved.why;
        moved.why.clear();
        return moved;
    }
    return keep(standing().exists() ? Move::TakenMeanwhile : Move::Refused, moved.why);
}

UnfinishedFile::Moved UnfinishedFile::replaceNoted(const FileStamp &before)
{
    QString why;
    switch (m_folder.exchange(m_name, m_finalName, &why)) {
    case FileSystem::Exchange::Done: {
        // The two names swapped in one step: what had the final name is now
        // under this file's name, where it is checked with nothing replaced yet.
        Moved moved;
        moved.move = Move::Done;
        moved.olderReplaced = true;
        if (!m_folder.stamp(m_name).sameFileUnchanged(before)) {
            if (m_folder.exchange(m_name, m_finalName, &why) == FileSystem::Exchange::Done)
                return keep(Move::TakenMeanwhile, {});
            // Could not be swapped back: the movie has the final name, the other file this one.
            moved.olderLeft = why;
        } else if (!m_folder.removeFile(m_name, &why)) {
            moved.olderLeft = why;
        }
        return moved;
    }
    case FileSystem::Exchange::Unsupported:
    case FileSystem::Exchange::Failed:
        break;
    }
    // Without an exchange: a fresh look, then the rename. A file put there in
    // the moment between the two is replaced.
    const FileStamp now = standing();
    if (!now.exists())
        return moveToFreeName(); // the older file is gone: nothing is replaced
    if (!now.sameFileUnchanged(before))
        return keep(Move::TakenMeanwhile, {});
    if (!m_folder.replace(m_name, m_finalName, &why))
        return keep(Move::Refused, why);
    Moved moved;
    moved.move = Move::Done;
    moved.olderReplaced = true;
    return moved;
}

UnfinishedFile::Moved UnfinishedFile::keep(Move move, const QString &why)
{
    m_made = false;
    Moved moved;
    moved.move = move;
    moved.why = why;
    return moved;
}

bool UnfinishedFile::remove(QString *why)
{
    if (!m_made)
        return true;
    m_made = false;
    // In the held folder the name is the one this file was made under, wherever
    // the folder is now: a tool may have put an empty folder there instead.
    if (m_folder.stamp(m_name).kind == FileStamp::Kind::Folder)
        return m_folder.removeEmptyFolder(m_name, why);
    return m_folder.removeFile(m_name, why);
}

bool UnfinishedFile::isUnfinishedName(const QString &fileName)
{
    const QLatin1String tag(Tag);
    const qsizetype tagAt = fileName.lastIndexOf(tag);
    if (tagAt < 0)
        return false;
    const QStringView rest = QStringView(fileName).mid(tagAt + tag.size());
    const QStringView extension = rest.mid(RandomLength);
    return RandomName::matches(rest.left(RandomLength), RandomLength)
        && (extension.isEmpty() || (extension.startsWith(QLatin1Char('.')) && !extension.mid(1).contains(QLatin1Char('.'))));
}
