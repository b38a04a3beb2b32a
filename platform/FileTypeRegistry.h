#pragma once

#include <QString>
#include <QStringList>

// A file type the program registers: a name and its extensions.
struct FileType
{
    QString Name;
    QString Extensions; // each with its dot, joined by ";"
    QString MacType;
    QString MacCreator;
    QString UTI;
    QString MIMEType;
    bool Imported = true;
    QString ConformsTo;

    QStringList extensionList() const; // without dots, as stored (repeats kept)
};

namespace FileTypeRegistry {
void registerType(const FileType &type);
void clear();
// Name of the first registered type whose extensions hold the extension of
// `fileName`, letter case ignored; "" when none does.
QString typeOf(const QString &fileName);
// Whether `typeName` names a type listed in `namesText` (";"-joined).
bool isListed(const QString &typeName, const QString &namesText);
// File-name patterns ("*.mp4") of the listed types, each extension once.
QStringList patternsFor(const QString &namesText);
} // namespace FileTypeRegistry
