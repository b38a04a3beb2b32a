/*
 * Makes self-signed test identities with the openssl command, changes Qt's default TLS trust for
 * them, and runs a TLS server on the loopback address whose reply is chosen by a mode set
 * beforehand. Each accepted socket gathers bytes in a dynamic property until a blank line ends the
 * head; then the request line is recorded, requestReceived is emitted and answer() replies once in
 * the current mode. The mode setters only change members, so a new mode applies to heads completed
 * after the call. TestIdentities makes both identities in a temporary folder and restores the
 * default trust when destroyed.
 */
#include "support/LoopbackHttpsServer.h"

#include "support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

#include <memory>

namespace {

QSslConfiguration &originalDefault()
{
    // A snapshot of the default taken on the first call; trustCertificateForTesting calls this
    // before changing the default, so the snapshot predates every added certificate.
    static QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    return configuration;
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // Any other code gets the placeholder phrase "Status".
    default: return "Status";
    }
}

} // namespace

std::optional<TestIdentity> makeSelfSignedIdentity(const QString &folder, const QString &name)
{
    const QString keyPath = QDir(folder).filePath(name + QStringLiteral("-key.pem"));
    const QString certificatePath = QDir(folder).filePath(name + QStringLiteral("-cert.pem"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath,
                   QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=Quorvantile test ") + name, QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    // Fails on a 30 s timeout, a crash or a nonzero exit; a missing openssl also makes
    // waitForFinished false. Merged channels put openssl's error text into the warning.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        qWarning("openssl failed: %s", openssl.readAll().constData());
        return std::nullopt;
    }
    TestIdentity identity;
    identity.certificate = QSslCertificate(readFile(certificatePath), QSsl::Pem);
    identity.key = QSslKey(readFile(keyPath), QSsl::Ec, QSsl::Pem);
    // Unparsable or unreadable PEM files give null objects and count as no identity.
    if (identity.certificate.isNull() || identity.key.isNull())
        return std::nullopt;
    return identity;
}

void trustCertificateForTesting(const QSslCertificate &certificate)
{
    // Called for its side effect of taking the snapshot first. Later calls add to the already
    // changed default, so certificates accumulate until restored.
    originalDefault();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

void restoreDefaultTrustForTesting()
{
    // Drops every certificate added since the first trust call.
    QSslConfiguration::setDefaultConfiguration(originalDefault());
}

LoopbackHttpsServer::LoopbackHttpsServer(const TestIdentity &identity, QObject *parent)
    : QObject(parent)
    , m_server(new QSslServer(this))
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(identity.certificate);
    configuration.setPrivateKey(identity.key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(configuration);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &LoopbackHttpsServer::acceptPending);
}

LoopbackHttpsServer::~LoopbackHttpsServer()
{
    close();
}

bool LoopbackHttpsServer::listen()
{
    // Port 0 lets the system pick a free port, which port() reads back.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

void LoopbackHttpsServer::close()
{
    m_server->close();
    // A socket that deleted itself after disconnecting reads as a null QPointer and is skipped;
    // deleteLater takes effect once the event loop runs.
    for (const QPointer<QSslSocket> &socket : std::as_const(m_sockets)) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
    m_sockets.clear();
}

quint16 LoopbackHttpsServer::port() const
{
    return m_server->serverPort();
}

QUrl LoopbackHttpsServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port()).arg(path));
}

void LoopbackHttpsServer::respond(int status, const QByteArray &body)
{
    m_mode = Mode::Respond;
    m_status = status;
    m_body = body;
}

void LoopbackHttpsServer::stayQuiet()
{
    m_mode = Mode::Quiet;
}

void LoopbackHttpsServer::trickle(const QByteArray &body, int intervalMs, bool stallAfter)
{
    m_mode = Mode::Trickle;
    m_status = 200;
    m_body = body;
    m_intervalMs = intervalMs;
    m_stallAfter = stallAfter;
}

void LoopbackHttpsServer::streamWithoutEnd(qint64 maxBytes)
{
    // The limit counts per connection, while bodyBytesSent adds up all connections.
    m_mode = Mode::Stream;
    m_status = 200;
    m_streamLimit = maxBytes;
}

void LoopbackHttpsServer::acceptPending()
{
    while (m_server->hasPendingConnections()) {
        auto *socket = qobject_cast<QSslSocket *>(m_server->nextPendingConnection());
        // Connections that are not QSslSocket are skipped.
        if (!socket)
            continue;
        m_sockets.append(socket);
        // The property gathers bytes across readyRead calls until the head is whole.
        socket->setProperty("request", QByteArray());
        connect(socket, &QIODevice::readyRead, this, [this, socket] { readRequest(socket); });
        // Self-deletion on disconnect is why m_sockets holds QPointers.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        // Reads bytes that arrived before readyRead was connected.
        readRequest(socket);
    }
}

void LoopbackHttpsServer::readRequest(QSslSocket *socket)
{
    QByteArray request = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", request);
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    // One answer per connection: later bytes, such as a second request, are stored but never
    // answered.
    if (headEnd < 0 || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    // Everything up to the first CRLF, e.g. "GET /v.js HTTP/1.1".
    const QString requestLine = QString::fromLatin1(request.left(request.indexOf("\r\n")));
    m_requests.append(requestLine);
    emit requestReceived(requestLine);
    answer(socket);
}

void LoopbackHttpsServer::answer(QSslSocket *socket)
{
    switch (m_mode) {
    case Mode::Quiet:
        return;
    case Mode::Respond: {
        // Content-Length matches the body; disconnectFromHost writes out what is pending before
        // closing.
        QByteArray response = "HTTP/1.1 " + QByteArray::number(m_status) + ' ' + reasonFor(m_status)
            + "\r\nContent-Type: text/javascript\r\nContent-Length: "
            + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body;
        socket->write(response);
        socket->disconnectFromHost();
        return;
    }
    case Mode::Trickle: {
        // No length: the body ends when the connection does.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        // Parented to the socket so it goes with it. Body and stall flag are copied so a later
        // mode change leaves a running trickle alone; the shared counter survives between ticks.
        auto *timer = new QTimer(socket);
        timer->setInterval(m_intervalMs);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray body = m_body;
        const bool stallAfter = m_stallAfter;
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body, stallAfter] {
            // One byte per tick: a 3-byte body at 100 ms sends at 100, 200 and 300 ms, and the
            // fourth tick stops the timer.
            if (*sent < body.size()) {
                socket->write(body.mid((*sent)++, 1));
                socket->flush();
                return;
            }
            timer->stop();
            if (!stallAfter)
                socket->disconnectFromHost();
        });
        timer->start();
        return;
    }
    case Mode::Stream: {
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n");
        // Copied per connection so each stream counts against its own maxBytes.
        auto sent = std::make_shared<qint64>(0);
        const qint64 limit = m_streamLimit;
        // Another chunk whenever the last one has gone out.
        const auto more = [this, socket, sent, limit] {
            // Nothing is added while more than 64 KiB waits to be encrypted or sent, or once the
            // limit is reached; each encryptedBytesWritten calls it again to top up.
            if (socket->encryptedBytesToWrite() + socket->bytesToWrite() > 64 * 1024 || *sent >= limit)
                return;
            // Chunks of 16 KiB with the last one shortened: a limit of 40000 gives 16384, 16384
            // and 7232.
            const QByteArray chunk(int(std::min<qint64>(16 * 1024, limit - *sent)), 'x');
            socket->write(chunk);
            *sent += chunk.size();
            m_bodyBytesSent += chunk.size();
        };
        connect(socket, &QSslSocket::encryptedBytesWritten, this, more);
        more();
        return;
    }
    }
}

TestIdentities::~TestIdentities()
{
    // Restores only when a trusted identity was made.
    if (m_trusted)
        restoreDefaultTrustForTesting();
}

bool TestIdentities::setUp()
{
    // The temporary folder could not be created.
    if (!m_keys.isValid())
        return false;
    m_trusted = makeSelfSignedIdentity(m_keys.path(), QStringLiteral("trusted"));
    m_untrusted = makeSelfSignedIdentity(m_keys.path(), QStringLiteral("untrusted"));
    if (!m_trusted || !m_untrusted)
        return false;
    // Only the first identity joins the default trust; the second stays unknown to Qt.
    trustCertificateForTesting(m_trusted->certificate);
    return true;
}
