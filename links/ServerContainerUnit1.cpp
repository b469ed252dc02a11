#include "ServerContainerUnit1.h"

#include "ServerMethodsUnit1.h"
#include "UBridgeFrame.h"
#include "core/UIniCfgDataModule.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

#include <atomic>
#include <vector>

namespace bridgeserver {

// What every connection of one running server shares.
struct Shared {
    TBridgeAccount account;
    std::unique_ptr<TServerMethods1> methods;
    std::function<void(const QString &)> sink;
    QMutex sinkMutex;

    struct Failures {
        int count = 0;
        qint64 openAt = 0; // steady-clock ns from which a new login is looked at
    };
    QMutex failMutex;
    QHash<QString, Failures> failures;
    QElapsedTimer clock;

    QMutex sessionsMutex;
    std::vector<QThread *> sessions;
    std::atomic<int> live{0};

    void audit(const QString &address, const QString &request, const QString &outcome)
    {
        const QString line = QStringLiteral("%1\t%2\t%3\t%4")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")),
                                      address, request, outcome);
        QMutexLocker lock(&sinkMutex);
        if (sink)
            sink(line);
    }

    // rounded up: a login is never looked at before its moment
    qint64 loginWaitMs(const QString &address)
    {
        QMutexLocker lock(&failMutex);
        const auto it = failures.constFind(address);
        if (it == failures.constEnd())
            return 0;
        const qint64 ns = it->openAt - clock.nsecsElapsed();
        return ns > 0 ? (ns + 999999) / 1000000 : 0;
    }
    void loginFailed(const QString &address)
    {
        QMutexLocker lock(&failMutex);
        Failures &f = failures[address];
        ++f.count;
        f.openAt = clock.nsecsElapsed() + qint64(TServerContainer1::LoginDelayAfterFailures(f.count)) * 1000000;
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
    }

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

// One device connection, living on its own thread.
class Session : public QObject {
public:
    Session(qintptr fd, std::shared_ptr<Shared> shared)
        : m_fd(fd), m_shared(std::move(shared)),
          m_reader(TServerContainer1::MaxRequestPayload, TServerContainer1::MaxRequestText)
    {
    }

    void start()
    {
        m_socket = new QTcpSocket(this);
        if (!m_socket->setSocketDescriptor(m_fd)) {
            finish();
            return;
        }
        m_address = m_socket->peerAddress().toString();
        if (m_address.startsWith(QLatin1String("::ffff:")))
            m_address = m_address.mid(7);
        QObject::connect(m_socket, &QTcpSocket::readyRead, this, [this] { readSome(); });
        QObject::connect(m_socket, &QTcpSocket::disconnected, this, [this] { finish(); });
        m_loginTimer.setSingleShot(true);
        QObject::connect(&m_loginTimer, &QTimer::timeout, this, [this] {
            if (!m_loggedIn) {
                m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("timeout"));
                finish();
            }
        });
        m_loginTimer.start(TServerContainer1::LoginTimeoutMs);
    }

private:
    void finish()
    {
        if (m_done)
            return;
        m_done = true;
        if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
            // the last answer (a refused login) reaches the device before the line closes
            while (m_socket->bytesToWrite() > 0 && m_socket->waitForBytesWritten(2000)) {
            }
            m_socket->disconnectFromHost();
        }
        QThread::currentThread()->quit();
    }

    void send(const QByteArray &json)
    {
        if (m_socket && !m_done)
            m_socket->write(bridge::encodeFrame(json));
    }

    void readSome()
    {
        if (m_done || m_waitingForLogin)
            return;
        while (m_socket->bytesAvailable() > 0 && m_reader.room() > 0)
            m_reader.append(m_socket->read(qMin<qint64>(m_reader.room(), 256 * 1024)));
        for (;;) {
            if (m_done || m_waitingForLogin)
                return;
            QByteArray json;
            const auto st = m_reader.next(json);
            if (st == bridge::FrameReader::Status::NeedMore)
                return;
            QJsonObject msg;
            if (st == bridge::FrameReader::Status::Bad || !bridge::parseObject(json, msg)) {
                m_shared->audit(m_address, QStringLiteral("frame"), QStringLiteral("bad-frame"));
                finish();
                return;
            }
            handle(msg);
        }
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
            loginWhenOpen(msg);
            return;
        }
        if (type != QLatin1String("call")) {
            m_shared->audit(m_address, QStringLiteral("frame"), QStringLiteral("bad-frame"));
            finish();
            return;
        }
        call(msg);
    }

    // Earlier failures from this address: look at this attempt only once their wait is over.
    // A precise timer, checked again when it fires: a coarse one may fire early.
    void loginWhenOpen(const QJsonObject &msg)
    {
        const qint64 wait = m_shared->loginWaitMs(m_address);
        if (wait > 0) {
            m_waitingForLogin = true;
            QTimer::singleShot(int(wait), Qt::PreciseTimer, this, [this, msg] { loginWhenOpen(msg); });
            return;
        }
        const bool waited = m_waitingForLogin;
        m_waitingForLogin = false;
        login(msg);
        if (waited)
            readSome();
    }

    void login(const QJsonObject &msg)
    {
        const bool ok = m_shared->accountMatches(msg.value(QStringLiteral("user")).toString(),
                                                 msg.value(QStringLiteral("password")).toString());
        if (!ok) {
            m_shared->loginFailed(m_address);
            m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("refused"));
            send(R"({"type":"login","ok":false,"error":"用户名或密码错误"})");
            finish();
            return;
        }
        m_shared->loginSucceeded(m_address);
        m_loggedIn = true;
        m_loginTimer.stop();
        m_shared->audit(m_address, QStringLiteral("login"), QStringLiteral("ok"));
        send(R"({"type":"login","ok":true,"role":"SYSTEM"})");
    }

    void call(const QJsonObject &msg)
    {
        const QJsonValue id = msg.value(QStringLiteral("id"));
        const QByteArray idText = QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        const QString cls = msg.value(QStringLiteral("class")).toString();
        const QString method = msg.value(QStringLiteral("method")).toString();
        const QJsonArray args = msg.value(QStringLiteral("args")).toArray();
        TBridgeReply reply;
        QString what;
        if (cls != QLatin1String(TServerMethods1::ClassName)) {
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
            out += R"("error","id":)" + idText + R"(,"error":)" +
                   QJsonDocument(QJsonArray{reply.error}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '}';
        send(out);
        m_shared->audit(m_address, what.trimmed(), reply.outcome);
    }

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
    std::shared_ptr<Shared> m_shared;
    bridge::FrameReader m_reader;
    QTcpSocket *m_socket = nullptr;
    QTimer m_loginTimer;
    QString m_address;
    bool m_loggedIn = false;
    bool m_waitingForLogin = false;
    bool m_done = false;
};

class SessionThread : public QThread {
public:
    SessionThread(qintptr fd, std::shared_ptr<Shared> shared) : m_fd(fd), m_shared(std::move(shared)) {}

protected:
    void run() override
    {
        ++m_shared->live;
        {
            Session session(m_fd, m_shared);
            session.start();
            exec();
        }
        --m_shared->live;
    }

private:
    qintptr m_fd;
    std::shared_ptr<Shared> m_shared;
};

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
        if (int(list.size()) >= TServerContainer1::MaxConnections) {
            QTcpSocket refused;
            if (refused.setSocketDescriptor(fd))
                refused.abort();
            m_shared->audit(QStringLiteral("-"), QStringLiteral("connect"), QStringLiteral("too-many-connections"));
            return;
        }
        auto *t = new SessionThread(fd, m_shared);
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
        QFile f(dir + QStringLiteral("/bridge-audit.log"));
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write(line.toUtf8() + '\n');
    };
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

    auto shared = std::make_shared<Shared>();
    shared->account = m_account;
    shared->methods = std::make_unique<TServerMethods1>(
        std::make_shared<TBridgeDbPool>(m_database, DatabaseConnections), m_catalogue);
    shared->sink = m_sink;
    shared->clock.start();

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

int TServerContainer1::FailedLoginsInARow(const QString &address) const
{
    return m_shared ? m_shared->failuresInARow(address) : 0;
}
