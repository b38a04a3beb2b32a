#pragma once

#include <QString>

// A tmpfs of a few KiB mounted on a folder for one test, to see what the
// program does on a full disk. Mounting needs root and a mount namespace of the
// program's own (MountNamespace); without them the test skips.
class SmallFileSystem
{
public:
    SmallFileSystem() = default;
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    // Mounts a tmpfs of `kibibytes` on `folder` (created when missing); false
    // with the reason in `why` when this machine does not allow it.
    bool mount(const QString &folder, int kibibytes, QString *why);
    // Writes a filler file into the mounted folder until no byte more fits.
    bool fill();

private:
    QString m_folder;
};
