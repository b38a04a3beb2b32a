#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

class QSslServer;
class QSslSocket;

// A key and a self-signed certificate for "localhost" and 127.0.0.1.
struct TestIdentity
{
    QSslCertificate certificate;
    QSslKey key;
};

// Made with openssl in `folder`, so no key ever ships with the sources.
std::optional<TestIdentity> makeSelfSignedIdentity(const QString &folder, const QString &name);

// Adds the certificate to the certificates Qt trusts by default, for this test only.
void trustCertificateForTesting(const QSslCertificate &certificate);
// Forgets what trustCertificateForTesting added.
void restoreDefaultTrustForTesting();

// A trusted and an untrusted identity for one test program: Qt trusts the
// first from set-up until the object goes.
class TestIdentities
{
public:
    ~TestIdentities();
    // Makes both and trusts the first; false when openssl could not make them.
    bool setUp();
    const TestIdentity &trusted() const { return *m_trusted; }
    const TestIdentity &untrusted() const { return *m_untrusted; }

private:
    QTemporaryDir m_keys;
    std::optional<TestIdentity> m_trusted;
    std::optional<TestIdentity> m_untrusted;
};

// An HTTPS server on 127.0.0.1 that answers every request the way it is told.
class LoopbackHttpsServer : public QObject
{
    Q_OBJECT

public:
    explicit LoopbackHttpsServer(const TestIdentity &identity, QObject *parent = nullptr);
    ~LoopbackHttpsServer() override;

    // Listens on a free port of 127.0.0.1.
    bool listen();
    // Stops listening and drops every connection.
    void close();
    quint16 port() const;
    QUrl url(const QString &path) const;

    // Answers with this status and body in one go.
    void respond(int status, const QByteArray &body);
    // Accepts the connection and the request, and never answers.
    void stayQuiet();
    // Sends the head at once, then the body one byte every `intervalMs`; then closes,
    // or, with `stallAfter`, keeps the connection open and sends nothing more.
    void trickle(const QByteArray &body, int intervalMs, bool stallAfter = false);

    // Sends the head, then body bytes as fast as the client takes them, without
    // end as far as the client can tell; after `maxBytes` it falls silent but
    // keeps the connection open, so a test's traffic stays bounded.
    void streamWithoutEnd(qint64 maxBytes);
    // Body bytes sent so far on all connections.
    qint64 bodyBytesSent() const { return m_bodyBytesSent; }

    // The request lines ("GET /path HTTP/1.1") received so far.
    QStringList requests() const { return m_requests; }

signals:
    void requestReceived(const QString &requestLine);

private:
    enum class Mode { Respond, Quiet, Trickle, Stream };

    void acceptPending();
    void readRequest(QSslSocket *socket);
    void answer(QSslSocket *socket);

    QSslServer *m_server;
    Mode m_mode = Mode::Respond;
    int m_status = 200;
    QByteArray m_body;
    int m_intervalMs = 1000;
    bool m_stallAfter = false;
    qint64 m_streamLimit = 0;
    qint64 m_bodyBytesSent = 0;
    QStringList m_requests;
    QList<QPointer<QSslSocket>> m_sockets;
};
