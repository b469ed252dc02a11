/*
 * Gives the program its IPv4 helpers: address conversion and lookup, a ping, a TCP connection test
 * and UDP broadcasts. Constructing the module makes it the global instance and registers a sender
 * with TzqkFunPack_Text, so bytes handed to that sender go out as a broadcast from the first
 * non-loopback address. Broadcasts run on detached threads and report no result, while the ping,
 * the connection test and the name lookups block their caller. The test target, guarded by a
 * mutex, and the count of sending threads are shared between threads.
 */
#include "UIndyNetServiceDataModule.h"

#include "core/UzqkFunPack_Text.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QMutex>
#include <QNetworkInterface>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <atomic>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

TIndyNetServiceDataModule *g_netModule = nullptr;
QString g_openSslPath;

// Guards the test address and port as one pair, so a broadcast cannot pick up the address of one
// setting with the port of another.
QMutex g_targetMutex;
QHostAddress g_testTarget; // null: the real broadcast
quint16 g_testPort = 0;
std::atomic<int> g_broadcastsUnderway{0}; // sending threads not yet done

// One datagram from `localipv4addr` (any local address when empty); errors are swallowed.
void sendDatagram(const QString &localipv4addr, const QByteArray &bys, quint16 port, const QHostAddress &target)
{
    const QHostAddress local =
        localipv4addr.isEmpty() ? QHostAddress(QHostAddress::AnyIPv4) : QHostAddress(localipv4addr);
    // Text that is not an address gives a null QHostAddress, whose protocol is not IPv4, so it
    // ends here as an IPv6 address does.
    if (local.protocol() != QAbstractSocket::IPv4Protocol)
        return; // a null address would bind to any address, not to the one asked for
    // Created, used and destroyed within the sending thread, since a Qt socket must not be shared
    // between threads. Binding to port 0 lets the system choose the source port.
    QUdpSocket socket;
    // Qt enables broadcasting on every UDP socket
    if (socket.bind(local, 0))
        socket.writeDatagram(bys, target, port);
}

// The address to probe: the text itself when it is an IPv4 address, else the first IPv4
// address the name resolves to.
bool resolveIPv4(const QString &host, quint32 &ip)
{
    const QString h = host.trimmed();
    if (h.isEmpty())
        return false;
    QHostAddress a;
    if (a.setAddress(h)) {
        // An IPv6 address parses as well but normally has no IPv4 form; ok is then false and the
        // probe fails without a name lookup.
        bool ok = false;
        ip = a.toIPv4Address(&ok);
        return ok;
    }
    // Blocks until the resolver answers; this wait is not part of the ping's timeout, whose clock
    // starts later.
    const QHostInfo info = QHostInfo::fromName(h);
    for (const QHostAddress &r : info.addresses())
        if (r.protocol() == QAbstractSocket::IPv4Protocol) {
            ip = r.toIPv4Address();
            return true;
        }
    return false;
}

// The Internet checksum: the one's complement of the one's complement sum of 16-bit words. Words
// are read low byte first, matching the memory order of a little-endian machine, so the caller can
// copy the result into the packet unswapped.
quint16 icmpChecksum(const unsigned char *p, size_t n)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += quint32(p[i]) | (quint32(p[i + 1]) << 8);
    if (n % 2)
        sum += p[n - 1];
    // Adds the carries back in. One pass may produce a new carry: 0x2FFFF becomes 0x10001 and then
    // 0x0002.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// Owns a file descriptor and closes it on every way out of the scope. It cannot be copied, because
// two owners would close the same descriptor twice.
class FdCloser {
public:
    explicit FdCloser(int fd) : m_fd(fd) {}
    ~FdCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FdCloser(const FdCloser &) = delete;
    FdCloser &operator=(const FdCloser &) = delete;

private:
    int m_fd;
};

constexpr quint16 PingSequence = 3050;
constexpr int PingPayload = 32;

// One reply read from the socket: whether it answers our request, and its TTL.
bool isOurReply(const unsigned char *buf, ssize_t n, bool raw, quint16 id, int &ttl)
{
    const unsigned char *icmp = buf;
    ssize_t len = n;
    if (raw) {
        // a raw socket sees the IP header, and every ICMP packet of the machine
        const int ihl = (buf[0] & 0x0F) * 4;
        // The header length counts 32-bit words, so the usual 5 means 20 bytes and the packet
        // needs at least 28 to hold the ICMP header as well.
        if (len < ihl + 8)
            return false;
        ttl = buf[8];
        icmp = buf + ihl;
        len -= ihl;
        // Compared only in raw mode: for a ping socket the kernel puts its own identifier into the
        // request, so the reply would not carry ours.
        if (qFromBigEndian<quint16>(icmp + 4) != id)
            return false;
    }
    // an unprivileged ping socket gets only the replies to its own identifier
    return len >= 8 && icmp[0] == 0 && qFromBigEndian<quint16>(icmp + 6) == PingSequence;
}

} // namespace

TIndyNetServiceDataModule::TIndyNetServiceDataModule(QObject *owner) : QObject(owner)
{
    // The newest instance becomes the global one; the destructor clears the pointer only if it
    // still names the instance being destroyed.
    g_netModule = this;
    // The lambda captures nothing and calls static methods only, so it does not depend on this
    // object's lifetime.
    TzqkFunPack_Text::SetJiaoHaoSender([](const QByteArray &bytes, quint16 port) {
        _BroadcastBytesStreamByUDP(_GetFirstLocalIPV4(), bytes, port);
    });
}

TIndyNetServiceDataModule::~TIndyNetServiceDataModule()
{
    TzqkFunPack_Text::SetJiaoHaoSender(nullptr);
    if (g_netModule == this)
        g_netModule = nullptr;
}

void TIndyNetServiceDataModule::_SetIndyOpenSSLLibPath(const QString &path)
{
    g_openSslPath = path;
}

QString TIndyNetServiceDataModule::OpenSSLLibPath()
{
    return g_openSslPath;
}

// Returns the address in host order with the first part in the top byte: parts 1, 2, 3 and 4 give
// 0x01020304. Zero stands both for unreadable text and for the all-zero address.
quint32 TIndyNetServiceDataModule::_GetUInt32IPbyIPV4(const QString &hoststr)
{
    in_addr a{};
    if (::inet_aton(hoststr.trimmed().toLatin1().constData(), &a) == 0)
        return 0;
    return ntohl(a.s_addr);
}

QString TIndyNetServiceDataModule::_GetIPV4ByUInt32(quint32 ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

bool TIndyNetServiceDataModule::_IsValidIPV4Address(const QString &IPStr)
{
    in_addr a{};
    const QString t = IPStr.trimmed();
    // Accepts whatever inet_aton does, which includes shortened forms with fewer than four parts
    // and parts written in octal or hexadecimal.
    return !t.isEmpty() && ::inet_aton(t.toLatin1().constData(), &a) != 0;
}

// Reverse lookup of a numeric address; a host name is not accepted as input. Unreadable text, a
// failed lookup and an address without a name all give an empty string.
QString TIndyNetServiceDataModule::_GetHostNameByAddress(const QString &hoststr)
{
    in_addr a{};
    if (::inet_aton(hoststr.trimmed().toLatin1().constData(), &a) == 0)
        return QString();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = a;
    char name[NI_MAXHOST] = {};
    // NI_NAMEREQD: an address without a name is an error, not its own text
    if (::getnameinfo(reinterpret_cast<sockaddr *>(&sa), sizeof sa, name, sizeof name, nullptr, 0, NI_NAMEREQD) != 0)
        return QString();
    return QString::fromLocal8Bit(name);
}

bool TIndyNetServiceDataModule::_GetLocalIPV4List(QStringList *slist)
{
    // Addresses are appended to what the list already holds, loopback included. The result is
    // false only for a null list; finding no address still counts as success.
    if (!slist)
        return false;
    const QList<QHostAddress> all = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : all)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            slist->append(a.toString());
    return true;
}

QString TIndyNetServiceDataModule::FirstNonLoopback(const QStringList &addresses)
{
    // The first part of an address ends at 255, so the prefix 127 needs no dot after it to mean
    // loopback.
    for (const QString &a : addresses)
        if (!a.startsWith(QLatin1String("127")))
            return a;
    return QString();
}

// Empty when the machine has only loopback addresses; sendDatagram then binds to any local
// address.
QString TIndyNetServiceDataModule::_GetFirstLocalIPV4()
{
    QStringList list;
    if (!_GetLocalIPV4List(&list))
        return QString();
    return FirstNonLoopback(list);
}

// Sends one echo request and waits for its reply, skipping packets that belong to others. False
// covers a failed lookup, no permitted socket, a send error and a timeout, and both results are
// then 0.
bool TIndyNetServiceDataModule::_PingOnce(const QString &hoststr, quint32 &roundtriptime_ms, quint8 &ttl,
                                          int timeout_ms)
{
    roundtriptime_ms = 0;
    ttl = 0;
    quint32 ip = 0;
    if (!resolveIPv4(hoststr, ip))
        return false;

    // an unprivileged ping socket where the system allows it, else a raw socket
    bool raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0)
        return false;
    FdCloser closer(fd);
    int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_RECVTTL, &on, sizeof on);

    // Random, so that in raw mode, where the replies to other pings on the machine arrive too,
    // ours can be told apart.
    const quint16 id = quint16(QRandomGenerator::global()->generate());
    unsigned char packet[8 + PingPayload] = {};
    packet[0] = 8; // echo request
    qToBigEndian(id, packet + 4);
    qToBigEndian(PingSequence, packet + 6);
    for (int i = 8; i < int(sizeof packet); ++i)
        packet[i] = static_cast<unsigned char>('a' + i % 26);
    // Computed last and with the checksum field still zero, as the algorithm requires; any later
    // change to the packet would make the receiver discard it.
    const quint16 sum = icmpChecksum(packet, sizeof packet);
    std::memcpy(packet + 2, &sum, 2); // already in network order

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(ip);
    QElapsedTimer clock;
    clock.start();
    if (::sendto(fd, packet, sizeof packet, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0)
        return false;

    for (;;) {
        // The remaining time is worked out anew each round, so foreign packets cannot prolong the
        // wait: 300 ms into a timeout of 1000, poll gets 700. With a timeout of zero or less the
        // request is sent but no reply is awaited.
        const qint64 left = qMax<qint64>(0, timeout_ms) - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        // A signal interrupted the wait; the next round goes on with the time that is left.
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return false;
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
        // Does not block even after poll reported data, since the kernel may still drop a packet
        // in between; a blocking read could outlast the timeout.
        const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
        // The read is tested first because the sender's address is only filled in when it
        // succeeded.
        if (n < 0 || ntohl(from.sin_addr.s_addr) != ip)
            continue;
        // In raw mode isOurReply fills this from the IP header, otherwise the control message
        // does. Without either it stays -1 and is reported as 0.
        int replyTtl = -1;
        if (!raw)
            for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c))
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_TTL)
                    std::memcpy(&replyTtl, CMSG_DATA(c), sizeof replyTtl);
        if (!isOurReply(buf, n, raw, id, replyTtl))
            continue;
        roundtriptime_ms = quint32(clock.elapsed());
        ttl = quint8(qBound(0, replyTtl, 255));
        return true;
    }
}

// Opens a connection only to see whether it succeeds and sends no data. waitForConnected works
// without an event loop, and abort drops the connection at once instead of closing it gracefully.
bool TIndyNetServiceDataModule::_TestTCPLinkIsOk(const QString &hoststr, quint16 port, int timeout_ms)
{
    const QString host = hoststr.trimmed();
    if (host.isEmpty() || port == 0)
        return false;
    QTcpSocket socket;
    socket.connectToHost(host, port);
    const bool ok = socket.waitForConnected(timeout_ms);
    socket.abort();
    return ok;
}

// A null address restores the real broadcast. Only broadcasts started afterwards are affected, as
// each takes its target before its thread starts.
void TIndyNetServiceDataModule::SetBroadcastTargetForTests(const QHostAddress &address, quint16 port)
{
    QMutexLocker lock(&g_targetMutex);
    g_testTarget = address;
    g_testPort = port;
}

void TIndyNetServiceDataModule::_BroadcastBytesStreamByUDP(const QString &localipv4addr, const QByteArray &bys,
                                                           quint16 port)
{
    QHostAddress target(QHostAddress::Broadcast);
    {
        // The lock covers only the reading of the pair and is released before the thread is
        // created.
        QMutexLocker lock(&g_targetMutex);
        if (!g_testTarget.isNull()) {
            target = g_testTarget;
            port = g_testPort;
        }
    }
    // the thread owns copies of everything it needs and frees itself when done
    ++g_broadcastsUnderway;
    // The count was raised before the thread exists, so BroadcastsUnderway cannot miss a broadcast
    // already requested. std::thread throws when the system can start no more threads; the count
    // is then taken back and the caller gets the exception.
    try {
        std::thread([localipv4addr, bys, port, target] {
            sendDatagram(localipv4addr, bys, port, target);
            // Lowered after sendDatagram has returned, so its socket is already closed by then.
            --g_broadcastsUnderway;
        }).detach();
    } catch (...) {
        --g_broadcastsUnderway;
        throw;
    }
}

// A momentary value: zero means that no sending was pending at that instant, though another caller
// may start one right after.
int TIndyNetServiceDataModule::BroadcastsUnderway()
{
    return g_broadcastsUnderway.load();
}

// Null before the module is constructed and again after the current instance is destroyed.
TIndyNetServiceDataModule *IndyNetServiceDataModule()
{
    return g_netModule;
}
