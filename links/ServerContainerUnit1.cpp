#include "ServerContainerUnit1.h"

#include "ServerMethodsUnit1.h"
#include "UBridgeFrame.h"
#include "core/UIniCfgDataModule.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <utility>
#include <vector>

#include <sys/socket.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace bridgeserver {

// How often a connection waiting for another's turn (a login of its address, a BLOB answer)
// looks again; a login waiting for its delay or the budget looks again at least this often.
constexpr int kTurnPollMs = 50;
constexpr int kLongestLoginWaitMs = 200;

// What every connection of one running server shares.
struct Shared {
    TBridgeAccount account;
    std::unique_ptr<TServerMethods1> methods;
    std::function<void(const QString &)> sink;
    QMutex sinkMutex;

    struct Failures {
        int count = 0;
        qint64 openAt = 0;            // steady-clock ns from which a new login is looked at
        const void *turn = nullptr;   // the connection whose login is being looked at
    };
    QMutex failMutex;
    QHash<QString, Failures> failures;
    QElapsedTimer clock;
    std::function<qint64()> testClock;
    qint64 budgetAt = 0; // each wrong login moves it one refill on, from now at the earliest
    std::atomic<int> loginsWaiting{0};
    int stallMs = TServerContainer1::SendStallMs;

    QMutex sessionsMutex;
    std::vector<QThread *> sessions;
    std::atomic<int> live{0};

    QMutex countMutex;
    QHash<QString, int> waiting; // connections per address that have not logged in
    int waitingTotal = 0;
    int mostWaiting = 0;
    int loggedIn = 0;

    QMutex blobMutex;
    std::deque<const void *> blobQueue;
    int blobActive = 0;
    int blobMost = 0;

    std::atomic<qint64> largestBuffer{0};
    std::atomic<qint64> largestUnsent{0};

    qint64 now() const { return testClock ? testClock() : clock.nsecsElapsed(); }

    void audit(const QString &address, const QString &request, const QString &outcome)
    {
        const QString line = QStringLiteral("%1\t%2\t%3\t%4")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                      address, request, outcome);
        QMutexLocker lock(&sinkMutex);
        if (sink)
            sink(line);
    }

    // 0 when `who`'s login may be looked at now: the address's turn is then its own until
    // loginFailed, loginSucceeded or leaveLoginTurn, and the login has taken a failure of the
    // budget over all addresses (loginSucceeded gives it back). Else the ms to wait before
    // asking again, rounded up: a login is never looked at before its moment.
    qint64 loginTurn(const QString &address, const void *who)
    {
        QMutexLocker lock(&failMutex);
        Failures &f = failures[address];
        if (f.turn && f.turn != who)
            return kTurnPollMs;
        f.turn = who;
        const qint64 t = now();
        qint64 ns = f.openAt - t;
        if (ns <= 0) {
            // the budget is spent while budgetAt lies the whole budget's refills ahead of now
            const qint64 refill = qint64(TServerContainer1::LoginFailureRefillMs) * 1000000;
            const qint64 from = qMax(budgetAt, t);
            ns = from + refill - t - qint64(TServerContainer1::LoginFailureBudget) * refill;
            if (ns <= 0) {
                budgetAt = from + refill;
                return 0;
            }
        }
        return qMin<qint64>((ns + 999999) / 1000000, kLongestLoginWaitMs);
    }
    void leaveLoginTurn(const QString &address, const void *who)
    {
        QMutexLocker lock(&failMutex);
        const auto it = failures.find(address);
        if (it == failures.end() || it->turn != who)
            return;
        it->turn = nullptr;
        if (it->count == 0)
            failures.erase(it);
    }
    void loginFailed(const QString &address)
    {
        QMutexLocker lock(&failMutex);
        Failures &f = failures[address];
        ++f.count;
        f.turn = nullptr;
        f.openAt = now() + qint64(TServerContainer1::LoginDelayAfterFailures(f.count)) * 1000000;
    }
    int failuresInARow(const QString &address)
    {
        QMutexLocker lock(&failMutex);
        return failures.value(address).count;
    }
    void loginSucceeded(const QString &address)
    {
        QMutexLocker lock(&failMutex);
        failures.remove(address);
        budgetAt -= qint64(TServerContainer1::LoginFailureRefillMs) * 1000000;
    }

    bool admitWaiting(const QString &address)
    {
        QMutexLocker lock(&countMutex);
        if (waitingTotal >= TServerContainer1::MaxWaitingConnections)
            return false;
        int &n = waiting[address];
        if (n >= TServerContainer1::MaxWaitingPerAddress)
            return false;
        ++n;
        mostWaiting = qMax(mostWaiting, ++waitingTotal);
        return true;
    }
    void leaveWaiting(const QString &address)
    {
        QMutexLocker lock(&countMutex);
        const auto it = waiting.find(address);
        if (it != waiting.end() && --*it <= 0)
            waiting.erase(it);
        --waitingTotal;
    }
    // A waiting connection becomes a logged-in one, when there is room.
    bool admitLoggedIn(const QString &address)
    {
        QMutexLocker lock(&countMutex);
        if (loggedIn >= TServerContainer1::MaxConnections)
            return false;
        ++loggedIn;
        const auto it = waiting.find(address);
        if (it != waiting.end() && --*it <= 0)
            waiting.erase(it);
        --waitingTotal;
        return true;
    }
    void leaveLoggedIn()
    {
        QMutexLocker lock(&countMutex);
        --loggedIn;
    }

    // Whether `who` may start its BLOB answer now; the waiting ones go in the order they came.
    bool blobTurn(const void *who)
    {
        QMutexLocker lock(&blobMutex);
        auto it = std::find(blobQueue.begin(), blobQueue.end(), who);
        if (it == blobQueue.end())
            it = blobQueue.insert(blobQueue.end(), who);
        if (blobActive + int(it - blobQueue.begin()) >= TServerContainer1::MaxBlobAnswersAtOnce)
            return false;
        blobQueue.erase(it);
        blobMost = qMax(blobMost, ++blobActive);
        return true;
    }
    void leaveBlobTurn(const void *who, bool held)
    {
        QMutexLocker lock(&blobMutex);
        blobQueue.erase(std::remove(blobQueue.begin(), blobQueue.end(), who), blobQueue.end());
        if (held)
            --blobActive;
    }

    static void noteMost(std::atomic<qint64> &most, qint64 bytes)
    {
        qint64 seen = most.load();
        while (bytes > seen && !most.compare_exchange_weak(seen, bytes)) {
        }
    }
    void noteBuffered(qint64 bytes) { noteMost(largestBuffer, bytes); }
    void noteUnsent(qint64 bytes) { noteMost(largestUnsent, bytes); }

    // Both compared whole, through digests of equal length, so the time taken says nothing
    // about how much of either was right.
    bool accountMatches(const QString &user, const QString &password) const
    {
        const auto digest = [](const QString &s) {
            return QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256);
        };
        const QByteArray u1 = digest(user), u2 = digest(account.user);
        const QByteArray p1 = digest(password), p2 = digest(account.password);
        const int du = CRYPTO_memcmp(u1.constData(), u2.constData(), size_t(u1.size()));
        const int dp = CRYPTO_memcmp(p1.constData(), p2.constData(), size_t(p1.size()));
        return account.isSet() && (du | dp) == 0;
    }
};

// One device connection, living on its own thread. It arrives counted as waiting for its
// login (the listener admitted it); it leaves the count it is in when it ends.
class Session : public QObject {
public:
    Session(qintptr fd, QString address, std::shared_ptr<Shared> shared)
        : m_fd(fd), m_address(std::move(address)), m_shared(std::move(shared)),
          m_reader(TServerContainer1::MaxLoginPayload, TServerContainer1::MaxLoginText)
    {
    }
    ~Session() override { release(); }

    void start()
    {
        m_socket = new QTcpSocket(this);
        if (!m_socket->setSocketDescriptor(m_fd)) {
            finish();
            return;
        }
        // unread bytes stay in the network until the frame reader has room for them
        m_socket->setReadBufferSize(TServerContainer1::SocketReadAhead);
        QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { readSome(); });
        QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_blob)
                sendBlob();
            if (m_done)
                return;
            // the device took some: the stall counts from now, or not at all once all is sent
            if (m_socket->bytesToWrite() > 0)
                m_stall.start(m_shared->stallMs);
            else
                m_stall.stop();
            // calls held back while their answers waited
            if (!m_busy && unread() > 0)
                readLater();
        });
        m_loginTimer.setSingleShot(true);
        QObject::connect(&m_loginTimer, &QTimer::timeout, this, [this] {
            if (!m_loggedIn && !m_loginArrived) {
                m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("timeout"));
                finish();
            }
        });
        m_loginTimer.start(TServerContainer1::LoginTimeoutMs);
        m_stall.setSingleShot(true);
        QObject::connect(&m_stall, &QTimer::timeout, this, [this] {
            m_shared->audit(m_address, QStringLiteral("send"), QStringLiteral("stalled"));
            finish();
        });
    }

private:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        release();
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
            // the last answer (a refused login) reaches the device before the line closes
            const QDeadlineTimer flush(2000);
            while (m_socket->bytesToWrite() > 0 && !flush.hasExpired() &&
                   m_socket->waitForBytesWritten(int(qMax<qint64>(1, flush.remainingTime())))) {
            }
            m_socket->disconnectFromHost();
        }
        QThread::currentThread()->quit();
    }

    // Gives back the turns and the place in the counts this connection holds.
    void release()
    {
        leaveLoginsWaiting();
        dropBlob();
        m_shared->leaveBlobTurn(this, std::exchange(m_blobTurn, false));
        m_shared->leaveLoginTurn(m_address, this);
        if (m_counted) {
            m_counted = false;
            if (m_loggedIn)
                m_shared->leaveLoggedIn();
            else
                m_shared->leaveWaiting(m_address);
        }
    }

    void leaveLoginsWaiting()
    {
        if (std::exchange(m_loginPending, false))
            --m_shared->loginsWaiting;
    }

    void send(const QByteArray &json)
    {
        if (m_socket && !m_done) {
            m_socket->write(bridge::encodeFrame(json));
            m_shared->noteUnsent(m_socket->bytesToWrite());
            if (!m_stall.isActive())
                m_stall.start(m_shared->stallMs);
        }
    }

    qint64 unread() const { return m_socket->bytesAvailable() + m_reader.buffered(); }

    // One frame a turn of the event loop, so that a line closed meanwhile ends the calls left
    // unanswered; none while more than MaxUnsentAnswers of earlier answers wait to be sent (the
    // device's calls stay in the network, and bytesWritten brings the next one).
    void readSome()
    {
        m_readQueued = false;
        if (m_done || m_busy)
            return;
        if (m_loginArrived && !m_loggedIn) {
            m_shared->noteBuffered(unread());
            if (unread() > 0)
                tooMuchBeforeLogin();
            return;
        }
        if (m_socket->bytesToWrite() > TServerContainer1::MaxUnsentAnswers)
            return;
        while (m_socket->bytesAvailable() > 0 && m_reader.room() > 0)
            m_reader.append(m_socket->read(qMin<qint64>(m_reader.room(), TServerContainer1::SocketReadAhead)));
        m_shared->noteBuffered(unread());
        QByteArray json;
        const auto st = m_reader.next(json);
        if (st == bridge::FrameReader::Status::NeedMore)
            return; // the socket is empty: the reader has room while a frame is incomplete
        QJsonObject msg;
        if (st == bridge::FrameReader::Status::Bad || !bridge::parseObject(json, msg)) {
            m_shared->audit(m_address, QStringLiteral("frame"), QStringLiteral("bad-frame"));
            finish();
            return;
        }
        handle(msg);
        if (!m_done && !m_busy && m_loggedIn)
            readLater();
    }

    void readLater()
    {
        if (std::exchange(m_readQueued, true))
            return;
        QMetaObject::invokeMethod(this, [this] { readSome(); }, Qt::QueuedConnection);
    }

    // A device sends its login and waits for the answer; anything more before it is a flood.
    void tooMuchBeforeLogin()
    {
        m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("data-before-answer"));
        finish();
    }

    void handle(const QJsonObject &msg)
    {
        const QString type = msg.value(QStringLiteral("type")).toString();
        if (!m_loggedIn) {
            if (type != QLatin1String("login")) {
                m_shared->audit(m_address, QStringLiteral("call"), QStringLiteral("not-logged-in"));
                send(R"({"type":"login","ok":false,"error":"请先登录"})");
                finish();
                return;
            }
            m_loginArrived = true;
            m_loginPending = true;
            ++m_shared->loginsWaiting;
            m_loginTimer.stop();
            if (unread() > 0) {
                tooMuchBeforeLogin();
                return;
            }
            // all a login needs: the frame it came in goes
            m_user = msg.value(QStringLiteral("user")).toString();
            m_password = msg.value(QStringLiteral("password")).toString();
            loginWhenOpen();
            return;
        }
        if (type != QLatin1String("call")) {
            m_shared->audit(m_address, QStringLiteral("frame"), QStringLiteral("bad-frame"));
            finish();
            return;
        }
        call(msg);
    }

    // One login of an address is looked at at a time, and only once the wait set by the
    // address's last failure is over. A precise timer, checked again when it fires: a coarse
    // one may fire early.
    void loginWhenOpen()
    {
        if (m_done)
            return;
        const qint64 wait = m_shared->loginTurn(m_address, this);
        if (wait > 0) {
            QTimer::singleShot(int(wait), Qt::PreciseTimer, this, [this] { loginWhenOpen(); });
            return;
        }
        // nothing is unread here: what came during the wait closed the connection
        leaveLoginsWaiting();
        login();
    }

    void login()
    {
        const bool ok = m_shared->accountMatches(std::exchange(m_user, QString()), std::exchange(m_password, QString()));
        if (!ok) {
            m_shared->loginFailed(m_address);
            m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("refused"));
            send(R"({"type":"login","ok":false,"error":"用户名或密码错误"})");
            finish();
            return;
        }
        m_shared->loginSucceeded(m_address);
        if (!m_shared->admitLoggedIn(m_address)) {
            m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("too-many-connections"));
            send(R"({"type":"login","ok":false,"error":"连接桥的连接已满，请稍后再连接"})");
            finish();
            return;
        }
        m_loggedIn = true;
        m_reader.setLimits(TServerContainer1::MaxRequestPayload, TServerContainer1::MaxRequestText);
        m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("ok"));
        send(R"({"type":"login","ok":true,"role":"SYSTEM"})");
    }

    static QByteArray jsonValueText(const QJsonValue &v)
    {
        return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    }

    void call(const QJsonObject &msg)
    {
        const QByteArray idText = jsonValueText(msg.value(QStringLiteral("id")));
        const QString cls = msg.value(QStringLiteral("class")).toString();
        const QString method = msg.value(QStringLiteral("method")).toString();
        const QJsonArray args = msg.value(QStringLiteral("args")).toArray();
        const bool ours = cls == QLatin1String(TServerMethods1::ClassName);
        if (ours && method == QLatin1String("SQLLookup_Singleton_BLOB")) {
            m_busy = true;
            m_blobHead = R"({"type":"result","id":)" + idText + R"(,"result":)";
            m_blobArgs = args;
            startBlob();
            return;
        }
        TBridgeReply reply;
        QString what;
        if (!ours) {
            reply.error = QStringLiteral("没有这个类");
            reply.outcome = QStringLiteral("no-such-class");
            what = QStringLiteral("(unknown class)");
        } else {
            reply = m_shared->methods->Call(method, args);
            what = reply.outcome == QLatin1String("no-such-method") ? QStringLiteral("(unknown method)")
                                                                     : cls + QLatin1Char('.') + method;
            what += QLatin1Char(' ') + requestName(args);
        }
        QByteArray out = R"({"type":)";
        if (reply.error.isEmpty())
            out += R"("result","id":)" + idText + R"(,"result":)" + reply.resultJson + '}';
        else
            out += R"("error","id":)" + idText + R"(,"error":)" + jsonValueText(reply.error) + '}';
        send(out);
        m_shared->audit(m_address, what.trimmed(), reply.outcome);
    }

    // A package is read and sent only in its turn, and a piece at a time as the device takes
    // it: its bytes are the only whole copy in memory.
    void startBlob()
    {
        if (m_done)
            return;
        if (!m_shared->blobTurn(this)) {
            QTimer::singleShot(kTurnPollMs, this, [this] { startBlob(); });
            return;
        }
        m_blobTurn = true;
        bool ok = false;
        QByteArray bytes = m_shared->methods->SQLLookup_Singleton_BLOB(m_blobArgs.at(0), &ok);
        m_blob = std::make_unique<TBridgeBlobFrame>(std::exchange(m_blobHead, QByteArray()), std::move(bytes),
                                                    QByteArray("}"));
        m_shared->audit(m_address,
                        QStringLiteral("TServerMethods1.SQLLookup_Singleton_BLOB ") + requestName(m_blobArgs),
                        ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        m_stall.start(m_shared->stallMs);
        sendBlob();
    }

    void sendBlob()
    {
        while (m_blob && !m_done && m_socket->bytesToWrite() < TServerContainer1::MaxUnsentAnswers) {
            const QByteArray piece = m_blob->next();
            if (m_blob->failed()) {
                m_shared->audit(m_address, QStringLiteral("send"), QStringLiteral("failed"));
                finish();
                return;
            }
            m_socket->write(piece);
            m_shared->noteUnsent(m_socket->bytesToWrite());
            if (m_blob->atEnd()) {
                dropBlob();
                m_shared->leaveBlobTurn(this, std::exchange(m_blobTurn, false));
                m_busy = false;
                // the calls that came meanwhile, from the event loop rather than from within
                readLater();
                return;
            }
        }
    }

    void dropBlob() { m_blob.reset(); }

    // The catalogue names of a call's request(s) for the audit; a name that is not one of
    // ours is not repeated (it is the device's text).
    QString requestName(const QJsonArray &args) const
    {
        const auto one = [this](const QJsonValue &v) {
            return v.isString() && m_shared->methods->Knows(v.toString()) ? v.toString() : QStringLiteral("(未登记)");
        };
        const QJsonValue a0 = args.at(0);
        if (a0.isArray()) {
            QStringList names;
            for (const QJsonValue &v : a0.toArray())
                names << one(v);
            return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        return a0.isUndefined() ? QString() : one(a0);
    }

    qintptr m_fd;
    QString m_address;
    std::shared_ptr<Shared> m_shared;
    bridge::FrameReader m_reader;
    QTcpSocket *m_socket = nullptr;
    QTimer m_loginTimer;
    QTimer m_stall;
    QString m_user;     // of the login waiting to be looked at
    QString m_password;
    QByteArray m_blobHead;
    QJsonArray m_blobArgs;
    std::unique_ptr<TBridgeBlobFrame> m_blob;
    bool m_counted = true;       // in the waiting count, or the logged-in one once m_loggedIn
    bool m_loginArrived = false; // the login frame came (it may still wait for its turn)
    bool m_loginPending = false; // ... and has not been looked at yet
    bool m_loggedIn = false;
    bool m_busy = false;         // a BLOB answer is waiting for its turn or being sent
    bool m_blobTurn = false;
    bool m_readQueued = false;
    bool m_done = false;
};

class SessionThread : public QThread {
public:
    SessionThread(qintptr fd, QString address, std::shared_ptr<Shared> shared)
        : m_fd(fd), m_address(std::move(address)), m_shared(std::move(shared))
    {
    }

protected:
    void run() override
    {
        ++m_shared->live;
        {
            Session session(m_fd, m_address, m_shared);
            session.start();
            exec();
        }
        --m_shared->live;
    }

private:
    qintptr m_fd;
    QString m_address;
    std::shared_ptr<Shared> m_shared;
};

// The IPv4 address of an accepted socket's peer; "" when unknown.
QString peerAddress(qintptr fd)
{
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    if (::getpeername(int(fd), reinterpret_cast<sockaddr *>(&ss), &len) != 0)
        return {};
    const QHostAddress a(reinterpret_cast<const sockaddr *>(&ss));
    bool v4 = false;
    const quint32 ip = a.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip).toString() : a.toString();
}

class Listener : public QTcpServer {
public:
    explicit Listener(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}

protected:
    void incomingConnection(qintptr fd) override
    {
        QMutexLocker lock(&m_shared->sessionsMutex);
        auto &list = m_shared->sessions;
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->isFinished()) {
                (*it)->wait();
                delete *it;
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        // only the not-yet-logged-in ones are limited here, per address: idle connections
        // from one machine cannot keep the devices of the others out
        const QString address = peerAddress(fd);
        if (address.isEmpty() || !m_shared->admitWaiting(address)) {
            QTcpSocket refused;
            if (refused.setSocketDescriptor(fd))
                refused.abort();
            m_shared->audit(address.isEmpty() ? QStringLiteral("-") : address, QStringLiteral("connect"),
                            QStringLiteral("too-many-waiting"));
            return;
        }
        auto *t = new SessionThread(fd, address, m_shared);
        list.push_back(t);
        t->start();
    }

private:
    std::shared_ptr<Shared> m_shared;
};

} // namespace bridgeserver

using namespace bridgeserver;

TServerContainer1::TServerContainer1(const fb::ConnectParams &database, QObject *owner)
    : QObject(owner), m_database(database), m_catalogue(TBridgeCatalogue::builtIn())
{
    m_sink = [](const QString &line) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(dir);
        AppendAuditLine(dir + QStringLiteral("/bridge-audit.log"), line);
    };
}

void TServerContainer1::AppendAuditLine(const QString &path, const QString &line, qint64 maxBytes, int kept)
{
    static QMutex mutex; // two bridges of two windows may share the file
    QMutexLocker lock(&mutex);
    if (QFileInfo(path).size() >= maxBytes) {
        const auto aside = [&path](int n) { return path + QLatin1Char('.') + QString::number(n); };
        QFile::remove(aside(qMax(1, kept)));
        for (int n = qMax(1, kept) - 1; n >= 1; --n)
            QFile::rename(aside(n), aside(n + 1));
        QFile::rename(path, aside(1));
    }
    QFile f(path);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write(line.toUtf8() + '\n');
}

TServerContainer1::~TServerContainer1()
{
    Stop();
}

TBridgeAccount TServerContainer1::ReadAccount(TIniCfgDataModule &ini)
{
    return {ini.ReadParamEntryString(SettingUser).asString(), ini.ReadParamEntryString(SettingPassword).asString()};
}

void TServerContainer1::WriteAccount(TIniCfgDataModule &ini, const TBridgeAccount &account)
{
    ini.WriteParamEntryString(SettingUser, account.user);
    ini.WriteParamEntryString(SettingPassword, account.password);
}

QString TServerContainer1::NewPassword()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr int n = sizeof(alphabet) - 1;
    QString out;
    unsigned char buf[64];
    while (out.size() < 24) {
        if (RAND_bytes(buf, sizeof buf) != 1)
            continue;
        for (unsigned char b : buf) {
            // drop values that would make some letters likelier than others
            if (b < 256 - (256 % n) && out.size() < 24)
                out += QLatin1Char(alphabet[b % n]);
        }
    }
    return out;
}

int TServerContainer1::LoginDelayAfterFailures(int failures)
{
    if (failures <= 0)
        return 0;
    return int(qMin<qint64>(30000, qint64(250) << qMin(failures - 1, 10)));
}

void TServerContainer1::SetCatalogue(const TBridgeCatalogue &catalogue)
{
    m_catalogue = catalogue;
}

void TServerContainer1::SetAccount(const TBridgeAccount &account)
{
    m_account = account;
}

void TServerContainer1::SetClock(std::function<qint64()> nowNs)
{
    m_clock = std::move(nowNs);
}

void TServerContainer1::SetSendStallMs(int ms)
{
    m_sendStallMs = ms;
}

void TServerContainer1::SetAuditSink(std::function<void(const QString &)> sink)
{
    m_sink = std::move(sink);
}

bool TServerContainer1::Start(const QString &address, quint16 port, QString *error)
{
    Stop();
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_account.isSet())
        return fail(QStringLiteral("尚未设置连接桥的用户名和密码，不能启动连接桥!"));
    QHostAddress host;
    if (!host.setAddress(address.trimmed()) || host.protocol() != QAbstractSocket::IPv4Protocol)
        return fail(QStringLiteral("请先选择本机的一个IP地址!"));

#ifdef __GLIBC__
    // A package read for a device is one block of tens of megabytes. glibc raises its threshold
    // for giving such blocks their own mapping each time one is freed, after which it keeps
    // them in the freeing thread's heap: eight devices updating, each on its own thread, would
    // leave eight packages' worth of memory behind. Its initial threshold, kept fixed, returns
    // every large block to the system when it is freed.
    static const bool fixedThreshold = mallopt(M_MMAP_THRESHOLD, 128 * 1024) == 1;
    Q_UNUSED(fixedThreshold);
#endif
    auto shared = std::make_shared<Shared>();
    shared->account = m_account;
    shared->methods = std::make_unique<TServerMethods1>(
        std::make_shared<TBridgeDbPool>(m_database, DatabaseConnections), m_catalogue);
    shared->sink = m_sink;
    shared->clock.start();
    shared->testClock = m_clock;
    shared->stallMs = m_sendStallMs;

    auto *thread = new QThread;
    thread->setObjectName(QStringLiteral("bridge-listener"));
    auto *listener = new Listener(shared);
    listener->setMaxPendingConnections(MaxConnections);
    listener->moveToThread(thread);
    thread->start();
    bool ok = false;
    QString reason;
    quint16 actual = 0;
    QMetaObject::invokeMethod(
        listener,
        [&] {
            ok = listener->listen(host, port);
            actual = listener->serverPort();
            reason = listener->errorString();
        },
        Qt::BlockingQueuedConnection);
    if (!ok) {
        thread->quit();
        thread->wait();
        delete listener;
        delete thread;
        Q_UNUSED(reason);
        return fail(QStringLiteral("连接桥不能在 %1:%2 上启动(端口可能已被占用)!").arg(address).arg(port));
    }
    m_shared = shared;
    m_listener = listener;
    m_listenerThread = thread;
    m_port = actual;
    shared->audit(QStringLiteral("-"), QStringLiteral("start %1:%2").arg(address).arg(actual), QStringLiteral("ok"));
    return true;
}

void TServerContainer1::Stop()
{
    if (!m_listener)
        return;
    QMetaObject::invokeMethod(m_listener, [l = m_listener] { l->close(); }, Qt::BlockingQueuedConnection);
    m_listenerThread->quit();
    m_listenerThread->wait();
    delete m_listener;
    delete m_listenerThread;
    m_listener = nullptr;
    m_listenerThread = nullptr;
    std::vector<QThread *> sessions;
    {
        QMutexLocker lock(&m_shared->sessionsMutex);
        sessions.swap(m_shared->sessions);
    }
    for (QThread *t : sessions)
        t->quit();
    for (QThread *t : sessions) {
        t->wait();
        delete t;
    }
    m_shared->audit(QStringLiteral("-"), QStringLiteral("stop"), QStringLiteral("ok"));
    m_shared.reset();
    m_port = 0;
}

int TServerContainer1::ConnectionCount() const
{
    return m_shared ? m_shared->live.load() : 0;
}

int TServerContainer1::LoggedInCount() const
{
    if (!m_shared)
        return 0;
    QMutexLocker lock(&m_shared->countMutex);
    return m_shared->loggedIn;
}

qint64 TServerContainer1::LargestReadBuffer() const
{
    return m_shared ? m_shared->largestBuffer.load() : 0;
}

int TServerContainer1::MostBlobAnswersAtOnce() const
{
    if (!m_shared)
        return 0;
    QMutexLocker lock(&m_shared->blobMutex);
    return m_shared->blobMost;
}

int TServerContainer1::FailedLoginsInARow(const QString &address) const
{
    return m_shared ? m_shared->failuresInARow(address) : 0;
}

qint64 TServerContainer1::LargestUnsentAnswers() const
{
    return m_shared ? m_shared->largestUnsent.load() : 0;
}

int TServerContainer1::MostWaitingAtOnce() const
{
    if (!m_shared)
        return 0;
    QMutexLocker lock(&m_shared->countMutex);
    return m_shared->mostWaiting;
}

int TServerContainer1::LoginsWaiting() const
{
    return m_shared ? m_shared->loginsWaiting.load() : 0;
}
