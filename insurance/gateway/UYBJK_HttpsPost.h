#pragma once
// One HTTPS POST to the insurance gateway, on a TLS socket of its own, waiting in a local
// event loop. Written out rather than through QNetworkAccessManager because a platform
// transaction must reach the gateway at most once: Qt's HTTP layer sends a request again when
// the connection closes before the answer, and a settlement sent twice is settled twice. Here
// nothing is ever resent, no redirect is followed, the headers go out in the given order, and
// the certificate chain and host name are always verified.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

struct TYbHttpsDaAn {
    bool ok = false;   // a complete answer arrived (any status)
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QString error;     // why there is no answer (Chinese, with the socket's own text)
    bool timedOut = false;
    QByteArray header(const QByteArray &name) const;
};

// The largest answer taken: far above any message answer (a full page of a catalogue query
// is well under a megabyte), so a runaway peer cannot fill the workstation's memory.
inline constexpr qint64 YbHttpsMaxAnswerBytes = qint64(8) << 20;
// The largest file download (9102) taken: a catalogue file of several hundred megabytes fits.
inline constexpr qint64 YbHttpsMaxFileBytes = qint64(1) << 30;

// The text of a gateway certificate that failed verification, naming where its authority is set.
QString YbZhengShuCuoWu(const QString &detail);

TYbHttpsDaAn YbHttpsPost(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                         const QByteArray &body, const QSslConfiguration &tls, int timeoutMs,
                         qint64 maxAnswerBytes = YbHttpsMaxAnswerBytes);
