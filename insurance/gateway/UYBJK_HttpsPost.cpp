/*
 * Sends one POST over a fresh TLS socket and blocks in a local event loop until there is an
 * outcome. The socket's signals feed received bytes to AnswerReader, which keeps them across calls
 * and fills the answer record as soon as head and body are complete. Every ending, whether answer,
 * socket error, certificate error or timeout, goes through one finish step that records the first
 * outcome and stops the loop. The request is written only after the handshake, so a peer whose
 * certificate fails receives none of it.
 */
#include "UYBJK_HttpsPost.h"

#include <QEventLoop>
#include <QSslSocket>
#include <QTimer>

QByteArray TYbHttpsDaAn::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

namespace {

// Reads one HTTP/1.1 answer from the bytes received so far.
class AnswerReader {
public:
    enum class State { NeedMore, Done, Bad };
    explicit AnswerReader(qint64 maxBytes) : m_max(maxBytes) {}

    // Takes the next bytes, possibly none, and judges the whole buffer again. closed means that no
    // more will come, which turns an incomplete answer into a failure, except for a body without
    // length or chunks, which the close completes.
    State feed(const QByteArray &data, TYbHttpsDaAn &out, bool closed)
    {
        m_buf += data;
        for (;;) {
            if (!m_headDone) {
                const int end = m_buf.indexOf("\r\n\r\n");
                // A head with no end in sight is dropped once more than 65536 bytes are held.
                if (end < 0)
                    return m_buf.size() > 65536 ? fail(out, "应答头过长") : (closed ? fail(out, "应答不完整") : State::NeedMore);
                if (!readHead(m_buf.left(end), out))
                    return fail(out, "应答头格式错误");
                // The 4 is the length of the blank-line mark, so the buffer now starts at the
                // body.
                m_buf.remove(0, end + 4);
                if (out.status >= 100 && out.status < 200) { // 100 Continue and friends
                    // Headers of an interim answer must not mix with those of the final one, since
                    // header() returns the first match.
                    out.headers.clear();
                    continue;
                }
                m_headDone = true;
                m_chunked = out.header("Transfer-Encoding").toLower().contains("chunked");
                bool hasLength = false;
                m_length = out.header("Content-Length").trimmed().toLongLong(&hasLength);
                if (!hasLength)
                    m_length = -1;
                if (m_length > m_max)
                    return tooLarge(out);
            }
            break;
        }
        // Chunked coding goes before Content-Length, as HTTP/1.1 requires when both are present.
        if (m_chunked)
            return readChunks(out, closed);
        if (m_length >= 0) {
            if (m_buf.size() >= m_length) {
                out.body = m_buf.left(int(m_length));
                return State::Done;
            }
            return closed ? fail(out, "应答不完整") : State::NeedMore;
        }
        if (m_buf.size() > m_max)
            return tooLarge(out);
        if (closed) { // length given by the end of the connection
            out.body = m_buf;
            return State::Done;
        }
        return State::NeedMore;
    }

private:
    QByteArray m_buf;
    bool m_headDone = false;
    bool m_chunked = false;
    qint64 m_length = -1;
    QByteArray m_body;
    qint64 m_max;

    static State fail(TYbHttpsDaAn &out, const char *why)
    {
        out.error = QString::fromUtf8(why);
        return State::Bad;
    }
    State tooLarge(TYbHttpsDaAn &out) const
    {
        out.error = QStringLiteral("应答过大(超过%1字节)，已放弃接收").arg(m_max);
        return State::Bad;
    }
    static bool readHead(const QByteArray &head, TYbHttpsDaAn &out)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QByteArray statusLine = lines.value(0).trimmed();
        if (!statusLine.startsWith("HTTP/1."))
            return false;
        const QList<QByteArray> parts = statusLine.split(' ');
        bool ok = false;
        out.status = parts.value(1).toInt(&ok);
        if (!ok)
            return false;
        // Everything after the second space: in "HTTP/1.1 404 Not Found" the spaces are at 8 and
        // 12, so the text from 13 on, "Not Found".
        out.reason = statusLine.mid(statusLine.indexOf(' ', statusLine.indexOf(' ') + 1) + 1);
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                out.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        }
        return true;
    }
    State readChunks(TYbHttpsDaAn &out, bool closed)
    {
        // Each round takes one whole chunk off the buffer; a partial one stays there untouched for
        // the next feed.
        for (;;) {
            const int eol = m_buf.indexOf("\r\n");
            if (eol < 0)
                return closed ? fail(out, "应答不完整") : State::NeedMore;
            bool ok = false;
            // The size is hexadecimal and may carry extensions after a semicolon: "1A;x=y" gives
            // 26.
            const qint64 size = m_buf.left(eol).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                return fail(out, "分块应答格式错误");
            // Trailers after the last chunk are not read, as the socket is not used again.
            if (size == 0) {
                out.body = m_body;
                return State::Done;
            }
            // Checked on the announced size, so an oversized chunk is refused before its bytes are
            // collected.
            if (m_body.size() + size > m_max)
                return tooLarge(out);
            // Size line, its CRLF, the data and their CRLF must all be there: "5", CRLF, "hello",
            // CRLF needs 1 + 2 + 5 + 2 = 10 bytes.
            if (m_buf.size() < eol + 2 + size + 2)
                return closed ? fail(out, "应答不完整") : State::NeedMore;
            m_body += m_buf.mid(eol + 2, int(size));
            m_buf.remove(0, int(eol + 2 + size + 2));
        }
    }
};

} // namespace

QString YbZhengShuCuoWu(const QString &detail)
{
    return QStringLiteral("医保接口的证书未通过校验，请核对医保接口地址和本地设置50017(医保网关CA证书文件): %1")
        .arg(detail);
}

TYbHttpsDaAn YbHttpsPost(const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers,
                         const QByteArray &body, const QSslConfiguration &tls, int timeoutMs,
                         qint64 maxAnswerBytes)
{
    TYbHttpsDaAn out;
    const quint16 port = quint16(url.port(443));
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray request = "POST " + target + " HTTP/1.1\r\nHost: " + url.host(QUrl::FullyEncoded).toLatin1()
        + (port != 443 ? ':' + QByteArray::number(port) : QByteArray()) + "\r\n";
    for (const auto &h : headers)
        request += h.first + ": " + h.second + "\r\n";
    request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
    request += body;

    QSslSocket socket;
    socket.setSslConfiguration(tls);
    QEventLoop loop;
    AnswerReader reader(maxAnswerBytes);
    bool finished = false;
    // Only the first outcome counts. A text the reader has already put in out.error is kept in
    // favour of the one passed in.
    auto finish = [&](bool ok, const QString &error) {
        if (finished)
            return;
        finished = true;
        out.ok = ok;
        if (!ok && out.error.isEmpty())
            out.error = error;
        loop.quit();
    };
    bool encrypted = false;
    // a connection that ends before the handshake is done ended on the certificate, or on TLS
    auto handshakeFailure = [&] {
        QStringList texts;
        for (const QSslError &e : socket.sslHandshakeErrors())
            texts.append(e.errorString());
        if (!texts.isEmpty())
            return YbZhengShuCuoWu(texts.join(QStringLiteral("; ")));
        return QStringLiteral("与医保接口建立加密连接失败: %1").arg(socket.errorString());
    };
    auto readAvailable = [&](bool closed) {
        if (!encrypted) {
            finish(false, handshakeFailure());
            return;
        }
        switch (reader.feed(socket.readAll(), out, closed)) {
        case AnswerReader::State::Done: finish(true, QString()); break;
        case AnswerReader::State::Bad: finish(false, out.error); break;
        case AnswerReader::State::NeedMore:
            if (closed)
                finish(false, QStringLiteral("医保接口关闭了连接，未收到应答"));
            break;
        }
    };
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [&] {
        encrypted = true;
        socket.write(request);
    });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, [&] { readAvailable(false); });
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, [&] { readAvailable(true); });
    // A close by the peer may be the normal end of an answer, so the reader decides; other errors
    // end the call at once.
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop, [&](QAbstractSocket::SocketError e) {
        if (e == QAbstractSocket::RemoteHostClosedError) {
            readAvailable(true);
            return;
        }
        finish(false, socket.sslHandshakeErrors().isEmpty() ? socket.errorString() : handshakeFailure());
    });
    QObject::connect(&socket, &QSslSocket::sslErrors, &loop, [&](const QList<QSslError> &errors) {
        // never ignored: the answer must come from the configured gateway
        QStringList texts;
        for (const QSslError &e : errors)
            texts.append(e.errorString());
        finish(false, YbZhengShuCuoWu(texts.join(QStringLiteral("; "))));
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        out.timedOut = true;
        finish(false, QStringLiteral("等待医保接口响应超时(%1秒)").arg(timeoutMs / 1000.0));
    });
    // One limit for connecting, handshake and answer together; arriving data does not extend it.
    timer.start(timeoutMs);
    socket.connectToHostEncrypted(url.host(), port);
    // Connecting may have failed already, and a quit before exec would be lost. User input waits
    // until the loop is left.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // The signals are cut first so that abort cannot call the lambdas again.
    socket.disconnect();
    socket.abort();
    return out;
}
