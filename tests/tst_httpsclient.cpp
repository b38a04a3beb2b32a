/*
 * Drives HTTPSecureSocket's blocking Get against a LoopbackHttpsServer started on loopback in each
 * test, and checks the returned body, HTTPStatusCode, TimedOut and BodyCut for normal, refused,
 * untrusted, silent, trickling, stalled, endless and oversized replies. Each test builds a server
 * from one of the identities made once in initTestCase. It calls listen, then sets the reply with
 * respond, trickle, stayQuiet or streamWithoutEnd. It then runs a fresh socket through prepare
 * before Get. Timing checks use QElapsedTimer with generous upper margins, while the lower bounds
 * pin the quiet and total limits.
 */
#include "support/LoopbackHttpsServer.h"

#include "platform/HTTPSecureSocket.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The blocking GET against a real HTTPS server on loopback.
class TestHttpsClient : public QObject
{
    Q_OBJECT

private:
    // Certificates shared by every test; a server built from trusted() is accepted by the socket,
    // while one built from untrusted() is refused, as emptyForUntrustedCertificate shows.
    TestIdentities m_identities;

    // Every socket gets the same settings before Get; the tests expect events to keep running
    // during the wait and http addresses to go over TLS with these set.
    static void prepare(HTTPSecureSocket &socket)
    {
        socket.Yield = true;
        socket.Secure = true;
    }

private slots:
    void initTestCase()
    {
        // Stops the run at once if the identities cannot be made, since every test below needs
        // them.
        QVERIFY(m_identities.setUp());
    }

    void returnsBodyWhateverTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // The 503 and 404 rows show that an error page's body comes back as it is, not dropped;
        // the empty row expects an empty string rather than a failure.
        QTest::newRow("ok") << 200 << QByteArray("document.write('v3.7');");
        QTest::newRow("not found") << 404 << QByteArray("<html><body>Not here</body></html>");
        QTest::newRow("server error with a version") << 503 << QByteArray("ite('v4');");
        QTest::newRow("ok, empty") << 200 << QByteArray();
        // Non-ASCII UTF-8 bytes check that the body is decoded as UTF-8, matching the
        // QString::fromUtf8 in the comparison below.
        QTest::newRow("utf-8") << 200 << QByteArray("caf\xc3\xa9 \xe2\x82\xac");
    }

    void returnsBodyWhateverTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(status, body);

        HTTPSecureSocket socket;
        prepare(socket);
        // Get takes its limit in whole seconds, as the limit * 1000 bounds in the timing tests
        // show.
        QCOMPARE(socket.Get(server.url(QStringLiteral("/files/version.js")), 5), QString::fromUtf8(body));
        QCOMPARE(socket.HTTPStatusCode(), status);
        QVERIFY(!socket.TimedOut());
        // Exactly one request line reaches the server, carrying the path as given and HTTP/1.1.
        QCOMPARE(server.requests(), QStringList{QStringLiteral("GET /files/version.js HTTP/1.1")});
    }

    void secureFetchesPlainAddressOverTls()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(200, "over TLS");

        HTTPSecureSocket socket;
        prepare(socket);
        QUrl plain = server.url(QStringLiteral("/v.js"));
        // Only the scheme changes and the port stays the TLS server's, so a reply proves the
        // socket spoke TLS to an http address.
        plain.setScheme(QStringLiteral("http"));
        QCOMPARE(socket.Get(plain, 5), QStringLiteral("over TLS"));
    }

    void refusesAddressesOutsideTheWeb_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("file") << QUrl(QStringLiteral("file:///etc/hostname"));
        QTest::newRow("data") << QUrl(QStringLiteral("data:text/plain,ite('v9');"));
        QTest::newRow("no host") << QUrl(QStringLiteral("https:///v.js"));
        QTest::newRow("empty") << QUrl();
    }

    void refusesAddressesOutsideTheWeb()
    {
        QFETCH(QUrl, url);
        HTTPSecureSocket socket;
        prepare(socket);
        // Each of these addresses yields an empty string and status 0 without any server being
        // started.
        QCOMPARE(socket.Get(url, 5), QString());
        QCOMPARE(socket.HTTPStatusCode(), 0);
    }

    void emptyWhenNothingListens()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        const QUrl url = server.url(QStringLiteral("/v.js"));
        // Closing after taking the URL leaves a port where nothing listens, so the connect is
        // refused.
        server.close();

        HTTPSecureSocket socket;
        prepare(socket);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(socket.Get(url, 5), QString());
        QCOMPARE(socket.HTTPStatusCode(), 0);
        // A refusal must end Get well before the 5 second limit; 4000 ms leaves room for slow
        // machines.
        QVERIFY2(clock.elapsed() < 4000, "a refused connection is no reason to wait");
    }

    void emptyForUntrustedCertificate()
    {
        LoopbackHttpsServer server(m_identities.untrusted());
        QVERIFY(server.listen());
        server.respond(200, "document.write('v9.9');");

        HTTPSecureSocket socket;
        prepare(socket);
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), 5), QString());
        QCOMPARE(socket.HTTPStatusCode(), 0);
        // No request line reached the server, so the handshake failed before the request was sent.
        QVERIFY(server.requests().isEmpty());
    }

    // A coarse timer may fire up to 5% early; the limit is never short.
    void silentServerEndsAfterTimeOut()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.stayQuiet();

        HTTPSecureSocket socket;
        prepare(socket);
        const int limit = 1;
        bool eventRan = false;
        // Fires during Get; if Get blocked the event loop, the flag would still be false
        // afterwards.
        QTimer::singleShot(300, this, [&eventRan] { eventRan = true; });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), limit), QString());
        const qint64 waited = clock.elapsed();
        // With limit 1 the wait must lie between 1000 and 4000 ms.
        QVERIFY2(waited >= limit * 1000 && waited <= limit * 1000 + 3000, qPrintable(QString::number(waited)));
        QVERIFY(socket.TimedOut());
        QVERIFY2(eventRan, "events run while the fetch waits");
        // The request was sent, so the time out comes from silence after sending, not from a
        // failed connect.
        QCOMPARE(server.requests().size(), 1);
    }

    void tricklingServerIsNotCutOff()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        // Three seconds in all, never two without a byte.
        server.trickle("123456", 500);

        HTTPSecureSocket socket;
        prepare(socket);
        // Six bytes at 500 ms gaps take about 3000 ms in all, past the 2 second limit, yet no gap
        // reaches it, so the limit measures quiet time rather than the whole fetch.
        const int limit = 2;
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), limit), QStringLiteral("123456"));
        QVERIFY(!socket.TimedOut());
        QCOMPARE(socket.HTTPStatusCode(), 200);
        // More than 2500 ms shows the fetch outlived the limit instead of being cut at it.
        QVERIFY2(clock.elapsed() > limit * 1000 + 500, qPrintable(QString::number(clock.elapsed())));
    }

    void stalledServerGivesWhatArrived()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        // Here the server sends the text and then falls silent without finishing the reply, so
        // only the quiet limit can end the fetch.
        server.trickle("ite('v3", 100, true);

        HTTPSecureSocket socket;
        prepare(socket);
        const int limit = 1;
        QElapsedTimer clock;
        clock.start();
        // The partial body is returned even though TimedOut is set.
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), limit), QStringLiteral("ite('v3"));
        QVERIFY(socket.TimedOut());
        const qint64 waited = clock.elapsed();
        QVERIFY2(waited >= limit * 1000 && waited <= limit * 1000 + 3000, qPrintable(QString::number(waited)));
    }

    void endlessBodyStopsAtTheBound()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        // Beyond the bound of the test's traffic the server falls silent and
        // the quiet limit ends the fetch, with all it sent.
        server.streamWithoutEnd(64 * 1024 * 1024);

        HTTPSecureSocket socket;
        prepare(socket);
        // Caps the body at 65536 bytes.
        socket.MaxBodyBytes = 64 * 1024;
        QElapsedTimer clock;
        clock.start();
        const QString body = socket.Get(server.url(QStringLiteral("/v.js")), 5);
        // Exactly 64 * 1024 'x' characters come back, so the cut falls on the bound itself.
        QCOMPARE(body, QString(64 * 1024, u'x'));
        QVERIFY(socket.BodyCut());
        // A cut is not a time out, and the fetch ends in under 4000 ms, well within the 5 second
        // quiet limit.
        QVERIFY(!socket.TimedOut());
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // Less than 8 MiB sent of the 64 MiB offered shows the socket stopped reading instead of
        // draining the stream.
        QVERIFY2(server.bodyBytesSent() < 8 * 1024 * 1024, qPrintable(QString::number(server.bodyBytesSent())));
    }

    void longBodyKeepsItsBeginning()
    {
        QByteArray body;
        // Appends decimal numbers and spaces until the body reaches at least 200 KiB, so each
        // prefix is distinct and a cut at the wrong place would show.
        for (int i = 0; body.size() < 200 * 1024; ++i)
            body += QByteArray::number(i) + ' ';
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(200, body);

        HTTPSecureSocket socket;
        prepare(socket);
        socket.MaxBodyBytes = 64 * 1024;
        // Only the first 65536 bytes come back; the text is all ASCII, so Latin-1 and UTF-8
        // decoding agree.
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), 5), QString::fromLatin1(body.left(64 * 1024)));
        QVERIFY(socket.BodyCut());
        // The status is still reported when the body is cut.
        QCOMPARE(socket.HTTPStatusCode(), 200);
    }

    void bodyWithinTheBoundIsWhole()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.respond(200, "document.write('v3.7');");

        HTTPSecureSocket socket;
        prepare(socket);
        socket.MaxBodyBytes = 64 * 1024;
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), 5), QStringLiteral("document.write('v3.7');"));
        // The 23-byte body is under the bound, so BodyCut stays false.
        QVERIFY(!socket.BodyCut());
    }

    void totalTimeOutEndsATricklingFetch()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        // One byte every half second for a minute: never quiet for long.
        server.trickle(QByteArray(120, 'y'), 500);

        HTTPSecureSocket socket;
        prepare(socket);
        // A 3 second overall limit must end the fetch even though a byte arrives every 500 ms, far
        // inside the 5 second quiet limit.
        socket.TotalTimeoutSeconds = 3;
        QElapsedTimer clock;
        clock.start();
        const QString body = socket.Get(server.url(QStringLiteral("/v.js")), 5);
        const qint64 waited = clock.elapsed();
        QVERIFY(socket.TimedOut());
        // The fetch must end between 3000 and 4500 ms.
        QVERIFY2(waited >= 3000 && waited <= 4500, qPrintable(QString::number(waited)));
        // What arrived is kept.
        QVERIFY2(body.size() >= 3 && body.size() <= 7, qPrintable(body));
        // At one byte per 500 ms, 3 seconds yield about six bytes, hence the range of 3 to 7;
        // every one must be a 'y'.
        QCOMPARE(body, QString(body.size(), u'y'));
    }

    void closeEndsAWaitingGet()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        server.stayQuiet();

        HTTPSecureSocket socket;
        prepare(socket);
        // Close comes from a timer while Get is still waiting on a silent server.
        QTimer::singleShot(300, this, [&socket] { socket.Close(); });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(socket.Get(server.url(QStringLiteral("/v.js")), 5), QString());
        // An ending caused by Close is not reported as a time out.
        QVERIFY(!socket.TimedOut());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void socketServesASecondGet()
    {
        LoopbackHttpsServer server(m_identities.trusted());
        QVERIFY(server.listen());
        HTTPSecureSocket socket;
        prepare(socket);
        server.respond(200, "first");
        QCOMPARE(socket.Get(server.url(QStringLiteral("/1")), 5), QStringLiteral("first"));
        // After Close, the same object must connect again and report the second reply's status.
        socket.Close();
        server.respond(404, "second");
        QCOMPARE(socket.Get(server.url(QStringLiteral("/2")), 5), QStringLiteral("second"));
        QCOMPARE(socket.HTTPStatusCode(), 404);
    }
};

// Runs the tests under a QCoreApplication, without widgets.
QTEST_GUILESS_MAIN(TestHttpsClient)
#include "tst_httpsclient.moc"
