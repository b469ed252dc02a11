#pragma once
// Looks for clinic database servers on a /24 network: every host number 1..254 is tried on
// the database port, and a host counts only when a Firebird server answers the first packet
// of its wire protocol there. A found host is then named by a reverse lookup and pinged once
// (the ping is optional: without an ICMP socket it reports 1000 ms and TTL 0).
//
// Everything runs asynchronously in the owner's thread (sockets and host lookups are event
// driven; the blocking ping runs on a pool thread and reports back), so the window never
// waits. The number of probes in flight and the time each may take are bounded; cancel() (and
// the destructor) drops every probe at once and nothing found by them arrives afterwards.

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// One server the finder found.
struct _ServerListNodeData {
    QString hostipv4addr;                 // dotted address
    QString hostname;                     // reverse-resolved name (the address when none)
    quint32 ping_roundtriptime_ms = 1000; // 1000 when the ping failed or was not possible
    int ping_ttl = 0;                     // 0 when the ping failed or was not possible
};

class TDBServerSnifferProbe;

class TDBServerFinder : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int connectTimeoutMs = 5000; // TCP connection and the Firebird answer together
        int pingTimeoutMs = 500;
        int lookupTimeoutMs = 1000;  // reverse lookup; the address stands in when it runs out
        int maxProbesInFlight = 254;
    };

    explicit TDBServerFinder(QObject *parent = nullptr);
    ~TDBServerFinder() override;

    void setLimits(const Limits &limits) { m_limits = limits; }
    const Limits &limits() const { return m_limits; }
    // Longest time one probe can take, and so one sweep (probes run in rounds of
    // maxProbesInFlight).
    int probeTimeBoundMs() const;
    int sweepTimeBoundMs() const;

    // Starts a sweep of host numbers 1..254 under the first three bytes of `network` on
    // `port`. Does nothing and returns false when a sweep is running already, when the address
    // is not IPv4 or when the port is 0.
    bool startSweep(const QHostAddress &network, quint16 port);
    // Stops every probe now; nothing they might still have found is added.
    void cancel();
    bool isRunning() const { return !m_probes.isEmpty() || !m_pending.isEmpty(); }
    int probesInFlight() const { return int(m_probes.size()); }

    // What the sweeps found so far, at most one entry per address (the newest).
    const QList<_ServerListNodeData> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }

    // The network this workstation would search: the /24 of its first IPv4 address that is
    // not a loopback address, from `addresses` (the machine's own when not given).
    static std::optional<QHostAddress> LocalNetworkToScan();
    static std::optional<QHostAddress> NetworkToScan(const QList<QHostAddress> &addresses);

    // The first packet of the Firebird wire protocol (op_connect), and whether a reply starts
    // with one of the operations a Firebird server answers it with.
    static QByteArray FirebirdConnectPacket();
    static bool IsFirebirdReply(const QByteArray &reply);

signals:
    void serverFound(const _ServerListNodeData &entry);
    void sweepFinished();

private:
    void startMore();
    void probeDone(TDBServerSnifferProbe *probe, const std::optional<_ServerListNodeData> &found);

    Limits m_limits;
    quint16 m_port = 0;
    QList<quint32> m_pending; // addresses still to try
    QList<TDBServerSnifferProbe *> m_probes;
    QList<_ServerListNodeData> m_entries;
};

Q_DECLARE_METATYPE(_ServerListNodeData)
