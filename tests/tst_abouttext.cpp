/*
 * Checks the text built by AboutText::assemble. It has two variable first lines naming the system
 * and the tool path, a blank line, the version history newest first, and a fixed closing block
 * ending in one extra line end. Lines are split on Text::CR alone. expectedHistory holds each
 * entry's version, date, whether a blank line follows the date, and the prefix kind of each item,
 * which kindOf reads from a line. structure walks the text with a cursor, so any added, dropped or
 * reordered line fails at its own place.
 */
#include "about/AboutText.h"
#include "platform/Text.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// Order matters. kindOf takes the first prefix that matches, and every "- X: " prefix also starts
// with the bare "- ", so the bare one must come last.
const QStringList Prefixes = {
    QStringLiteral("- Fixed: "), QStringLiteral("- Added: "), QStringLiteral("- Changed: "),
    QStringLiteral("- macOS: "), QStringLiteral("Fix: "),     QStringLiteral("Update: "),
    QStringLiteral("Bug fix: "), QStringLiteral("New: "),     QStringLiteral("- "),
};

// The kind of an item line: its prefix, or "plain" for a sentence without one.
QString kindOf(const QString &line)
{
    for (const QString &prefix : Prefixes) {
        if (line.startsWith(prefix))
            return prefix;
    }
    // Any line matching no prefix gives "plain", an empty line included. That is why structure
    // also checks that each item is non-empty.
    return QStringLiteral("plain");
}

// One expected history entry. gap means a blank line sits between the date line and the items.
// kinds holds one prefix kind per item line, in order.
struct Entry
{
    QString version;
    QString date;
    bool gap;
    QStringList kinds;
};

// Repeats kind count times: times(3, fixed) gives three "- Fixed: " entries, and a count of zero
// gives an empty list.
QStringList times(int count, const QString &kind)
{
    QStringList kinds;
    for (int i = 0; i < count; ++i)
        kinds.append(kind);
    return kinds;
}

// Built once, on the first call, as a function-local static, newest entry first.
const QList<Entry> &expectedHistory()
{
    const QString fixed = QStringLiteral("- Fixed: ");
    const QString added = QStringLiteral("- Added: ");
    const QString changed = QStringLiteral("- Changed: ");
    const QString dash = QStringLiteral("- ");
    const QString plain = QStringLiteral("plain");
    // Only the four newest entries have a blank line after the date. Dates are compared as exact
    // text, letter case included.
    static const QList<Entry> entries = {
        {"v3.6", "(03-Oct-2025)", true, times(2, fixed)},
        {"v3.5", "(27-Sep-2025)", true, {fixed}},
        {"v3.4", "(26-Sep-2025)", true, QStringList{changed} + times(3, fixed) + times(4, added)},
        {"v3.3", "(23-Sep-2025)", true, times(3, added) + times(2, fixed) + QStringList{dash, changed}},
        {"v3.2", "(10-Sep-2025)", false, QStringList{QStringLiteral("- macOS: ")} + times(3, dash)},
        {"v3.1", "(09-Jul-2025)", false, times(2, dash)},
        {"v3.0", "(22-May-2024)", false, times(2, dash)},
        {"v2.9", "(19-May-2023)", false, times(2, dash)},
        {"v2.8", "(04-Apr-2023)", false, {plain}},
        {"v2.7", "(11-Jan-2023)", false, times(3, plain)},
        {"v2.6", "(02-May-2022)", false, QStringList{QStringLiteral("Fix: ")} + times(3, QStringLiteral("Update: "))},
        {"v2.5", "(30-Nov-2021)", false, {QStringLiteral("Bug fix: ")}},
        {"v2.4", "(14-may-2021)", false, {plain}},
        {"v2.3", "(03-may-2021)", false, times(2, plain)},
        {"v2.2", "(29-apr-2021)", false, times(4, plain)},
        {"v2.1", "(09-dec-2019)", false, {plain}},
        {"v2.0", "(09-apr-2019)", false, times(5, plain)},
        {"v1.9", "(18-feb-2019)", false, times(3, plain)},
        {"v1.8", "(4-jun-2018)", false, times(2, plain)},
        {"v1.7", "(28-feb-2017)", false, times(2, plain)},
        {"v1.6", "(22-apr-2016)", false, times(2, plain)},
        {"v1.5", "(8-sep-2012)", false, {plain}},
        {"v1.4", "(7-sep-2012)", false, times(3, plain)},
        {"v1.3", "(13-sep-2011)", false, {QStringLiteral("New: ")}},
        {"v1.2", "(5-jul-2011)", false, {QStringLiteral("Bug fix: ")}},
        {"v1.1", "(27-jun-2011)", false, {plain}},
        {"v1.0", "(24-jun-2011)", false, {plain}},
    };
    return entries;
}

QStringList linesOf(const QString &text)
{
    // Splits on carriage return only. Text ending in a line end yields a final empty element,
    // which structure treats as what follows the last line.
    return text.split(Text::CR);
}
} // namespace

class TestAboutText : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the inputs and the exact first two lines expected. The empty rows show that
    // an empty part keeps its label and the space after the colon.
    void firstLines_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("osVersion");
        QTest::addColumn<QString>("toolPath");
        QTest::addColumn<QString>("systemLine");
        QTest::addColumn<QString>("toolLine");

        QTest::newRow("windows") << "Windows" << "Windows 11 Version 23H2" << R"(C:\Programs\Quorvantile\Resources\HandBrakeCLI.exe)"
                                 << "Windows version : Windows 11 Version 23H2"
                                 << R"(using : C:\Programs\Quorvantile\Resources\HandBrakeCLI.exe)";
        QTest::newRow("linux") << "Linux" << "Debian GNU/Linux 12 (bookworm)" << "/opt/quorvantile/Resources/HandBrakeCLI"
                               << "Linux version : Debian GNU/Linux 12 (bookworm)"
                               << "using : /opt/quorvantile/Resources/HandBrakeCLI";
        QTest::newRow("macos") << "macOS" << "macOS Sonoma (14.5)" << "/Applications/Quorvantile.app/HandBrakeCLI"
                               << "macOS version : macOS Sonoma (14.5)"
                               << "using : /Applications/Quorvantile.app/HandBrakeCLI";
        QTest::newRow("empty os text") << "Linux" << "" << "/tool" << "Linux version : " << "using : /tool";
        QTest::newRow("empty tool path") << "Linux" << "Debian" << "" << "Linux version : Debian" << "using : ";
        QTest::newRow("both empty") << "Windows" << "" << "" << "Windows version : " << "using : ";
    }

    void firstLines()
    {
        QFETCH(QString, family);
        QFETCH(QString, osVersion);
        QFETCH(QString, toolPath);
        QFETCH(QString, systemLine);
        QFETCH(QString, toolLine);

        const QStringList lines = linesOf(AboutText::assemble(osVersion, toolPath, family));
        QVERIFY(lines.size() > 4);
        QCOMPARE(lines.at(0), systemLine);
        QCOMPARE(lines.at(1), toolLine);
        QCOMPARE(lines.at(2), QString());
        QCOMPARE(lines.at(3), QStringLiteral("v3.6"));
    }

    // Which family is expected depends on the build platform. The last check shows that the
    // two-argument assemble puts systemFamily() in the first line.
    void systemFamilyOfThisBuild()
    {
#if defined(Q_OS_WIN)
        QCOMPARE(AboutText::systemFamily(), QStringLiteral("Windows"));
#elif defined(Q_OS_MACOS)
        QCOMPARE(AboutText::systemFamily(), QStringLiteral("macOS"));
#elif defined(Q_OS_LINUX)
        QCOMPARE(AboutText::systemFamily(), QStringLiteral("Linux"));
#endif
        QVERIFY(AboutText::assemble(QStringLiteral("x"), QStringLiteral("y"))
                    .startsWith(AboutText::systemFamily() + QStringLiteral(" version : x") + Text::CR));
    }

    void linesEndWithCarriageReturnAlone()
    {
        const QString text = AboutText::assemble(QStringLiteral("Debian GNU/Linux 12"), QStringLiteral("/usr/bin/HandBrakeCLI"),
                                                 QStringLiteral("Linux"));
        // QChar(10) is a line feed: lines must end in CR alone, never LF or CR LF.
        QVERIFY(!text.contains(QChar(10)));
        // No three CRs in a row means the text never has two blank lines one after the other.
        QVERIFY(!text.contains(QStringLiteral("\r\r\r")));
        // The contact line's line end, then one more.
        QVERIFY(text.endsWith(QStringLiteral("\r\r")));
        QVERIFY(!text.endsWith(QStringLiteral("\r\r\r")));
    }

    // Walks the whole text line by line: history, closing block, final empty line.
    void structure()
    {
        // Both variable parts are empty. The cursor starts at 3, past the two variable lines and
        // the blank line.
        const QStringList lines = linesOf(AboutText::assemble(QString(), QString(), QStringLiteral("Linux")));
        qsizetype at = 3;
        // Returns the line at the cursor and advances. Past the end it returns a marker text, so a
        // missing line fails with a readable value instead of an out-of-range access.
        const auto next = [&lines, &at]() { return at < lines.size() ? lines.at(at++) : QStringLiteral("<end of text>"); };

        const QList<Entry> &history = expectedHistory();
        QCOMPARE(history.size(), 27);
        for (qsizetype i = 0; i < history.size(); ++i) {
            const Entry &entry = history.at(i);
            QCOMPARE(next(), entry.version);
            QCOMPARE(next(), entry.date);
            // Only entries whose gap is set have a blank line between the date and the items.
            if (entry.gap)
                QCOMPARE(next(), QString());
            for (const QString &kind : entry.kinds) {
                const QString item = next();
                QVERIFY2(!item.isEmpty(), qPrintable(entry.version));
                QCOMPARE(kindOf(item), kind);
                // Each item needs more than three characters after its prefix. For "- Fixed: " (9
                // characters), the line must be longer than 12, so a bare prefix fails.
                QVERIFY2(item.size() > kind.size() + 3, qPrintable(item));
            }
            // One blank line separates entries, but none follows the oldest entry.
            if (i + 1 < history.size())
                QCOMPARE(next(), QString());
        }

        // The closing block follows the oldest entry's item directly.
        const QString nameLine = next();
        QVERIFY(!nameLine.isEmpty());
        QVERIFY(nameLine.contains(QStringLiteral("Quorvantile")));
        QVERIFY(!next().isEmpty()); // purposes heading
        // Three purpose lines, each "- " followed by more than one character.
        for (int i = 0; i < 3; ++i) {
            const QString purpose = next();
            QVERIFY2(purpose.startsWith(QStringLiteral("- ")) && purpose.size() > 3, qPrintable(purpose));
        }
        for (int i = 1; i <= 3; ++i)
            QVERIFY(next().startsWith(QStringLiteral("Note %1: ").arg(i)));
        QVERIFY(next().startsWith(QStringLiteral("Some advice: ")));
        // The separator stands alone: once in the whole text, between the advice and the copyright.
        QCOMPARE(next(), QString(37, QLatin1Char('-')));
        // The count covers the whole text, so a separator line anywhere else would fail too.
        QCOMPARE(lines.count(QString(37, QLatin1Char('-'))), 1);
        const QString copyright = next();
        QVERIFY2(copyright.contains(QRegularExpression(QStringLiteral("^Copyright .*\\b20\\d\\d\\b"))), qPrintable(copyright));
        for (int i = 0; i < 3; ++i) // icon credit, disclaimer, contact
            QVERIFY(!next().isEmpty());
        // at - 1 is the contact line, the one just read by the loop's last next().
        QVERIFY(lines.at(at - 1).contains(QStringLiteral("@quorvantile.example")));
        QCOMPARE(next(), QString()); // the extra line end
        // The text ends in two CRs, which split into two empty elements. The first is the extra
        // line end read above; the cursor stops before the last.
        QCOMPARE(at, lines.size() - 1);
        QCOMPARE(lines.last(), QString()); // what follows the last line end
    }

    void variablePartsOnlyInTheirLines()
    {
        const QString a = AboutText::assemble(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("Linux"));
        const QString b = AboutText::assemble(QStringLiteral("other"), QStringLiteral("/x"), QStringLiteral("Linux"));
        QCOMPARE(linesOf(a).mid(2), linesOf(b).mid(2));
    }
};

// Runs the tests under a core application, with no GUI.
QTEST_GUILESS_MAIN(TestAboutText)
#include "tst_abouttext.moc"
