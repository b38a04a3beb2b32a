/*
 * Builds the main window, Window1, through a TestApp in each test and checks its layout, texts,
 * states, icon and toolbar. The layout tests pin the designed 609 x 690 content area; at the
 * smallest size, 609 x 450, the file list shrinks and the settings box keeps its distance from the
 * bottom. In a larger window the file list and ProcInfo widen while the box moves down. Toolbar
 * tests find actions by object name and check their order, that hovering shows no tooltip, and
 * what triggering them does to app->theFiles and the file list.
 */
#include "support/TestApp.h"

#include "app/Startup.h"

#include "windows/Toolbar1.h"
#include "windows/Window1.h"

#include <QAction>
#include <QMenuBar>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // The main window after a start, or nullptr; callers verify it.
    static Window1 *startedWindow(TestApp &app)
    {
        app.start();
        // start must run first, so that there is an open window to find.
        return OpenInstance<Window1>();
    }

private slots:
    // The icon, name and file types, set up as the program does before its application object.
    void initTestCase()
    {
        // Run once for every test, each of which then makes its own TestApp.
        Startup::InitApplication();
    }

    void controlsAtDesignSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        // Window coordinates of the content area at 609 x 690.
        QTest::newRow("ProcInfo") << "ProcInfo" << QRect(151, 413, 306, 20);
        // GroupBox1 spans 445 to 670, leaving 20 pixels below it at height 690.
        QTest::newRow("GroupBox1") << "GroupBox1" << QRect(20, 445, 569, 225);
        QTest::newRow("PopupMenuPreset") << "PopupMenuPreset" << QRect(243, 461, 185, 20);
        QTest::newRow("StaticText18") << "StaticText18" << QRect(40, 555, 191, 20);
        QTest::newRow("StaticText181") << "StaticText181" << QRect(40, 461, 191, 20);
        QTest::newRow("StaticText1811") << "StaticText1811" << QRect(40, 493, 191, 20);
        QTest::newRow("PushButton1") << "PushButton1" << QRect(244, 555, 184, 20);
        QTest::newRow("TextAreaOutput") << "TextAreaOutput" << QRect(243, 619, 326, 39);
        QTest::newRow("StaticText1812") << "StaticText1812" << QRect(40, 587, 192, 20);
        QTest::newRow("cbSaveInSource") << "cbSaveInSource" << QRect(242, 587, 327, 20);
        QTest::newRow("cbCrop") << "cbCrop" << QRect(243, 525, 326, 18);
        QTest::newRow("PopupMenuEXT") << "PopupMenuEXT" << QRect(243, 495, 124, 20);
        // FileList keeps 20-pixel margins: 20 + 569 + 20 = 609.
        QTest::newRow("FileList") << "FileList" << QRect(20, 20, 569, 381);
    }

    void controlsAtDesignSize()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        QCOMPARE(main->Width(), 609);
        QCOMPARE(main->Height(), 690);
        QWidget *control = main->control<QWidget>(name);
        QVERIFY(control);
        // Positions are measured from the content area, so the menu bar and toolbar do not shift
        // them.
        const QRect inContent(control->mapTo(main->content(), QPoint(0, 0)), control->size());
        QCOMPARE(inContent, geometry);
    }

    void smallestSizeKeepsTheLockedDistances()
    {
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        // A request for 100 x 100 ends at the minimum of 609 x 450.
        main->setContentSize(100, 100);
        QCOMPARE(main->Width(), 609);
        QCOMPARE(main->Height(), 450);
        // Height 141 = 450 - 20 - 289, keeping the design's 289 pixels below the list: 690 - 20 -
        // 381 = 289.
        QCOMPARE(main->FileList()->geometry(), QRect(20, 20, 569, 141));
        // ProcInfo keeps the design's 257 pixels below it: 690 - 257 - 20 = 413.
        QCOMPARE(main->ProcInfo()->geometry(), QRect(151, 450 - 257 - 20, 306, 20));
        // The box keeps 20 pixels below it, so its top is 450 - 245 = 205.
        QCOMPARE(main->GroupBox1()->geometry(), QRect(20, 450 - 20 - 225, 569, 225));
        // The settings keep their place inside the box.
        QCOMPARE(main->cbCrop()->geometry().topLeft(), QPoint(243 - 20, 525 - 445));
    }

    // The limits count the content area below the menu bar and the toolbar.
    void windowLimitsLeaveTheDesignedContentArea()
    {
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        QVERIFY(main->Toolbar11()->isVisible());
        // The space the window adds around the content area, which the limits below add to the
        // content sizes.
        const QSize chrome = main->size() - main->content()->size();
        QVERIFY(chrome.height() >= main->menuBar()->height() + main->Toolbar11()->height());
        QCOMPARE(main->minimumSize(), QSize(609, 450) + chrome);
        QCOMPARE(main->maximumSize(), QSize(32000, 32000) + chrome);

        // Made as small as the window allows, the whole settings box still shows.
        main->resize(main->minimumSize());
        // QTRY_COMPARE waits until the resize has reached the content area.
        QTRY_COMPARE(main->content()->size(), QSize(609, 450));
        QCOMPARE(main->FileList()->height(), 141);
        const QRect box = main->GroupBox1()->geometry();
        // bottom() is the last pixel row, so bottom() + 1 is the edge at 430, 20 above the
        // content's bottom.
        QCOMPARE(box.bottom() + 1, 450 - 20);
        QVERIFY(main->content()->rect().contains(box));
    }

    void largerWindowStretchesListAndBox()
    {
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        main->setContentSize(900, 800);
        QCOMPARE(main->Width(), 900);
        QCOMPARE(main->Height(), 800);
        // At 900 x 800 the list keeps 20-pixel side margins and 289 pixels below it: 800 - 20 -
        // 289 = 491.
        QCOMPARE(main->FileList()->geometry(), QRect(20, 20, 900 - 40, 800 - 20 - 289));
        // ProcInfo widens, keeping 151 on the left and the design's 152 on the right: 609 - 151 -
        // 306 = 152.
        QCOMPARE(main->ProcInfo()->geometry(), QRect(151, 800 - 257 - 20, 900 - 151 - 152, 20));
        // The box widens to 860 but keeps its height of 225 and sits 245 above the bottom.
        QCOMPARE(main->GroupBox1()->geometry(), QRect(20, 800 - 245, 860, 225));
    }

    void designedTextsAndStates()
    {
        TestApp app;
        // The extensions are set before the window is first fetched, which here comes from
        // ImplicitInstance rather than startedWindow.
        app->theExtensions = {QStringLiteral(".m4v")};
        Window1 *main = Window1::ImplicitInstance();
        QCOMPARE(main->StaticText18()->text(), QStringLiteral("Save into"));
        QCOMPARE(main->StaticText181()->text(), QStringLiteral("Choose a preset"));
        QCOMPARE(main->StaticText1811()->text(), QStringLiteral("Convert movies to"));
        QCOMPARE(main->StaticText1812()->text(), QStringLiteral("or"));
        QCOMPARE(main->PushButton1()->text(), QStringLiteral("Select Folder..."));
        QCOMPARE(main->cbSaveInSource()->text(), QStringLiteral("Save in source folder"));
        QCOMPARE(main->cbCrop()->text(), QStringLiteral("Auto-crop"));
        QVERIFY(!main->cbSaveInSource()->Value());
        QVERIFY(!main->cbCrop()->Value());
        QCOMPARE(main->TextAreaOutput()->text(), QString());
        // ProcInfo is dark red and italic, while the output area is grey and starts empty.
        QCOMPARE(main->ProcInfo()->textColor(), QColor(126, 1, 0));
        QCOMPARE(main->TextAreaOutput()->textColor(), QColor(102, 102, 102));
        QVERIFY(main->ProcInfo()->font().italic());
        QCOMPARE(main->FileList()->selectionMode(), QAbstractItemView::ExtendedSelection);
    }

    void windowIconIsTheApplicationIcon()
    {
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        const QIcon icon = main->windowIcon();
        QVERIFY(!icon.isNull());
        const QList<QSize> sizes = icon.availableSizes();
        // Each of the four square sizes must be in the icon.
        for (int side : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        // deviceIndependentSize removes the device pixel ratio, so the check holds on high-DPI
        // screens.
        QCOMPARE(icon.pixmap(QSize(48, 48)).deviceIndependentSize().toSize(), QSize(48, 48));
    }

    void toolbarItems()
    {
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        Toolbar1 *toolbar = main->Toolbar11();
        QCOMPARE(toolbar->tbProcess->objectName(), QStringLiteral("tbProcess"));
        QCOMPARE(toolbar->tbProcess->text(), QStringLiteral("Process"));
        QVERIFY(!toolbar->tbProcess->icon().isNull());
        QCOMPARE(toolbar->tbStartOver->objectName(), QStringLiteral("tbStartOver"));
        QCOMPARE(toolbar->tbStartOver->text(), QStringLiteral("Start over"));
        QVERIFY(!toolbar->tbStartOver->icon().isNull());
        QCOMPARE(toolbar->ToolItem2->objectName(), QStringLiteral("ToolItem2"));
        // The toolbar's action list gives its order: Process, Start over, then ToolItem2.
        const QList<QAction *> order = toolbar->actions();
        QCOMPARE(order.indexOf(toolbar->tbProcess), 0);
        QCOMPARE(order.indexOf(toolbar->tbStartOver), 1);
        QCOMPARE(order.indexOf(toolbar->ToolItem2), 2);
    }

    // Hovering a toolbar item shows no tooltip, not even its caption.
    void toolbarItemsHaveNoTooltip_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("Process") << "tbProcess";
        QTest::newRow("Start over") << "tbStartOver";
    }

    void toolbarItemsHaveNoTooltip()
    {
        QFETCH(QString, item);
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        Toolbar1 *toolbar = main->Toolbar11();
        QAction *action = toolbar->findChild<QAction *>(item);
        QVERIFY(action);
        QWidget *button = toolbar->widgetForAction(action);
        QVERIFY(button && button->isVisible());
        // Clears any tooltip left from earlier, so the check starts with none showing.
        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());

        const QPoint inside = button->rect().center();
        // A ToolTip help event at the button's centre, the event Qt sends when the pointer rests
        // there.
        QHelpEvent hover(QEvent::ToolTip, inside, button->mapToGlobal(inside));
        QCoreApplication::sendEvent(button, &hover);
        QVERIFY(!QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString());

        // The same kind of event does show a tooltip where one is set.
        main->PushButton1()->setToolTip(QStringLiteral("probe"));
        // The same path does raise a tooltip on a control with one set, so the empty result above
        // is not down to the way the event is sent.
        QHelpEvent other(QEvent::ToolTip, QPoint(2, 2), main->PushButton1()->mapToGlobal(QPoint(2, 2)));
        QCoreApplication::sendEvent(main->PushButton1(), &other);
        QVERIFY(QToolTip::isVisible());
        QToolTip::hideText();
    }

    void toolbarItemsReachTheHandler()
    {
        TestApp app;
        Window1 *main = startedWindow(app);
        QVERIFY(main);
        // One entry in theFiles, then shown in the list.
        app->theFiles = {QStringLiteral("/a.mp4~~~/~~~/a.mp4")};
        main->ShowFileList(QStringLiteral("S"));

        // ToolItem2 leaves the single file in place.
        main->Toolbar11()->ToolItem2->trigger();
        QCOMPARE(app->theFiles.size(), 1);

        // Start over empties theFiles and leaves the list with only its placeholder row.
        main->Toolbar11()->tbStartOver->trigger();
        QVERIFY(app->theFiles.isEmpty());
        QCOMPARE(main->FileList()->rowTexts(), QStringList{QStringLiteral("Drag movies onto this window...")});
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
