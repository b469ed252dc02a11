// How database failures are told to a person: which kind they are and what to do next,
// from made-up status codes and from real failures of real databases.
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QFile>
#include <QTcpServer>
#include <QtTest>
#include <cerrno>
#include <csignal>
#include <firebird/Interface.h>
#include <sys/resource.h>

// Checks how a database failure is sorted into an fb::ErrorKind and worded for a person. The
// table-driven tests build fb::Error from status codes, a system error number and an English text,
// and pass it to classifyError() and userErrorText(). The other tests provoke failures on a real
// engine, either on a bare fb::Connection or through TMyDataModule, where the wording has to
// arrive in LastErrorText() and FailureMessage(). ErrorKind is declared as a metatype so that it
// can be a column of the test tables.
Q_DECLARE_METATYPE(fb::ErrorKind)

using fb::ErrorKind;

namespace {
// The words by which a kind of advice is recognised. The tables look for them anywhere in the
// text, while the tests on real failures expect the text to start with them.
const char *const kConnectionAdvice = "无法连接数据库服务器";
const char *const kDamagedAdvice = "数据库文件已损坏";

// Runs `f` and returns the database error it raised.
template <typename F>
fb::Error failureOf(F f)
{
    // Only fb::Error is caught; any other exception passes through and is not mistaken for a
    // database failure. The error is returned as a copy, with its codes, so it can be classified
    // after the connection is gone.
    try {
        f();
    } catch (const fb::Error &e) {
        return e;
    }
    // Without status codes this error counts as General, so a test that expects Connection or
    // Damaged fails if nothing was raised.
    return fb::Error(QStringLiteral("no failure"));
}
} // namespace

class TestFbError : public QObject {
    Q_OBJECT

private slots:
    void classifies_data()
    {
        // The values in each row below must follow the order and the types of these columns.
        QTest::addColumn<QList<qlonglong>>("codes");
        QTest::addColumn<int>("osError");
        QTest::addColumn<ErrorKind>("kind");
        QTest::addColumn<QString>("advice");
        using L = QList<qlonglong>;
        QTest::newRow("server refuses the connection")
            << L{isc_network_error, isc_net_connect_err} << 0 << ErrorKind::Connection << kConnectionAdvice;
        QTest::newRow("connection lost while reading") << L{isc_net_read_err} << 0 << ErrorKind::Connection << kConnectionAdvice;
        QTest::newRow("connection lost while writing") << L{isc_net_write_err} << 0 << ErrorKind::Connection << kConnectionAdvice;
        QTest::newRow("server shut down") << L{isc_att_shutdown} << 0 << ErrorKind::Connection << kConnectionAdvice;
        QTest::newRow("host name unknown") << L{isc_network_error, isc_net_lookup_err} << 0 << ErrorKind::Connection
                                           << kConnectionAdvice;
        QTest::newRow("wrong password") << L{isc_login} << 0 << ErrorKind::Login << "用户名或密码不正确";
        QTest::newRow("not a database") << L{isc_bad_db_format} << 0 << ErrorKind::Damaged << kDamagedAdvice;
        QTest::newRow("page of the wrong type") << L{isc_db_corrupt, isc_page_type_err, isc_badpagtyp} << 0
                                                << ErrorKind::Damaged << kDamagedAdvice;
        QTest::newRow("garbage page") << L{isc_decrypt_error} << 0 << ErrorKind::Damaged << kDamagedAdvice;
        QTest::newRow("internal consistency check") << L{isc_bug_check} << 0 << ErrorKind::Damaged << kDamagedAdvice;
        // isc_io_error comes first in this row and in the next four, yet they end in three kinds.
        // The second code and the system error number decide: a short read without a system error
        // is damage, ENOSPC or EDQUOT a full disk, ENOENT or EIO a matter of file access.
        QTest::newRow("file cut short") << L{isc_io_error, isc_random} << 0 << ErrorKind::Damaged << kDamagedAdvice;
        QTest::newRow("disk full") << L{isc_io_error, isc_io_write_err} << ENOSPC << ErrorKind::DiskFull << "磁盘空间已满";
        QTest::newRow("quota exceeded") << L{isc_io_error, isc_io_write_err} << EDQUOT << ErrorKind::DiskFull
                                        << "磁盘空间已满";
        QTest::newRow("file missing") << L{isc_io_error, isc_io_open_err} << ENOENT << ErrorKind::FileAccess
                                      << "无法读写数据库文件";
        QTest::newRow("read fault") << L{isc_io_error, isc_io_read_err} << EIO << ErrorKind::FileAccess << "无法读写数据库文件";
        // A wait that ran out arrives with isc_deadlock in front, and it is told the same way as a
        // row changed by someone else.
        QTest::newRow("lock wait ran out") << L{isc_deadlock, isc_lock_timeout} << 0 << ErrorKind::LockConflict
                                           << "其他工作站";
        QTest::newRow("row changed meanwhile") << L{isc_update_conflict} << 0 << ErrorKind::LockConflict << "其他工作站";
        QTest::newRow("cancelled") << L{isc_cancelled} << 0 << ErrorKind::Cancelled << "已取消";
        // A code that belongs to none of the other kinds falls back to General.
        QTest::newRow("syntax error") << L{335544569} << 0 << ErrorKind::General << "数据库操作失败";
        // Errors raised without any status code also have to get a kind and an advice.
        QTest::newRow("our own layer") << L{} << 0 << ErrorKind::General << "数据库操作失败";
    }
    void classifies()
    {
        QFETCH(QList<qlonglong>, codes);
        QFETCH(int, osError);
        QFETCH(ErrorKind, kind);
        QFETCH(QString, advice);
        const std::vector<long> v(codes.begin(), codes.end());
        // front() on an empty vector is undefined, so the row without codes passes 0 as its main
        // code.
        const fb::Error e(QStringLiteral("engine text"), v.empty() ? 0 : v.front(), v, osError);
        QCOMPARE(fb::classifyError(e), kind);
        // a caller that says what it was doing keeps the kind
        QCOMPARE(fb::classifyError(fb::Error(QStringLiteral("执行SQLLook Proc报错"), e)), kind);
        // The text is built from the advice for the kind, a blank line, and the detail behind its
        // label. The checks below take it apart in that order.
        const QString text = fb::userErrorText(e);
        QVERIFY(text.startsWith(fb::errorAdvice(kind)));
        QVERIFY2(text.contains(advice), qPrintable(text));
        // a common code is told in Chinese (the engine's English goes to the log); an uncommon
        // one keeps the engine's text as detail, never alone
        QVERIFY2(text.contains(QStringLiteral("\r\n\r\n详细信息：")), qPrintable(text));
        // Reads as an implication: if the engine's text appears at all, it must be the detail at
        // the very end.
        QVERIFY2(!text.contains(QStringLiteral("engine text")) || text.endsWith(QStringLiteral("详细信息：engine text")),
                 qPrintable(text));
        // For these three kinds the detail has to be Chinese for all codes in the table, so the
        // English may not appear even as detail.
        if (kind == ErrorKind::Connection || kind == ErrorKind::Login || kind == ErrorKind::LockConflict)
            QVERIFY2(!text.contains(QStringLiteral("engine text")), qPrintable(text));
    }

    // The engine's English of the common failures staff meet becomes Chinese detail.
    void commonCodesAreToldInChinese_data()
    {
        // Unlike the table above, this one fixes the wording of the detail and not the kind.
        QTest::addColumn<QList<qlonglong>>("codes");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("detail");
        using L = QList<qlonglong>;
        // The general isc_network_error comes first here and in the next row, but the more
        // specific second code picks the detail. On its own, as in the bare row, it gets the
        // general sentence.
        QTest::newRow("read") << L{isc_network_error, isc_net_read_err} << "Error reading data from the connection."
                              << "读取数据库服务器发来的数据时连接中断";
        QTest::newRow("network request") << L{isc_network_error, isc_net_connect_err}
                                         << "Unable to complete network request to host \"127.0.0.1\"."
                                         << "数据库服务器没有响应连接请求";
        QTest::newRow("bare network request") << L{isc_network_error} << "Unable to complete network request to host"
                                              << "无法完成与数据库服务器之间的网络请求";
        QTest::newRow("rejected") << L{isc_connect_reject} << "connection rejected by remote interface"
                                  << "数据库服务器拒绝了连接请求";
        QTest::newRow("user and password") << L{isc_login} << "Your user name and password are not defined."
                                           << "数据库服务器上没有这个用户名，或密码不正确";
        // Again the second code decides: isc_update_conflict means that the row was changed by
        // someone, which says more than a lock conflict.
        QTest::newRow("lock conflict") << L{isc_lock_conflict, isc_update_conflict} << "lock conflict on no wait transaction"
                                       << "要修改的数据刚被其他工作站修改";
        QTest::newRow("read-only database") << L{isc_read_only_database} << "attempted update on read-only database"
                                            << "数据库被设为只读，不能写入";
        // The status codes carry no path, so the file name in the Chinese detail has to be taken
        // over from the engine's English text.
        QTest::newRow("read-only file") << L{isc_no_priv} << "no permission for read-write access to database /srv/A.FDB"
                                        << "数据库文件不能写入(文件是只读的，或本程序没有写入它的权限): /srv/A.FDB";
    }
    void commonCodesAreToldInChinese()
    {
        QFETCH(QList<qlonglong>, codes);
        QFETCH(QString, english);
        QFETCH(QString, detail);
        const std::vector<long> v(codes.begin(), codes.end());
        // Each row has at least one code, so front() is valid here without the check that
        // classifies() needs.
        const fb::Error e(english, v.front(), v);
        const QString text = fb::userErrorText(e);
        QVERIFY2(text.contains(QStringLiteral("详细信息：") + detail), qPrintable(text));
        QVERIFY2(!text.contains(english), qPrintable(text));
        // a caller's own words around the engine's text keep the Chinese detail
        QVERIFY(fb::userErrorText(fb::Error(QStringLiteral("执行SQLLook Proc报错:\r\n") + english, e)).contains(detail));
    }

    void errorsThatAreNotTheDatabases()
    {
        // Stands for any exception that is not an fb::Error: it has no codes to go by, so it is
        // General and its what() text becomes the detail.
        const std::runtime_error plain("boom");
        QCOMPARE(fb::classifyError(plain), ErrorKind::General);
        QVERIFY(fb::userErrorText(plain).endsWith(QStringLiteral("详细信息：boom")));
        // an operation's own refusal is told as it stands
        QCOMPARE(TMyDataModule::UserErrorText(OperationError(QStringLiteral("家庭编号已存在"))),
                 QStringLiteral("家庭编号已存在"));
        // This one text is not shown as it stands but replaced by a sentence saying that the
        // record was changed by another workstation or no longer exists.
        QVERIFY(TMyDataModule::UserErrorText(OperationError(QStringLiteral("Error Message")))
                    .contains(QStringLiteral("其他工作站修改或已不存在")));
    }

    // ---- real failures ----

    void serverNotListening()
    {
        // Listening for a moment lets the system pick a port that is free on this machine, which a
        // fixed number could not promise.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        fb::ConnectParams p;
        p.mode = fb::ConnectParams::Mode::Remote;
        p.host = QStringLiteral("127.0.0.1");
        // Must be read before close(), since serverPort() gives 0 once the server has stopped
        // listening.
        p.port = QString::number(probe.serverPort());
        // The connection is refused before the server could look for this file, so it need not
        // exist.
        p.database = QStringLiteral("/nowhere/CLINIC.FDB");
        probe.close();
        fb::Connection c;
        const fb::Error e = failureOf([&] { c.open(p); });
        QCOMPARE(fb::classifyError(e), ErrorKind::Connection);
        QVERIFY(fb::userErrorText(e).startsWith(QString::fromUtf8(kConnectionAdvice)));
    }

    void notADatabase()
    {
        const QString path = QDir(testsupport::workDir()).filePath(QStringLiteral("not_a_database.fdb"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 64 KB of one letter, so the file has a proper length but no database header at its
        // start.
        f.write(QByteArray(64 * 1024, 'x'));
        f.close();
        fb::ConnectParams p;
        p.database = path;
        fb::Connection c;
        const fb::Error e = failureOf([&] { c.open(p); });
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once
        // and the file would stay in the work directory.
        QFile::remove(path);
        QCOMPARE(fb::classifyError(e), ErrorKind::Damaged);
    }

    void damagedTableThroughTheDataModule()
    {
        testsupport::TestDatabase db;
        // The damage is done before the module connects, so the module reads the damaged pages
        // from the file.
        db.damageTable(QStringLiteral("G_AE01_A1"));
        TMyDataModule dm;
        dm.Connect(db.params());
        // the lookup wraps the engine's text in its own and must keep what kind it was
        try {
            dm.DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) FROM G_AE01_A1"), QStringLiteral("INTEGER"));
            // QFAIL returns from the test and does not throw, so the catch below cannot swallow
            // it.
            QFAIL("reading a damaged table succeeded");
        } catch (const std::exception &e) {
            QCOMPARE(fb::classifyError(e), ErrorKind::Damaged);
        }
        // an operation on it fails with the reason a person can act on
        TmyUserSecurityData usd = testsupport::withEveryRight();
        const TValue E;
        // Only the name carries a value. Unlike the lookup above, the operation does not throw: it
        // returns false and leaves the reason in LastErrorText().
        QVERIFY(!dm.CaoZuoYuan_XiuGai(usd, 1, TValue(QStringLiteral("改名")), E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                      E, E, E, E, E, E, E));
        QVERIFY2(dm.LastErrorText().startsWith(QString::fromUtf8(kDamagedAdvice)), qPrintable(dm.LastErrorText()));
        // FailureMessage() is a fixed first line followed by LastErrorText(). With no error text
        // only the first line is left, as the last check shows.
        QVERIFY(dm.FailureMessage().startsWith(QStringLiteral("操作失败!\r\n数据库文件已损坏")));
        // the next operation that works clears it
        QVERIFY(dm.KeShiBuMen_ZengJia(usd, QStringLiteral("新科室"), QStringLiteral("临床"), false, QString()) > 0);
        QVERIFY(dm.LastErrorText().isEmpty());
        QCOMPARE(dm.FailureMessage(), QStringLiteral("操作失败!"));
    }

    void fileCutShort()
    {
        testsupport::TestDatabase db;
        QFile f(db.path());
        // Keeps the first third of the file: the header survives, while pages it counts on are
        // missing.
        QVERIFY(f.resize(f.size() / 3));
        TMyDataModule dm;
        // The engine may notice the missing pages while connecting or only while reading, so both
        // steps are inside the call.
        const fb::Error e = failureOf([&] {
            dm.Connect(db.params());
            dm.Query(QStringLiteral("SELECT USERSN, USERNAME, USERPICTURE FROM G_AE01_A1"));
        });
        QCOMPARE(fb::classifyError(e), ErrorKind::Damaged);
    }

    void fileCannotGrow()
    {
        testsupport::TestDatabase db;
        TMyDataModule dm;
        dm.Connect(db.params());
        dm.Execute(QStringLiteral("CREATE TABLE T_FILL (S VARCHAR(8000))"));
        // the file may not grow past its size now: the same write fault as a full disk
        rlimit old{};
        // The limit holds for the whole process, so the old one is kept and put back for the tests
        // that follow.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, the
        // write returns an error that the engine can report.
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = old;
        // Leaves 2 MB of room above the present size. Only the soft limit is lowered, so the
        // process may raise it again afterwards.
        tight.rlim_cur = rlim_t(QFileInfo(db.path()).size() + 2 * 1024 * 1024);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
        TmyUserSecurityData usd = testsupport::withEveryRight();
        // 2000 rows of 8000 characters are about 16 MB, far more than the room left. The padding
        // repeats a new UUID for each row, because a run of one character would be compressed to
        // almost nothing and might still fit.
        const bool ok = dm.RunOperation([&] {
            for (int i = 0; i < 2000; ++i)
                dm.Execute(QStringLiteral("INSERT INTO T_FILL VALUES (LPAD('', 8000, UUID_TO_CHAR(GEN_UUID())))"));
        });
        // Limit and signal handler are restored before the first check, since a failing QVERIFY
        // would leave the function with both still changed.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        QVERIFY(!ok);
        QVERIFY2(dm.LastErrorText().startsWith(QStringLiteral("数据库文件所在的磁盘空间已满")), qPrintable(dm.LastErrorText()));
        QVERIFY(dm.LastErrorText().contains(QStringLiteral("详细信息：")));
    }

    void rowHeldByAnotherWorkstation()
    {
        testsupport::TestDatabase db;
        TMyDataModule dm;
        dm.Connect(db.params());
        auto other = db.connect();
        other->startTransaction();
        // Setting the name to itself changes no data, but it still writes a new version of the row
        // and holds it until the transaction ends.
        other->execute(QStringLiteral("UPDATE G_AE02_A1 SET DEPTNAME = DEPTNAME WHERE DEPTSN = 1"));
        TmyUserSecurityData usd = testsupport::withEveryRight();
        QVERIFY(!dm.KeShiBuMen_XiuGai(usd, 1, TValue(QStringLiteral("改名")), TValue(), TValue(), TValue()));
        // The edit above has to fail while the other transaction is open. Rolling back only now
        // lets go of the row, and the error text of the failed edit is still there to be checked.
        other->rollback();
        QVERIFY2(dm.LastErrorText().startsWith(QStringLiteral("数据正被其他工作站使用或修改")), qPrintable(dm.LastErrorText()));
    }
};

QTEST_GUILESS_MAIN(TestFbError)
#include "tst_fberror.moc"
