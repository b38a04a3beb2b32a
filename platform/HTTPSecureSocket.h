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

    // Fetches `url` and returns the body as text, whatever the response's status.
    // Returns when the body is complete, when an error ends the connection, or when
    // `timeoutSeconds` pass without progress (new data or a change of the connection's
    // state); then whatever body arrived so far is returned, "" when nothing did.
    // A time-out of 0 or less waits as long as the connection lives.
    QString Get(const QUrl &url, int timeoutSeconds);

    // Ends the connection (a Get that is waiting returns what it has).
    void Close();

    // Of the last Get: the HTTP status (0 when no response came) and whether the
    // time-out ended it.
    int HTTPStatusCode() const { return m_status; }
    bool TimedOut() const { return m_timedOut; }

private:
    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_reply;
    int m_status = 0;
    bool m_timedOut = false;
};
