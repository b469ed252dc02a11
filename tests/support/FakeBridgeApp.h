#pragma once
// A TV display or phone app of our own for the device bridge: it speaks the bridge's protocol
// over loopback, blocking, so tests and the benchmark can drive many of them from threads.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <memory>

class QTcpSocket;
namespace bridge {
class FrameReader;
}

namespace testsupport {

class FakeBridgeApp {
public:
    struct Reply {
        bool received = false; // an answer came (false: time-out or the line closed)
        bool isError = false;  // the bridge answered with an error
        QString error;
        QJsonValue result;
        QByteArray text;       // the answer's JSON text
    };

    explicit FakeBridgeApp(qint64 maxAnswer = 512LL * 1024 * 1024);
    ~FakeBridgeApp();

    // `from`: the local address to connect from (the bridge counts waiting connections per
    // address; many apps of one test come from 127.0.0.x addresses of their own).
    bool connectTo(const QString &host, quint16 port, int timeoutMs = 5000, const QString &from = QString());
    // True when the bridge accepted the pair; its role or refusal text in `detail`.
    bool login(const QString &user, const QString &password, QString *detail = nullptr, int timeoutMs = 10000);
    Reply call(const QString &method, const QJsonArray &args, int timeoutMs = 30000,
               const QString &className = QStringLiteral("TServerMethods1"));
    // GetDataBySQL of a request, its data set decoded ({"fields":[…],"rows":[…]}).
    bool dataSet(const QString &request, const QJsonArray &paralist, QJsonObject &ds, int timeoutMs = 30000);
    // SQLLookup_Singleton_BLOB of a request, read without building a JSON array of millions of
    // elements.
    bool blob(const QString &request, QByteArray &bytes, int timeoutMs = 60000);

    // Raw access for tests of the wire.
    bool sendRaw(const QByteArray &bytes);
    bool sendMessage(const QJsonObject &message);
    // The next message's text; empty on time-out, close or a bad frame.
    QByteArray readText(int timeoutMs);
    // Whether the bridge closed the line within the time.
    bool closedWithin(int timeoutMs);
    // From now on at most `bytes` of answers are taken off the network and none is read: a
    // device that sends and does not read.
    void stopReading(qint64 bytes = 64 * 1024);
    // Drops the line at once, whatever is unsent or unread.
    void abort();

private:
    std::unique_ptr<QTcpSocket> m_socket;
    std::unique_ptr<bridge::FrameReader> m_reader;
    qint64 m_maxAnswer;
    int m_nextId = 1;
};

} // namespace testsupport
