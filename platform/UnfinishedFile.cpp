#include "platform/UnfinishedFile.h"

#include "platform/Paths.h"
#include "platform/RandomName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Most file systems take names of at most 255 bytes; the tag must not push a
// name that fits over it.
constexpr qsizetype LongestName = 255;

QString randomPart()
{
    return RandomName::make(10);
}

// <folder>/<base><tag><random><extension>, from <folder>/<base><extension>.
QString unfinishedName(const QString &finalPath)
{
    const qsizetype nameStart = std::max(finalPath.lastIndexOf(QLatin1Char('/')),
                                         finalPath.lastIndexOf(Paths::separator())) + 1;
    const QString folder = finalPath.left(nameStart);
    const QString name = finalPath.mid(nameStart);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString base = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString added = QLatin1String(UnfinishedFile::Tag) + randomPart() + extension;
    while (!base.isEmpty() && QFile::encodeName(base + added).size() > LongestName)
        base.chop(1);
    return folder + base + added;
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
    if (!Paths::syncFile(m_path, why))
        return keep(Move::NotSynced);
    // A drive without permissions refuses this; the movie is still whole.
    if (before.kind == FileStamp::Kind::File)
        Paths::setPermissionBits(m_path, before.permissions);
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
    static const QRegularExpression shape(QRegularExpression::escape(QLatin1String(Tag))
                                          + QStringLiteral("[a-z0-9]{10}(\\.[^.]*)?\\z"));
    return shape.match(fileName).hasMatch();
}
