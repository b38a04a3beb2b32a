/*
 * Builds the window for short messages: a picture, an OK button, a hidden and disabled Cancel
 * button and a text area, laid out in a 515 by 160 design. Either button stores its answer in
 * App::msgOK and closes the implicit Message instance, so callers read the result there. While it
 * is resized, the window keeps at least its design size and grows no larger than the open main
 * window less a margin.
 */
#include "windows/Message.h"

#include "app/App.h"
#include "app/Pictures.h"
#include "windows/MenuBar1.h"
#include "windows/Window1.h"

Message::Message() = default;

void Message::Layout()
{
    setMenuBar(MenuBar1::Instance().buildMenuBar(this));
    setWindowTitle(QStringLiteral("Quorvantile"));
    // No maximize button is requested.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    setDesignSize(515, 160);
    setContentMinimumSize(64, 64);
    setContentMaximumSize(32000, 32000);
}

void Message::CreateControls()
{
    using L = LockedLayout;
    QWidget *area = content();

    auto *picture = new DesktopCanvas(area);
    addControl(QStringLiteral("Canvas1"), picture);
    picture->setBackdrop(Pictures::telly_64());
    locks()->place(picture, QRect(20, 15, 64, 64), L::Left | L::Top);

    auto *ok = new DesktopButton(area);
    addControl(QStringLiteral("PushButton1"), ok);
    ok->setText(QStringLiteral("OK"));
    locks()->place(ok, QRect(405, 120, 90, 20), L::Right | L::Bottom);
    // OK is the default button, so Enter sets msgOK to 1.
    setDefaultButton(ok);
    connect(ok, &QPushButton::clicked, this, &Message::PushButton1_Pressed);

    auto *cancel = new DesktopButton(area);
    addControl(QStringLiteral("PushButton2"), cancel);
    cancel->setText(App::ltCancel());
    cancel->setEnabled(false);
    cancel->setVisible(false);
    // Placed 12 pixels left of OK (303+90=393, OK starts at 405) and anchored the same way, so it
    // stays beside OK whenever it is shown.
    locks()->place(cancel, QRect(303, 120, 90, 20), L::Right | L::Bottom);
    connect(cancel, &QPushButton::clicked, this, &Message::PushButton2_Pressed);

    auto *text = new DesktopTextArea(area);
    addControl(QStringLiteral("TextArea1"), text);
    QPalette colours = text->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    text->setPalette(colours);
    text->setTabChangesFocus(true);
    // Only the text area is anchored on all four sides, so it alone stretches with the window.
    locks()->place(text, QRect(96, 20, 399, 84), L::Left | L::Top | L::Right | L::Bottom);

    setTabOrder(ok, cancel);
    setTabOrder(cancel, text);
}

void Message::PushButton1_Pressed()
{
    App::Instance()->msgOK = 1;
    Message::ImplicitInstance()->Close();
}

void Message::PushButton2_Pressed()
{
    App::Instance()->msgOK = 0;
    Message::ImplicitInstance()->Close();
}

void Message::Event_Resizing()
{
    // Never build a main window just to read its size.
    Window1 *main = OpenInstance<Window1>();
    // Raises the minimum from Layout's 64 by 64 to the design size.
    setContentMinimumSize(515, 160);
    const QSize minimum = contentMinimumSize();
    // Example: a main window 609 wide and 690 high caps this window at 565 by 646; with no main
    // window open, the maximum stays as it was.
    if (main)
        setContentMaximumSize(std::max(main->Width() - 44, minimum.width()),
                              std::max(main->Height() - 44, minimum.height()));
}
