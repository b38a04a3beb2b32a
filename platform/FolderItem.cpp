#include "platform/FolderItem.h"

#include "platform/FileTypeRegistry.h"

#include <QDir>
#include <QFileInfo>

FolderItem::FolderItem(const QString &path)
{
    if (!path.isEmpty())
        m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString FolderItem::NativePath() const
{
    return QDir::toNativeSeparators(m_path);
}

QString FolderItem::ShellPath() const
{
    return NativePath();
}

QString FolderItem::Name() const
{
    return QFileInfo(m_path).fileName();
}

FolderItem FolderItem::Parent() const
{
    if (!isValid() || QDir(m_path).isRoot())
        return {};
    return FolderItem(QFileInfo(m_path).absolutePath());
}

FolderItem FolderItem::Child(const QString &name) const
{
    if (!isValid())
        return {};
    return FolderItem(QDir(m_path).filePath(name));
}

bool FolderItem::Exists() const
{
    return isValid() && QFileInfo::exists(m_path);
}

bool FolderItem::IsFolder() const
{
    return isValid() && QFileInfo(m_path).isDir();
}

QString FolderItem::Type() const
{
    if (!isValid() || IsFolder())
        return {};
    return FileTypeRegistry::typeOf(Name());
}

QList<FolderItem> FolderItem::Children() const
{
    QList<FolderItem> children;
    if (!IsFolder())
        return children;
    const QDir dir(m_path);
    const QStringList names = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                                            QDir::Name | QDir::IgnoreCase);
    children.reserve(names.size());
    for (const QString &name : names)
        children.append(FolderItem(dir.filePath(name)));
    return children;
}
