#include "platform/UnfinishedFile.h"

#include "platform/Paths.h"
#include "platform/RandomName.h"

#include <QFile>
#include <QFileInfo>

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
    const QFileInfo file(m_path);
    return file.isFile() && !file.isSymLink() && file.size() > 0;
}

bool UnfinishedFile::moveToFinalName(QString *why)
{
    if (!m_made)
        return false;
    const bool moved = Paths::replaceFile(m_path, m_finalPath, why);
    if (moved) {
        m_made = false;
        return true;
    }
    remove();
    return false;
}

void UnfinishedFile::remove()
{
    if (!m_made)
        return;
    m_made = false;
    Paths::removeFile(m_path);
}
