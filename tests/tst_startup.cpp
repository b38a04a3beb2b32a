#include "support/TestApp.h"

#include "windows/Window1.h"

#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void opensMainWindow()
    {
        TestApp app;
        app.start();
        Window1 *main = OpenInstance<Window1>();
        QVERIFY(main);
        QVERIFY(main->isVisible());
        QCOMPARE(main->windowTitle(), QStringLiteral("quorvantile"));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
