#pragma once

#include <QString>

// A folder mounted a second time on another folder, for one test: the same
// drive reached under two paths that share no prefix. Needs root and a mount
// namespace of the program's own (MountNamespace); undone when the object goes.
class BindMount
{
public:
    BindMount(const QString &folder, const QString &secondPlace);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNotMounted() const { return m_whyNot; }

private:
    QString m_place;
    QString m_whyNot;
    bool m_mounted = false;
};
