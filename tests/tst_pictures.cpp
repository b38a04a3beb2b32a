/*
 * Checks that the picture accessors load each picture once and then hand back the same object, and
 * checks the rule for which resources folder beside the executable is used. Each accessor row
 * gives a function pointer, the file stem of its PNGs and the expected base size. The test loads
 * the picture, checks its size and its three icon scales, then deletes the files and expects the
 * same pointer again. A missing picture is not remembered, so a later call finds the files once
 * they are back. The folder rows plant files in one, both or neither folder and compare the path
 * the resource lookup reports.
 */
#include "support/TestApp.h"

#include "app/Pictures.h"
#include "platform/StandardFolders.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Accessor = const Picture *(*)();
// Registered so that a plain function pointer can travel through a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(Accessor)

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void accessors_data()
    {
        QTest::addColumn<Accessor>("accessor");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        // The size column is the base size; the icon's largest image is expected at three times
        // it.
        QTest::newRow("build1") << Accessor(&Pictures::build1) << "build1" << QSize(32, 32);
        QTest::newRow("reload") << Accessor(&Pictures::reload) << "reload" << QSize(32, 32);
        QTest::newRow("telly_64") << Accessor(&Pictures::telly_64) << "telly_64" << QSize(64, 64);
        QTest::newRow("telly_128") << Accessor(&Pictures::telly_128) << "telly_128" << QSize(128, 128);
        QTest::newRow("paypaldonateen") << Accessor(&Pictures::paypaldonateen) << "paypaldonateen" << QSize(259, 62);
        QTest::newRow("buymesomething") << Accessor(&Pictures::buymesomething) << "buymesomething" << QSize(259, 62);
    }

    // Loaded once with its three scales; afterwards no file is read.
    void accessors()
    {
        QFETCH(Accessor, accessor);
        QFETCH(QString, name);
        QFETCH(QSize, size);
        TestApp app;
        const Picture *first = accessor();
        QVERIFY(first);
        QCOMPARE(first->size, size);
        QCOMPARE(first->icon.availableSizes().size(), 3);
        // For example, a 32 by 32 base needs a 96 by 96 image among the icon's three sizes.
        QVERIFY(first->icon.availableSizes().contains(size * 3));

        // Deleting all three scale files shows the second call returns the stored Picture without
        // reading the disk again; a failed remove means the stem and suffixes do not match the
        // files present.
        for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral("@2x.png"), QStringLiteral("@3x.png")})
            QVERIFY(QFile::remove(app.resourcesDir() + u'/' + name + suffix));
        QCOMPARE(accessor(), first);
    }

    void missingPictureIsTriedAgain()
    {
        TestApp app;
        const QString dir = app.resourcesDir();
        // Renaming instead of deleting lets the same files be put back later in the test.
        for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral("@2x.png"), QStringLiteral("@3x.png")})
            QVERIFY(QFile::rename(dir + QStringLiteral("/reload") + suffix, dir + QStringLiteral("/hidden") + suffix));
        QVERIFY(!Pictures::reload());
        QVERIFY(!Pictures::reload());
        for (const QString &suffix : {QStringLiteral(".png"), QStringLiteral("@2x.png"), QStringLiteral("@3x.png")})
            QVERIFY(QFile::rename(dir + QStringLiteral("/hidden") + suffix, dir + QStringLiteral("/reload") + suffix));
        // Once the files are back, the lookup succeeds, so the two misses above were not stored as
        // a null result.
        const Picture *loaded = Pictures::reload();
        QVERIFY(loaded);
        // The next call must then return that same pointer.
        QCOMPARE(Pictures::reload(), loaded);
    }

    // Beside the executable "<name> Resources" wins over "Resources", even for a file only the latter holds.
    void resourcesFolderRule_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<bool>("namedFolder");
        QTest::addColumn<bool>("plainFolder");
        QTest::addColumn<QString>("expectedFolder");
        QTest::newRow("both") << "quorvantile" << true << true << "quorvantile Resources";
        QTest::newRow("named only") << "quorvantile" << true << false << "quorvantile Resources";
        QTest::newRow("plain only") << "quorvantile" << false << true << "Resources";
        QTest::newRow("none") << "quorvantile" << false << false << "";
        QTest::newRow("exe suffix removed") << "Quorvantile.exe" << true << true << "Quorvantile Resources";
    }

    void resourcesFolderRule()
    {
        QFETCH(QString, executable);
        QFETCH(bool, namedFolder);
        QFETCH(bool, plainFolder);
        QFETCH(QString, expectedFolder);
        // Resources::None leaves the choice of which folders exist to this test's rows.
        TestApp app(TestApp::Resources::None);
        const QDir program(app.programDir());
        // Only a trailing .exe is dropped, so "X.exe" looks for "X Resources" and a plain "X" does
        // too.
        const QString baseName = executable.endsWith(QLatin1String(".exe")) ? executable.chopped(4) : executable;
        if (namedFolder)
            writeFile(program.filePath(baseName + QStringLiteral(" Resources/only-named.txt")), "named");
        if (plainFolder)
            writeFile(program.filePath(QStringLiteral("Resources/only-plain.txt")), "plain");
        // The executable is never created by the test; only its path is used.
        app->setExecutableFileForTesting(program.filePath(executable));

        // Asks for the file that only the plain folder holds, so when the named folder exists it
        // still wins and the listing points at a file that is not there.
        const auto listing = SpecialFolder::GetResource(QStringLiteral("only-plain.txt"));
        if (expectedFolder.isEmpty()) {
            QVERIFY(!listing);
            return;
        }
        QVERIFY(listing);
        QCOMPARE(listing->NativePath(), program.filePath(expectedFolder + QStringLiteral("/only-plain.txt")));
        // Exists is true only when the plain folder was picked, since only that folder holds the
        // file.
        QCOMPARE(listing->Exists(), expectedFolder == QLatin1String("Resources"));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
