#pragma once

#include <QList>
#include <QString>

// A file or folder, named by its path; it need not exist.
class FolderItem
{
public:
    FolderItem() = default;
    explicit FolderItem(const QString &path);

    bool isValid() const { return !m_path.isEmpty(); }
    // The absolute path in the system's own form.
    QString NativePath() const;
    // The path as a command line takes it; here the same absolute native path.
    QString ShellPath() const;
    QString Name() const;
    FolderItem Parent() const;
    FolderItem Child(const QString &name) const;
    bool Exists() const;
    bool IsFolder() const;
    // Name of the first registered file type whose extensions hold this file's
    // extension (letter case ignored); "" for folders and unknown files.
    QString Type() const;
    // The direct children, hidden ones included, in the order the file system lists them.
    QList<FolderItem> Children() const;

private:
    enum class Kind { Unknown, File, Folder };
    FolderItem(const QString &absolutePath, Kind kind);

    QString m_path; // absolute, with '/' separators
    // What a folder listing already told about the item, so asking costs no file-system call.
    Kind m_kind = Kind::Unknown;
};
