#pragma once

#include "support/GuardedDaemon.h"

#include <QString>
#include <QStringList>

#include <utility>

// A folder reached a second time through a FUSE pass-through mounted on
// another folder, for one test: the same files under a device of their own,
// as bindfs views and mergerfs pools show them. A mergerfs pool may join
// several folders: `folder` is then their list, joined by ":". Needs root, the tool, /dev/fuse
// and a mount namespace of the program's own (MountNamespace). Unmounted when
// the object goes; when the program dies instead, the kernel takes the mount
// down with the namespace, and the daemon's guard ends the daemon.
class FuseView
{
public:
    enum class Tool { Bindfs, Mergerfs };

    // `options` are the tool's "-o" options. `daemonsOwn` lists (folder,
    // place) pairs: the daemon then runs in a mount namespace of its own in
    // which each folder is also mounted at its place, while this program finds
    // the places as they are; its mount comes back here through `place`,
    // which is bound onto itself and shared for that.
    FuseView(Tool tool, const QString &folder, const QString &place, const QStringList &options = {},
             const QList<std::pair<QString, QString>> &daemonsOwn = {});
    ~FuseView();
    FuseView(const FuseView &) = delete;
    FuseView &operator=(const FuseView &) = delete;

    bool isMounted() const { return m_mounted; }
    // Ends the daemon at once, as a share whose server went away: whatever
    // holds a file or folder on it finds the drive no longer answering.
    void endDaemon() { m_daemon.end(); }
    QString whyNotMounted() const { return m_whyNot; }

private:
    QString m_place;
    GuardedDaemon m_daemon;
    QString m_whyNot;
    bool m_mounted = false;
    bool m_sharedPlace = false; // `place` bound onto itself, under the view
};
