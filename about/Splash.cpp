#include "about/Splash.h"

#include "app/App.h"
#include "windows/MenuBar1.h"

Splash::Splash() = default;

void Splash::Layout()
{
    setWindowTitle(App::ltAbout());
    setMenuBar(MenuBar1::Instance().buildMenuBar(this));
    setDesignSize(398, 454);
}

void Splash::CreateControls()
{
}
