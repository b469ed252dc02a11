/*
 * Runs one HTTP request to its end, following redirects by hand. AIHttpZhiXing checks the address
 * and then loops once per hop: it builds a new request, waits in a nested event loop while timers,
 * the cancel poll and the reply's signals compete to end the wait, and then fails, goes on to the
 * redirect target or hands back the answer. The slots of one hop share the locals stop, got and
 * sslTexts, and the first stop reason recorded decides the failure text. The limits are
 * process-wide values handed out by reference and read once at the start of an exchange.
 */
#include "URenGongZhiNengHttp.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QTimer>

#include <algorithm>

namespace {

// Counted by `hop` from 0: the redirects met at hops 0 to 4 are followed, the one met at hop 5
// fails, so one exchange makes at most six requests.
constexpr int kMaxRedirects = 5;
// What Qt may hold of an answer before it is taken: the cap is checked as bytes arrive.
constexpr qint64 kReadBuffer = 256 * 1024;

// The host test turns down a URL that parses but names no server.
bool isHttps(const QUrl &u)
{
    return u.isValid() && u.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !u.host().isEmpty();
}

// Other schemes, such as ftp or file, are refused whatever httpsOnly says.
bool allowed(const TAIHttpQingQiu &q, const QUrl &u)
{
    if (isHttps(u))
        return true;
    return !q.httpsOnly && u.isValid() && u.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        && !u.host().isEmpty();
}

// port(443) fills in a missing port, so an https address without a port and the same one with :443
// count as one origin.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(443) == b.port(443);
}

// The address as shown in a failure text: scheme, host, port and path only.
QString shownAddress(const QUrl &u)
{
    return u.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// None means the reply ended by itself, well or badly; the other values say why this side gave up.
enum class Stop { None, ConnectTimeout, ReadTimeout, TotalTimeout, TooLarge, Cancelled };

} // namespace

// A plain static without a lock: change it before exchanges run on other threads.
int &TAIHttpShiXian::connectMs()
{
    static int ms = 3000;
    return ms;
}

int &TAIHttpShiXian::readMs()
{
    static int ms = 50000;
    return ms;
}

int &TAIHttpShiXian::totalMs()
{
    static int ms = 180000;
    return ms;
}

qint64 &TAIHttpShiXian::maxAnswerBytes()
{
    static qint64 bytes = 4 * 1024 * 1024;
    return bytes;
}

// Trimming removes the blank left by an empty reason phrase: status 200 without one gives
// "HTTP/1.1 200".
QString TAIHttpDaAn::statusLine() const
{
    return QStringLiteral("HTTP/1.1 %1 %2").arg(status).arg(reason).trimmed();
}

// Works on a copy of the default configuration, so the application's other connections keep
// theirs. A file without readable certificates adds nothing and the system's CAs still apply.
QSslConfiguration AIHttpAnQuanPeiZhi(const QString &caFile, QSsl::SslProtocol protocol)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    conf.setProtocol(protocol);
    conf.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.trimmed().isEmpty()) {
        QList<QSslCertificate> cas = conf.caCertificates();
        cas += QSslCertificate::fromPath(caFile.trimmed(), QSsl::Pem);
        conf.setCaCertificates(cas);
    }
    return conf;
}

// Blocks its caller but keeps that thread's events running, so on the GUI thread other slots can
// run before it returns. Either `answered` is true, with any HTTP status, or `error` says why not.
TAIHttpDaAn AIHttpZhiXing(const TAIHttpQingQiu &q)
{
    TAIHttpDaAn out;
    const int connectMs = q.connectMs > 0 ? q.connectMs : TAIHttpShiXian::connectMs();
    const int readMs = q.readMs > 0 ? q.readMs : TAIHttpShiXian::readMs();
    const int totalMs = TAIHttpShiXian::totalMs();
    const qint64 maxBytes = TAIHttpShiXian::maxAnswerBytes();
    if (!allowed(q, q.url)) {
        out.error = q.httpsOnly
            ? QStringLiteral("%1地址必须是有效的 https 地址，未发送任何内容: %2").arg(q.service, shownAddress(q.url))
            : QStringLiteral("%1地址必须是有效的 http 或 https 地址，未发送任何内容: %2").arg(q.service, shownAddress(q.url));
        return out;
    }
    QNetworkAccessManager nam;
    QUrl url = q.url;
    // Headers, method and body are copied because a redirect may change them for the hops that
    // follow.
    QList<QPair<QByteArray, QByteArray>> headers = q.headers;
    bool post = q.post;
    QByteArray body = q.body;
    // Created once, outside the loop, so every hop gets only what is left: with 180000 ms in all
    // and 100000 ms used by the first hop, the second has 80000 ms.
    const QDeadlineTimer deadline(totalMs, Qt::PreciseTimer);
    for (int hop = 0;; ++hop) {
        QNetworkRequest req(url);
        // Qt must hand back the 3xx reply itself, because the target check and the removal of
        // secret headers happen between hops.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        // HTTP/2 has no reason phrase, which is read into out.reason below.
        req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        req.setSslConfiguration(q.tls);
        for (const auto &h : headers)
            req.setRawHeader(h.first, h.second);
        QEventLoop loop;
        QPointer<QNetworkReply> reply = post ? nam.post(req, body) : nam.get(req);
        reply->setReadBufferSize(kReadBuffer);
        Stop stop = Stop::None;
        QStringList sslTexts;
        QByteArray got;
        QTimer connectTimer, readTimer, totalTimer, cancelPoll;
        connectTimer.setSingleShot(true);
        readTimer.setSingleShot(true);
        totalTimer.setSingleShot(true);
        totalTimer.setTimerType(Qt::PreciseTimer);
        // The reason has to be stored before abort(), which emits finished during the call and so
        // runs the other slots at once.
        auto abortWith = [&](Stop s) {
            if (stop == Stop::None)
                stop = s;
            if (reply)
                reply->abort();
        };
        QObject::connect(&connectTimer, &QTimer::timeout, &loop, [&] { abortWith(Stop::ConnectTimeout); });
        QObject::connect(&readTimer, &QTimer::timeout, &loop, [&] { abortWith(Stop::ReadTimeout); });
        QObject::connect(&totalTimer, &QTimer::timeout, &loop, [&] { abortWith(Stop::TotalTimeout); });
        // The cancel flag is a bare atomic that signals nothing, so it is polled every 100 ms.
        QObject::connect(&cancelPoll, &QTimer::timeout, &loop, [&] {
            if (q.cancel && q.cancel->load())
                abortWith(Stop::Cancelled);
        });
        // Until this signal the connect limit covers name lookup, connection and TLS handshake;
        // from here the read limit takes over.
        QObject::connect(reply, &QNetworkReply::requestSent, &loop, [&] {
            connectTimer.stop();
            readTimer.start(readMs);
        });
        // Restarts the read timer only while it runs, so signals that come before the request is
        // sent do not start it.
        auto progress = [&] {
            if (readTimer.isActive())
                readTimer.start(readMs);
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
            progress();
            // an announced length over the cap is not waited for
            if (reply && reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > maxBytes)
                abortWith(Stop::TooLarge);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, progress);
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (stop != Stop::None || !reply)
                return;
            // Asks for at most one byte beyond the cap; that extra byte is the proof that the
            // answer is too long.
            got += reply->read(maxBytes + 1 - got.size());
            if (got.size() > maxBytes)
                abortWith(Stop::TooLarge);
        });
        QObject::connect(reply, &QNetworkReply::sslErrors, &loop, [&](const QList<QSslError> &errors) {
            // never ignored: the answer must come from the service the address names
            for (const QSslError &e : errors)
                sslTexts.append(e.errorString());
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        connectTimer.start(connectMs);
        // With the time used up this is 0 ms, and the timer fires as soon as the loop runs.
        totalTimer.start(int(std::max<qint64>(0, deadline.remainingTime())));
        if (q.cancel)
            cancelPoll.start(100);
        // A reply that has already finished does not emit the signal again, and exec() would wait
        // for a quit that never comes.
        if (!reply->isFinished())
            loop.exec();
        connectTimer.stop();
        readTimer.stop();
        totalTimer.stop();
        cancelPoll.stop();
        // Bytes still in Qt's buffer count too: 4194000 taken and 400 waiting exceed the cap of
        // 4194304.
        if (stop == Stop::None && reply && got.size() + reply->bytesAvailable() > maxBytes)
            stop = Stop::TooLarge;

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Status 0 means no HTTP answer came, as after a failed connection or handshake. A 401 or
        // 500 is an answer and goes on below, but a stop reason outweighs a status already
        // received.
        if (stop != Stop::None || status == 0) {
            switch (stop) {
            case Stop::ConnectTimeout:
                out.error = QStringLiteral("连接%1超时(%2毫秒): %3").arg(q.service).arg(connectMs).arg(shownAddress(url));
                break;
            case Stop::ReadTimeout:
                out.error = QStringLiteral("等待%1响应超时(%2毫秒): %3").arg(q.service).arg(readMs).arg(shownAddress(url));
                break;
            case Stop::TotalTimeout:
                out.error = QStringLiteral("%1响应超过总时限(%2毫秒),已停止接收: %3").arg(q.service).arg(totalMs).arg(shownAddress(url));
                break;
            case Stop::TooLarge:
                out.error = QStringLiteral("%1的响应过大(超过%2 MB),已停止接收: %3")
                                .arg(q.service, QString::number(double(maxBytes) / 1048576.0, 'g', 4), shownAddress(url));
                break;
            case Stop::Cancelled: out.error = QStringLiteral("操作已取消"); break;
            case Stop::None:
                out.error = sslTexts.isEmpty()
                    ? QStringLiteral("连接%1失败: %2").arg(q.service, reply->errorString())
                    : QStringLiteral("%1的证书未通过校验: %2").arg(q.service, sslTexts.join(QStringLiteral("; ")));
                break;
            }
            delete reply.data();
            return out;
        }
        const QByteArray location = reply->rawHeader("Location");
        // A redirect status without a Location header is handed back as an ordinary answer.
        if ((status == 301 || status == 302 || status == 303 || status == 307 || status == 308) && !location.isEmpty()) {
            delete reply.data();
            if (hop >= kMaxRedirects) {
                out.error = QStringLiteral("%1转向次数过多").arg(q.service);
                return out;
            }
            // Location may be relative: "/v2/chat" keeps the current scheme and host.
            const QUrl next = url.resolved(QUrl::fromEncoded(location));
            // a redirect never lowers the protection the configured address had
            if (isHttps(url) ? !isHttps(next) : !allowed(q, next)) {
                out.error = QStringLiteral("%1转向到不允许的地址，已拒绝: %2").arg(q.service, shownAddress(next));
                return out;
            }
            // The removal lasts for the rest of the exchange, even if a later hop points back to
            // the first origin.
            if (!sameOrigin(url, next))
                // the key belongs to the service that was configured, not to where it points
                headers.erase(std::remove_if(headers.begin(), headers.end(),
                                             [&](const auto &h) {
                                                 for (const QByteArray &s : q.secretHeaders)
                                                     if (h.first.compare(s, Qt::CaseInsensitive) == 0)
                                                         return true;
                                                 return false;
                                             }),
                              headers.end());
            // 303 turns into a GET, as do 301 and 302 after a POST; 307 and 308 repeat the method
            // and body unchanged.
            if (status == 303 || ((status == 301 || status == 302) && post)) {
                post = false;
                body.clear();
            }
            url = next;
            continue;
        }
        out.answered = true;
        out.status = status;
        out.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        // The rest of the buffer completes the body; the check after the loop has already held the
        // sum to the cap.
        out.body = got + reply->readAll();
        delete reply.data();
        return out;
    }
}
