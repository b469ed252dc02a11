/*
 * Sweeps the 254 host addresses of a /24 network for Firebird servers. startSweep() queues the
 * addresses and startMore() turns them into probes up to the limit. Each probe connects, sends the
 * first protocol packet, checks the answer, then runs the name lookup and the ping together. It
 * reports to probeDone(), which stores and signals a hit and tops up the probes until the queue is
 * empty. Lists and probes are touched only in the finder's thread; the pool thread runs just the
 * blocking ping.
 */
#include "UDBServerFinder.h"

#include "links/UIndyNetServiceDataModule.h"

#include <QFutureWatcher>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPointer>
#include <QTcpSocket>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <functional>
#include <iterator>
#include <utility>

namespace {

// ---- Firebird wire protocol: just enough to see that a Firebird server answers ----
constexpr quint32 op_connect = 1;
constexpr quint32 op_accept = 3;
constexpr quint32 op_reject = 4;
constexpr quint32 op_response = 9;
constexpr quint32 op_attach = 19;
constexpr quint32 op_cont_auth = 92;
constexpr quint32 op_accept_data = 94;
constexpr quint32 op_cond_accept = 98;
constexpr quint32 CONNECT_VERSION3 = 3;
constexpr quint32 arch_generic = 1;
constexpr quint32 ptype_rpc = 2;
constexpr quint32 ptype_lazy_send = 5;
constexpr quint32 FB_PROTOCOL_FLAG = 0x8000;
constexpr quint8 CNCT_user = 1;
constexpr quint8 CNCT_host = 4;

// Protocol integers are four bytes, highest byte first: 1 becomes 00 00 00 01.
void putInt(QByteArray &b, quint32 v)
{
    char be[4];
    qToBigEndian(v, be);
    b.append(be, 4);
}

// XDR opaque string: length, bytes, padding to four bytes.
void putString(QByteArray &b, const QByteArray &s)
{
    putInt(b, quint32(s.size()));
    b.append(s);
    // Five bytes get (4 - 1) % 4 = 3 zeros. The outer modulo keeps a length such as 8 from getting
    // four needless ones.
    b.append(QByteArray((4 - s.size() % 4) % 4, '\0'));
}

struct PingReply {
    bool ok = false;
    quint32 rttMs = 0;
    quint8 ttl = 0;
};

// Pings block, so they run on threads of their own; a few found servers at a time at most.
QThreadPool &pingPool()
{
    static QThreadPool pool;
    pool.setMaxThreadCount(32);
    return pool;
}

} // namespace

// One address: TCP connection, the Firebird answer, then name and ping side by side. Reports
// once through `done`, and never after abandon().
class TDBServerSnifferProbe : public QObject {
public:
    using Done = std::function<void(TDBServerSnifferProbe *, const std::optional<_ServerListNodeData> &)>;

    // Only wires the timers; nothing runs until start(). The deadline makes the probe fail,
    // whereas the lookup timer merely settles for the address as the name.
    TDBServerSnifferProbe(QObject *parent, quint32 ip, quint16 port, const TDBServerFinder::Limits &limits, Done done)
        : QObject(parent), m_address(ip), m_port(port), m_limits(limits), m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { fail(); });
        m_lookupTimer.setSingleShot(true);
        connect(&m_lookupTimer, &QTimer::timeout, this, [this] { nameKnown(m_address.toString()); });
    }
    ~TDBServerSnifferProbe() override { abandon(); }

    // A refused connection ends through errorOccurred, a silent host through the deadline. The
    // deadline spans both connecting and waiting for the answer.
    void start()
    {
        m_entry.hostipv4addr = m_address.toString();
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, [this] { m_socket->write(TDBServerFinder::FirebirdConnectPacket()); });
        connect(m_socket, &QTcpSocket::readyRead, this, [this] { readAnswer(); });
        connect(m_socket, &QTcpSocket::errorOccurred, this, [this] { fail(); });
        m_deadline.start(m_limits.connectTimeoutMs);
        m_socket->connectToHost(m_address, m_port);
    }

    // Stops everything now and reports nothing.
    void abandon()
    {
        // Cleared first, so nothing that happens during the clean-up can still report.
        m_done = nullptr;
        m_deadline.stop();
        m_lookupTimer.stop();
        if (m_lookupId >= 0)
            QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
        if (m_socket) {
            m_socket->disconnect(this);
            m_socket->abort();
        }
        delete m_ping; // the ping itself ends on its own; nothing reads its answer
        m_ping = nullptr;
    }

private:
    // TCP may deliver the answer in pieces, so bytes are collected until the four of the operation
    // code are there. Until then the deadline keeps running.
    void readAnswer()
    {
        m_reply += m_socket->readAll();
        if (m_reply.size() < 4)
            return;
        if (!TDBServerFinder::IsFirebirdReply(m_reply)) {
            fail();
            return;
        }
        // The server has shown what it is. Handlers are detached before the abort, so that closing
        // the socket cannot reach fail() and lose the hit.
        m_socket->disconnect(this);
        m_socket->abort();
        // Restarts the deadline for the second phase. With the default limits that is max(500,
        // 1000) + 200 = 1200 ms.
        m_deadline.start(qMax(m_limits.pingTimeoutMs, m_limits.lookupTimeoutMs) + 200);

        m_lookupTimer.start(m_limits.lookupTimeoutMs);
        m_lookupId = QHostInfo::lookupHost(m_address.toString(), this, [this](const QHostInfo &info) {
            // The lookup has ended, so its id is dropped before nameKnown() would try to abort it.
            m_lookupId = -1;
            nameKnown(info.error() == QHostInfo::NoError && !info.hostName().isEmpty() ? info.hostName()
                                                                                      : m_address.toString());
        });
        m_ping = new QFutureWatcher<PingReply>(this);
        // Connected before setFuture(), so a ping that ends very quickly is not missed.
        connect(m_ping, &QFutureWatcherBase::finished, this, [this] {
            const PingReply r = m_ping->result();
            if (r.ok) {
                m_entry.ping_roundtriptime_ms = r.rttMs;
                m_entry.ping_ttl = r.ttl;
            }
            // without an ICMP socket the entry keeps 1000 ms and TTL 0
            m_pingDone = true;
            finishWhenComplete();
        });
        // The worker gets copies and never touches the probe, because the ping may outlive it
        // after abandon().
        const QString host = m_address.toString();
        const int timeoutMs = m_limits.pingTimeoutMs;
        m_ping->setFuture(QtConcurrent::run(&pingPool(), [host, timeoutMs] {
            PingReply r;
            r.ok = TIndyNetServiceDataModule::_PingOnce(host, r.rttMs, r.ttl, timeoutMs);
            return r;
        }));
    }

    // Reached from the lookup or from its timer, whichever is first; the flag makes the later one
    // harmless.
    void nameKnown(const QString &name)
    {
        if (m_nameDone)
            return;
        m_nameDone = true;
        m_lookupTimer.stop();
        if (m_lookupId >= 0)
            QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
        m_entry.hostname = name;
        finishWhenComplete();
    }

    // Name and ping may finish in either order; the second one to finish reports.
    void finishWhenComplete()
    {
        if (m_nameDone && m_pingDone)
            report(m_entry);
    }

    void fail() { report(std::nullopt); }

    void report(const std::optional<_ServerListNodeData> &found)
    {
        // The callback is taken out before abandon() clears it. A second report then finds it
        // empty and does nothing.
        Done done = std::move(m_done);
        abandon();
        if (done)
            done(this, found);
    }

    QHostAddress m_address;
    quint16 m_port;
    TDBServerFinder::Limits m_limits;
    Done m_done;
    QTcpSocket *m_socket = nullptr;
    QByteArray m_reply;
    QTimer m_deadline;
    QTimer m_lookupTimer;
    int m_lookupId = -1;
    QFutureWatcher<PingReply> *m_ping = nullptr;
    bool m_nameDone = false;
    bool m_pingDone = false;
    _ServerListNodeData m_entry;
};

TDBServerFinder::TDBServerFinder(QObject *parent) : QObject(parent)
{
    // Lets the entry travel through queued signal connections.
    qRegisterMetaType<_ServerListNodeData>();
}

TDBServerFinder::~TDBServerFinder()
{
    cancel();
}

// Adds the two phases of a probe: 5000 + 1000 + 200 = 6200 ms with the default limits.
int TDBServerFinder::probeTimeBoundMs() const
{
    return m_limits.connectTimeoutMs + qMax(m_limits.pingTimeoutMs, m_limits.lookupTimeoutMs) + 200;
}

int TDBServerFinder::sweepTimeBoundMs() const
{
    const int inFlight = qBound(1, m_limits.maxProbesInFlight, 254);
    // Division rounded up: 254 in flight needs one round, 100 in flight needs (254 + 99) / 100 =
    // 3.
    const int rounds = (254 + inFlight - 1) / inFlight;
    return rounds * probeTimeBoundMs();
}

bool TDBServerFinder::startSweep(const QHostAddress &network, quint16 port)
{
    if (isRunning() || port == 0 || network.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    m_port = port;
    const quint32 base = network.toIPv4Address() & 0xFFFFFF00u;
    for (quint32 host = 1; host <= 254; ++host)
        m_pending.append(base | host);
    startMore();
    return true;
}

void TDBServerFinder::startMore()
{
    // At least one probe is allowed even when the limit is 0 or negative; otherwise the queue
    // would never drain and isRunning() would stay true.
    const int inFlight = qBound(1, m_limits.maxProbesInFlight, 254);
    while (!m_pending.isEmpty() && m_probes.size() < inFlight) {
        auto *probe = new TDBServerSnifferProbe(
            this, m_pending.takeFirst(), m_port, m_limits,
            [this](TDBServerSnifferProbe *p, const std::optional<_ServerListNodeData> &found) { probeDone(p, found); });
        // Listed before it starts, so probeDone() can find it however early it reports.
        m_probes.append(probe);
        probe->start();
    }
}

void TDBServerFinder::probeDone(TDBServerSnifferProbe *probe, const std::optional<_ServerListNodeData> &found)
{
    // Removed before any signal goes out, so isRunning() and probesInFlight() are already right
    // for the slots.
    m_probes.removeOne(probe);
    probe->deleteLater(); // we are inside one of its handlers
    if (found) {
        for (int i = 0; i < m_entries.size(); ++i)
            if (m_entries.at(i).hostipv4addr == found->hostipv4addr) {
                m_entries.removeAt(i);
                break;
            }
        m_entries.append(*found);
    }
    // A slot of serverFound may delete the finder; the guarded pointer tells whether members may
    // still be used.
    QPointer<TDBServerFinder> self(this);
    if (found)
        emit serverFound(*found);
    if (!self)
        return;
    startMore();
    if (!isRunning())
        emit sweepFinished();
}

void TDBServerFinder::cancel()
{
    m_pending.clear();
    // The list is emptied before the loop, so isRunning() is false at once and the loop walks a
    // copy of its own. No sweepFinished is emitted from here.
    const QList<TDBServerSnifferProbe *> probes = std::exchange(m_probes, {});
    for (TDBServerSnifferProbe *p : probes) {
        p->abandon();
        p->deleteLater(); // cancel() may be reached from inside a probe's handler
    }
}

std::optional<QHostAddress> TDBServerFinder::LocalNetworkToScan()
{
    QList<QHostAddress> addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &i : interfaces) {
        if (!i.flags().testFlag(QNetworkInterface::IsUp) || !i.flags().testFlag(QNetworkInterface::IsRunning))
            continue;
        for (const QNetworkAddressEntry &e : i.addressEntries())
            addresses << e.ip();
    }
    return NetworkToScan(addresses);
}

std::optional<QHostAddress> TDBServerFinder::NetworkToScan(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &a : addresses) {
        if (a.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        const quint32 v = a.toIPv4Address();
        if (v == 0 || (v >> 24) == 127)
            continue;
        return QHostAddress(v & 0xFFFFFF00u);
    }
    return std::nullopt;
}

// Layout: four header integers, an empty database name, the number of offered versions, the user
// block, then five integers for each version.
QByteArray TDBServerFinder::FirebirdConnectPacket()
{
    QByteArray p;
    putInt(p, op_connect);
    putInt(p, op_attach);
    putInt(p, CONNECT_VERSION3);
    putInt(p, arch_generic);
    putString(p, QByteArray()); // no database: the server only has to answer
    // Version 10 goes out bare while the later ones carry the flag bit, so 13 is sent as 0x800D.
    const quint32 versions[] = {10, FB_PROTOCOL_FLAG | 11, FB_PROTOCOL_FLAG | 12, FB_PROTOCOL_FLAG | 13};
    putInt(p, quint32(std::size(versions)));
    QByteArray user;
    const QByteArray name("daro-finder");
    // Each item is a tag byte, a length byte and the text. Two items of 2 + 11 bytes make 26,
    // which putString() pads to 28.
    for (quint8 tag : {CNCT_user, CNCT_host}) {
        user.append(char(tag));
        user.append(char(name.size()));
        user.append(name);
    }
    putString(p, user);
    // The weight rises from 1 to 4 along the list, marking the newest version as the preferred
    // one.
    quint32 weight = 1;
    for (quint32 v : versions) {
        putInt(p, v);
        putInt(p, arch_generic);
        putInt(p, ptype_rpc);
        putInt(p, ptype_lazy_send);
        putInt(p, weight++);
    }
    return p;
}

// A rejection counts as well, since only a server that speaks the protocol can send one. Bytes
// after the first four are ignored.
bool TDBServerFinder::IsFirebirdReply(const QByteArray &reply)
{
    if (reply.size() < 4)
        return false;
    const quint32 op = qFromBigEndian<quint32>(reply.constData());
    return op == op_accept || op == op_reject || op == op_response || op == op_cont_auth || op == op_accept_data
        || op == op_cond_accept;
}
