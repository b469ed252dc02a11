/*
 * Gives tests throwaway Firebird databases, each a copy of one template file: opened in-process by
 * the embedded engine, placed in a configured server's folder, or served by a private server that
 * a script starts for the test. The object that makes a copy removes it in its destructor, and the
 * connect methods open a new connection at each call. The private server is steered through its
 * process number: m_pid at 0 means that none is running, which turns stop, kill, pause and resume
 * into no-ops and is what restart requires. The server kinds stay unset when the environment
 * configures no server.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QUuid>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

QString workDir()
{
    QString dir = qEnvironmentVariable("CLINIC_TEST_WORK_DIR");
    if (dir.isEmpty())
        dir = QDir::temp().filePath(QStringLiteral("clinic-tests"));
    QDir().mkpath(dir);
    return dir;
}

static void prepareEngine()
{
    // The lock folder is set once per process, ahead of the first connection a TestDatabase can
    // open.
    static bool done = false;
    if (!done) {
        fb::setEmbeddedLockFolder(QDir(workDir()).filePath(QStringLiteral("fblock")));
        done = true;
    }
}

static QString templatePath()
{
    const QString t = qEnvironmentVariable("CLINIC_TEST_TEMPLATE_DB");
    // An unset variable and a path without a file end in the same error, so a test never runs on
    // an empty database.
    if (t.isEmpty() || !QFile::exists(t))
        throw std::runtime_error("no template database: run the clinicdb_template test first");
    return t;
}

static QString uniqueName(const QString &dir)
{
    return QDir(dir).filePath(QStringLiteral("t_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
}

// The test databases of this process in a folder of their own: what the program keeps beside a
// database (a restore's scratch file, a backup's leftovers it sweeps) is then never another test
// program's, as at a clinic where one database has its folder.
static QString processDir()
{
    const QString dir = QDir(workDir()).filePath(QStringLiteral("p%1").arg(QCoreApplication::applicationPid()));
    // Repeated for each database, because the destructor of the last one removes the folder again.
    QDir().mkpath(dir);
    return dir;
}

TestDatabase::TestDatabase()
{
    prepareEngine();
    m_path = uniqueName(processDir());
    if (!QFile::copy(templatePath(), m_path))
        throw std::runtime_error("cannot copy the template database");
    // QFile::copy takes over the template's permissions; a read-only template would otherwise give
    // a database that cannot be written.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDatabase::~TestDatabase()
{
    QFile::remove(m_path);
    // rmdir removes only an empty folder, so it does nothing while another database of this
    // process is still there.
    QDir().rmdir(QFileInfo(m_path).path()); // once the process's last database is gone
}

fb::ConnectParams TestDatabase::params() const
{
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Embedded;
    p.database = m_path;
    p.lockTimeoutSeconds = 3;
    return p;
}

std::unique_ptr<fb::Connection> TestDatabase::connect() const
{
    auto c = std::make_unique<fb::Connection>();
    c->open(params());
    return c;
}

void undoNumberedSteps(fb::Connection &c)
{
    // The order matters: Firebird refuses to drop an object that others depend on, so triggers go
    // before the procedures, and those before their table. A new entry has to keep to this.
    for (const char *sql : {"ALTER TABLE G_BA02_A2207A_2601 DROP OINFNO", "DROP TRIGGER G_JCXXB_JSC_AIUD",
                            "DROP PROCEDURE P_G_JCXXB_JSC_ZD", "DROP PROCEDURE P_G_JCXXB_JSC_NAME",
                            "DROP PROCEDURE P_G_JCXXB_JSC", "DROP INDEX IX_G_JCXXB_JSC_L1", "DROP INDEX IX_G_JCXXB_JSC_L2",
                            "DROP INDEX IX_G_JCXXB_JSC_L3", "DROP INDEX IX_G_JCXXB_JSC_L4",
                            "ALTER TABLE G_JCXXB_JSC DROP AAC003", "DROP TRIGGER G_AE23_YUE_MX_RI",
                            "DROP PROCEDURE P_G_AE23_YUE_MX", "DROP PROCEDURE P_G_AE23_YUE_MX_ADD",
                            "DROP TABLE G_AE23_YUE_MX", "DROP TRIGGER G_KC_C2_YUE_MX_RI", "DROP PROCEDURE P_G_KC_C2_YUE_MX",
                            "DROP PROCEDURE P_G_KC_C2_YUE_MX_ADD", "DROP TABLE G_KC_C2_YUE_MX", "DROP TRIGGER G_AE23_RI_MX_A2",
                            "DROP TRIGGER G_AE23_RI_MX_A1", "DROP PROCEDURE P_G_AE23_RI_MX",
                            "DROP PROCEDURE P_G_AE23_RI_MX_ADD", "DROP TABLE G_AE23_RI_MX", "DROP TRIGGER G_KC_C2_RI_MX_C2",
                            "DROP TRIGGER G_KC_C2_RI_MX_C1", "DROP PROCEDURE P_G_KC_C2_RI_MX",
                            "DROP PROCEDURE P_G_KC_C2_RI_MX_ADD",
                            "DROP PROCEDURE P_G_KC_C2_RI_MX_ADD_SUMS", "DROP TABLE G_KC_C2_RI_MX",
                            "DROP INDEX IX_G_MR_A1_MZSJ_SN_D"})
        c.executeImmediate(QString::fromLatin1(sql));
}

// Overwrites pages of the table with zeros directly in the file. The page numbers come from the
// system tables, so the database must still be readable when this is called.
void TestDatabase::damageTable(const QString &table) const
{
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        // The inner scope closes this connection before the file is changed, so its engine cache
        // cannot serve or write back the old pages.
        auto c = connect();
        pageSize = c->query(QStringLiteral("SELECT MON$PAGE_SIZE FROM MON$DATABASE")).value(0, 0).toLongLong();
        const fb::DataSet ds = c->query(
            QStringLiteral("SELECT P.RDB$PAGE_NUMBER FROM RDB$PAGES P JOIN RDB$RELATIONS R "
                           "ON R.RDB$RELATION_ID = P.RDB$RELATION_ID "
                           "WHERE R.RDB$RELATION_NAME = :NAME AND P.RDB$PAGE_TYPE = 4"),
            {{"NAME", table.toUpper()}});
        for (int r = 0; r < ds.rowCount(); ++r)
            pages << ds.value(r, 0).toLongLong();
    }
    QFile f(m_path);
    // An unknown table yields no pages and throws here; a test would otherwise go on with an
    // undamaged database.
    if (pages.isEmpty() || pageSize <= 0 || !f.open(QIODevice::ReadWrite))
        throw std::runtime_error("cannot damage the test database");
    for (qint64 page : pages) {
        // Pages lie one after the other from 0: with a page size of 8192, page 200 begins at byte
        // 1638400.
        f.seek(page * pageSize);
        f.write(QByteArray(int(pageSize), '\0'));
    }
}

std::optional<fb::ConnectParams> ServerDatabase::configured()
{
    // Host and folder are both required, and an empty value counts as unset. The database is left
    // for the caller to fill in.
    if (qEnvironmentVariableIsEmpty("CLINIC_TEST_FB_HOST") || qEnvironmentVariableIsEmpty("CLINIC_TEST_FB_DIR"))
        return std::nullopt;
    fb::ConnectParams p;
    p.mode = fb::ConnectParams::Mode::Remote;
    p.host = qEnvironmentVariable("CLINIC_TEST_FB_HOST");
    p.port = qEnvironmentVariable("CLINIC_TEST_FB_PORT");
    p.user = qEnvironmentVariable("CLINIC_TEST_FB_USER");
    p.password = qEnvironmentVariable("CLINIC_TEST_FB_PASSWORD");
    p.lockTimeoutSeconds = 2;
    return p;
}

ServerDatabase::ServerDatabase()
{
    // Without a configured server the object stays empty: no file is copied, and the destructor
    // has nothing to remove.
    auto p = configured();
    if (!p)
        return;
    m_file = uniqueName(qEnvironmentVariable("CLINIC_TEST_FB_DIR"));
    if (!QFile::copy(templatePath(), m_file))
        throw std::runtime_error("cannot copy the template database to the server folder");
    m_params = *p;
    // The same path serves for the copy and for the connection, so the server must see the folder
    // under the path the test uses.
    m_params.database = m_file;
    m_available = true;
}

ServerDatabase::~ServerDatabase()
{
    if (!m_file.isEmpty())
        QFile::remove(m_file);
}

std::unique_ptr<fb::Connection> ServerDatabase::connect() const
{
    auto c = std::make_unique<fb::Connection>();
    c->open(m_params);
    return c;
}

static int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // The port in the address is 0, which makes the kernel choose a free one; getsockname then
    // tells which. If either call fails the result is 0.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

static QString serverScript()
{
    return QStringLiteral(CLINIC_SOURCE_DIR "/scripts/fbserver.sh");
}

PrivateServer::PrivateServer()
{
    // The configuration is only a switch here: the private server runs on this machine with its
    // own port and password, not on the configured host.
    if (!ServerDatabase::configured())
        return;
    m_dir = QDir(workDir()).filePath(QStringLiteral("fbprivate_%1").arg(QUuid::createUuid().toString(QUuid::Id128)));
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    const int port = freeLoopbackPort();
    QProcess p;
    p.start(QStringLiteral("bash"), {serverScript(), QStringLiteral("start"), m_dir, QString::number(port), password});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("the private Firebird server did not start: " + p.readAllStandardError().toStdString());
    // The script's standard output is read as the process number. Other text would give 0, which
    // the methods below take for no running server.
    m_pid = p.readAllStandardOutput().trimmed().toLongLong();
    // The copy has to wait for the script, as QFile::copy does not create a missing data folder.
    const QString file = QDir(m_dir).filePath(QStringLiteral("data/private.fdb"));
    if (!QFile::copy(templatePath(), file))
        throw std::runtime_error("cannot copy the template database to the private server");
    m_params.mode = fb::ConnectParams::Mode::Remote;
    m_params.host = QStringLiteral("127.0.0.1");
    m_params.port = QString::number(port);
    m_params.user = QStringLiteral("SYSDBA");
    m_params.password = password;
    m_params.database = file;
    m_params.lockTimeoutSeconds = 2;
    // a server just started or resumed may take seconds to answer on a busy machine; the cases
    // with a hung server end their calls by cancelling, never by this time-out
    m_params.connectTimeoutSeconds = 60;
}

PrivateServer::~PrivateServer()
{
    // The server ends first, since its files lie in the folder removed next.
    stop();
    if (!m_dir.isEmpty())
        QDir(m_dir).removeRecursively();
}

void PrivateServer::stop()
{
    if (m_pid <= 0)
        return;
    // A process halted by SIGSTOP acts on no signal but SIGKILL until it is continued, so a paused
    // server could not shut down in an orderly way.
    resume();
    QProcess::execute(QStringLiteral("bash"), {serverScript(), QStringLiteral("stop"), m_dir});
    m_pid = 0;
}

void PrivateServer::kill()
{
    // More than a shortcut: a process number of 0 would send the signal to the test program's own
    // process group.
    if (m_pid <= 0)
        return;
    ::kill(pid_t(m_pid), SIGKILL);
    // not our child: wait until it is gone (or a zombie nobody reaps here)
    const QString stat = QStringLiteral("/proc/%1/stat").arg(m_pid);
    for (;;) {
        QFile f(stat);
        if (!f.open(QIODevice::ReadOnly))
            break;
        const QByteArray line = f.readAll();
        // The name in parentheses may itself contain spaces or a parenthesis, so the last one is
        // sought; the state letter stands two places after it. In "123 (fb) Z" that is position 7,
        // and the state is at 9.
        const int close = line.lastIndexOf(')');
        if (close < 0 || line.mid(close + 2, 1) == "Z")
            break;
        QThread::msleep(20);
    }
    m_pid = 0;
    m_paused = false;
}

void PrivateServer::restart()
{
    // Only for a server ended by stop or kill. Folder and connection parameters are kept, so the
    // script must bring it back on the same port.
    if (m_pid > 0 || m_dir.isEmpty())
        return;
    QProcess p;
    p.start(QStringLiteral("bash"), {serverScript(), QStringLiteral("restart"), m_dir});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        throw std::runtime_error("the private Firebird server did not start again: "
                                 + p.readAllStandardError().toStdString());
    m_pid = p.readAllStandardOutput().trimmed().toLongLong();
}

void PrivateServer::pause()
{
    // The halted process keeps its sockets, so clients hang instead of getting an error.
    if (m_pid > 0 && ::kill(pid_t(m_pid), SIGSTOP) == 0)
        m_paused = true;
}

void PrivateServer::resume()
{
    if (m_pid > 0 && m_paused)
        ::kill(pid_t(m_pid), SIGCONT);
    m_paused = false;
}

} // namespace testsupport
