/*
 * Names a file or folder by a cleaned absolute path, fixed when the item is made. An empty path
 * leaves the item invalid, and then every query answers empty or false. Children makes its items
 * through the private constructor and records what the listing saw, so IsFolder and Type on them
 * make no further file-system call.
 */
#include "platform/FolderItem.h"

#include "platform/FileTypeRegistry.h"
#include "platform/Paths.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

FolderItem::FolderItem(const QString &path)
{
    // A relative path is resolved against the working folder at this moment, so "a/../b" becomes
    // "<cwd>/b", and later changes of the working folder do not move the item.
    if (!path.isEmpty())
        m_path = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

FolderItem::FolderItem(const QString &absolutePath, Kind kind)
    : m_path(absolutePath)
    , m_kind(kind)
{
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
    // The root has no parent, so Parent of "/" is invalid.
    if (!isValid() || QDir(m_path).isRoot())
        return {};
    return FolderItem(QFileInfo(m_path).absolutePath());
}

FolderItem FolderItem::Child(const QString &name) const
{
    if (!isValid())
        return {};
    // The public constructor leaves the kind Unknown, so the child's IsFolder asks the file
    // system.
    return FolderItem(Paths::join(m_path, name));
}

bool FolderItem::Exists() const
{
    return isValid() && QFileInfo::exists(m_path);
}

bool FolderItem::IsFolder() const
{
    // A kind recorded by a listing is not checked again, even if the entry was replaced since.
    if (m_kind != Kind::Unknown)
        return m_kind == Kind::Folder;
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
    // Hidden and system entries too: a movie named ".clip.mp4" is a child like any other.
    QDirIterator entries(m_path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo info = entries.fileInfo();
        // isDir follows symbolic links, so a link to a folder is recorded as a folder.
        children.append(FolderItem(QDir::cleanPath(info.absoluteFilePath()), info.isDir() ? Kind::Folder : Kind::File));
    }
    return children;
}
