#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// A blocking HTTP GET. Get waits in a local event loop, so the windows keep
// painting (and, with Yield, keep working) until the answer is in.
// Certificates are checked as Qt checks them; a TLS error ends the fetch.
class HTTPSecureSocket : public QObject
{
    Q_OBJECT

public:
    explicit HTTPSecureSocket(QObject *parent = nullptr);
    ~HTTPSecureSocket() override;

    // Let every event run while Get waits; without it, user input waits until Get returns.
    bool Yield = false;
    // Talk TLS only: an "http" address is fetched as "https", never the other way round.
    bool Secure = false;
    // When above 0: Get keeps at most this many bytes of the body and ends the
    // connection once they are in.
    qint64 MaxBodyBytes = 0;
    // When above 0: Get ends after this many seconds in all, progress or not.
    int TotalTimeoutSeconds = 0;

    // Fetches `url` and returns the body as text, whatever the response's status.
    // Returns when the body is complete, when an error ends the connection, or when
    // `timeoutSeconds` pass without progress (new data or a change of the connection's
    // state), or after TotalTimeoutSeconds; then whatever body arrived so far is
    // returned, "" when nothing did. A time-out of 0 or less waits as long as the
    // connection lives. Bytes of the response's head arriving one by one count as
    // no progress: Qt tells of the head only once it is complete.
    QString Get(const QUrl &url, int timeoutSeconds);

    // Ends the connection (a Get that is waiting returns what it has).
    void Close();

    // Of the last Get: the HTTP status (0 when no response came), whether a
    // time-out ended it and whether the body was cut at MaxBodyBytes.
    int HTTPStatusCode() const { return m_status; }
    bool TimedOut() const { return m_timedOut; }
    bool BodyCut() const { return m_bodyCut; }

private:
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    int m_status = 0;
    bool m_timedOut = false;
    bool m_bodyCut = false;
};
