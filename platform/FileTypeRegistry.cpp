/*
 * Keeps one process-wide list of registered file types and an index from case-folded extension to
 * a type name, both held in function-local statics that registerType fills and clear empties
 * together. typeOf answers from the index only, and patternsFor walks the list in registration
 * order. Once a type has claimed an extension in the index, a type registered later never takes it
 * over.
 */
#include "platform/FileTypeRegistry.h"

#include "platform/Text.h"

#include <QHash>

namespace {
QList<FileType> &types()
{
    static QList<FileType> registered;
    return registered;
}

// Extension (case-folded) -> name of the first registered type that lists it.
QHash<QString, QString> &firstTypeByExtension()
{
    static QHash<QString, QString> index;
    return index;
}

// Only the piece after the last dot counts: "clip.tar.gz" gives "gz", while "clip." and "clip"
// both give "", which typeOf reads as no type.
QString extensionOf(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    return fileName.mid(dot + 1);
}
} // namespace

QStringList FileType::extensionList() const
{
    QStringList list;
    // ".mp4;;MOV" gives "mp4" and "MOV": empty pieces are dropped and letter case is kept.
    for (const QString &piece : Extensions.split(u';', Qt::SkipEmptyParts))
        list.append(piece.startsWith(u'.') ? piece.mid(1) : piece);
    return list;
}

namespace FileTypeRegistry {

void registerType(const FileType &type)
{
    types().append(type);
    for (const QString &extension : type.extensionList()) {
        const QString key = extension.toCaseFolded();
        if (!firstTypeByExtension().contains(key))
            firstTypeByExtension().insert(key, type.Name);
    }
}

void clear()
{
    types().clear();
    firstTypeByExtension().clear();
}

QString typeOf(const QString &fileName)
{
    const QString extension = extensionOf(fileName);
    if (extension.isEmpty())
        return {};
    return firstTypeByExtension().value(extension.toCaseFolded());
}

bool isListed(const QString &typeName, const QString &namesText)
{
    // The empty-name test keeps a type with no name from matching an empty piece, as in "a;;b".
    return !typeName.isEmpty() && Text::indexOf(namesText.split(u';'), typeName) >= 0;
}

QStringList patternsFor(const QString &namesText)
{
    QStringList patterns;
    for (const FileType &type : std::as_const(types())) {
        if (!isListed(type.Name, namesText))
            continue;
        for (const QString &extension : type.extensionList()) {
            const QString pattern = QStringLiteral("*.") + extension;
            // The letter case of the first spelling wins: "*.MP4" from a later type is skipped
            // once "*.mp4" is in the list.
            if (!patterns.contains(pattern, Qt::CaseInsensitive))
                patterns.append(pattern);
        }
    }
    return patterns;
}

} // namespace FileTypeRegistry
