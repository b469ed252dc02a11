/*
 * Serves scripted HTTP answers over TLS or plain TCP. A new connection's bytes are gathered in a
 * buffer per socket until a whole request is there; it is then parsed, journalled, passed to the
 * handler of its path and answered, at once or after a delay. Everything runs from socket and
 * timer signals, so the thread that owns the service must run its event loop while a client waits.
 */
#include "FakeAIService.h"

#include "TestTls.h"
#include "core/UIniCfgDataModule.h"
#include "links/URenGongZhiNengDefine.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>

namespace testsupport {

QByteArray FakeAIService::Request::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return QByteArray();
}

bool FakeAIService::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString FakeAIService::Request::question() const
{
    // A body that is not JSON, or has no messages, gives an empty array here and so an empty
    // question.
    const QJsonArray messages = QJsonDocument::fromJson(body).object().value(QLatin1String("messages")).toArray();
    for (const QJsonValue &m : messages)
        if (m.toObject().value(QLatin1String("role")).toString() == QLatin1String("user"))
            return m.toObject().value(QLatin1String("content")).toString();
    return QString();
}

FakeAIService::FakeAIService(const QString &host)
{
    // The certificate names the IP address, since a client that verifies it compares it with the
    // host in the URL.
    m_tls = std::make_unique<TestTls>(QStringLiteral("IP:%1").arg(host), QStringLiteral("ai"));
    start(host);
}

FakeAIService::FakeAIService(const FakeAIService &sameCa, const QString &host)
{
    m_tls = std::make_unique<TestTls>(*sameCa.m_tls, QStringLiteral("IP:%1").arg(host));
    start(host);
}

FakeAIService::FakeAIService(PlainHttp, const QString &host)
{
    // m_tls stays null, and that is what makes start(), url() and caFile() treat the service as
    // plain HTTP.
    start(host);
}

FakeAIService::~FakeAIService() = default;

void FakeAIService::start(const QString &host)
{
    m_host = host;
    if (m_tls) {
        auto server = std::make_unique<QSslServer>();
        server->setSslConfiguration(m_tls->serverConfiguration());
        // a TLS connection is offered once its handshake is done
        connect(server.get(), &QSslServer::pendingConnectionAvailable, this, &FakeAIService::onConnection);
        m_server = std::move(server);
    } else {
        m_server = std::make_unique<QTcpServer>();
        connect(m_server.get(), &QTcpServer::newConnection, this, &FakeAIService::onConnection);
    }
    // Port 0 lets the system pick a free port, so services can run side by side. The number is
    // known only after this call, through port().
    m_server->listen(QHostAddress(host), 0);
}

quint16 FakeAIService::port() const
{
    return m_server->serverPort();
}

QString FakeAIService::url(const QString &path) const
{
    return QStringLiteral("%1://%2:%3%4").arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"), m_host).arg(port()).arg(path);
}

QString FakeAIService::caFile() const
{
    return m_tls ? m_tls->caFile() : QString();
}

void FakeAIService::trust(TIniCfgDataModule &ini) const
{
    ini.WriteParamEntryString(TRenGongZhiNeng_FuZhuQi::KeyCAFile, caFile());
}

void FakeAIService::setAnswer(const QString &path, const Answer &a)
{
    // The handler keeps its own copy of the answer and replaces an earlier one for the same path.
    m_handlers[path] = [a](const Request &) { return a; };
}

QList<FakeAIService::Request> FakeAIService::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &r : m_journal)
        if (r.path == path)
            out.append(r);
    return out;
}

FakeAIService::Answer FakeAIService::chatReply(const QString &content)
{
    QJsonObject message{{"role", "assistant"}, {"content", content}};
    QJsonObject choice{{"index", 0}, {"message", message}, {"finish_reason", "stop"}};
    Answer a;
    a.body = QJsonDocument(QJsonObject{{"id", "chat-1"}, {"object", "chat.completion"}, {"choices", QJsonArray{choice}}})
                 .toJson(QJsonDocument::Compact);
    return a;
}

FakeAIService::Handler FakeAIService::echo()
{
    return [](const Request &r) { return chatReply(QStringLiteral("答:") + r.question()); };
}

void FakeAIService::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *t = m_server->nextPendingConnection()) {
        QTcpSocket *s = t;
        ++m_connections;
        s->setParent(this);
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onData(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // Drops the unfinished bytes with the socket, so that a later socket at the same address
        // does not start with them.
        connect(s, &QObject::destroyed, this, [this, s] { m_buffers.remove(s); });
        // Bytes that came before readyRead was connected would not be announced again, so they are
        // read now.
        if (s->bytesAvailable())
            onData(s);
    }
}

void FakeAIService::onData(QTcpSocket *s)
{
    // Keeps a partial request between signals, as TCP may deliver it in pieces of any size.
    QByteArray &buf = m_buffers[s];
    buf += s->readAll();
    // a kept-alive connection may carry several requests
    for (;;) {
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        Request r;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        r.method = requestLine.value(0);
        r.path = QString::fromUtf8(requestLine.value(1));
        qint64 length = 0;
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const int colon = line.indexOf(':');
            // Skips lines without a colon or without a name before it. The first colon divides, so
            // a value such as host:port stays whole.
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // With the headers ending at 100 and a body of 50, 154 bytes are needed. Until then the
        // buffer stays untouched and the headers are parsed again on the next data.
        if (buf.size() < end + 4 + length)
            return;
        r.body = buf.mid(end + 4, int(length));
        // Removes this request only, so the next one on the connection starts at the front of the
        // buffer.
        buf.remove(0, int(end + 4 + length));
        // Recorded before answering, so requests that get a 404 or a delayed answer are in the
        // journal too.
        m_journal.append(r);
        Answer a;
        if (const Handler h = m_handlers.value(r.path))
            a = h(r);
        else {
            a.status = 404;
            a.reason = "Not Found";
            a.body = "{\"error\":\"no such path\"}";
        }
        if (a.delayMs > 0) {
            // The client may hang up during the delay and the socket be deleted; the pointer is
            // then null and no answer is sent.
            QPointer<QTcpSocket> guard(s);
            QTimer::singleShot(a.delayMs, this, [this, guard, a] {
                if (guard)
                    respond(guard, a);
            });
        } else
            respond(s, a);
    }
}

void FakeAIService::respond(QTcpSocket *s, const Answer &a)
{
    // The connection stays open after the answer, so the client needs the length, counted in
    // bytes, to know where the body ends.
    QByteArray out = "HTTP/1.1 " + QByteArray::number(a.status) + ' ' + a.reason + "\r\nContent-Type: " + a.contentType
        + "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\n";
    if (!a.location.isEmpty())
        out += "Location: " + a.location.toUtf8() + "\r\n";
    out += "\r\n" + a.body;
    s->write(out);
    s->flush();
}

} // namespace testsupport
