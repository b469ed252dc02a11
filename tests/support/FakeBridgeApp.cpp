/*
 * Plays the client side of the bridge's framed JSON protocol over one blocking QTcpSocket.
 * Requests pass through sendMessage and sendRaw, while answers come out of readText, which feeds
 * socket bytes to the shared FrameReader until it yields a message. A caller connects first with
 * connectTo. login, call, dataSet and blob then work in lockstep, sending one request and reading
 * one message, so an answer left unread is what the next read returns.
 */
#include "FakeBridgeApp.h"

#include "links/ServerMethodsUnit1.h"
#include "links/UBridgeFrame.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpSocket>

namespace testsupport {

// dataSet hands the same product, maxAnswer * 8, to the decoder. With the default of 512 MiB it is
// 4 GiB, which needs the 64-bit type.
FakeBridgeApp::FakeBridgeApp(qint64 maxAnswer)
    : m_socket(std::make_unique<QTcpSocket>()),
      m_reader(std::make_unique<bridge::FrameReader>(maxAnswer, maxAnswer * 8)), m_maxAnswer(maxAnswer)
{
}

// Defined here because the header only forward-declares QTcpSocket and FrameReader, and unique_ptr
// needs the complete types to delete them.
FakeBridgeApp::~FakeBridgeApp() = default;

bool FakeBridgeApp::connectTo(const QString &host, quint16 port, int timeoutMs, const QString &from)
{
    // Port 0 lets the system pick a free local port for the chosen address.
    if (!from.isEmpty() && !m_socket->bind(QHostAddress(from), 0))
        return false;
    m_socket->connectToHost(host, port);
    return m_socket->waitForConnected(timeoutMs);
}

bool FakeBridgeApp::sendRaw(const QByteArray &bytes)
{
    if (m_socket->state() != QAbstractSocket::ConnectedState)
        return false;
    m_socket->write(bytes);
    // write() only queues, so this loop pushes the bytes out. The 5000 ms apply to one wait, not
    // to the whole transfer.
    while (m_socket->bytesToWrite() > 0)
        if (!m_socket->waitForBytesWritten(5000))
            return false;
    return true;
}

bool FakeBridgeApp::sendMessage(const QJsonObject &message)
{
    return sendRaw(bridge::encodeFrame(message));
}

QByteArray FakeBridgeApp::readText(int timeoutMs)
{
    // One deadline spans the rounds: of 1000 ms, a first piece after 300 ms leaves about 700 for
    // the next wait.
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        QByteArray json;
        // The reader is asked before the socket, so a message that arrived together with the
        // previous one is returned without waiting.
        const auto st = m_reader->next(json);
        if (st == bridge::FrameReader::Status::Frame)
            return json;
        if (st == bridge::FrameReader::Status::Bad)
            return {};
        // Bytes already buffered raise no new readyRead, so they are looked for before waiting.
        // The floor of 1 keeps the argument positive, as Qt takes -1 for no time-out.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return {};
        m_reader->append(m_socket->readAll());
    }
}

bool FakeBridgeApp::closedWithin(int timeoutMs)
{
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return true;
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        // Discards what arrives, bypassing the FrameReader, so readText will not see it later.
        m_socket->readAll();
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            return true;
        m_socket->waitForReadyRead(int(qMax<qint64>(1, qMin<qint64>(100, deadline.remainingTime()))));
        if (m_socket->state() == QAbstractSocket::UnconnectedState)
            return true;
    }
    return false;
}

void FakeBridgeApp::stopReading(qint64 bytes)
{
    // Once Qt's buffer is full it stops taking bytes from the system, and TCP flow control then
    // holds back the sender.
    m_socket->setReadBufferSize(bytes);
}

void FakeBridgeApp::abort()
{
    m_socket->abort();
}

bool FakeBridgeApp::login(const QString &user, const QString &password, QString *detail, int timeoutMs)
{
    if (!sendMessage({{"type", "login"}, {"user", user}, {"password", password}}))
        return false;
    QJsonObject answer;
    if (!bridge::parseObject(readText(timeoutMs), answer))
        return false;
    const bool ok = answer.value("ok").toBool();
    // Written only after an answer was parsed; a failed send or read leaves the caller's string as
    // it was.
    if (detail)
        *detail = ok ? answer.value("role").toString() : answer.value("error").toString();
    return ok;
}

FakeBridgeApp::Reply FakeBridgeApp::call(const QString &method, const QJsonArray &args, int timeoutMs,
                                         const QString &className)
{
    Reply r;
    const int id = m_nextId++;
    if (!sendMessage({{"type", "call"}, {"id", id}, {"class", className}, {"method", method}, {"args", args}}))
        return r;
    r.text = readText(timeoutMs);
    QJsonObject answer;
    // An answer with another id ends the call with received still false, but its text stays in
    // r.text for the test to look at.
    if (!bridge::parseObject(r.text, answer) || answer.value("id").toInt() != id)
        return r;
    r.received = true;
    r.isError = answer.value("type").toString() == QLatin1String("error");
    r.error = answer.value("error").toString();
    r.result = answer.value("result");
    return r;
}

bool FakeBridgeApp::dataSet(const QString &request, const QJsonArray &paralist, QJsonObject &ds, int timeoutMs)
{
    const Reply r = call("GetDataBySQL", {request, paralist}, timeoutMs);
    if (!r.received || r.isError)
        return false;
    return TServerMethods1::DecodeDataSet(r.result.toObject().value(TServerMethods1::DataSetName).toString(), ds,
                                          m_maxAnswer * 8);
}

bool FakeBridgeApp::blob(const QString &request, QByteArray &bytes, int timeoutMs)
{
    const int id = m_nextId++;
    if (!sendMessage({{"type", "call"},
                      {"id", id},
                      {"class", "TServerMethods1"},
                      {"method", "SQLLookup_Singleton_BLOB"},
                      {"args", QJsonArray{request}}}))
        return false;
    const QByteArray text = readText(timeoutMs);
    const QByteArray key = R"("result":[)";
    // Finds the array by its exact compact spelling, without spaces; an answer lacking it, such as
    // an error, gives false.
    const qsizetype at = text.indexOf(key);
    if (at < 0)
        return false;
    bytes.clear();
    bytes.reserve(text.size() / 3);
    // -1 means no digit since the last separator, so "[]" gives no bytes. "12,255]" appends 12 at
    // the comma and 255 at the bracket, then returns true.
    int value = -1;
    for (qsizetype i = at + key.size(); i < text.size(); ++i) {
        const char ch = text.at(i);
        if (ch >= '0' && ch <= '9') {
            value = (value < 0 ? 0 : value * 10) + (ch - '0');
            // Tested after each digit, so the number cannot grow far enough to overflow.
            if (value > 255)
                return false;
        } else if (ch == ',' || ch == ']') {
            if (value >= 0)
                bytes.append(char(value));
            value = -1;
            if (ch == ']')
                return true;
        } else {
            return false;
        }
    }
    return false;
}

} // namespace testsupport
