#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>


namespace {

// The path as the file system sees it. A file that does not exist yet is
// named through its folder's canonical path, so "out/./a.m4v" and a link to
// "out" still meet "out/a.m4v".
QString canonical(const QString &path)
{
    const QFileInfo file(path);
    const QString resolved = file.canonicalFilePath();
    if (!resolved.isEmpty())
        return resolved;
    const QString folder = file.absoluteDir().canonicalPath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + file.fileName();
    return QDir::cleanPath(file.absoluteFilePath());
}

QString trimmedOfSeparators(QString folder)
{
    while (folder.endsWith(Paths::separator()) || folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

namespace Paths {


QString separator()
{
    return QString(QDir::separator());
}

QString withTrailingSeparator(const QString &folder)
{
    if (folder.endsWith(separator()))
        return folder;
    return folder + separator();
}

QString join(const QString &folder, const QString &fileName)
{
    return trimmedOfSeparators(folder) + separator() + fileName;
}

bool isAbsolute(const QString &path)
{
    return isUsable(path) && QDir::isAbsolutePath(path);
}

bool isUsable(const QString &path)
{
    return !path.isEmpty() && !path.contains(QChar(0));
}

QString canonicalPath(const QString &path)
{
    return isUsable(path) ? canonical(path) : QString();
}

bool sameFile(const QString &a, const QString &b)
{
    return FileKey(a).sameFileAs(FileKey(b));
}

bool samePathOnDrive(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (a.isEmpty() || a.size() != b.size() || a.toCaseFolded() != b.toCaseFolded())
        return false;
    const QStringList as = a.split(QLatin1Char('/'));
    const QStringList bs = b.split(QLatin1Char('/'));
    if (as.size() != bs.size())
        return false;
    QString folder = as.first();
    for (qsizetype i = 1; i < as.size(); ++i) {
        if (as.at(i) != bs.at(i)) {
            const QString here = folder.isEmpty() ? QStringLiteral("/") : folder;
            const QDir listed(here);
            const FileIdentity first = FileIdentity::of(listed.filePath(as.at(i)));
            const FileIdentity second = FileIdentity::of(listed.filePath(bs.at(i)));
            // exfat-fuse may number the two spellings apart: numbers count only where they last.
            if (!first.exists || !second.exists || first.device != second.device
                || (first.index != second.index && FileIdentity::driveAt(here, 0).numbersLast))
                return false;
            // On a drive that tells letter case apart, both spellings are names of their own.
            // A folder that cannot be listed gives no names, and so proves nothing.
            const QStringList names
                = listed.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            if (!names.contains(as.at(i), Qt::CaseInsensitive)
                || (names.contains(as.at(i), Qt::CaseSensitive) && names.contains(bs.at(i), Qt::CaseSensitive)))
                return false;
        }
        folder += QLatin1Char('/') + as.at(i);
    }
    return true;
}

FileKey::FileKey(const QString &path)
    : m_usable(isUsable(path))
{
    if (!m_usable)
        return;
    m_exactName = canonical(path);
    // Folded as the program's one text comparison folds (Text::equals; Text::sort
    // keys its texts the same way), so names it finds equal meet in a set.
    m_name = m_exactName.toCaseFolded();
    const QFileInfo file(path);
    m_folderPath = file.absolutePath();
    m_identity = FileIdentity::of(path);
    m_folder = FileIdentity::of(m_folderPath);
    m_folderExists = m_folder.exists;
    m_numbersLast = FileIdentity::driveAt(m_folderPath, 0).numbersLast;
    m_exactFileName = file.fileName();
    m_fileName = m_exactFileName.toCaseFolded();
}

QString FileKey::path() const
{
    return m_usable ? join(m_folderPath, m_exactFileName) : QString();
}

Match FileKey::match(const FileKey &other, const FolderProbe *probe, Taken otherTaken) const
{
    // One rule for one pair and for many.
    FileSet others(otherTaken);
    others.insert(other);
    return others.match(*this, probe);
}

void FileSet::insert(const FileKey &file)
{
    if (!file.m_usable)
        return;
    m_names.insert(file.m_name);
    m_exactNames.insert(file.m_exactName);
    const bool numbersHold = m_numbersHold || file.m_numbersLast;
    if (numbersHold && file.m_identity.exists)
        m_files[file.m_identity].append(file.path());
    if (numbersHold && file.m_folder.exists) {
        m_entries[{file.m_folder, file.m_fileName}].append(file.m_folderPath);
        m_exactEntries[{file.m_folder, file.m_exactFileName}].append(file.m_folderPath);
    }
    if (!file.m_folderExists)
        return;
    Folder &folder = m_folders[file.m_folderPath];
    m_foldersByName[file.m_fileName].insert(file.m_folderPath);
    if (numbersHold)
        folder.identity = file.m_folder;
    folder.numbersLast = file.m_numbersLast;
    folder.exactNames.insert(file.m_exactFileName);
}

bool FileSet::stillNamed(const QStringList &paths, const FileIdentity &identity) const
{
    if (m_numbersHold)
        return true;
    return std::any_of(paths.cbegin(), paths.cend(),
                       [&](const QString &path) { return FileIdentity::of(path) == identity; });
}

Match FileSet::matchByKeys(const FileKey &file) const
{
    if (!file.m_usable)
        return Match::None;
    // Names are looked up first; a number is looked at again only when it is claimed.
    const auto named = [this](const auto &numbers, const auto &key, const FileIdentity &identity) {
        const auto found = numbers.constFind(key);
        return found != numbers.cend() && stillNamed(*found, identity);
    };
    if (m_exactNames.contains(file.m_exactName)
        || (file.m_identity.exists && named(m_files, file.m_identity, file.m_identity))
        || (file.m_folder.exists
            && named(m_exactEntries, std::pair{file.m_folder, file.m_exactFileName}, file.m_folder)))
        return Match::Same;
    if (m_names.contains(file.m_name)
        || (file.m_folder.exists && named(m_entries, std::pair{file.m_folder, file.m_fileName}, file.m_folder)))
        return Match::LetterCase;
    return Match::None;
}

Match FileSet::matchThroughProbe(const FileKey &file, const FolderProbe &probe) const
{
    if (!file.m_usable || !file.m_folderExists)
        return Match::None;
    Match found = Match::None;
    // Only folders that hold the name are asked. A folder on another device can
    // be this one all the same: a FUSE pass-through (bindfs, mergerfs) or a
    // network share of a folder of this machine has a device of its own.
    for (const QString &path : m_foldersByName.value(file.m_fileName)) {
        const auto folder = m_folders.constFind(path);
        // On the same drive, where numbers last, a folder's number tells: the
        // same folder was found by its keys, and another number is another folder.
        if ((folder->numbersLast && file.m_numbersLast && folder->identity.exists
             && folder->identity.device == file.m_folder.device)
            || !probe.isSeenIn(path))
            continue;
        if (folder->exactNames.contains(file.m_exactFileName))
            return Match::Same;
        found = Match::LetterCase;
    }
    return found;
}

Match FileSet::match(const FileKey &file, const FolderProbe *probe) const
{
    Match found = matchByKeys(file);
    if (found == Match::None && probe)
        found = matchThroughProbe(file, *probe);
    if (found == Match::LetterCase && probe && probe->ignoresLetterCase())
        return Match::Same;
    return found;
}

} // namespace Paths
