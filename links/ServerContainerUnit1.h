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
    // Connections served at once; more are closed at once.
    static constexpr int MaxConnections = 64;
    // Bridge database connections shared by the connections' requests.
    static constexpr int DatabaseConnections = 4;
    // A connection that has not logged in by then is closed.
    static constexpr int LoginTimeoutMs = 15000;
    // Limits of an incoming frame: on the wire, and inflated.
    static constexpr qint64 MaxRequestPayload = 1024 * 1024;
    static constexpr qint64 MaxRequestText = 4 * 1024 * 1024;

    // `database` is what the bridge opens its own connections with (the program's database).
    explicit TServerContainer1(const fb::ConnectParams &database, QObject *owner = nullptr);
    ~TServerContainer1() override; // stops a running server

    static TBridgeAccount ReadAccount(TIniCfgDataModule &ini);
    static void WriteAccount(TIniCfgDataModule &ini, const TBridgeAccount &account);
    // A long random password (letters and digits) for a new account.
    static QString NewPassword();
    // How long a login from an address waits after `failures` failed ones in a row (ms).
    static int LoginDelayAfterFailures(int failures);

    // Both take effect at the next Start.
    void SetCatalogue(const TBridgeCatalogue &catalogue);
    void SetAccount(const TBridgeAccount &account);
    // Where the audit lines go (called from the connections' threads, one line at a time);
    // by default a file "bridge-audit.log" in the program's data folder.
    void SetAuditSink(std::function<void(const QString &line)> sink);

    // Listens on `address` (one IPv4 address) and `port` (0: any free port). False with the
    // reason, in Chinese, when no account is set, the address is not one, or the port is taken.
    bool Start(const QString &address, quint16 port, QString *error = nullptr);
    void Stop();
    bool IsRunning() const { return m_listener != nullptr; }
    quint16 Port() const { return m_port; }

    // Connections being served now.
    int ConnectionCount() const;
    // Failed logins from `address` since its last successful one.
    int FailedLoginsInARow(const QString &address) const;

private:
    fb::ConnectParams m_database;
    TBridgeCatalogue m_catalogue;
    TBridgeAccount m_account;
    std::function<void(const QString &)> m_sink;
    std::shared_ptr<bridgeserver::Shared> m_shared;
    bridgeserver::Listener *m_listener = nullptr;
    QThread *m_listenerThread = nullptr;
    quint16 m_port = 0;
};
