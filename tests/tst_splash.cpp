/*
 * Drives the about window through Qt Test. Each test makes its own TestApp, gets the window
 * through Splash::ImplicitInstance or OpenInstance, and checks its layout, texts, the donation
 * rule, link clicks, cursor, link colour, and how closing and About reuse it. URL opening is
 * redirected by recordUrls into m_opened, so clicks are seen without starting a browser. The
 * application palette is saved once in initTestCase. cleanup restores it and removes the test
 * opener after every test, so a test that switches to the dark palette or records URLs leaves
 * nothing behind for the next.
 */
#include "support/FileContents.h"
#include "support/TestApp.h"

#include "about/AboutText.h"
#include "about/Splash.h"
#include "app/Pictures.h"
#include "platform/Desktop.h"
#include "platform/Text.h"
#include "windows/Window1.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {
// Built from the build settings rather than written out, so these tests follow whatever pages a
// build is configured with; the setting's bytes are read as Latin-1.
QUrl tipPage() { return QUrl(QString::fromLatin1(BuildSettings::DonateTipUrl)); }
QUrl paymentPage() { return QUrl(QString::fromLatin1(BuildSettings::DonatePaymentUrl)); }
QUrl productPage()
{
    return QUrl(QStringLiteral("https://%1/downloads/quorvantile/").arg(QLatin1String(BuildSettings::WebHost)));
}

// The file's lines without their line ends; empty when there is no file.
QStringList preferencesLines()
{
    QFile file(preferencesPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(file.readAll());
    // Files written with CRLF line ends would otherwise leave a trailing carriage return on every
    // line, and a check such as the first line being "1" would fail.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // A final line end yields one last empty element, so "1\n" becomes two lines; callers check
    // for a minimum line count rather than an exact one.
    return text.split(QLatin1Char('\n'));
}

// Returns null when the window is never exposed, so each caller's QVERIFY fails at once instead of
// checking geometry or visibility on a window that is not really on screen.
Splash *shownSplash()
{
    Splash *splash = Splash::ImplicitInstance();
    splash->Show();
    if (!QTest::qWaitForWindowExposed(splash))
        return nullptr;
    return splash;
}

// Only six roles are set and the rest keep their defaults. linkColour relies on
// Desktop::IsDarkMode reporting true under this palette, which it checks before using it.
QPalette darkPalette()
{
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(50, 50, 50));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    return dark;
}
} // namespace

class TestSplash : public QObject
{
    Q_OBJECT

private:
    // URLs the program asked the desktop to open, in order, filled by the opener that recordUrls
    // installs. Tests compare it with a one-element list, which proves exactly one open took
    // place.
    QList<QUrl> m_opened;
    // The application palette before any test ran; it is the light side of linkColour and what
    // cleanup puts back.
    QPalette m_lightPalette;

    // Clears earlier URLs first so a list holds only what the current test caused. The lambda
    // captures this, and cleanup replaces it with an empty opener after every test.
    void recordUrls()
    {
        m_opened.clear();
        Desktop::setUrlOpenerForTesting([this](const QUrl &url) { m_opened.append(url); });
    }

private slots:
    void initTestCase()
    {
        // Runs once before all tests, so the palette saved here has not yet been changed by
        // linkColour.
        m_lightPalette = QApplication::palette();
    }

    void cleanup()
    {
        // Runs after each test function and data row, so a dark palette or a recording opener set
        // by one test does not reach the next.
        QApplication::setPalette(m_lightPalette);
        Desktop::setUrlOpenerForTesting({});
    }

    // Checks the fixed layout: the window cannot be resized, offers only a close button, and every
    // control has exact geometry, text and picture.
    void design()
    {
        TestApp app;
        Splash *splash = shownSplash();
        QVERIFY(splash);

        QCOMPARE(splash->windowTitle(), QStringLiteral("About Quorvantile..."));
        QCOMPARE(splash->Width(), 398);
        QCOMPARE(splash->Height(), 454);
        // Minimum and maximum both equal the window size, which is what keeps the content from
        // being resized.
        QCOMPARE(splash->contentMinimumSize(), QSize(398, 454));
        QCOMPARE(splash->contentMaximumSize(), QSize(398, 454));
        QVERIFY(splash->menuBar());
        // The menu bar holds exactly four top-level actions.
        QCOMPARE(splash->menuBar()->actions().size(), 4);
        QCOMPARE(splash->content()->palette().color(QPalette::Window), QColor(245, 245, 238));
        QVERIFY(splash->content()->autoFillBackground());
        const Qt::WindowFlags flags = splash->windowFlags();
        QVERIFY(flags & Qt::WindowCloseButtonHint);
        QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

        QCOMPARE(splash->StaticText1()->geometry(), QRect(160, 30, 218, 97));
        QCOMPARE(splash->StaticText2()->geometry(), QRect(160, 139, 218, 19));
        QCOMPARE(splash->EditField1()->geometry(), QRect(20, 181, 358, 221));
        QCOMPARE(splash->PushButton1()->geometry(), QRect(261, 414, 117, 20));
        QCOMPARE(splash->Canvas2()->geometry(), QRect(20, 30, 128, 128));
        QCOMPARE(splash->btnDonate()->geometry(), QRect(20, 414, 80, 20));
        // The donation pictures lie over the text area, as its children.
        QCOMPARE(splash->PPbutton()->parentWidget(), splash->EditField1());
        QCOMPARE(splash->PPbutton1()->parentWidget(), splash->EditField1());
        // These rectangles are in the text area's coordinates, since the pictures are its
        // children: the tip picture lies 139 pixels below the text area's top, not the window's.
        QCOMPARE(splash->PPbutton()->geometry(), QRect(50, 139, 259, 62));
        QCOMPARE(splash->PPbutton1()->geometry(), QRect(50, 20, 259, 62));

        QCOMPARE(splash->StaticText2()->text(), QStringLiteral("Quorvantile webpage"));
        QVERIFY(splash->StaticText2()->font().underline());
        QCOMPARE(splash->PushButton1()->text(), QStringLiteral("Close"));
        QCOMPARE(splash->btnDonate()->text(), QStringLiteral("Donate..."));
        QVERIFY(splash->EditField1()->isReadOnly());
        QCOMPARE(splash->EditField1()->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(splash->Canvas2()->backdrop(), Pictures::telly_128());
        QCOMPARE(splash->PPbutton()->backdrop(), Pictures::paypaldonateen());
        QCOMPARE(splash->PPbutton1()->backdrop(), Pictures::buymesomething());
        // Without this, the equality above would also pass if both the control and the picture
        // source gave null.
        QVERIFY(splash->PPbutton()->backdrop());
    }

    void productLines()
    {
        TestApp app;
        Splash *splash = Splash::ImplicitInstance();
        const QStringList lines = splash->StaticText1()->text().split(Text::CR);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines.at(0), QStringLiteral("Quorvantile v3.6"));
        QCOMPARE(lines.at(1), QString());
        // The year range must end at Desktop::currentYear(); QVERIFY2 prints the actual line when
        // it does not match.
        QVERIFY2(lines.at(2).contains(QStringLiteral("2011-%1").arg(Desktop::currentYear())), qPrintable(lines.at(2)));
        QCOMPARE(lines.at(3), QStringLiteral("Made by the Quorvantile developers"));
        // No line feed (character 10) may appear anywhere, so the text uses carriage returns
        // alone.
        QVERIFY(!splash->StaticText1()->text().contains(QChar(10)));
        // The about text below names the makers the same way.
        QVERIFY(splash->EditField1()->text().contains(
            QStringLiteral("\rCopyright (c) 2011-2025 the Quorvantile developers. All rights reserved.\r")));
    }

    // The about text must be exactly what AboutText::assemble makes from the application's OS text
    // and tool path at the time the window is built.
    void aboutTextFromTheApplication()
    {
        TestApp app;
        app->osversionText = QStringLiteral("Test OS 1.0");
        app->theToolPath = QStringLiteral("/somewhere/HandBrakeCLI");
        Splash *splash = Splash::ImplicitInstance();
        QCOMPARE(splash->EditField1()->text(),
                 AboutText::assemble(QStringLiteral("Test OS 1.0"), QStringLiteral("/somewhere/HandBrakeCLI")));

        // Built once per window: later changes reach only a new window.
        app->theToolPath = QStringLiteral("/elsewhere/HandBrakeCLI");
        QVERIFY(splash->EditField1()->text().contains(QStringLiteral("using : /somewhere/HandBrakeCLI\r")));
        // Closing discards the window, so the next ImplicitInstance builds a new one, and that one
        // reads the changed tool path.
        splash->Close();
        QVERIFY(Splash::ImplicitInstance()->EditField1()->text().contains(
            QStringLiteral("using : /elsewhere/HandBrakeCLI\r")));
    }

    // Only the value 1 counts as donated here; both 0 and the hand-edited 2 show the two pictures
    // and hide "Donate...".
    void donationStates_data()
    {
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("picturesShown");

        QTest::newRow("not donated") << 0 << true;
        QTest::newRow("donated") << 1 << false;
        QTest::newRow("hand-edited 2") << 2 << true;
    }

    void donationStates()
    {
        QFETCH(int, flag);
        QFETCH(bool, picturesShown);

        TestApp app;
        app->hasDonated = flag;
        Splash *splash = shownSplash();
        QVERIFY(splash);

        QCOMPARE(splash->PPbutton()->isVisible(), picturesShown);
        QCOMPARE(splash->PPbutton()->isEnabled(), picturesShown);
        QCOMPARE(splash->PPbutton1()->isVisible(), picturesShown);
        QCOMPARE(splash->PPbutton1()->isEnabled(), picturesShown);
        QCOMPARE(splash->btnDonate()->isVisible(), !picturesShown);
        QCOMPARE(splash->btnDonate()->isEnabled(), !picturesShown);
        // Showing the window never changes the stored flag, whatever its value.
        QCOMPARE(app->hasDonated, qint64(flag));
    }

    // Each row names a picture by object name and gives the page that pressing it must open.
    void pressingPicture_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QUrl>("page");

        QTest::newRow("tip") << "PPbutton" << tipPage();
        QTest::newRow("payment") << "PPbutton1" << paymentPage();
    }

    // Needs the preferences file's "S" mode: the flag and the version are written at once.
    void pressingPicture()
    {
        QFETCH(QString, picture);
        QFETCH(QUrl, page);

        TestApp app;
        // start runs the start-up sequence. recordUrls comes after it, so the list holds only what
        // the click opens.
        app.start();
        recordUrls();
        // With the flag at 0 the window opens by itself at start-up.
        QCOMPARE(app->hasDonated, qint64(0));
        // Finds the window that start-up already opened instead of creating one.
        Splash *splash = OpenInstance<Splash>();
        QVERIFY(splash);
        QVERIFY(QTest::qWaitForWindowExposed(splash));

        // Looks the picture up by the object name from the data row, so one test body serves both
        // pictures.
        DesktopCanvas *pressed = splash->control<DesktopCanvas>(picture);
        QVERIFY(pressed && pressed->isVisible());
        // The point (100, 30) lies inside the 259 by 62 picture.
        QTest::mouseClick(pressed, Qt::LeftButton, {}, QPoint(100, 30));

        QCOMPARE(app->hasDonated, qint64(1));
        QCOMPARE(m_opened, QList<QUrl>{page});
        QVERIFY(!splash->PPbutton()->isVisible());
        QVERIFY(!splash->PPbutton()->isEnabled());
        QVERIFY(!splash->PPbutton1()->isVisible());
        QVERIFY(!splash->PPbutton1()->isEnabled());
        // "Donate..." comes only with the next opening; the window stays open.
        QVERIFY(!splash->btnDonate()->isVisible());
        QCOMPARE(OpenInstance<Splash>(), splash);
        QVERIFY(splash->isVisible());

        // The flag must be on the file's first line, and the "[v]" section header must be followed
        // by the version. Requiring version > 0 keeps the header off the flag's line, and version
        // + 1 < size makes sure a line follows the header.
        const QStringList lines = preferencesLines();
        QVERIFY2(lines.size() >= 6, qPrintable(lines.join(QLatin1Char('|'))));
        QCOMPARE(lines.at(0), QStringLiteral("1"));
        const qsizetype version = lines.indexOf(QStringLiteral("[v]"));
        QVERIFY(version > 0 && version + 1 < lines.size());
        QCOMPARE(lines.at(version + 1), QStringLiteral("3.6"));
    }

    // With the flag already at 1, "Donate..." opens only the payment page. The flag, the
    // preferences file (compared byte for byte) and the open window all stay as they were.
    void donateButtonLeavesFlagAndFile()
    {
        TestApp app;
        // A complete preferences file with the flag at 1; it is compared unchanged after the
        // click.
        const QByteArray saved = "1\n\n[output]\n\n[v]\n3.6\n[p]\np:Fast 1080p30\nc:1\n\n";
        writeFile(preferencesPath(), saved);
        app->hasDonated = 1;
        recordUrls();
        Splash *splash = shownSplash();
        QVERIFY(splash);
        // With the flag at 1, the "Donate..." button is the visible control, as donationStates
        // shows.
        QVERIFY(splash->btnDonate()->isVisible());

        QTest::mouseClick(splash->btnDonate(), Qt::LeftButton);

        QCOMPARE(m_opened, QList<QUrl>{paymentPage()});
        QCOMPARE(app->hasDonated, qint64(1));
        QCOMPARE(readFile(preferencesPath()), saved);
        QCOMPARE(OpenInstance<Splash>(), splash);
    }

    void linkOpensProductPage()
    {
        TestApp app;
        recordUrls();
        Splash *splash = shownSplash();
        QVERIFY(splash);

        // The web page label acts as a link: a plain click on it opens the product page.
        QTest::mouseClick(splash->StaticText2(), Qt::LeftButton);

        QCOMPARE(m_opened, QList<QUrl>{productPage()});
        // Checks the path on its own, so this line holds whatever host the build uses.
        QCOMPARE(productPage().path(), QStringLiteral("/downloads/quorvantile/"));
        QCOMPARE(OpenInstance<Splash>(), splash);
        QVERIFY(splash->isVisible());
    }

    void pointingHandOverPictures_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::newRow("tip") << "PPbutton";
        QTest::newRow("payment") << "PPbutton1";
    }

    void pointingHandOverPictures()
    {
        QFETCH(QString, picture);
        TestApp app;
        Splash *splash = shownSplash();
        QVERIFY(splash);
        DesktopCanvas *canvas = splash->control<DesktopCanvas>(picture);
        // Before any hover no cursor is set on the picture, so the later check proves the cursor
        // comes from hovering.
        QVERIFY(!canvas->testAttribute(Qt::WA_SetCursor));

        // Moving onto another control first makes the next move an entry into the picture rather
        // than a start inside it.
        QTest::mouseMove(splash->StaticText1());
        QTest::mouseMove(canvas, QPoint(100, 30));

        // Polls, since the cursor is set through events that may arrive after the move.
        QTRY_VERIFY(canvas->testAttribute(Qt::WA_SetCursor));
        QCOMPARE(canvas->cursor().shape(), Qt::PointingHandCursor);
    }

    // The expected link colour differs between the light and the dark palette.
    void linkColour_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("light") << false << QColor(0, 0, 255);
        QTest::newRow("dark") << true << QColor(0, 178, 238);
    }

    void linkColour()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, colour);

        // Set before TestApp so that the window is built under this palette.
        if (dark)
            QApplication::setPalette(darkPalette());
        QCOMPARE(Desktop::IsDarkMode(), dark);
        TestApp app;
        Splash *splash = shownSplash();
        QVERIFY(splash);
        QCOMPARE(splash->StaticText2()->textColor(), colour);

        // Switching the appearance while the window is open changes nothing.
        QApplication::setPalette(dark ? m_lightPalette : darkPalette());
        // Delivers the palette change events before the colour is checked again.
        QCoreApplication::processEvents();
        QCOMPARE(splash->StaticText2()->textColor(), colour);
    }

    void closeButtonClosesTheWindow()
    {
        TestApp app;
        Splash *splash = shownSplash();
        QVERIFY(splash);
        // QPointer turns null once the window is deleted, which lets the test see the deletion
        // itself and not only that the window was closed.
        QPointer<Splash> guard(splash);

        QTest::mouseClick(splash->PushButton1(), Qt::LeftButton);

        QVERIFY(!OpenInstance<Splash>());
        // Polls because deletion may happen later, through the event loop.
        QTRY_VERIFY(guard.isNull());
    }

    // About while the window is open (shown at start-up without waiting) gets
    // that same window, now modal; after Close, About builds a new one.
    void aboutReusesTheOpenWindow()
    {
        TestApp app;
        Splash *first = shownSplash();
        QVERIFY(first);
        // A new window has no such property, so property("marker") comes back invalid there; that
        // is how the second About is told apart from the first window.
        first->setProperty("marker", true);

        Splash *seen = nullptr;
        bool wasModal = false;
        // _About_Action does not return until the window is closed, as this test relies on. The
        // checks therefore run from a zero-delay timer that fires while it waits, and the click on
        // Close is what lets it return.
        QTimer::singleShot(0, this, [&] {
            seen = OpenInstance<Splash>();
            wasModal = seen && seen->isModal() && seen->isVisible();
            if (seen)
                seen->PushButton1()->click();
        });
        app->_About_Action();
        QCOMPARE(seen, first);
        QVERIFY(wasModal);
        QVERIFY(!OpenInstance<Splash>());

        // The next About builds a new window with the rule applied to the current flag.
        app->hasDonated = 1;
        bool isNew = false;
        bool donateShown = false;
        QTimer::singleShot(0, this, [&] {
            Splash *second = OpenInstance<Splash>();
            // isNew stays false if the open window still carries the first window's marker.
            isNew = second && !second->property("marker").isValid();
            // With the flag now 1, the new window shows "Donate..." and hides the pictures.
            donateShown = second && second->btnDonate()->isVisible() && !second->PPbutton()->isVisible();
            if (second)
                second->Close();
        });
        app->_About_Action();
        QVERIFY(isNew);
        QVERIFY(donateShown);
        QVERIFY(!OpenInstance<Splash>());
    }
};

// QTEST_MAIN creates the application object and runs every private slot in order. The .moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
