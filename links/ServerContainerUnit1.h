#pragma once
// The device bridge server, `TServerContainer1`: a TCP server of our own for the clinic's TV
// display and phone apps (framing in UBridgeFrame.h, methods in ServerMethodsUnit1.h, the
// protocol for the app makers in docs/device-bridge-protocol.md).
//
// It listens on one chosen address only. A connection must log in first with the bridge
// account (an installation setting, stored sealed); a wrong pair closes the connection and
// makes the next attempt from that address wait longer and longer. Each connection is served
// on a thread of its own, so neither a slow device nor a long answer ever holds the GUI
// thread; database work runs on the bridge's own connections. Every request leaves one audit
// line (time, address, request, outcome; never a value).
//
// A peer on the clinic's network may be hostile: a connection holds at most one frame of
// unread bytes, and before its login only one login-sized frame, of which it keeps the user and
// the password; one that sends anything more before its login is answered is closed; only a
// few connections per address, and a few more over all addresses, may wait for their login, and
// only logged-in ones count against MaxConnections; the logins of one address are looked at one
// at a time, each after the wait its predecessor's failure set, and wrong ones over all
// addresses draw on one budget; a connection's next call waits while its device leaves earlier
// answers unread, calls are taken one per turn of the event loop (a closed line ends what is
// left of them), and a device that takes nothing of its answers for a while is dropped; upgrade
// packages go out a few at a time and a piece at a time.

#include "UBridgeCatalogue.h"
#include "data/fb/FbConnection.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class TIniCfgDataModule;
class QThread;

struct TBridgeAccount {
    QString user;
    QString password;
    bool isSet() const { return !user.trimmed().isEmpty() && !password.isEmpty(); }
};

namespace bridgeserver {
struct Shared;
class Listener;
} // namespace bridgeserver

class TServerContainer1 : public QObject {
    Q_OBJECT
public:
    static constexpr quint16 DefaultPort = 50882;
    // Local settings of the bridge account (the password is sealed).
    static constexpr int SettingUser = 50882;
    static constexpr int SettingPassword = 50883;
    // Logged-in connections served at once; a login beyond them is refused.
    static constexpr int MaxConnections = 64;
    // Connections of one address, and of all addresses, that have not logged in yet; more are
    // closed at once.
    static constexpr int MaxWaitingPerAddress = 4;
    static constexpr int MaxWaitingConnections = 64;
    // Bridge database connections shared by the connections' requests.
    static constexpr int DatabaseConnections = 4;
    // A connection whose login has not arrived by then is closed (a login that arrived waits
    // for its turn and its delay, however long).
    static constexpr int LoginTimeoutMs = 5000;
    // Limits of an incoming frame: on the wire, and inflated; before the login has succeeded,
    // the login's own (a user and a password).
    static constexpr qint64 MaxRequestPayload = 1024 * 1024;
    static constexpr qint64 MaxRequestText = 4 * 1024 * 1024;
    static constexpr qint64 MaxLoginPayload = 4096;
    static constexpr qint64 MaxLoginText = 4096;
    // Wrong logins answered over all addresses: LoginFailureBudget at once, then one more every
    // LoginFailureRefillMs; while it is spent, every login waits (a right one spends nothing).
    static constexpr int LoginFailureBudget = 10;
    static constexpr int LoginFailureRefillMs = 6000;
    // What a connection's socket takes from the network ahead of the frame being read: a
    // connection never holds more than ReadBufferLimit unread bytes.
    static constexpr qint64 SocketReadAhead = 64 * 1024;
    static constexpr qint64 ReadBufferLimit = 5 /* frame header */ + MaxRequestPayload + SocketReadAhead;
    // A connection's next call is taken only once less than this of its answers waits to be
    // sent; a BLOB answer is handed to the socket a piece at a time under the same bound.
    static constexpr qint64 MaxUnsentAnswers = 1024 * 1024;
    // BLOB answers (upgrade packages) being read and sent at once; other devices wait their
    // turn. A device that takes nothing of its answers for SendStallMs is dropped.
    static constexpr int MaxBlobAnswersAtOnce = 2;
    static constexpr int SendStallMs = 60000;
    // The audit file is set aside (.1, .2, …) once it passes AuditFileMaxBytes.
    static constexpr qint64 AuditFileMaxBytes = 4 * 1024 * 1024;
    static constexpr int AuditFilesKept = 5;

    // `database` is what the bridge opens its own connections with (the program's database).
    explicit TServerContainer1(const fb::ConnectParams &database, QObject *owner = nullptr);
    ~TServerContainer1() override; // stops a running server

    static TBridgeAccount ReadAccount(TIniCfgDataModule &ini);
    static void WriteAccount(TIniCfgDataModule &ini, const TBridgeAccount &account);
    // A long random password (letters and digits) for a new account.
    static QString NewPassword();
    // How long a login from an address waits after `failures` failed ones in a row (ms).
    static int LoginDelayAfterFailures(int failures);

    // These take effect at the next Start.
    void SetCatalogue(const TBridgeCatalogue &catalogue);
    void SetAccount(const TBridgeAccount &account);
    // The steady clock (ns) the waits of logins are measured on, and the time a device may
    // take nothing of its answers; tests pass their own.
    void SetClock(std::function<qint64()> nowNs);
    void SetSendStallMs(int ms);
    // Where the audit lines go (called from the connections' threads, one line at a time);
    // by default a file "bridge-audit.log" in the program's data folder.
    void SetAuditSink(std::function<void(const QString &line)> sink);
    // Appends a line to the audit file `path`; a file past `maxBytes` is first renamed
    // path.1 (path.1 becoming path.2, …; the oldest beyond `kept` removed).
    static void AppendAuditLine(const QString &path, const QString &line, qint64 maxBytes = AuditFileMaxBytes,
                                int kept = AuditFilesKept);

    // Listens on `address` (one IPv4 address) and `port` (0: any free port). False with the
    // reason, in Chinese, when no account is set, the address is not one, or the port is taken.
    bool Start(const QString &address, quint16 port, QString *error = nullptr);
    void Stop();
    bool IsRunning() const { return m_listener != nullptr; }
    quint16 Port() const { return m_port; }

    // Connections being served now, and those of them that have logged in.
    int ConnectionCount() const;
    int LoggedInCount() const;
    // The most unread bytes one connection held since Start.
    qint64 LargestReadBuffer() const;
    // The most BLOB answers under way at one moment since Start.
    int MostBlobAnswersAtOnce() const;
    // The most answer bytes one connection had not yet handed to the network, since Start.
    qint64 LargestUnsentAnswers() const;
    // The most connections waiting for their login at one moment since Start.
    int MostWaitingAtOnce() const;
    // Logins that arrived and wait to be looked at (their address's turn, delay or the budget).
    int LoginsWaiting() const;
    // Failed logins from `address` since its last successful one.
    int FailedLoginsInARow(const QString &address) const;

private:
    fb::ConnectParams m_database;
    TBridgeCatalogue m_catalogue;
    TBridgeAccount m_account;
    std::function<void(const QString &)> m_sink;
    std::function<qint64()> m_clock;
    int m_sendStallMs = SendStallMs;
    std::shared_ptr<bridgeserver::Shared> m_shared;
    bridgeserver::Listener *m_listener = nullptr;
    QThread *m_listenerThread = nullptr;
    quint16 m_port = 0;
};
