#include "app/PresetListing.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class TestPresetListing : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("presets");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("worked example")
            << "General/\n    Fast\n        d1\n        d2\n    Slow\n        d1\n        d2\nWeb/\nDevices/\n    Phone\n"
            << QStringList{"Fast", "Slow", "", "", "Phone"};
        QTest::newRow("groups before the first preset")
            << "A/\nB/\n  C/\n    Fast\n" << QStringList{"Fast"};
        QTest::newRow("trailing group") << "    Fast\nEnd/\n" << QStringList{"Fast", ""};
        QTest::newRow("description ending in / after a preset")
            << "     early/\n    Fast\n     late/\n" << QStringList{"Fast", ""};
        QTest::newRow("preset ending in / before and after the first preset")
            << "    Odd/\n    Fast\n    Odd again/\n" << QStringList{"Odd/", "Fast", ""};
        QTest::newRow("duplicates across groups")
            << "G/\n    Fast\nH/\n    Fast\n    Slow\n" << QStringList{"Fast", "", "Slow"};
        QTest::newRow("group of repeats still breaks")
            << "G/\n    Fast\nH/\n    Fast\nI/\n    Slow\n" << QStringList{"Fast", "", "", "Slow"};
        QTest::newRow("letter case makes no new name")
            << "    Fast\n    FAST\n" << QStringList{"Fast"};
        QTest::newRow("four blanks give one empty name")
            << "    \n    Fast\n    \t\n" << QStringList{"", "Fast"};
        QTest::newRow("empty name after a group break is skipped")
            << "    Fast\nG/\n    \n    Slow\n" << QStringList{"Fast", "", "Slow"};
        QTest::newRow("tab or fewer blanks are ignored")
            << "\tTab\n   Three\n    Fast\n" << QStringList{"Fast"};
        QTest::newRow("tab-indented group after a preset")
            << "    Fast\n\tG/\n    Slow\n" << QStringList{"Fast", "", "Slow"};
        QTest::newRow("carriage returns only")
            << "G/\r    Fast\r        about\r    Slow\r" << QStringList{"Fast", "Slow"};
        QTest::newRow("carriage return line feeds")
            << "G/\r\n    Fast\r\n        about\r\nH/\r\n    Slow\r\n" << QStringList{"Fast", "", "Slow"};
        QTest::newRow("single line without line end") << "    Fast" << QStringList{"Fast"};
        QTest::newRow("blanks inside a name stay") << "    Very Fast 480p30  \n" << QStringList{"Very Fast 480p30"};
    }

    void parse()
    {
        QFETCH(QString, listing);
        QFETCH(QStringList, presets);
        QStringList parsed;
        parsePresetListing(listing, parsed);
        QCOMPARE(parsed, presets);
    }

    void appendsToWhatIsThere()
    {
        QStringList parsed{"Kept"};
        parsePresetListing(QStringLiteral("    Kept\n    New\n"), parsed);
        QCOMPARE(parsed, (QStringList{"Kept", "New"}));
    }

    // The shipped listing names only presets the installed tool knows.
    void shippedListingMatchesTheTool()
    {
        QFile file(QStringLiteral(QVT_SOURCE_DIR "/resources/defaultpresets.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList shipped;
        parsePresetListing(QString::fromUtf8(file.readAll()), shipped);
        QVERIFY(shipped.size() > 50);
        QVERIFY(!shipped.first().isEmpty());
        QVERIFY(shipped.contains(QStringLiteral("Very Fast 480p30")));

        QProcess tool;
        tool.start(QStringLiteral(QVT_HANDBRAKECLI), {QStringLiteral("--preset-list")});
        QVERIFY(tool.waitForFinished(60000));
        QStringList known;
        for (const QString &line : QString::fromUtf8(tool.readAllStandardError()).split(u'\n')) {
            if (line.startsWith(QLatin1String("    ")) && !line.startsWith(QLatin1String("     ")))
                known.append(line.trimmed());
        }
        for (const QString &name : std::as_const(shipped)) {
            if (!name.isEmpty())
                QVERIFY2(known.contains(name), qPrintable(name));
        }
    }
};

QTEST_MAIN(TestPresetListing)
#include "tst_presetlisting.moc"
