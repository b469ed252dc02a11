#pragma once
// Network utilities: ping, TCP probe, reverse lookup, address conversion, the workstation's
// IPv4 addresses and the UDP broadcast of calling notices. Created at start-up before the main
// window; the utilities are class methods that keep no shared state, so the database-server
// finder may call them from several threads at once. None of them throws: errors give 0, "",
// false or nothing.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

class TIndyNetServiceDataModule : public QObject {
    Q_OBJECT
public:
    // Also makes the calling notice of the helper pack go out through
    // _BroadcastBytesStreamByUDP (the pack sits below this module and cannot call it itself).
    explicit TIndyNetServiceDataModule(QObject *owner = nullptr);
    ~TIndyNetServiceDataModule() override;

    // Where the TLS libraries live. Qt Network uses the system's OpenSSL, so the folder is
    // only remembered.
    static void _SetIndyOpenSSLLibPath(const QString &path);
    static QString OpenSSLLibPath();

    // ---- addresses ----
    // The dotted IPv4 text as a number, first part in the most significant byte. Parsed like
    // the C library's inet_aton: parts may be hexadecimal (0x…) and fewer than four. 0 on error.
    static quint32 _GetUInt32IPbyIPV4(const QString &hoststr);
    static QString _GetIPV4ByUInt32(quint32 ip);
    static bool _IsValidIPV4Address(const QString &IPStr);
    // Reverse name lookup; "" when the address has no name or on error.
    static QString _GetHostNameByAddress(const QString &hoststr);
    // Appends every IPv4 address of the workstation's interfaces in the system's order. False
    // for a missing list or on error.
    static bool _GetLocalIPV4List(QStringList *slist);
    // The first local IPv4 address not beginning with "127"; "" when there is none.
    static QString _GetFirstLocalIPV4();
    static QString FirstNonLoopback(const QStringList &addresses);

    // ---- probes (they block the calling thread up to timeout_ms) ----
    // One ICMP echo with a 32-byte payload and sequence number 3050. True with the round-trip
    // time and the reply's TTL; false with both 0 on time-out, on error, or when this system
    // allows neither an unprivileged ICMP datagram socket nor a raw socket.
    static bool _PingOnce(const QString &hoststr, quint32 &roundtriptime_ms, quint8 &ttl, int timeout_ms);
    // Whether a TCP connection to host:port opens within the time-out; it is closed at once.
    static bool _TestTCPLinkIsOk(const QString &hoststr, quint16 port, int timeout_ms);

    // ---- UDP broadcast ----
    // Returns at once; a short-lived thread of its own binds a UDP socket to localipv4addr
    // (any local address when empty), sends bys as one datagram to 255.255.255.255:port and
    // ends. Errors are swallowed.
    static void _BroadcastBytesStreamByUDP(const QString &localipv4addr, const QByteArray &bys, quint16 port);
    // Tests point every broadcast at one address and port (a loopback receiver); a null
    // address restores the real broadcast.
    static void SetBroadcastTargetForTests(const QHostAddress &address, quint16 port);
    // Sending threads started by _BroadcastBytesStreamByUDP that have not ended yet.
    static int BroadcastsUnderway();
};

TIndyNetServiceDataModule *IndyNetServiceDataModule();
