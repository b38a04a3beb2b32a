#pragma once

#include "platform/Controls.h"
#include "platform/DesktopWindow.h"
#include "platform/WindowRegistry.h"

// The about window.
class Splash : public DesktopWindow
{
    Q_OBJECT

public:
    static constexpr const char *ClassName = "Splash.Splash";
    static Splash *ImplicitInstance() { return ::ImplicitInstance<Splash>(); }

    Splash();

protected:
    void Layout() override;
    void CreateControls() override;
};
