#include "platform/HTTPSecureSocket.h"

#include <QElapsedTimer>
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
    m_bodyCut = false;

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
    const qint64 maxBody = MaxBodyBytes;
    // Qt reads ahead into its own buffer; keep that within the bound too.
    if (maxBody > 0)
        reply->setReadBufferSize(maxBody);

    QByteArray body;
    const auto take = [&body, reply, maxBody, this] {
        if (maxBody <= 0) {
            body += reply->readAll();
            return;
        }
        body += reply->read(maxBody - body.size());
        if (body.size() >= maxBody)
            m_bodyCut = true;
    };

    QEventLoop loop;
    // Precise timers: a coarse one may fire up to 5% early.
    const qint64 idleLimit = qint64(timeoutSeconds) * 1000;
    QElapsedTimer sinceProgress;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setTimerType(Qt::PreciseTimer);
    QTimer total;
    total.setSingleShot(true);
    total.setTimerType(Qt::PreciseTimer);

    const auto startIdle = [&idle](qint64 ms) {
        idle.start(int(std::min<qint64>(ms, std::numeric_limits<int>::max())));
    };
    // Every sign of life starts the time-out again.
    const auto progress = [&idle, &sinceProgress, idleLimit, startIdle] {
        if (idleLimit <= 0)
            return;
        sinceProgress.start();
        if (!idle.isActive())
            startIdle(idleLimit);
    };
    const auto timeOut = [this, &loop] {
        m_timedOut = true;
        loop.quit();
    };
    connect(reply, &QNetworkReply::socketStartedConnecting, &loop, progress);
    connect(reply, &QNetworkReply::requestSent, &loop, progress);
    connect(reply, &QNetworkReply::encrypted, &loop, progress);
    connect(reply, &QNetworkReply::redirected, &loop, progress);
    connect(reply, &QNetworkReply::metaDataChanged, &loop, progress);
    connect(reply, &QNetworkReply::uploadProgress, &loop, progress);
    connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
    // Read as it comes, so a time-out still returns what had arrived.
    connect(reply, &QNetworkReply::readyRead, &loop, [&loop, take, progress, this] {
        take();
        progress();
        if (m_bodyCut)
            loop.quit();
    });
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(reply, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The timer runs on from the first progress; the limit counts from the last.
    connect(&idle, &QTimer::timeout, &loop, [&sinceProgress, idleLimit, startIdle, timeOut] {
        const qint64 quiet = sinceProgress.elapsed();
        if (quiet < idleLimit)
            startIdle(idleLimit - quiet);
        else
            timeOut();
    });
    connect(&total, &QTimer::timeout, &loop, timeOut);

    QPointer<HTTPSecureSocket> self(this);
    progress();
    if (TotalTimeoutSeconds > 0)
        total.start(int(std::min<qint64>(qint64(TotalTimeoutSeconds) * 1000, std::numeric_limits<int>::max())));
    if (!reply->isFinished())
        loop.exec(Yield ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    idle.stop();
    total.stop();

    // The loop also ends when the program quits, or when a handler that ran
    // meanwhile closed or deleted this client.
    if (!self)
        return QString::fromUtf8(body);
    if (m_reply) {
        disconnect(reply, nullptr, &loop, nullptr);
        if (reply->isOpen() && !m_bodyCut)
            take();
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
