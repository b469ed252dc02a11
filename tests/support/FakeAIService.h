#pragma once
// A stand-in AI chat service on loopback HTTPS, for tests (or, made with PlainHttp, any small
// HTTP service on the clinic's network, such as the dispensing machine's).
//
// It answers by path (chat, model list, balance) with scripted answers: a status and reason,
// a body, a delay, or a redirect. Without a script for a path it answers 404. Every request is
// journalled with its method, path, headers in the order received and body bytes. Its
// certificate comes from a test CA made when it starts; the program trusts that CA through the
// AI trust setting, verification stays on.
//
// Using it:
//   testsupport::FakeAIService ai;
//   ai.trust(ini);                                         // the CA file into the settings
//   ai.setAnswer("/chat", FakeAIService::chatReply("你好"));
//   ai.setHandler("/chat", FakeAIService::echo());         // answers with the question
//   QString url = ai.url("/chat");

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class TIniCfgDataModule;

namespace testsupport {

class TestTls;

class FakeAIService : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers; // in the order received
        QByteArray body;
        QByteArray header(const QByteArray &name) const; // first of that name, any case
        bool hasHeader(const QByteArray &name) const;
        QString question() const; // the "user" message of a chat body, empty when none
    };
    struct Answer {
        int status = 200;
        QByteArray reason = "OK";
        QByteArray body;
        QByteArray contentType = "application/json";
        int delayMs = 0;
        QString location; // sent as Location (a redirect with status 30x)
    };
    using Handler = std::function<Answer(const Request &)>;

    // Listens on `host` with a certificate of a new test CA.
    explicit FakeAIService(const QString &host = QStringLiteral("127.0.0.1"));
    // Listens on `host` with a certificate of the same CA as `sameCa` (another host, same trust).
    FakeAIService(const FakeAIService &sameCa, const QString &host);
    // Listens on `host` speaking plain HTTP (no certificate; caFile and trust are not used).
    struct PlainHttp {};
    explicit FakeAIService(PlainHttp, const QString &host = QStringLiteral("127.0.0.1"));
    ~FakeAIService() override;

    quint16 port() const;
    QString url(const QString &path) const; // https://host:port + path (http:// when plain)
    QString caFile() const;
    void trust(TIniCfgDataModule &ini) const;

    void setAnswer(const QString &path, const Answer &a);
    void setHandler(const QString &path, Handler h) { m_handlers[path] = std::move(h); }

    const QList<Request> &journal() const { return m_journal; }
    QList<Request> requestsTo(const QString &path) const;
    int connectionCount() const { return m_connections; }

    // A chat reply whose assistant message is `content`.
    static Answer chatReply(const QString &content);
    // Answers every chat with "答:" and the question.
    static Handler echo();

private:
    void start(const QString &host);
    void onConnection();
    void onData(QTcpSocket *s);
    void respond(QTcpSocket *s, const Answer &a);

    QString m_host;
    std::unique_ptr<TestTls> m_tls;
    std::unique_ptr<QTcpServer> m_server; // a QSslServer unless plain
    QHash<QString, Handler> m_handlers;
    QList<Request> m_journal;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    int m_connections = 0;
};

} // namespace testsupport
