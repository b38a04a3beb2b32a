#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstdio>
#include <cstring>
#endif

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

// The canonical path folded as the program's one text comparison folds it
// (Text::equals; Text::sort keys its texts the same way), so names that it
// finds equal are equal here and can be kept in a set.
QString comparableName(const QString &path)
{
    return canonical(path).toCaseFolded();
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

bool sameFile(const QString &a, const QString &b)
{
    return FileKey(a).sameFileAs(FileKey(b));
}

FileKey::FileKey(const QString &path)
    : m_usable(isUsable(path))
{
    if (!m_usable)
        return;
    m_name = comparableName(path);
    m_identity = FileIdentity::of(path);
    const QFileInfo file(path);
    m_folder = FileIdentity::of(file.absolutePath());
    m_fileName = file.fileName().toCaseFolded();
}

bool FileKey::sameFileAs(const FileKey &other) const
{
    if (!m_usable || !other.m_usable)
        return false;
    return m_name == other.m_name || (m_identity.exists && m_identity == other.m_identity)
        || (m_folder.exists && m_folder == other.m_folder && m_fileName == other.m_fileName);
}

void FileSet::insert(const FileKey &file)
{
    if (!file.m_usable)
        return;
    m_names.insert(file.m_name);
    if (file.m_identity.exists)
        m_files.insert(file.m_identity);
    if (file.m_folder.exists)
        m_entries.insert({file.m_folder, file.m_fileName});
}

bool FileSet::containsSameFileAs(const FileKey &file) const
{
    if (!file.m_usable)
        return false;
    return m_names.contains(file.m_name) || (file.m_identity.exists && m_files.contains(file.m_identity))
        || (file.m_folder.exists && m_entries.contains({file.m_folder, file.m_fileName}));
}

bool removeFile(const QString &path)
{
    return isUsable(path) && QFile::remove(path);
}

#ifdef Q_OS_WIN
namespace {
// "\\?\C:\..." or "\\?\UNC\server\share\...": the form in which the system
// takes paths longer than 260 characters. The prefix also turns off the
// system's own clean-up of the path ("." and ".." parts, "/"), so it is done
// here first. A relative path, or one already in a prefixed form, stays as it is.
QString longPathForm(const QString &path)
{
    const QString native = QDir::toNativeSeparators(path);
    const bool onDrive = native.size() >= 3 && native.at(0).isLetter() && native.at(1) == u':' && native.at(2) == u'\\';
    const bool onShare = native.startsWith(QLatin1String("\\\\")) && !native.startsWith(QLatin1String("\\\\?\\"))
                         && !native.startsWith(QLatin1String("\\\\.\\"));
    if (!onDrive && !onShare)
        return native;
    // A share's two leading separators stay out of the clean-up, which would merge them.
    if (onShare)
        return QLatin1String("\\\\?\\UNC\\") + QDir::toNativeSeparators(QDir::cleanPath(path.mid(2)));
    return QLatin1String("\\\\?\\") + QDir::toNativeSeparators(QDir::cleanPath(path));
}
} // namespace
#endif

bool replaceFile(const QString &from, const QString &to, QString *why)
{
#ifdef Q_OS_WIN
    const QString source = longPathForm(from);
    const QString target = longPathForm(to);
    // Write-through: the new name is on the disk when this returns.
    if (::MoveFileExW(reinterpret_cast<const wchar_t *>(source.utf16()),
                      reinterpret_cast<const wchar_t *>(target.utf16()),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    if (why)
        *why = qt_error_string(int(::GetLastError()));
#else
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(errno));
#endif
    return false;
}

} // namespace Paths
