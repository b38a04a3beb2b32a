#include "support/BatchFixture.h"
#include "support/PeakMemory.h"
#include "support/StandInTool.h"
#include "support/TestApp.h"

#include <QDir>
#include <QTest>

using namespace BatchFixture;

// A batch failing by the dozen. A program of its own, since it takes seconds:
// it runs beside the batch cases, and nothing before it has raised the peak.
class TestBatchMemory : public BatchTestCase
{
    Q_OBJECT

private slots:
    // However many movies fail with long output, the error text stays small.
    void manyFailuresKeepMemoryBounded()
    {
#if defined(__SANITIZE_ADDRESS__) || QT_HAS_FEATURE(address_sanitizer)
        // AddressSanitizer holds freed memory aside (256 MB by default), and that counts here too.
        const long growthLimitKiB = 500 * 1024;
#else
        const long growthLimitKiB = 150 * 1024;
#endif
        app()->theToolPath = StandInTool::write(path(QStringLiteral("tool")),
                                                "yes 'a line of the tool output' | head -c 3145728\necho the end\nexit 1");
        chooseOutputFolder(path(QStringLiteral("out")));
        QStringList movies;
        for (int i = 0; i < 40; ++i) {
            movies.append(path(QStringLiteral("films/movie%1.mp4").arg(i, 2, 10, QLatin1Char('0'))));
            writeFile(movies.last(), "movie");
        }
        queue(movies);

        const long before = peakMemoryKiB();
        pressProcess();
        const long growth = peakMemoryKiB() - before;
        QVERIFY2(growth < growthLimitKiB, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(growth)));

        const QString message = messageText();
        QCOMPARE(message.count(QStringLiteral("Error 1") + CR), 2);
        QVERIFY(message.endsWith(QStringLiteral("the end\n") + CR
                                 + QStringLiteral("[The errors of 38 more movies were left out; only the first "
                                                  "3145728 characters of the error text are kept.]")
                                 + CR));
        QVERIFY(message.size() <= 3145728 + 200);
        QVERIFY(QDir(path(QStringLiteral("out"))).isEmpty());
    }
};

QTEST_MAIN(TestBatchMemory)
#include "tst_batchmemory.moc"
