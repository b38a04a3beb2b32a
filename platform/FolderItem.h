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
    // The direct children, sorted by name.
    QList<FolderItem> Children() const;

private:
    QString m_path; // absolute, with '/' separators
};
