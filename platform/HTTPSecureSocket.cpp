#include "platform/HTTPSecureSocket.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <limits>

HTTPSecureSocket::HTTPSecureSocket(QObject *parent)
    : QObject(parent)
    , m_manager(new QNetworkAccessManager(this))
{
}

HTTPSecureSocket::~HTTPSecureSocket()
{
    Close();
}

QString HTTPSecureSocket::Get(const QUrl &url, int timeoutSeconds)
{
    Close();
    m_status = 0;
    m_timedOut = false;

    QUrl target = url;
    if (Secure && target.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
        target.setScheme(QStringLiteral("https"));
    const QString scheme = target.scheme().toLower();
    const bool allowed = scheme == QLatin1String("https") || (!Secure && scheme == QLatin1String("http"));
    // Only the web: no file, data or resource addresses through this door.
    if (!target.isValid() || !allowed || target.host().isEmpty())
        return QString();

    QNetworkRequest request(target);
    // A redirect may not leave TLS.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;

    QByteArray body;
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    const qint64 limit = qint64(timeoutSeconds) * 1000;
    idle.setInterval(int(std::min<qint64>(limit, std::numeric_limits<int>::max())));

    // Every sign of life starts the time-out again.
    const auto progress = [&idle, limit] {
        if (limit > 0)
            idle.start();
    };
    connect(reply, &QNetworkReply::socketStartedConnecting, &loop, progress);
    connect(reply, &QNetworkReply::requestSent, &loop, progress);
    connect(reply, &QNetworkReply::encrypted, &loop, progress);
    connect(reply, &QNetworkReply::redirected, &loop, progress);
    connect(reply, &QNetworkReply::metaDataChanged, &loop, progress);
    connect(reply, &QNetworkReply::uploadProgress, &loop, progress);
    connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    // Read as it comes, so a time-out still returns what had arrived.
    connect(reply, &QNetworkReply::readyRead, &loop, [&body, reply, progress] {
        body += reply->readAll();
        progress();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(&idle, &QTimer::timeout, &loop, [this, &loop] {
        m_timedOut = true;
        loop.quit();
    });

    QPointer<HTTPSecureSocket> self(this);
    progress();
    if (!reply->isFinished())
        loop.exec(Yield ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    idle.stop();

    // The loop also ends when the program quits, or when a handler that ran
    // meanwhile closed or deleted this client.
    if (!self)
        return QString::fromUtf8(body);
    if (m_reply) {
        disconnect(reply, nullptr, &loop, nullptr);
        if (reply->isOpen())
            body += reply->readAll();
        m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (!reply->isFinished())
            reply->abort();
        reply->deleteLater();
    }
    m_reply = nullptr;
    return QString::fromUtf8(body);
}

void HTTPSecureSocket::Close()
{
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
    m_manager->clearConnectionCache();
}
