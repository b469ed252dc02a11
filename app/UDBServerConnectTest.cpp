/*
 * Carries the six connection settings between the local settings store and a plain struct, and
 * tests such a struct against a live server. The test goes from cheap to costly: port reachable,
 * database path given, database opened, version row read, version compared. The first step that
 * does not pass decides the outcome and the text, and later steps are not tried. Database errors
 * end up in the result, so the caller looks at the outcome to learn what happened.
 */
#include "UDBServerConnectTest.h"

#include "ULoginFrm.h"
#include "core/SingleInstanceGuard.h"
#include "core/UIniCfgDataModule.h"
#include "data/fb/FbConnection.h"
#include "links/UIndyNetServiceDataModule.h"


TDBServerSettings TDBServerSettings::Load(TIniCfgDataModule &ini)
{
    TDBServerSettings s;
    s.host = ini.ReadParamEntryString(KeyServer).asString().trimmed();
    s.port = ini.ReadParamEntryString(KeyPort).asString().trimmed();
    s.protocol = ini.ReadParamEntryString(KeyProtocol).asString().trimmed();
    s.user = ini.ReadParamEntryString(KeyUser).asString().trimmed();
    s.password = ini.ReadParamEntryString(KeyPassword).asString().trimmed();
    s.database = ini.ReadParamEntryString(KeyDatabase).asString().trimmed();
    return s;
}

// Belongs after Load(), since it fills only what is still empty and keeps stored values. Host and
// database have no proposal and stay empty. Only the struct changes; the store sees the proposals
// once Save() is called.
void TDBServerSettings::ApplyProposals(TIniCfgDataModule &ini)
{
    if (port.isEmpty())
        port = QStringLiteral("3050");
    if (protocol.isEmpty())
        protocol = QStringLiteral("TCP/IP");
    if (user.isEmpty())
        user = QStringLiteral("SYSDBA");
    if (password.isEmpty())
        password = ini.ReadParamEntryString(KeyDefaultPassword).asString().trimmed();
}

void TDBServerSettings::Save(TIniCfgDataModule &ini) const
{
    const TDBServerSettings t = trimmed();
    ini.WriteParamEntryString(KeyServer, t.host);
    ini.WriteParamEntryString(KeyPort, t.port);
    ini.WriteParamEntryString(KeyProtocol, t.protocol);
    ini.WriteParamEntryString(KeyUser, t.user);
    ini.WriteParamEntryString(KeyPassword, t.password);
    ini.WriteParamEntryString(KeyDatabase, t.database);
    ini.FlushAndClose();
}

TDBServerSettings TDBServerSettings::trimmed() const
{
    TDBServerSettings t;
    t.host = host.trimmed();
    t.port = port.trimmed();
    t.protocol = protocol.trimmed();
    t.user = user.trimmed();
    t.password = password.trimmed();
    t.database = database.trimmed();
    return t;
}

// " 3050 " gives 3050, while "" and "30a" give 0. Numbers outside the port range, such as 70000,
// come back unchanged and are turned down by TcpReachable().
int TDBServerConnectTest::PortOf(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : 0;
}

bool TDBServerConnectTest::TcpReachable(const QString &host, int port, int timeoutMs)
{
    // Must stand before the cast to quint16, which would wrap 65537 to 1 and probe a different
    // port.
    if (port <= 0 || port > 65535)
        return false;
    return TIndyNetServiceDataModule::_TestTCPLinkIsOk(host, quint16(port), timeoutMs);
}

QString TDBServerConnectTest::UnreachableText()
{
    return QStringLiteral("到主机网络无法连通，可能是主机服务器IP地址发生变化、主机名或IP地址输入错误等，"
                          "或主机的防火墙软件阻断了连接.");
}

QString TDBServerConnectTest::NoDatabasePathText()
{
    return QStringLiteral("必须设置核心数据文件在主机上所在文件夹位置和文件名.注意这是主机上的存放位置,分机不存放核心数据.");
}

QString TDBServerConnectTest::NotOurDatabaseText()
{
    return QStringLiteral("选择的核心数据文件不正确,它不是本软件配套的数据文件");
}

QString TDBServerConnectTest::DatabaseErrorText(const QString &error)
{
    return QStringLiteral("连接到主机数据库错误，返回错误信息是:\r\n%1").arg(error);
}

QString TDBServerConnectTest::OtherDataVersionText(const QString &dataVersion)
{
    // Both values go into one two-argument arg() call, so a percent sign inside the database's
    // text is not taken for a placeholder.
    return QStringLiteral("程序版本和数据库版本不一致,无法登录软件\r\n数据库版本: %1\r\n程序版本:%2")
        .arg(dataVersion, QStringLiteral("%1.%2").arg(kProgramDataV1).arg(kProgramDataV2));
}

QString TDBServerConnectTest::ConnectedText(const QString &engineVersion, const QString &dataVersion)
{
    return QStringLiteral("成功连接到服务器主机\r\n\r\nFirbird引擎组件版本号: %1\r\n核心数据文件版本号:%2 \r\n\r\n请重新启动 %3 ")
        .arg(engineVersion, dataVersion, QString::fromUtf8(kApplicationTitle));
}

namespace {
// Compares the two parts as numbers, so "01.2" equals "1.2". Text without exactly one dot is
// refused, which includes the empty string.
bool isProgramDataVersion(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 2)
        return false;
    bool ok1 = false, ok2 = false;
    const int v1 = parts.at(0).toInt(&ok1);
    const int v2 = parts.at(1).toInt(&ok2);
    return ok1 && ok2 && v1 == kProgramDataV1 && v2 == kProgramDataV2;
}
} // namespace

TDBServerTestResult TDBServerConnectTest::Run(const TDBServerSettings &settings, int tcpTimeoutMs)
{
    const TDBServerSettings s = settings.trimmed();
    TDBServerTestResult r;
    // A plain TCP connection with its own time-out comes first, so a dead host is reported without
    // waiting for the database client. A port text that is not a number ends here too.
    if (!TcpReachable(s.host, PortOf(s.port), tcpTimeoutMs)) {
        r.outcome = TDBServerTestResult::Outcome::Unreachable;
        r.message = UnreachableText();
        return r;
    }
    if (s.database.isEmpty()) {
        r.outcome = TDBServerTestResult::Outcome::NoDatabasePath;
        r.message = NoDatabasePathText();
        return r;
    }

    // TCP/IP is the only protocol a client here speaks, so the protocol setting is not passed
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Remote;
    p.host = s.host;
    p.port = s.port;
    p.database = s.database;
    p.user = s.user;
    p.password = s.password;
    try {
        fb::Connection c;
        c.open(p);
        const fb::DataSet engine = c.query(QStringLiteral(
            "SELECT rdb$get_context('SYSTEM', 'ENGINE_VERSION' ) AS EngineVersion from RDB$DATABASE"));
        // A missing engine version does not fail the test; it only leaves that part of the success
        // text empty.
        r.engineVersion = engine.isEmpty() ? QString() : engine.value(0, 0).toString().trimmed();
        bool ours = false;
        // A foreign database normally lacks this table, so the query throws. Catching it here
        // gives the "not our database" text in place of a raw SQL error.
        try {
            const fb::DataSet data = c.query(QStringLiteral(
                "SELECT CAST(V1 AS VARCHAR(10)) || '.' || CAST(V2 AS VARCHAR(10)) FROM G_AC01 FETCH FIRST 1 ROWS ONLY "));
            // An empty table counts as foreign, and so does a NULL in V1 or V2, because SQL
            // concatenation with NULL yields NULL.
            if (!data.isEmpty() && !data.isNull(0, 0)) {
                r.dataVersion = data.value(0, 0).toString().trimmed();
                ours = true;
            }
        } catch (const std::exception &) {
            ours = false;
        }
        c.close();
        // Thrown after the connection is closed and caught just below, so it is shown through
        // DatabaseErrorText() like any server error.
        if (!ours)
            throw fb::Error(NotOurDatabaseText());
    } catch (const fb::Error &e) {
        r.outcome = TDBServerTestResult::Outcome::DatabaseError;
        r.message = DatabaseErrorText(e.message());
        return r;
    } catch (const std::exception &e) {
        r.outcome = TDBServerTestResult::Outcome::DatabaseError;
        r.message = DatabaseErrorText(QString::fromUtf8(e.what()));
        return r;
    }
    // the sign-in refuses a database of another data version, so the test must not pass it
    if (!isProgramDataVersion(r.dataVersion)) {
        r.outcome = TDBServerTestResult::Outcome::OtherDataVersion;
        r.message = OtherDataVersionText(r.dataVersion);
        return r;
    }
    r.outcome = TDBServerTestResult::Outcome::Connected;
    r.message = ConnectedText(r.engineVersion, r.dataVersion);
    return r;
}
