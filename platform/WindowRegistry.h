#pragma once

#include <QString>

class DesktopWindow;

// The open windows by class name: one instance per class. An entry goes the
// moment its window closes, so a closing window is never found again.
namespace WindowRegistry {
DesktopWindow *find(const QString &className);
void add(const QString &className, DesktopWindow *window);
void remove(DesktopWindow *window);
} // namespace WindowRegistry

// The window of class W, created from its design when none is open.
template<class W>
W *ImplicitInstance()
{
    if (auto *open = WindowRegistry::find(W::ClassName))
        return static_cast<W *>(open);
    auto *window = new W;
    // Registered before it is built, so its own opening code can reach it by name.
    WindowRegistry::add(W::ClassName, window);
    window->construct();
    return window;
}

// The open window of class W, or nullptr; never creates one.
template<class W>
W *OpenInstance()
{
    return static_cast<W *>(WindowRegistry::find(W::ClassName));
}
