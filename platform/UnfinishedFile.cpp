#include "platform/UnfinishedFile.h"

#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "platform/RandomName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

// Most file systems take names of at most 255 bytes; the tag must not push a
// name that fits over it.
constexpr qsizetype LongestName = 255;
constexpr qsizetype RandomLength = 10;

// <folder>/<base><tag><random><extension>, from <folder>/<base><extension>.
QString unfinishedName(const QString &finalPath)
{
    const QFileInfo file(finalPath);
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString added = QLatin1String(UnfinishedFile::Tag) + RandomName::make(RandomLength) + extension;
    while (!base.isEmpty() && QFile::encodeName(base + added).size() > LongestName)
        base.chop(1);
    return Paths::join(file.path(), base + added);
}

} // namespace

UnfinishedFile::UnfinishedFile(const QString &finalPath)
    : m_finalPath(finalPath)
{
}

UnfinishedFile::~UnfinishedFile()
{
    remove();
}

bool UnfinishedFile::create(QString *why)
{
    if (!Paths::isUsable(m_finalPath)) {
        *why = QFile::tr("the path cannot be used");
        return false;
    }
    // Another name on the rare clash: a file that is already there is never taken over.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString candidate = unfinishedName(m_finalPath);
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_path = candidate;
            m_made = true;
            m_folder = FileStamp::of(folder());
            return true;
        }
        if (QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink())
            continue;
        *why = file.errorString();
        return false;
    }
    *why = QFile::tr("no free name for it");
    return false;
}

QString UnfinishedFile::folder() const
{
    return QFileInfo(m_finalPath).absolutePath();
}

bool UnfinishedFile::hasContent() const
{
    if (!m_made)
        return false;
    const FileStamp stamp = FileStamp::of(m_path);
    return stamp.kind == FileStamp::Kind::File && stamp.size > 0;
}

bool UnfinishedFile::isSeenIn(const QString &folder) const
{
    return m_made && FileStamp::of(Paths::join(folder, QFileInfo(m_path).fileName())).exists();
}

bool UnfinishedFile::ignoresLetterCase() const
{
    // The name's tag is in small letters, so its capitals are another spelling.
    const QFileInfo file(m_path);
    return m_made && FileStamp::of(Paths::join(file.absolutePath(), file.fileName().toUpper())).exists();
}

bool UnfinishedFile::folderMoved() const
{
    const FileStamp now = FileStamp::of(folder());
    if (now.kind != FileStamp::Kind::Folder)
        return true;
    return now.identityLasts && m_folder.identityLasts && now.identity != m_folder.identity;
}

UnfinishedFile::Moved UnfinishedFile::moveToFinalName(const FileStamp &before)
{
    if (!m_made)
        return {};
    std::optional<uint> permissions;
    if (before.kind == FileStamp::Kind::File)
        permissions = before.permissions;
    QString why;
    if (!FileSystem::syncFile(m_path, &why, permissions))
        return keep(Move::NotSynced, why);
    Moved moved = before.exists() ? replaceNoted(before) : moveToFreeName();
    if (moved.move != Move::Done)
        return moved;
    m_made = false;
    if (!FileSystem::syncFolder(folder(), &why))
        moved.folderNotSynced = why;
    return moved;
}

UnfinishedFile::Moved UnfinishedFile::moveToFreeName()
{
    Moved moved;
    bool ownNameStays = false;
    if (FileSystem::moveWithoutReplacing(m_path, m_finalPath, &moved.why, &ownNameStays)) {
        moved.move = Move::Done;
        if (ownNameStays)
            moved.ownNameLeft = moved.why;
        moved.why.clear();
        return moved;
    }
    return keep(FileStamp::of(m_finalPath).exists() ? Move::TakenMeanwhile : Move::Refused, moved.why);
}

UnfinishedFile::Moved UnfinishedFile::replaceNoted(const FileStamp &before)
{
    QString why;
    switch (FileSystem::exchange(m_path, m_finalPath, &why)) {
    case FileSystem::Exchange::Done: {
        // The two names swapped in one step: what had the final name is now
        // under this file's name, where it is checked with nothing replaced yet.
        Moved moved;
        moved.move = Move::Done;
        if (!FileStamp::of(m_path).sameFileUnchanged(before)) {
            if (FileSystem::exchange(m_path, m_finalPath, &why) == FileSystem::Exchange::Done)
                return keep(Move::TakenMeanwhile, {});
            // Could not be swapped back: the movie has the final name, the other file this one.
            moved.olderLeft = why;
        } else if (!FileSystem::removeFile(m_path)) {
            moved.olderLeft = QFile::tr("it could not be removed");
        }
        return moved;
    }
    case FileSystem::Exchange::Unsupported:
    case FileSystem::Exchange::Failed:
        break;
    }
    // Without an exchange: a fresh look, then the rename. A file put there in
    // the moment between the two is replaced.
    const FileStamp now = FileStamp::of(m_finalPath);
    if (!now.exists())
        return moveToFreeName(); // the older file is gone: nothing is replaced
    if (!now.sameFileUnchanged(before))
        return keep(Move::TakenMeanwhile, {});
    if (!FileSystem::replaceFile(m_path, m_finalPath, &why))
        return keep(Move::Refused, why);
    Moved moved;
    moved.move = Move::Done;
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

void UnfinishedFile::remove()
{
    if (!m_made)
        return;
    m_made = false;
    // Through a folder put in its place, the name could reach a file of someone else's.
    if (folderMoved())
        return;
    if (FileStamp::of(m_path).kind == FileStamp::Kind::Folder)
        QDir().rmdir(m_path);
    else
        FileSystem::removeFile(m_path);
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
