/*
 * Finds the program's resources folder beside its executable, and the user's standard folders
 * through QStandardPaths. The executable comes from the DesktopApplication object when one exists,
 * else from Qt. GetResource() builds on ResourcesFolder(), and only Preferences() creates its
 * folder.
 */
#include "platform/StandardFolders.h"

#include "platform/DesktopApplication.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace {
QFileInfo executable()
{
    if (auto *app = DesktopApplication::ApplicationObject())
        return app->ExecutableFile();
    return QFileInfo(QCoreApplication::applicationFilePath());
}

FolderItem standardFolder(QStandardPaths::StandardLocation location)
{
    // Unlike Preferences(), the folder is not created when missing.
    return FolderItem(QStandardPaths::writableLocation(location));
}
} // namespace

namespace SpecialFolder {

std::optional<FolderItem> ResourcesFolder()
{
    const QFileInfo exe = executable();
    QString name = exe.fileName();
    // A name ending in ".exe", in any case, loses it: "Tool.EXE" gives "Tool Resources".
    if (name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive))
        name.remove(QLatin1String(".exe"), Qt::CaseInsensitive);
    const QDir beside = exe.absoluteDir();

    // The folder named after the executable wins over a plain "Resources" when both exist.
    const QString named = Paths::join(beside.path(), name + QLatin1String(" Resources"));
    if (QFileInfo(named).isDir())
        return FolderItem(named);
    const QString plain = Paths::join(beside.path(), QStringLiteral("Resources"));
    if (QFileInfo(plain).isDir())
        return FolderItem(plain);
    return std::nullopt;
}

std::optional<FolderItem> GetResource(const QString &name)
{
    const auto folder = ResourcesFolder();
    if (!folder)
        return std::nullopt;
    return folder->Child(name);
}

FolderItem Preferences()
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // A fresh account may have no such folder yet, and the first save needs it.
    QDir().mkpath(path);
    return FolderItem(path);
}

FolderItem Documents()
{
    return standardFolder(QStandardPaths::DocumentsLocation);
}

FolderItem Desktop()
{
    return standardFolder(QStandardPaths::DesktopLocation);
}

} // namespace SpecialFolder
