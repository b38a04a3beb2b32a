#include "platform/UnfinishedFile.h"

#include "platform/Paths.h"
#include "platform/RandomName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>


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

UnfinishedFile::Move UnfinishedFile::moveToFinalName(const FileStamp &before, QString *why)
{
    if (!m_made)
        return Move::Refused;
    // A drive without permissions refuses this; the movie is still whole.
    if (before.kind == FileStamp::Kind::File)
        Paths::setPermissionBits(m_path, before.permissions);
    if (!Paths::syncFile(m_path, why))
        return keep(Move::NotSynced);
    bool moved;
    if (!before.exists()) {
        moved = Paths::moveWithoutReplacing(m_path, m_finalPath, why);
        if (!moved && FileStamp::of(m_finalPath).exists())
            return keep(Move::TakenMeanwhile);
    } else {
        if (!FileStamp::of(m_finalPath).sameFileUnchanged(before))
            return keep(Move::TakenMeanwhile);
        moved = Paths::replaceFile(m_path, m_finalPath, why);
    }
    if (!moved)
        return keep(Move::Refused);
    m_made = false;
    Paths::syncFolder(QFileInfo(m_finalPath).absolutePath());
    return Move::Done;
}

UnfinishedFile::Move UnfinishedFile::keep(Move why)
{
    m_made = false;
    return why;
}

void UnfinishedFile::remove()
{
    if (!m_made)
        return;
    m_made = false;
    if (FileStamp::of(m_path).kind == FileStamp::Kind::Folder)
        QDir().rmdir(m_path);
    else
        Paths::removeFile(m_path);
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
