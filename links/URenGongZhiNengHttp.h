#pragma once
// The one HTTP exchange of the AI assistant (and of the other outside services that speak plain
// HTTP requests, such as the dispensing machine's): a POST or a GET on Qt Network, waiting in a
// local event loop of the calling thread, so it works the same on the GUI thread (the settings
// dialog) and on a chat worker thread.
//
// Rules kept here for every request:
//   - only https addresses are contacted unless the request allows plain http (a service on the
//     clinic's own network); anything else is refused before a byte is sent;
//   - the server certificate is always verified (extra CAs come from the AI trust setting);
//   - redirects are followed (at most five), but a redirect to another host, port or scheme
//     drops the secret headers (the API key, the organisation), and a redirect to a non-https
//     address is refused;
//   - connect time-out, then a read time-out that restarts whenever bytes arrive, and a total
//     time for the whole exchange (redirects included) that nothing restarts;
//   - an answer longer than the cap is not read on: a service that streams without end
//     neither holds the caller nor fills the memory;
//   - the texts made here never hold a header value, so a key cannot leak into a failure text.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <atomic>

struct TAIHttpQingQiu {
    bool post = true;
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers; // sent in this order
    QByteArray body;                              // POST only
    QSslConfiguration tls;
    QList<QByteArray> secretHeaders;              // dropped when a redirect leaves the host
    const std::atomic_bool *cancel = nullptr;     // set from the GUI to give up waiting
    QString service = QStringLiteral("AI服务");   // the service's name in failure texts
    bool httpsOnly = true;                        // false: http addresses are contacted too
    int connectMs = 0;                            // 0: TAIHttpShiXian::connectMs()
    int readMs = 0;                               // 0: TAIHttpShiXian::readMs()
};

struct TAIHttpDaAn {
    bool answered = false; // an HTTP answer arrived (any status)
    int status = 0;
    QString reason;        // the reason phrase
    QByteArray body;
    QString error;         // why no answer came (Chinese, never holding a header value)
    QString statusLine() const; // "HTTP/1.1 401 Unauthorized"
};

// The time-outs and the answer cap of every AI request; tests shorten them.
struct TAIHttpShiXian {
    static int &connectMs();        // 3000
    static int &readMs();           // 50000
    static int &totalMs();          // 180000, from the first request to the last byte
    static qint64 &maxAnswerBytes(); // 4 MiB
};

// TLS of the AI requests: the system's CAs plus those of the PEM file `caFile` (may be empty),
// peer verification on, the given protocol floor.
QSslConfiguration AIHttpAnQuanPeiZhi(const QString &caFile, QSsl::SslProtocol protocol);

TAIHttpDaAn AIHttpZhiXing(const TAIHttpQingQiu &q);
