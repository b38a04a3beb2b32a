/*
 * Data-driven tests of the Text helpers: val's reading of a leading number, truncation into a
 * 64-bit integer, case-insensitive search from a start position, and the substring, replace, trim,
 * split and sort helpers.
 */
#include "platform/Text.h"

#include <QTest>

#include <limits>

class TestText : public QObject
{
    Q_OBJECT

private slots:
    // val reads the longest leading number and ignores the rest. For "3.6.1 beta" it stops at the
    // second dot and gives 3.6, and a dangling "e" is dropped, so "2e" gives 2. Text with no
    // number gives 0, while results too large or too small become infinity or 0.
    void val_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("integer") << "3" << 3.0;
        QTest::newRow("decimal") << "3.7" << 3.7;
        QTest::newRow("decimal read as a number") << "3.10" << 3.1;
        QTest::newRow("trailing text") << "3.6.1 beta" << 3.6;
        QTest::newRow("leading blanks and tab") << " \t2.5" << 2.5;
        QTest::newRow("sign") << "-4" << -4.0;
        QTest::newRow("plus sign") << "+4" << 4.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        QTest::newRow("dangling exponent") << "2e" << 2.0;
        QTest::newRow("leading dot") << ".5" << 0.5;
        QTest::newRow("no number") << "v3" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("dot only") << "." << 0.0;
        QTest::newRow("overflow") << "1e999" << inf;
        QTest::newRow("negative overflow") << "-1e999" << -inf;
        QTest::newRow("underflow") << "1e-999" << 0.0;
        // The 1 comes 401 places after the point, far below the smallest double, so the result is
        // 0.
        QTest::newRow("long tiny fraction") << QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1") << 0.0;
        // Four hundred nines are just under 10^400, so even after e-5 the value is about 10^395,
        // beyond the double range, which gives infinity.
        QTest::newRow("long huge mantissa") << QString(400, u'9') + QStringLiteral("e-5") << inf;
        // Only digits, sign, point and exponent make a number: a word is 0.
        QTest::newRow("inf") << "inf" << 0.0;
        QTest::newRow("info") << "info" << 0.0;
        QTest::newRow("Infinity") << "Infinity" << 0.0;
        QTest::newRow("signed infinity") << "-Infinity" << 0.0;
        QTest::newRow("nan") << "nan" << 0.0;
        QTest::newRow("NaN with a sign") << "+NaN" << 0.0;
        // Reading stops at the "x", leaving only the "0".
        QTest::newRow("hexadecimal stops at x") << "0x1p3" << 0.0;
    }

    void val()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(Text::val(text), value);
    }

    // truncatesToInt64 cuts toward zero and reports whether the result fits a qint64. 2^63 is one
    // above the largest qint64 and does not fit, while -2^63 is exactly the smallest and does; NaN
    // and infinity never fit.
    void truncation_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<qint64>("result");
        QTest::newRow("1.9") << 1.9 << true << qint64(1);
        QTest::newRow("-0.5") << -0.5 << true << qint64(0);
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << false << qint64(0);
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << false << qint64(0);
        QTest::newRow("2^63") << 9223372036854775808.0 << false << qint64(0);
        QTest::newRow("-2^63") << -9223372036854775808.0 << true << std::numeric_limits<qint64>::min();
    }

    void truncation()
    {
        QFETCH(double, value);
        QFETCH(bool, fits);
        QFETCH(qint64, result);
        qint64 truncated = 0;
        // The result is compared only for rows that fit, because the other rows carry 0 just to
        // fill the column.
        QCOMPARE(Text::truncatesToInt64(value, &truncated), fits);
        if (fits)
            QCOMPARE(truncated, result);
    }

    // Positions count from 0. An empty search string gives -1 rather than 0, and starting at the
    // text's length finds nothing. From start 2 in "a');b');" the match at 1 is skipped and the
    // next one, at 5, is found.
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("position");
        QTest::newRow("found") << "video/mp4" << "mp4" << 0 << 6;
        QTest::newRow("letter case ignored") << "video/Flash" << "flash" << 0 << 6;
        QTest::newRow("empty find") << "video" << "" << 0 << -1;
        QTest::newRow("empty text") << "" << "v" << 0 << -1;
        QTest::newRow("start at the end") << "abc" << "c" << 3 << -1;
        QTest::newRow("from a start") << "a');b');" << "');" << 2 << 5;
    }

    void search()
    {
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(int, start);
        QFETCH(int, position);
        QCOMPARE(int(Text::indexOf(text, find, start)), position);
    }

    void pieces()
    {
        // Three characters from index 2 give "cde"; a negative length gives an empty string.
        QCOMPARE(Text::middle(QStringLiteral("abcdef"), 2, 3), QStringLiteral("cde"));
        QCOMPARE(Text::middle(QStringLiteral("abcdef"), 2, -1), QString());
        // Only the first "..." is removed; the second stays.
        QCOMPARE(Text::replaceFirst(QStringLiteral("a...b..."), QStringLiteral("..."), QString()), QStringLiteral("ab..."));
        // Spaces, tabs, carriage returns and line feeds are trimmed from both ends.
        QCOMPARE(Text::trim(QStringLiteral(" \t name\r\n")), QStringLiteral("name"));
        // Six tildes are two separators in a row, so two empty pieces follow "a".
        QCOMPARE(Text::split(QStringLiteral("a~~~~~~"), QStringLiteral("~~~")), (QStringList{"a", "", ""}));
        QStringList list{"b", "B", "a", "C"};
        // Letter case is ignored in the ordering ("C" comes after "b"), and "b" and "B" come out
        // in their input order.
        Text::sort(list);
        QCOMPARE(list, (QStringList{"a", "b", "B", "C"}));
    }
};

QTEST_MAIN(TestText)
#include "tst_text.moc"
