/*
 * Builds and drives the fixed-size about window. Layout sets the title, background, menu bar and
 * size. CreateControls creates each control, registers it under the name its accessor in Splash.h
 * looks up, places it, wires its handlers, and finally fills the text area from AboutText.
 * Event_Opening then fills the product label and chooses, from App::hasDonated, between the two
 * donation pictures and the Donate button. Pressing either picture sets that flag, saves the
 * preferences and opens a web page, and both pictures go away together.
 */
#include "about/Splash.h"

#include "about/AboutText.h"
#include "app/App.h"
#include "app/Pictures.h"
#include "app/WebPages.h"
#include "platform/Desktop.h"
#include "platform/Text.h"
#include "windows/MenuBar1.h"

#include <BuildSettings.h>

#include <QStringList>
#include <QUrl>

namespace {
// The content's minimum and maximum size are both set to these two values, so the window cannot be
// resized.
constexpr int DesignWidth = 398;
constexpr int DesignHeight = 454;
// Where the text area lies in the window; its pictures are placed relative to it.
const QRect TextAreaGeometry(20, 181, 358, 221);

// Both donation addresses come from build settings. tipPage serves PPbutton; paymentPage serves
// PPbutton1 and the Donate button.
QUrl tipPage()
{
    return QUrl(QString::fromLatin1(BuildSettings::DonateTipUrl));
}

QUrl paymentPage()
{
    return QUrl(QString::fromLatin1(BuildSettings::DonatePaymentUrl));
}

// Designed in window coordinates; lies over the text area as its child.
QRect overTextArea(const QRect &windowGeometry)
{
    // Turns window coordinates into the text area's own by subtracting its corner (20, 181).
    // QRect(70, 320, 259, 62) becomes (50, 139), and QRect(70, 201, 259, 62) becomes (50, 20),
    // both inside the area's 358 by 221 size.
    return windowGeometry.translated(-TextAreaGeometry.topLeft());
}
} // namespace

Splash::Splash() = default;

void Splash::Layout()
{
    setWindowTitle(App::ltAbout());

    QWidget *area = content();
    QPalette background = area->palette();
    // The colour is only painted because auto-fill is switched on in the next step.
    background.setColor(QPalette::Window, QColor(245, 245, 238));
    area->setPalette(background);
    area->setAutoFillBackground(true);

    setMenuBar(MenuBar1::Instance().buildMenuBar(this));

    // A close box only; the size is fixed.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setDesignSize(DesignWidth, DesignHeight);
    setContentMinimumSize(DesignWidth, DesignHeight);
    setContentMaximumSize(DesignWidth, DesignHeight);
}

void Splash::CreateControls()
{
    using L = LockedLayout;
    QWidget *area = content();

    auto *productInfo = new DesktopLabel(area);
    // The name given to addControl is the one the accessor in Splash.h looks up, so the two
    // strings must match exactly.
    addControl(QStringLiteral("StaticText1"), productInfo);
    productInfo->setTextColor(Qt::black);
    productInfo->setWordWrap(true);
    productInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    productInfo->setAutoFillBackground(true);
    locks()->place(productInfo, QRect(160, 30, 218, 97), L::Left | L::Top);

    auto *link = new DesktopLabel(area);
    addControl(QStringLiteral("StaticText2"), link);
    link->setTextColor(QColor(0, 0, 255));
    link->setText(App::ltWebPage());
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    link->setAutoFillBackground(true);
    locks()->place(link, QRect(160, 139, 218, 19), L::Left | L::Top);
    // The position is passed on, but the handler ignores it.
    connect(link, &DesktopLabel::mouseDown, this, [this, link](int x, int y) { StaticText2_MouseDown(link, x, y); });

    auto *text = new DesktopTextArea(area);
    addControl(QStringLiteral("EditField1"), text);
    QPalette colours = text->palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    text->setPalette(colours);
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves the focus on instead of typing a tab into the text.
    text->setTabChangesFocus(true);
    // Its rectangle is TextAreaGeometry itself, which overTextArea relies on to place the
    // pictures.
    locks()->place(text, TextAreaGeometry, L::Left | L::Top);

    // The donation pictures are children of the text area and cover part of its text.
    auto *tip = new DesktopCanvas(text);
    addControl(QStringLiteral("PPbutton"), tip);
    tip->setBackdrop(Pictures::paypaldonateen());
    // Placed with setGeometry relative to the text area, its parent, rather than through locks()
    // like the window's other controls.
    tip->setGeometry(overTextArea(QRect(70, 320, 259, 62)));
    connect(tip, &DesktopCanvas::mouseDown, this, [this, tip](int x, int y) { PPbutton_MouseDown(tip, x, y); });
    connect(tip, &DesktopCanvas::mouseEnter, this, [this, tip] { PPbutton_MouseEnter(tip); });

    auto *payment = new DesktopCanvas(text);
    addControl(QStringLiteral("PPbutton1"), payment);
    payment->setBackdrop(Pictures::buymesomething());
    payment->setGeometry(overTextArea(QRect(70, 201, 259, 62)));
    connect(payment, &DesktopCanvas::mouseDown, this,
            [this, payment](int x, int y) { PPbutton1_MouseDown(payment, x, y); });
    connect(payment, &DesktopCanvas::mouseEnter, this, [this, payment] { PPbutton1_MouseEnter(payment); });

    auto *close = new DesktopButton(area);
    addControl(QStringLiteral("PushButton1"), close);
    close->setText(App::ltClose());
    close->setAutoDefault(false);
    locks()->place(close, QRect(261, 414, 117, 20), L::Left | L::Top);
    connect(close, &QPushButton::clicked, this, &Splash::PushButton1_Pressed);

    auto *telly = new DesktopCanvas(area);
    addControl(QStringLiteral("Canvas2"), telly);
    telly->setBackdrop(Pictures::telly_128());
    locks()->place(telly, QRect(20, 30, 128, 128), L::Left | L::Top);

    auto *donate = new DesktopButton(area);
    addControl(QStringLiteral("btnDonate"), donate);
    donate->setText(QStringLiteral("Donate..."));
    donate->setAutoDefault(false);
    locks()->place(donate, QRect(20, 414, 80, 20), L::Left | L::Top);
    connect(donate, &QPushButton::clicked, this, &Splash::btnDonate_Pressed);

    // Called last, once the text area exists and is registered, to fill it with the assembled
    // about text.
    EditField1_Opening(text);
}

void Splash::Event_Opening()
{
    const int year = Desktop::currentYear();
    const QString product = QStringLiteral("Quorvantile v") + App::Instance()->Version();

    // Only the value 1 counts as donated: both pictures are then hidden and disabled and the
    // Donate button is shown in their place. Otherwise the button is hidden and the pictures keep
    // the state CreateControls left them in.
    if (App::Instance()->hasDonated == 1) {
        PPbutton1()->setVisible(false);
        PPbutton1()->setEnabled(false);
        PPbutton()->setVisible(false);
        PPbutton()->setEnabled(false);
        btnDonate()->setVisible(true);
        btnDonate()->setEnabled(true);
    } else {
        btnDonate()->setVisible(false);
        btnDonate()->setEnabled(false);
    }

    const QString copyright = QStringLiteral("Copyright ") + QChar(0x00A9) + QStringLiteral(" 2011-%1").arg(year);
    const QString maker = QStringLiteral("Made by the Quorvantile developers");
    StaticText1()->setText(QStringList{product, QString(), copyright, maker}.join(Text::CR));

    // Looked at once: a later switch of the appearance leaves the link as it is.
    if (Desktop::IsDarkMode())
        StaticText2()->setTextColor(QColor(0, 178, 238));
}

void Splash::EditField1_Opening(DesktopTextArea *area)
{
    const App *app = App::Instance();
    // Passes the application's current system version text and tool path; the family falls back to
    // the default, systemFamily().
    area->setText(AboutText::assemble(app->osversionText, app->theToolPath));
}

bool Splash::StaticText2_MouseDown(DesktopLabel *label, int x, int y)
{
    Q_UNUSED(label);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // Opens the product page whatever part of the label was clicked.
    Desktop::ShowURL(WebPages::productPage());
    return false;
}

bool Splash::PPbutton_MouseDown(DesktopCanvas *picture, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    // The other picture is passed along so that both disappear together.
    followDonationPage(tipPage(), picture, PPbutton1());
    return false;
}

bool Splash::PPbutton1_MouseDown(DesktopCanvas *picture, int x, int y)
{
    Q_UNUSED(x);
    Q_UNUSED(y);
    followDonationPage(paymentPage(), picture, PPbutton());
    return false;
}

// The flag is set and saved with Preferences("S") before the page is opened. Both pictures are
// then disabled and hidden, so neither can be pressed again. The next Event_Opening sees
// hasDonated as 1 and shows the Donate button in their place.
void Splash::followDonationPage(const QUrl &page, DesktopCanvas *pressed, DesktopCanvas *other)
{
    App *app = App::Instance();
    app->hasDonated = 1;
    app->Preferences(QStringLiteral("S"));
    Desktop::ShowURL(page);
    pressed->setEnabled(false);
    pressed->setVisible(false);
    other->setEnabled(false);
    other->setVisible(false);
}

void Splash::PPbutton_MouseEnter(DesktopCanvas *picture)
{
    picture->setCursor(Qt::PointingHandCursor);
}

void Splash::PPbutton1_MouseEnter(DesktopCanvas *picture)
{
    // Shares the hand cursor of the other picture.
    PPbutton_MouseEnter(picture);
}

void Splash::PushButton1_Pressed()
{
    Splash::ImplicitInstance()->Close();
}

void Splash::btnDonate_Pressed()
{
    // A reminder of the page only: the flag and the preferences stay as they are.
    Desktop::ShowURL(paymentPage());
}
