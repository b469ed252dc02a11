#include "UDBServerFinder.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>
#include <QtEndian>

#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#ifdef Q_OS_LINUX
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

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
    b.append(QByteArray((4 - s.size() % 4) % 4, '\0'));
}

// ---- one ICMP echo, asynchronous ----
class TIcmpEcho : public QObject {
public:
    using Done = std::function<void(bool ok, quint32 rttMs, int ttl)>;

    TIcmpEcho(QObject *parent, const QHostAddress &to, int timeoutMs, Done done)
        : QObject(parent), m_to(to), m_done(std::move(done))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(timeoutMs);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { finish(false, 0, 0); });
    }
    ~TIcmpEcho() override { closeSocket(); }

    // False when no ICMP socket can be had here (then nothing is reported).
    bool start()
    {
#ifdef Q_OS_LINUX
        // an unprivileged ping socket where the system allows it, else a raw socket
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd < 0) {
            m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
            m_raw = true;
        }
        if (m_fd < 0)
            return false;
        int on = 1;
        ::setsockopt(m_fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);

        m_id = quint16(QRandomGenerator::global()->generate());
        m_seq = quint16(QRandomGenerator::global()->generate());
        unsigned char packet[8 + 32] = {};
        packet[0] = 8; // echo request
        qToBigEndian(m_id, packet + 4);
        qToBigEndian(m_seq, packet + 6);
        for (int i = 8; i < int(sizeof packet); ++i)
            packet[i] = static_cast<unsigned char>('a' + i % 26);
        const quint16 sum = checksum(packet, sizeof packet);
        std::memcpy(packet + 2, &sum, 2); // already in network order

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(m_to.toIPv4Address());
        m_clock.start();
        if (::sendto(m_fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0) {
            closeSocket();
            return false;
        }
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        QObject::connect(m_notifier, &QSocketNotifier::activated, this, [this] { readReplies(); });
        m_timer.start();
        return true;
#else
        return false;
#endif
    }

private:
    static quint16 checksum(const unsigned char *p, size_t n)
    {
        quint32 sum = 0;
        for (size_t i = 0; i + 1 < n; i += 2)
            sum += quint32(p[i]) | (quint32(p[i + 1]) << 8);
        if (n % 2)
            sum += p[n - 1];
        while (sum >> 16)
            sum = (sum & 0xFFFF) + (sum >> 16);
        return quint16(~sum);
    }

    void readReplies()
    {
#ifdef Q_OS_LINUX
        for (;;) {
            unsigned char buf[1500];
            char control[128];
            sockaddr_in from{};
            iovec iov{buf, sizeof buf};
            msghdr msg{};
            msg.msg_name = &from;
            msg.msg_namelen = sizeof from;
            msg.msg_iov = &iov;
            msg.msg_iovlen = 1;
            msg.msg_control = control;
            msg.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &msg, 0);
            if (n < 0)
                return;
            if (ntohl(from.sin_addr.s_addr) != m_to.toIPv4Address())
                continue;
            const unsigned char *icmp = buf;
            ssize_t len = n;
            int ttl = -1;
            if (m_raw) {
                // a raw socket sees the IP header, and every ICMP packet of the machine
                const int ihl = (buf[0] & 0x0F) * 4;
                if (len < ihl + 8)
                    continue;
                ttl = buf[8];
                icmp = buf + ihl;
                len -= ihl;
                if (qFromBigEndian<quint16>(icmp + 4) != m_id)
                    continue;
            } else {
                for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                        std::memcpy(&ttl, CMSG_DATA(c), sizeof ttl);
            }
            if (len < 8 || icmp[0] != 0 || qFromBigEndian<quint16>(icmp + 6) != m_seq)
                continue;
            finish(true, quint32(m_clock.elapsed()), ttl < 0 ? 0 : ttl);
            return;
        }
#endif
    }

    void finish(bool ok, quint32 rtt, int ttl)
    {
        if (!m_done)
            return;
        m_timer.stop();
        closeSocket();
        Done done = std::move(m_done);
        m_done = nullptr;
        done(ok, rtt, ttl);
    }

    void closeSocket()
    {
        delete m_notifier;
        m_notifier = nullptr;
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
        m_fd = -1;
    }

    QHostAddress m_to;
    Done m_done;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QSocketNotifier *m_notifier = nullptr;
    int m_fd = -1;
    bool m_raw = false;
    quint16 m_id = 0;
    quint16 m_seq = 0;
};

} // namespace

// One address: TCP connection, the Firebird answer, then name and ping side by side. Reports
// once through `done`, and never after abandon().
class TDBServerSnifferProbe : public QObject {
public:
    using Done = std::function<void(TDBServerSnifferProbe *, const std::optional<_ServerListNodeData> &)>;

    TDBServerSnifferProbe(QObject *parent, quint32 ip, quint16 port, const TDBServerFinder::Limits &limits, Done done)
        : QObject(parent), m_address(ip), m_port(port), m_limits(limits), m_done(std::move(done))
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this, [this] { fail(); });
        m_lookupTimer.setSingleShot(true);
        connect(&m_lookupTimer, &QTimer::timeout, this, [this] { nameKnown(m_address.toString()); });
    }
    ~TDBServerSnifferProbe() override { abandon(); }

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
        delete m_ping;
        m_ping = nullptr;
    }

private:
    void readAnswer()
    {
        m_reply += m_socket->readAll();
        if (m_reply.size() < 4)
            return;
        if (!TDBServerFinder::IsFirebirdReply(m_reply)) {
            fail();
            return;
        }
        m_socket->disconnect(this);
        m_socket->abort();
        m_deadline.start(qMax(m_limits.pingTimeoutMs, m_limits.lookupTimeoutMs) + 200);

        m_lookupTimer.start(m_limits.lookupTimeoutMs);
        m_lookupId = QHostInfo::lookupHost(m_address.toString(), this, [this](const QHostInfo &info) {
            m_lookupId = -1;
            nameKnown(info.error() == QHostInfo::NoError && !info.hostName().isEmpty() ? info.hostName()
                                                                                      : m_address.toString());
        });
        m_ping = new TIcmpEcho(this, m_address, m_limits.pingTimeoutMs, [this](bool ok, quint32 rtt, int ttl) {
            if (ok) {
                m_entry.ping_roundtriptime_ms = rtt;
                m_entry.ping_ttl = ttl;
            }
            m_pingDone = true;
            finishWhenComplete();
        });
        if (!m_ping->start())
            m_pingDone = true; // no ICMP socket here: the entry keeps 1000 ms and TTL 0
    }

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

    void finishWhenComplete()
    {
        if (m_nameDone && m_pingDone)
            report(m_entry);
    }

    void fail() { report(std::nullopt); }

    void report(const std::optional<_ServerListNodeData> &found)
    {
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
    TIcmpEcho *m_ping = nullptr;
    bool m_nameDone = false;
    bool m_pingDone = false;
    _ServerListNodeData m_entry;
};

TDBServerFinder::TDBServerFinder(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<_ServerListNodeData>();
}

TDBServerFinder::~TDBServerFinder()
{
    cancel();
}

int TDBServerFinder::probeTimeBoundMs() const
{
    return m_limits.connectTimeoutMs + qMax(m_limits.pingTimeoutMs, m_limits.lookupTimeoutMs) + 200;
}

int TDBServerFinder::sweepTimeBoundMs() const
{
    const int inFlight = qBound(1, m_limits.maxProbesInFlight, 254);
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
    const int inFlight = qBound(1, m_limits.maxProbesInFlight, 254);
    while (!m_pending.isEmpty() && m_probes.size() < inFlight) {
        auto *probe = new TDBServerSnifferProbe(
            this, m_pending.takeFirst(), m_port, m_limits,
            [this](TDBServerSnifferProbe *p, const std::optional<_ServerListNodeData> &found) { probeDone(p, found); });
        m_probes.append(probe);
        probe->start();
    }
}

void TDBServerFinder::probeDone(TDBServerSnifferProbe *probe, const std::optional<_ServerListNodeData> &found)
{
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

QByteArray TDBServerFinder::FirebirdConnectPacket()
{
    QByteArray p;
    putInt(p, op_connect);
    putInt(p, op_attach);
    putInt(p, CONNECT_VERSION3);
    putInt(p, arch_generic);
    putString(p, QByteArray()); // no database: the server only has to answer
    const quint32 versions[] = {10, FB_PROTOCOL_FLAG | 11, FB_PROTOCOL_FLAG | 12, FB_PROTOCOL_FLAG | 13};
    putInt(p, quint32(std::size(versions)));
    QByteArray user;
    const QByteArray name("daro-finder");
    for (quint8 tag : {CNCT_user, CNCT_host}) {
        user.append(char(tag));
        user.append(char(name.size()));
        user.append(name);
    }
    putString(p, user);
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

bool TDBServerFinder::IsFirebirdReply(const QByteArray &reply)
{
    if (reply.size() < 4)
        return false;
    const quint32 op = qFromBigEndian<quint32>(reply.constData());
    return op == op_accept || op == op_reject || op == op_response || op == op_cont_auth || op == op_accept_data
        || op == op_cond_accept;
}
