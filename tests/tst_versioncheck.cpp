/*
 * Checks VersionCheck: how publishedVersion extracts a version from the body of the version file,
 * how isNewer compares it with 3.6, the question's text, the program's fetch limits, and full runs
 * against a loopback HTTPS server. Full runs build a TestApp, record opened URLs instead of
 * opening them, and answer the new-version question through a QuestionAnswerer that polls for the
 * Message window. cleanup resets the URL opener and closes every window so each test starts clean.
 * The last test runs the application's own event loop and quits it.
 */
#include "support/LoopbackHttpsServer.h"
#include "support/TestApp.h"
#include "support/Watchdog.h"

#include "app/VersionCheck.h"
#include "app/WebPages.h"
#include "platform/Desktop.h"
#include "windows/Message.h"
#include "windows/Window1.h"

#include <BuildSettings.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The one request a check must send, as compared in workedTable.
const QString VersionPath = QStringLiteral("/downloads/quorvantile/files/qvt-version.js");

// Limits that no test has to sit out.
constexpr VersionCheck::FetchLimits ShortLimits{1, 3};

// The three ways a user can end the question.
enum class Answer { OK, Cancel, CloseBox };

// Answers the new-version question the way a user would, once it shows.
class QuestionAnswerer : public QObject
{
public:
    // Polls every 20 ms because VersionCheck::run waits while the modal question is open. The
    // timer keeps firing in whatever event loop runs meanwhile, so the question is found.
    explicit QuestionAnswerer(Answer answer)
        : m_answer(answer)
    {
        m_poll.setInterval(20);
        connect(&m_poll, &QTimer::timeout, this, &QuestionAnswerer::look);
        m_poll.start();
    }

    // A snapshot of the question, filled in when it first shows and read by the tests after run
    // returns.
    bool asked = false;
    QString text;
    bool cancelShown = false;
    bool cancelEnabled = false;
    bool modal = false;
    bool mainWindowShown = false;

private:
    // Does nothing until a visible Message exists. It then stops polling so the question is
    // answered only once, records its state, and closes it the chosen way.
    void look()
    {
        Message *message = OpenInstance<Message>();
        if (!message || !message->isVisible())
            return;
        m_poll.stop();
        asked = true;
        text = message->TextArea1()->text();
        cancelShown = message->PushButton2()->isVisible();
        cancelEnabled = message->PushButton2()->isEnabled();
        modal = message->isModal();
        // Lets the opening test see whether the main window was already up when the question
        // appeared.
        const Window1 *main = OpenInstance<Window1>();
        mainWindowShown = main && main->isVisible();
        switch (m_answer) {
        case Answer::OK:
            message->PushButton1()->click();
            break;
        case Answer::Cancel:
            message->PushButton2()->click();
            break;
        case Answer::CloseBox:
            message->close();
            break;
        }
    }

    Answer m_answer;
    QTimer m_poll;
};

} // namespace

class TestVersionCheck : public QObject
{
    Q_OBJECT

private:
    // Trusted and untrusted server identities, set up once for the whole run in initTestCase.
    TestIdentities m_identities;
    QList<QUrl> m_opened;

    // Opened URLs are appended to m_opened instead of reaching the desktop; the list is emptied
    // for each test.
    void recordOpenedUrls()
    {
        m_opened.clear();
        Desktop::setUrlOpenerForTesting([this](const QUrl &url) { m_opened.append(url); });
    }

    // The download page is built from BuildSettings::WebHost, the same host WebPages::downloadPage
    // is compared with.
    static QUrl expectedDownloadPage()
    {
        return QUrl(QStringLiteral("https://") + QLatin1String(BuildSettings::WebHost)
                    + QStringLiteral("/downloads/quorvantile/index.html"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_identities.setUp());
    }

    // An empty opener restores normal opening. Closing every window keeps a leftover Message from
    // being found by the next test.
    void cleanup()
    {
        Desktop::setUrlOpenerForTesting({});
        TestApp::closeAllWindows();
    }

    // Worked rows: in "abcde3.9');" there is no opening marker, so the text from position 5 up to
    // the closing marker gives 3.9. A closing marker at position 2 or 5 gives nothing. Markers
    // match in any case, the first pair wins, and line breaks inside are kept.
    void publishedVersion_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("published");
        QTest::newRow("version file") << "document.write('v3.7');" << "3.7";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("markers in another case") << "document.WRITE('V3.8');" << "3.8";
        QTest::newRow("first pair counts") << "ite('v3.9 beta'); ite('v9');" << "3.9 beta";
        QTest::newRow("opening marker only") << "document.write('v3.7" << "";
        QTest::newRow("opening marker at the end") << "document.write('v" << "";
        QTest::newRow("nothing between") << "ite('v');" << "";
        QTest::newRow("closing before opening") << "');ite('v4');" << "4";
        QTest::newRow("no opening marker: from position 5") << "abcde3.9');" << "3.9";
        QTest::newRow("no opening marker, closing before 5") << "ab');" << "";
        QTest::newRow("no opening marker, closing at 5") << "abcde');" << "";
        QTest::newRow("no markers") << "<html>Not found</html>" << "";
        QTest::newRow("short body") << "abc" << "";
        QTest::newRow("line breaks kept") << "ite('v3.7\r\n');" << "3.7\r\n";
    }

    void publishedVersion()
    {
        QFETCH(QString, body);
        QFETCH(QString, published);
        QCOMPARE(VersionCheck::publishedVersion(body), published);
    }

    // Worked rows: "3.10" reads as 3.1 and "3.6.1" as 3.6, so neither is newer than 3.6, while
    // "3.61" is. Trailing text is ignored, and words such as nan, inf and Infinity count as not
    // newer.
    void isNewer_data()
    {
        QTest::addColumn<QString>("published");
        QTest::addColumn<bool>("newer");
        QTest::newRow("3.7") << "3.7" << true;
        QTest::newRow("3.6") << "3.6" << false;
        QTest::newRow("3.10 reads as 3.1") << "3.10" << false;
        QTest::newRow("4") << "4" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("3.61") << "3.61" << true;
        QTest::newRow("3.6.1 reads as 3.6") << "3.6.1" << false;
        QTest::newRow("3.7 beta") << "3.7 beta" << true;
        QTest::newRow("leading blank") << " 3.7" << true;
        QTest::newRow("not a number") << "beta" << false;
        QTest::newRow("lower") << "2.9" << false;
        QTest::newRow("negative") << "-4" << false;
        QTest::newRow("nan") << "nan" << false;
        QTest::newRow("inf") << "inf" << false;
        QTest::newRow("info") << "info" << false;
        QTest::newRow("Infinity") << "Infinity" << false;
        // Beyond a double's range: the magnitude decides, not the exponent's sign.
        QTest::newRow("too small for a double") << QStringLiteral("0.") + QString(400, u'0') + QStringLiteral("1") << false;
        // 400 nines with e-5 is still far beyond any double, so it counts as newer. The row above
        // underflows to almost zero and does not.
        QTest::newRow("too large for a double") << QString(400, u'9') + QStringLiteral("e-5") << true;
    }

    void isNewer()
    {
        QFETCH(QString, published);
        QFETCH(bool, newer);
        QCOMPARE(VersionCheck::isNewer(published, QStringLiteral("3.6")), newer);
    }

    // The version is inserted as given; "%v" stays literal in the text.
    void questionNamesTheVersionAsExtracted()
    {
        TestApp app;
        QCOMPARE(VersionCheck::questionText(QStringLiteral("3.7 beta")),
                 QStringLiteral("A new version (v3.7 beta) is available. "
                                "Would like to go to the download page?"));
        QCOMPARE(VersionCheck::questionText(QStringLiteral("%v")),
                 QStringLiteral("A new version (v%v) is available. "
                                "Would like to go to the download page?"));
        QCOMPARE(WebPages::downloadPage(), expectedDownloadPage());
    }

    // The program's own limits: 5 quiet seconds and 30 seconds in all.
    void programLimitsAreFiveAndThirtySeconds()
    {
        TestApp app;
        QCOMPARE(app->versionCheckLimits.quietSeconds, 5);
        QCOMPARE(app->versionCheckLimits.totalSeconds, 30);
    }

    // Worked rows: a 404 status with a usable body still asks, because only the body is read;
    // "3.10" asks nothing because it reads as 3.1.
    void workedTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3.7") << 200 << QByteArray("document.write('v3.7');") << true << "3.7";
        QTest::newRow("3.6") << 200 << QByteArray("document.write('v3.6');") << false << "";
        QTest::newRow("3.10") << 200 << QByteArray("document.write('v3.10');") << false << "";
        QTest::newRow("4") << 200 << QByteArray("document.write('v4');") << true << "4";
        QTest::newRow("empty") << 200 << QByteArray() << false << "";
        QTest::newRow("no opening marker, version at 5")
            << 200 << QByteArray("abcde3.9');") << true << "3.9";
        QTest::newRow("no opening marker") << 200 << QByteArray("var v = '3.9';") << false << "";
        QTest::newRow("opening marker, no closing one")
            << 200 << QByteArray("document.write('v3.7") << false << "";
        QTest::newRow("error status, usable body")
            << 404 << QByteArray("document.write('v3.8');") << true << "3.8";
        QTest::newRow("error page") << 500 << QByteArray("<html>Internal error</html>") << false << "";
        QTest::newRow("a word where the number goes")
            << 200 << QByteArray("document.write('vinfo');") << false << "";
        QTest::newRow("text after the number") << 200 << QByteArray("ite('v3.7 beta');") << true
                                               << "3.7 beta";
    }

    void workedTable()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, asks);
        QFETCH(QString, shown);
        TestApp app;
        recordOpenedUrls();
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(status, body);

        // Cancel is chosen so that no page is opened and msgOK must stay 0.
        QuestionAnswerer answerer(Answer::Cancel);
        VersionCheck::run(server.url(VersionPath), QStringLiteral("3.6"), ShortLimits);

        // Exactly one request, for the version file, whatever the status or body.
        QCOMPARE(server.requests(), QStringList{QStringLiteral("GET ") + VersionPath + QStringLiteral(" HTTP/1.1")});
        QCOMPARE(answerer.asked, asks);
        if (asks) {
            QCOMPARE(answerer.text, VersionCheck::questionText(shown));
            QVERIFY(answerer.cancelShown);
            QVERIFY(answerer.cancelEnabled);
            QVERIFY(answerer.modal);
            QCOMPARE(app->msgOK, 0);
        }
        QVERIFY(m_opened.isEmpty());
        QVERIFY(!OpenInstance<Message>());
    }

    // OK sets msgOK to 1 and Cancel sets it to 0. The close box leaves msgOK as it was, so the
    // page opens only when an earlier OK left it at 1.
    void answers_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<qint64>("msgOKBefore");
        QTest::addColumn<qint64>("msgOKAfter");
        QTest::addColumn<bool>("opensPage");
        QTest::newRow("OK") << Answer::OK << qint64(0) << qint64(1) << true;
        QTest::newRow("OK after OK") << Answer::OK << qint64(1) << qint64(1) << true;
        QTest::newRow("Cancel") << Answer::Cancel << qint64(0) << qint64(0) << false;
        QTest::newRow("Cancel after an earlier OK") << Answer::Cancel << qint64(1) << qint64(0) << false;
        QTest::newRow("close box") << Answer::CloseBox << qint64(0) << qint64(0) << false;
        QTest::newRow("close box after an earlier OK") << Answer::CloseBox << qint64(1) << qint64(1) << true;
    }

    void answers()
    {
        QFETCH(Answer, answer);
        QFETCH(qint64, msgOKBefore);
        QFETCH(qint64, msgOKAfter);
        QFETCH(bool, opensPage);
        TestApp app;
        recordOpenedUrls();
        app->msgOK = msgOKBefore;
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(200, "document.write('v3.7');");

        QuestionAnswerer answerer(answer);
        VersionCheck::run(server.url(VersionPath), QStringLiteral("3.6"), ShortLimits);

        QVERIFY(answerer.asked);
        QCOMPARE(app->msgOK, msgOKAfter);
        if (opensPage)
            QCOMPARE(m_opened, QList<QUrl>{expectedDownloadPage()});
        else
            QVERIFY(m_opened.isEmpty());
        // The question's window is gone; the next message starts from the design.
        QVERIFY(!OpenInstance<Message>());
        // A Message created after the question must have its second button hidden and disabled
        // again, so the question's changes do not carry over.
        Message *next = Message::ImplicitInstance();
        QVERIFY(!next->PushButton2()->isVisibleTo(next));
        QVERIFY(!next->PushButton2()->isEnabled());
    }

    // With an untrusted identity the server records no request, so nothing is asked and nothing is
    // opened.
    void untrustedServerAsksNothing()
    {
        TestApp app;
        recordOpenedUrls();
        app->msgOK = 1;
        LoopbackHttpsServer server(m_identities.untrusted());
        QVERIFY(server.listen());
        server.respond(200, "document.write('v9.9');");

        QuestionAnswerer answerer(Answer::OK);
        VersionCheck::run(server.url(VersionPath), QStringLiteral("3.6"), ShortLimits);

        QVERIFY(!answerer.asked);
        QVERIFY(server.requests().isEmpty());
        QVERIFY(m_opened.isEmpty());
    }

    // app.start runs the whole opening. The question appears only after the main window is
    // visible, and OK opens the download page.
    void opensWithQuestionAsLastStep()
    {
        TestApp app;
        recordOpenedUrls();
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(200, "document.write('v3.7');");
        app->versionFileUrl = server.url(VersionPath);

        QuestionAnswerer answerer(Answer::OK);
        app.start();

        QCOMPARE(server.requests().size(), 1);
        QVERIFY(answerer.asked);
        QVERIFY(answerer.mainWindowShown);
        QCOMPARE(answerer.text, VersionCheck::questionText(QStringLiteral("3.7")));
        QCOMPARE(m_opened, QList<QUrl>{expectedDownloadPage()});
        QVERIFY(OpenInstance<Window1>());
    }

    // With no version file address, start ends well within 4 seconds and never asks.
    void noVersionFileAddressNoCheck()
    {
        TestApp app;
        recordOpenedUrls();
        app->msgOK = 1;
        QVERIFY(app->versionFileUrl.isEmpty());

        QuestionAnswerer answerer(Answer::OK);
        QElapsedTimer clock;
        clock.start();
        app.start();

        // 4000 ms is below the 5 quiet seconds the program would wait for a fetch.
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!answerer.asked);
        QVERIFY(m_opened.isEmpty());
    }

    // A server that never answers: with 2 quiet seconds the fetch gives up after about 2 seconds.
    void silentServerLeavesMainWindowUsable()
    {
        TestApp app;
        recordOpenedUrls();
        app->msgOK = 1;
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.stayQuiet();
        app->versionFileUrl = server.url(VersionPath);
        app->versionCheckLimits = {2, 30};

        // While the fetch waits, the main window is up and takes movies.
        bool mainWindowWorked = false;
        // 200 ms after the request arrives, the main window must already accept a file and show it
        // as a single row.
        connect(&server, &LoopbackHttpsServer::requestReceived, this, [&mainWindowWorked] {
            QTimer::singleShot(200, [&mainWindowWorked] {
                Window1 *main = OpenInstance<Window1>();
                if (!main || !main->isVisible())
                    return;
                App::Instance()->theFiles.append(QStringLiteral("/tmp/a.mkv~~~/tmp/~~~/tmp/a.mkv"));
                main->ShowFileList(QStringLiteral("N"));
                mainWindowWorked = main->FileList()->RowCount() == 1
                    && main->FileList()->cellText(0) == QStringLiteral("/tmp/a.mkv");
            });
        });

        QuestionAnswerer answerer(Answer::OK);
        QElapsedTimer clock;
        clock.start();
        app.start();
        const qint64 waited = clock.elapsed();

        // The quiet limit is 2 seconds, so the wait must be from 2000 to 4500 ms.
        const qint64 limit = app->versionCheckLimits.quietSeconds * 1000;
        QVERIFY2(waited >= limit && waited <= limit + 2500, qPrintable(QString::number(waited)));
        QVERIFY(mainWindowWorked);
        QVERIFY(!answerer.asked);
        QVERIFY(m_opened.isEmpty());
    }

    // A server that sends a byte now and then keeps the fetch alive, but only so
    // long: then the opening ends and the files the program was opened with are queued.
    void openedFilesQueueWhateverTheServerDoes()
    {
        TestApp app;
        recordOpenedUrls();
        app->msgOK = 1;
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.trickle(QByteArray(200, ' '), 500);
        app->versionFileUrl = server.url(VersionPath);
        // 2 quiet seconds and 3 in all, so the total limit is the one that ends this fetch.
        app->versionCheckLimits = {2, 3};
        QTemporaryDir work;
        const QString movie = work.filePath(QStringLiteral("opened.mp4"));
        writeFile(movie, "movie");

        // bound is 3 × 1000 = 3000 ms; the wait must be at least that and under 13000 ms.
        const qint64 bound = app->versionCheckLimits.totalSeconds * 1000;
        // Should the fetch not end by itself, the server goes away and the test fails on the time.
        QTimer::singleShot(bound + 20000, &server, &LoopbackHttpsServer::close);
        QuestionAnswerer answerer(Answer::OK);
        QElapsedTimer clock;
        clock.start();
        {
            Watchdog watchdog("the opening with a trickling server", 60);
            app.start({movie});
        }
        const qint64 waited = clock.elapsed();

        QVERIFY2(waited >= bound && waited < bound + 10000, qPrintable(QString::number(waited)));
        // The movie given to start is queued once, as an entry beginning with its path and "~~~",
        // and shown in the file list.
        QCOMPARE(app->theFiles.size(), 1);
        QVERIFY(app->theFiles.first().startsWith(movie + QStringLiteral("~~~")));
        QCOMPARE(OpenInstance<Window1>()->FileList()->RowCount(), 1);
        QVERIFY(!answerer.asked);
        QVERIFY(m_opened.isEmpty());
    }

    // Runs last: it ends the application's event loop.
    void quitDuringFetchAsksNothing()
    {
        TestApp app;
        recordOpenedUrls();
        app->msgOK = 1;
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        // Headers and the version arrive, then the server stalls: the fetch is still waiting.
        server.trickle("document.write('v3.7');", 10, true);

        QuestionAnswerer answerer(Answer::OK);
        bool returned = false;
        QElapsedTimer clock;
        clock.start();
        // Started from a single-shot timer so that the program's event loop below is already
        // running when run begins.
        QTimer::singleShot(0, [&] {
            // The program's limits: the fetch is still waiting when the quit comes.
            VersionCheck::run(server.url(VersionPath), QStringLiteral("3.6"), VersionCheck::FetchLimits{});
            returned = true;
        });
        // The quit comes after 1.5 seconds, while the fetch with the program's limits is still
        // waiting.
        QTimer::singleShot(1500, [&app] { app->Quit(); });
        // The program's own loop, so quitting ends the wait as it does for a user.
        QApplication::exec();

        // run must have returned, within 4 seconds, without asking or opening anything.
        QVERIFY(returned);
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!answerer.asked);
        QVERIFY(m_opened.isEmpty());
    }
};

QTEST_MAIN(TestVersionCheck)
#include "tst_versioncheck.moc"
