#pragma once
// The six settings of the connection to the database server, and the test of them: can the
// host be reached on the port, does a Firebird server there open the database with the user
// and password, and is it this program's database of this program's data version.
//
// Run() blocks (up to the TCP time-out plus the server's answer) and touches no widget, so a
// window runs it on a worker thread and waits in a local event loop.

#include <QString>

class TIniCfgDataModule;

struct TDBServerSettings {
    // Keys in the local settings store.
    static constexpr int KeyServer = 200;
    static constexpr int KeyPort = 201;
    static constexpr int KeyDatabase = 203;
    static constexpr int KeyUser = 204;
    static constexpr int KeyPassword = 205;     // stored protected
    static constexpr int KeyProtocol = 206;
    static constexpr int KeyDefaultPassword = 207; // the installation's database password

    QString host;
    QString port;
    QString protocol;
    QString user;
    QString password;
    QString database;

    // The stored values, trimmed; absent keys read as empty.
    static TDBServerSettings Load(TIniCfgDataModule &ini);
    // Empty port, protocol, user and password get the values a new installation uses.
    void ApplyProposals(TIniCfgDataModule &ini);
    // Writes all six, trimmed, and ends the group of writes.
    void Save(TIniCfgDataModule &ini) const;
    TDBServerSettings trimmed() const;
};

struct TDBServerTestResult {
    enum class Outcome { Connected, Unreachable, NoDatabasePath, DatabaseError, OtherDataVersion };
    Outcome outcome = Outcome::Unreachable;
    QString message;        // the text to show the person
    QString engineVersion;  // on success
    QString dataVersion;    // "V1.V2" when it could be read
};

class TDBServerConnectTest {
public:
    static constexpr int TcpTimeoutMs = 5000;

    static TDBServerTestResult Run(const TDBServerSettings &settings, int tcpTimeoutMs = TcpTimeoutMs);

    // The port as the test uses it: the trimmed text as an integer, 0 when it is not one.
    static int PortOf(const QString &text);
    // Whether a TCP connection to host:port opens within the time-out.
    static bool TcpReachable(const QString &host, int port, int timeoutMs);

    static QString UnreachableText();
    static QString NoDatabasePathText();
    static QString NotOurDatabaseText();
    static QString DatabaseErrorText(const QString &error);
    static QString OtherDataVersionText(const QString &dataVersion);
    static QString ConnectedText(const QString &engineVersion, const QString &dataVersion);
};
