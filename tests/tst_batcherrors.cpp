/*
 * Checks BatchErrors, which collects a batch's error text. Each line is cut to MaxLineCharacters
 * with a mark counting what was left out. Once the kept text reaches MaxCharacters, later movies
 * are dropped and counted in one closing line, and the size counted is that of the text after
 * cutting.
 */
#include "app/BatchErrors.h"

#include <QRegularExpression>
#include <QTest>

namespace {

// Carriage return, the line end used by the error text; LF also ends a line.
const QChar CR(13);

QString times(qsizetype count, char letter)
{
    return QString(count, QLatin1Char(letter));
}

// Lines of 1,023 letters and a CR, MaxCharacters in all: the next movie no longer fits.
QString fullText()
{
    QString text;
    // MaxCharacters / 1024 lines of 1,024 characters each; with 3145728 that is 3072 lines,
    // exactly filling the budget.
    for (qsizetype i = 0; i < BatchErrors::MaxCharacters / 1024; ++i)
        text += times(1023, 'y') + CR;
    return text;
}

} // namespace

class TestBatchErrors : public QObject
{
    Q_OBJECT

private slots:
    void moviesLeftOut_data()
    {
        QTest::addColumn<int>("leftOut");
        QTest::addColumn<QString>("lastLine");
        // With the budget full, every later add counts as one movie left out: zero gives no
        // closing line, and one uses the singular.
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one movie") << 1
                                   << "[The errors of 1 more movie were left out; only the first 3145728 characters "
                                      "of the error text are kept.]\r";
        QTest::newRow("two movies") << 2
                                    << "[The errors of 2 more movies were left out; only the first 3145728 characters "
                                       "of the error text are kept.]\r";
        QTest::newRow("38 movies") << 38
                                   << "[The errors of 38 more movies were left out; only the first 3145728 "
                                      "characters of the error text are kept.]\r";
    }

    void moviesLeftOut()
    {
        QFETCH(int, leftOut);
        QFETCH(QString, lastLine);
        BatchErrors errors;
        const QString full = fullText();
        errors.add(full);
        for (int i = 0; i < leftOut; ++i)
            errors.add(QStringLiteral("Error 1\r"));
        QCOMPARE(errors.text(), full + lastLine);
    }

    // Each line keeps at most MaxLineCharacters; a cut one ends in a mark
    // that says how much of it was left out. CR and LF both end a line.
    void longLinesAreCut_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("kept");
        const QString mark55 = QStringLiteral("... [55 more characters of this line were left out.]");
        const QString mark1044537 = QStringLiteral("... [1044537 more characters of this line were left out.]");
        QTest::newRow("short lines") << "Error 1\rshort\r" << "Error 1\rshort\r";
        QTest::newRow("a line at the bound") << times(4096, 'x') + CR << times(4096, 'x') + CR;
        // Worked example: of 4097 characters, 4042 are kept and the mark tells of the 55 left out.
        QTest::newRow("a line one over the bound") << times(4097, 'x') + CR << times(4042, 'x') + mark55 + CR;
        QTest::newRow("a megabyte line among others")
            << "Error 1\r" + times(1048576, 'a') + "\nnext\r\nlast\r"
            << "Error 1\r" + times(4039, 'a') + mark1044537 + "\nnext\r\nlast\r";
        // The emoji is two UTF-16 units after 4041 letters, and the cut falls before the pair
        // rather than inside it, so 2 + 100 = 102 are left out.
        QTest::newRow("a two-part character at the cut")
            << times(4041, 'x') + QStringLiteral("\U0001F600") + times(100, 'y') + CR
            << times(4041, 'x') + QStringLiteral("... [102 more characters of this line were left out.]") + CR;
    }

    void longLinesAreCut()
    {
        QFETCH(QString, lines);
        QFETCH(QString, kept);
        BatchErrors errors;
        errors.add(lines);
        // A second add checks that the cut line does not run into the next movie's text.
        errors.add(QStringLiteral("'b.mp4': the next movie.\r"));
        QCOMPARE(errors.text(), kept + QStringLiteral("'b.mp4': the next movie.\r"));
        // Splitting on CR and LF separately gives an empty piece between them, which stays within
        // the bound.
        for (const QString &line : errors.text().split(QRegularExpression(QStringLiteral("[\r\n]"))))
            QVERIFY2(line.size() <= BatchErrors::MaxLineCharacters, qPrintable(QString::number(line.size())));
    }

    // What counts against MaxCharacters is the text as kept, its cut lines included.
    void cutLinesCountAsKept()
    {
        BatchErrors errors;
        // Each add keeps only a few thousand characters once cut, so 40 adds stay far below
        // MaxCharacters although their raw text is some 40 million characters; none is left out.
        for (int i = 0; i < 40; ++i)
            errors.add(QStringLiteral("Error 1\r") + times(1048576, 'a') + CR);
        QVERIFY(!errors.text().contains(QStringLiteral("left out;")));
        QCOMPARE(errors.text().count(QStringLiteral("Error 1\r")), 40);
    }
};

// No window is needed, so the GUI-less main is enough.
QTEST_GUILESS_MAIN(TestBatchErrors)
#include "tst_batcherrors.moc"
