#pragma once

#include "platform/Controls.h"
#include "platform/DesktopWindow.h"
#include "platform/WindowRegistry.h"

#include <QUrl>

// The about window: version, web page, the about text and the donation links.
// It opens by itself at start-up until a donation picture has been pressed.
class Splash : public DesktopWindow
{
    Q_OBJECT

public:
    static constexpr const char *ClassName = "Splash.Splash";
    static Splash *ImplicitInstance() { return ::ImplicitInstance<Splash>(); }

    Splash();

    DesktopLabel *StaticText1() const { return control<DesktopLabel>(QStringLiteral("StaticText1")); }
    DesktopLabel *StaticText2() const { return control<DesktopLabel>(QStringLiteral("StaticText2")); }
    DesktopTextArea *EditField1() const { return control<DesktopTextArea>(QStringLiteral("EditField1")); }
    DesktopCanvas *PPbutton() const { return control<DesktopCanvas>(QStringLiteral("PPbutton")); }
    DesktopCanvas *PPbutton1() const { return control<DesktopCanvas>(QStringLiteral("PPbutton1")); }
    DesktopButton *PushButton1() const { return control<DesktopButton>(QStringLiteral("PushButton1")); }
    DesktopCanvas *Canvas2() const { return control<DesktopCanvas>(QStringLiteral("Canvas2")); }
    DesktopButton *btnDonate() const { return control<DesktopButton>(QStringLiteral("btnDonate")); }

    bool StaticText2_MouseDown(DesktopLabel *label, int x, int y);
    void EditField1_Opening(DesktopTextArea *area);
    bool PPbutton_MouseDown(DesktopCanvas *picture, int x, int y);
    void PPbutton_MouseEnter(DesktopCanvas *picture);
    bool PPbutton1_MouseDown(DesktopCanvas *picture, int x, int y);
    void PPbutton1_MouseEnter(DesktopCanvas *picture);
    void PushButton1_Pressed();
    void btnDonate_Pressed();

protected:
    void Layout() override;
    void CreateControls() override;
    void Event_Opening() override;

private:
    // Counts the user as a donor, saves that, opens the page; both pictures
    // go once either of them has been followed.
    void followDonationPage(const QUrl &page, DesktopCanvas *pressed, DesktopCanvas *other);
};
