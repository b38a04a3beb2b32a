/*
 * Checks parsePresetListing, which appends preset names from a text listing to a QStringList. It
 * is checked against fixed cases and against parsedLineByLine, a rule-by-rule reference kept here.
 * Lines indented by exactly four characters name presets and deeper lines are descriptions. A line
 * ending in / after the first name adds an empty entry as a group break. Repeats in any letter
 * case are dropped, and the shipped listing is compared with what the installed tool prints.
 */
#include "app/PresetListing.h"
#include "platform/Text.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

namespace {
// The listing's rules read step by step, each name searched for in the whole
// list: the result the one-pass parser must keep, on any input.
QStringList parsedLineByLine(const QString &listing)
{
    // Splitting on line feeds serves both LF and CRLF text, since the trims below remove the CR
    // left at each piece's end. Only when no line feed splits the text is it read as CR-only.
    QStringList pieces = Text::split(listing, QStringLiteral("\n"));
    if (pieces.size() < 2)
        pieces = Text::split(listing, QString(Text::CR));
    QStringList presets;
    bool added = false;
    for (const QString &piece : std::as_const(pieces)) {
        // A break counts only once a name has been added, so leading lines such as "General/" give
        // nothing. The test comes before the indent test, so a description or a tab-indented line
        // ending in / also breaks. Breaks are appended even when one just came before.
        if (Text::right(Text::trim(piece), 1) == QLatin1String("/") && added) {
            presets.append(QString());
            continue;
        }
        // Exactly four leading blanks mark a name: eight blanks are a description, and a tab or
        // three blanks is no name at all.
        if (Text::left(piece, 5) == QLatin1String("     ") || Text::left(piece, 4) != QLatin1String("    "))
            continue;
        const QString name = Text::trim(piece);
        // This search must ignore letter case, as the case rows demand. Because a break adds "", a
        // later all-blank line finds that entry and adds nothing.
        if (Text::indexOf(presets, name) >= 0)
            continue;
        presets.append(name);
        added = true;
    }
    return presets;
}
} // namespace

class TestPresetListing : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("presets");
        QTest::newRow("empty") << "" << QStringList{};
        // General/ precedes any name and adds nothing, and d1 and d2 are descriptions. Fast and
        // Slow share a group, so no break falls between them. Web/ and Devices/ each add one "",
        // and then Phone follows.
        QTest::newRow("worked example")
            << "General/\n    Fast\n        d1\n        d2\n    Slow\n        d1\n        d2\nWeb/\nDevices/\n    Phone\n"
            << QStringList{"Fast", "Slow", "", "", "Phone"};
        QTest::newRow("groups before the first preset")
            << "A/\nB/\n  C/\n    Fast\n" << QStringList{"Fast"};
        QTest::newRow("trailing group") << "    Fast\nEnd/\n" << QStringList{"Fast", ""};
        QTest::newRow("description ending in / after a preset")
            << "     early/\n    Fast\n     late/\n" << QStringList{"Fast", ""};
        // Before any name, "    Odd/" is a plain four-blank line and keeps its slash; after Fast
        // the same shape is a break.
        QTest::newRow("preset ending in / before and after the first preset")
            << "    Odd/\n    Fast\n    Odd again/\n" << QStringList{"Odd/", "Fast", ""};
        QTest::newRow("duplicates across groups")
            << "G/\n    Fast\nH/\n    Fast\n    Slow\n" << QStringList{"Fast", "", "Slow"};
        // The second Fast adds nothing, yet H/ and I/ each still add a break, giving two empty
        // entries in a row.
        QTest::newRow("group of repeats still breaks")
            << "G/\n    Fast\nH/\n    Fast\nI/\n    Slow\n" << QStringList{"Fast", "", "", "Slow"};
        QTest::newRow("letter case makes no new name")
            << "    Fast\n    FAST\n" << QStringList{"Fast"};
        // Both blank lines trim to "", so the second is a repeat of the first.
        QTest::newRow("four blanks give one empty name")
            << "    \n    Fast\n    \t\n" << QStringList{"", "Fast"};
        QTest::newRow("empty name after a group break is skipped")
            << "    Fast\nG/\n    \n    Slow\n" << QStringList{"Fast", "", "Slow"};
        QTest::newRow("tab or fewer blanks are ignored")
            << "\tTab\n   Three\n    Fast\n" << QStringList{"Fast"};
        QTest::newRow("tab-indented group after a preset")
            << "    Fast\n\tG/\n    Slow\n" << QStringList{"Fast", "", "Slow"};
        // With no line feed the text is split on CR alone; G/ precedes any name, so no break
        // appears.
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
        // The parser appends to the list it is given rather than returning one; here that list
        // starts empty.
        parsePresetListing(listing, parsed);
        QCOMPARE(parsed, presets);
    }

    // Names that only letter case tells apart, by the program's one comparison,
    // including letters whose folding is not plain lower case.
    void sameResultAsTheRules_data()
    {
        QTest::addColumn<QString>("listing");
        QTest::addColumn<QStringList>("presets");
        // FAST and fast repeat Fast, and "Fast 1080P" repeats "fAsT 1080p"; the first spelling met
        // is the one kept, and H/ leaves a trailing break.
        QTest::newRow("case variants")
            << "G/\n    Fast\n    FAST\n    fAsT 1080p\nH/\n    fast\n    Fast 1080P\n"
            << QStringList{"Fast", "fAsT 1080p", ""};
        QTest::newRow("long s and Kelvin sign fold to s and k")
            << QString::fromUtf8("    Fast\n    Fa\u017Ft\n    \u212Aids\n    kids\n    KIDS\n")
            << QStringList{"Fast", QString::fromUtf8("\u212Aids")};
        QTest::newRow("sigmas")
            << QString::fromUtf8("    \u03A3\u03A3\n    \u03C3\u03C2\n    \u03C2\u03C3\n")
            << QStringList{QString::fromUtf8("\u03A3\u03A3")};
        // ß and capital ẞ count as one letter, but ß is never matched with ss, so the comparison
        // goes one character at a time with no expansion.
        QTest::newRow("sharp s is not ss")
            << QString::fromUtf8("    Stra\u00DFe\n    STRASSE\n    stra\u1E9Ee\n")
            << QStringList{QString::fromUtf8("Stra\u00DFe"), "STRASSE"};
        QTest::newRow("separators around repeats")
            << "A/\n    One\nB/\nC/\n    ONE\nD/\n    one\n    Two\nE/\n"
            << QStringList{"One", "", "", "", "Two", ""};
        QTest::newRow("empty names and separators")
            << "    \n    \t\n    X\nG/\n    \n    \r\n" << QStringList{"", "X", ""};
        QTest::newRow("carriage return line feeds with case variants")
            << "G/\r\n    Fast\r\n    FAST\r\nH/\r\n    Slow\r\n" << QStringList{"Fast", "", "Slow"};
    }

    void sameResultAsTheRules()
    {
        QFETCH(QString, listing);
        QFETCH(QStringList, presets);
        // The reference is checked as well, so each row shows that the rules and the parser agree,
        // not only that the parser meets the list.
        QCOMPARE(parsedLineByLine(listing), presets);
        QStringList parsed;
        parsePresetListing(listing, parsed);
        QCOMPARE(parsed, presets);
    }

    // A generated listing full of repeats in other letter cases, groups and descriptions.
    void sameResultAsTheRulesOnAMixedListing()
    {
        // A fixed seed makes the listing the same on every run, so a failure can be repeated.
        QRandomGenerator random(20261214);
        const QStringList stems = {QStringLiteral("Fast"), QStringLiteral("Straße"), QStringLiteral("Σίσυφος"),
                                   QStringLiteral("Kelvin"), QStringLiteral("Ünïcode"), QStringLiteral("ﬁle")};
        QString listing;
        for (int line = 0; line < 3000; ++line) {
            // Kind 0 (one in ten) writes a group line, 1 a description and the rest presets. Six
            // stems with numbers up to 399 give many repeats across groups, often in another
            // letter case.
            const int kind = random.bounded(10);
            QString name = stems.at(random.bounded(stems.size())) + QString::number(random.bounded(400));
            if (random.bounded(2))
                name = name.toUpper();
            else if (random.bounded(2))
                name = name.toLower();
            if (kind == 0)
                listing += name + QStringLiteral("/\n");
            else if (kind == 1)
                listing += QStringLiteral("        ") + name + QStringLiteral("\n");
            else
                listing += QStringLiteral("    ") + name + QStringLiteral("\n");
        }
        const QStringList expected = parsedLineByLine(listing);
        // Guards the generator: at least 500 entries and 100 breaks, so the comparison covers
        // names and breaks in quantity.
        QVERIFY(expected.size() > 500 && expected.count(QString()) > 100);
        QStringList parsed;
        parsePresetListing(listing, parsed);
        QCOMPARE(parsed, expected);
    }

    void appendsToWhatIsThere()
    {
        // The list already holds Kept, so the parser's repeat search must also cover entries it
        // did not add.
        QStringList parsed{"Kept"};
        parsePresetListing(QStringLiteral("    Kept\n    New\n"), parsed);
        QCOMPARE(parsed, (QStringList{"Kept", "New"}));
        // What the list held counts as already there, in any letter case.
        parsePresetListing(QStringLiteral("    KEPT\n    new\n    Third\n"), parsed);
        QCOMPARE(parsed, (QStringList{"Kept", "New", "Third"}));
    }

    // The shipped listing names only presets the installed tool knows.
    void shippedListingMatchesTheTool()
    {
        QFile file(QStringLiteral(QVT_SOURCE_DIR "/resources/defaultpresets.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QStringList shipped;
        parsePresetListing(QString::fromUtf8(file.readAll()), shipped);
        QVERIFY(shipped.size() > 50);
        // An empty first entry would put a break or a blank name ahead of every preset.
        QVERIFY(!shipped.first().isEmpty());
        QVERIFY(shipped.contains(QStringLiteral("Very Fast 480p30")));

        QProcess tool;
        tool.start(QStringLiteral(QVT_HANDBRAKECLI), {QStringLiteral("--preset-list")});
        // The list is read from standard error after the tool ends; the wait is capped at 60
        // seconds.
        QVERIFY(tool.waitForFinished(60000));
        QStringList known;
        for (const QString &line : QString::fromUtf8(tool.readAllStandardError()).split(u'\n')) {
            // Same four-blank rule as the parser but with no case folding, and contains() below
            // compares exactly, so a shipped name must match the tool's spelling. Empty entries
            // are breaks and are skipped.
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
