/*
 * Keeps one window per class name in a single static hash. Each entry is a QPointer, which reads
 * as null once its window is deleted, so find() then gives nullptr.
 */
#include "platform/WindowRegistry.h"

#include "platform/DesktopWindow.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<QString, QPointer<DesktopWindow>> &registry()
{
    static QHash<QString, QPointer<DesktopWindow>> windows;
    return windows;
}
} // namespace

namespace WindowRegistry {

DesktopWindow *find(const QString &className)
{
    return registry().value(className).data();
}

void add(const QString &className, DesktopWindow *window)
{
    registry().insert(className, window);
}

void remove(DesktopWindow *window)
{
    for (auto it = registry().begin(); it != registry().end();) {
        // This also drops entries whose window was already deleted.
        if (it.value() == window || it.value().isNull())
            it = registry().erase(it);
        else
            ++it;
    }
}

} // namespace WindowRegistry
