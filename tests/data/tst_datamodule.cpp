// The data module's frame: connection settings, server-side helpers, the operation pattern.
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QtTest>

// Runs the data module against a new test database for each test: sequence numbers, single-value
// lookups, operations that commit or roll back as a whole, blobs, pinyin lookup and the choice of
// connection mode. Qt Test calls init and cleanup around each test and each data row, so tables
// and sequence values made in one do not reach the next. Most tests work through the shared
// module; the network test connects one of its own to a server. Failures surface in two ways,
// which the tests keep apart: sequence calls and lookups throw, while RunOperation and the blob
// helpers return false.
class TestDataModule : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after the database, so it is also destroyed before it if cleanup has not run.
    std::unique_ptr<TMyDataModule> dm;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
    }
    void cleanup()
    {
        // The module goes first, as it holds a connection to the database released next.
        dm.reset();
        db.reset();
    }

    // Both spellings must reach the same sequence, or the second value would not be the first plus
    // one.
    void sequenceValuesIncrease()
    {
        const qint64 a = dm->DBExecProc_GetSequenceValue("SEQ_KB01");
        const qint64 b = dm->DBExecProc_GetSequenceValue("seq_kb01"); // reaches the server upper-cased
        QCOMPARE(b, a + 1);
        QVERIFY(dm->DBExecProc_GetSequenceValue("SEQ_KB02") >= 1);
    }

    // Blocks: one call takes `count` values; the busy sequences are taken directly, any other
    // user sequence through its checked name, and the next call continues after the block.
    void sequenceBlocks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("count");
        QTest::newRow("busy sequence, one") << "SEQ_KB02" << 1;
        QTest::newRow("busy sequence, block") << "seq_kb01" << 60;
        QTest::newRow("bill numbers, block") << "SEQ_G_AE23_DANJUHAO" << 3;
        QTest::newRow("other user sequence, one") << "SEQ_G_YBJK_KUCUN_BCHNO" << 1;
        QTest::newRow("other user sequence, block") << "SEQ_G_KC_P1_PANDIANDANJUHAO" << 7;
    }
    // The call returns the first value of the block, not the last. With 10 taken before and a
    // count of 60, the block is 11 to 70 and the next single value is 71, which is first + count.
    void sequenceBlocks()
    {
        QFETCH(QString, name);
        QFETCH(int, count);
        // Taking a value is how the test learns where the sequence stands, so no starting number
        // is assumed.
        const qint64 before = dm->DBExecProc_GetSequenceValue(name);
        const qint64 first = dm->DBExecProc_ReserveSequenceValues(name, count);
        QCOMPARE(first, before + 1);
        QCOMPARE(dm->DBExecProc_GetSequenceValue(name), first + count);
    }

    void sequenceBlockCountBelowOneIsRefused_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("zero would repeat the last value") << 0;
        QTest::newRow("negative would give values back") << -5;
    }
    void sequenceBlockCountBelowOneIsRefused()
    {
        QFETCH(int, count);
        const qint64 before = dm->DBExecProc_GetSequenceValue("SEQ_KB02");
        try {
            // Reaching the next line means the call returned, which fails the test; the expected
            // way out is the exception.
            dm->DBExecProc_ReserveSequenceValues("SEQ_KB02", count);
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("一次取值的个数必须大于0")), e.what());
        }
        // The refusal must come before the sequence moves: the next value directly follows the one
        // taken at the start.
        QCOMPARE(dm->DBExecProc_GetSequenceValue("SEQ_KB02"), before + 1);
    }

    // The name has to be one of the database's user sequences. RDB$DATABASE exists but is a table,
    // and the last row holds a closing quote followed by more SQL, which must be treated as a name
    // that is not found.
    void unknownSequenceIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("made up") << "seq_no_such";
        QTest::newRow("not a sequence") << "RDB$DATABASE";
        QTest::newRow("injection attempt") << "SEQ_KB01\" FROM RDB$DATABASE; --";
    }
    void unknownSequenceIsRefused()
    {
        QFETCH(QString, name);
        try {
            dm->DBExecProc_GetSequenceValue(name);
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            const QString msg = QString::fromUtf8(e.what());
            // The message repeats the name as the caller typed it, so seq_no_such appears in lower
            // case here.
            QVERIFY2(msg.startsWith(QStringLiteral("执行SQL Next Value For报错,报错SEQ:\r\n") + name), qPrintable(msg));
            QVERIFY2(msg.contains(QStringLiteral("不是本数据库的用户序列,拒绝取值")), qPrintable(msg));
        }
    }

    // The type argument chooses the kind of value returned, whatever its letter case. No row, NULL
    // and an unknown type all give the empty value, so a caller cannot tell these three apart from
    // the result.
    void lookupReturnsTypedValues_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("type");
        QTest::addColumn<TValue>("expected");
        QTest::newRow("integer") << "SELECT 42 FROM RDB$DATABASE" << "INTEGER" << TValue(42);
        // Compared as a Decimal, so the four decimals must arrive without passing through a
        // rounded floating-point number.
        QTest::newRow("decimal exact") << "SELECT CAST(12345678.1234 AS NUMERIC(18,4)) FROM RDB$DATABASE" << "DECIMAL"
                                       << TValue(Decimal::of("12345678.1234"));
        QTest::newRow("varchar lower-case type, trimmed") << "SELECT '  张三  ' FROM RDB$DATABASE" << "varchar"
                                                          << TValue(QStringLiteral("张三"));
        QTest::newRow("timestamp") << "SELECT TIMESTAMP '2026-01-02 03:04:05.678' FROM RDB$DATABASE" << "TIMESTAMP"
                                   << TValue(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 678)));
        QTest::newRow("boolean") << "SELECT TRUE FROM RDB$DATABASE" << "BOOLEAN" << TValue(true);
        QTest::newRow("no row is empty") << "SELECT 1 FROM RDB$DATABASE WHERE 1 = 0" << "INTEGER" << TValue();
        QTest::newRow("null is empty") << "SELECT CAST(NULL AS INTEGER) FROM RDB$DATABASE" << "INTEGER" << TValue();
        QTest::newRow("unknown type is empty") << "SELECT 1 FROM RDB$DATABASE" << "BLOB" << TValue();
    }
    void lookupReturnsTypedValues()
    {
        QFETCH(QString, sql);
        QFETCH(QString, type);
        QFETCH(TValue, expected);
        const TValue got = dm->DBExecProc_LookupSingleton(sql, type);
        QVERIFY2(got == expected, qPrintable(got.asString() + " / " + expected.asString()));
    }

    void lookupBindsOutsideText()
    {
        // The quote would end a string literal if the text were pasted into the statement; bound
        // as :T it comes back unchanged.
        const QString typed = QStringLiteral("O'Brien'); DELETE FROM G_AC01; --");
        // Firebird needs the CAST to know the type of a parameter that stands alone in the select
        // list.
        const TValue got = dm->DBExecProc_LookupSingleton("SELECT CAST(:T AS VARCHAR(100)) FROM RDB$DATABASE", "VARCHAR",
                                                          {{"T", typed}});
        QCOMPARE(got.asString(), typed);
        // A remaining row shows that the DELETE inside the text was not run; this relies on the
        // new database having at least one row in G_AC01.
        QVERIFY(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_AC01", "INTEGER").asInteger() >= 1);
    }

    void lookupErrorCarriesStatementAndMessage()
    {
        try {
            dm->DBExecProc_LookupSingleton("SELECT X FROM NO_SUCH_TABLE", "INTEGER");
            QFAIL("no error");
        } catch (const std::runtime_error &e) {
            const QString msg = QString::fromUtf8(e.what());
            // The statement follows the fixed heading, so a reported error can be traced to the
            // SQL that caused it.
            QVERIFY(msg.startsWith(QStringLiteral("执行SQLLook Proc报错,报错SQL:\r\nSELECT X FROM NO_SUCH_TABLE")));
            QVERIFY(msg.contains("NO_SUCH_TABLE", Qt::CaseSensitive));
        }
    }

    void embeddedServerTimeIsThisMachinesClock()
    {
        const QDateTime t = dm->DBExecProc_GetDBServerDateTime();
        QVERIFY(t.isValid());
        QVERIFY(qAbs(t.secsTo(QDateTime::currentDateTime())) < 60); // embedded: the same machine's clock
    }

    // Row 1 starts at 5. The operation adds row 2, sets row 1 to 0 in a nested level, and then its
    // guard asks for QTY = 5 and changes 0 rows instead of 1. ExpectRows fails, and the rollback
    // must also undo the nested level's commit, so one row with 5 remains.
    void failedOperationLeavesNothingBehind()
    {
        dm->Execute("CREATE TABLE T_OP (ID INTEGER, QTY INTEGER)");
        dm->Execute("INSERT INTO T_OP VALUES (1, 5)");
        QString error;
        const bool ok = dm->RunOperation(
            [&] {
                dm->Execute("INSERT INTO T_OP VALUES (2, 1)");
                dm->APPExeDelUpdSQLWithouParam("UPDATE T_OP SET QTY = 0 WHERE ID = 1"); // nested level commits
                // the guard re-checks what was read before: another change makes it miss
                TMyDataModule::ExpectRows(dm->Execute("UPDATE T_OP SET QTY = 4 WHERE ID = 1 AND QTY = 5"), 1);
            },
            &error);
        QVERIFY(!ok);
        QCOMPARE(error, QStringLiteral("Error Message"));
        const fb::DataSet ds = dm->Query("SELECT ID, QTY FROM T_OP ORDER BY ID");
        QCOMPARE(ds.rowCount(), 1);
        QCOMPARE(ds.value(0, "QTY").toInt(), 5);
        // An open transaction here would draw later statements into the failed operation.
        QVERIFY(!dm->FDConnection_MainFireBird().inTransaction());
    }

    void successfulOperationCommits()
    {
        dm->Execute("CREATE TABLE T_OK (ID INTEGER)");
        // The error pointer may be left out; the return value alone reports the outcome.
        QVERIFY(dm->RunOperation([&] { TMyDataModule::ExpectRows(dm->Execute("INSERT INTO T_OK VALUES (1)"), 1); }));
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM T_OK", "INTEGER").asInteger(), 1);
    }

    void blobHelpers()
    {
        dm->Execute("CREATE TABLE T_BLOB (ID INTEGER, B BLOB)");
        dm->Execute("INSERT INTO T_BLOB (ID) VALUES (1)");
        dm->Execute("INSERT INTO T_BLOB (ID) VALUES (2)");
        // The explicit length carries the data past its zero byte, where a length found by strlen
        // would stop after 4. The 15 are the 14 bytes written plus the literal's closing zero.
        const QByteArray data("\x89PNG\x00\x01 picture", 15);
        QVERIFY(dm->BLOB_GengXinShuJu("UPDATE T_BLOB SET B = :BLOB WHERE ID = :ID", &data, {{"ID", 1}}));
        QByteArray back("untouched");
        QVERIFY(dm->BLOB_DuShuJu("SELECT B FROM T_BLOB WHERE ID = :ID", back, {{"ID", 1}}));
        QCOMPARE(back, data);

        // Reading needs exactly one row with data. In each refused case the caller's buffer keeps
        // its old content, so the return value must be checked before the buffer is used.
        QByteArray kept("untouched");
        QVERIFY(!dm->BLOB_DuShuJu("SELECT B FROM T_BLOB", kept)); // two rows
        QVERIFY(!dm->BLOB_DuShuJu("SELECT B FROM T_BLOB WHERE ID = 2", kept)); // NULL
        QVERIFY(!dm->BLOB_DuShuJu("SELECT B FROM NO_SUCH", kept)); // error
        QCOMPARE(kept, QByteArray("untouched"));

        const QByteArray empty;
        // Writing empty data succeeds, yet reading it back returns false: for the reader an empty
        // blob counts as no data, like NULL.
        QVERIFY(dm->BLOB_GengXinShuJu("UPDATE T_BLOB SET B = :BLOB WHERE ID = 1", &empty));
        QVERIFY(!dm->BLOB_DuShuJu("SELECT B FROM T_BLOB WHERE ID = 1", kept));
        QVERIFY(!dm->BLOB_GengXinShuJu("UPDATE NO_SUCH SET B = :BLOB", &data));
    }

    void pinyinLookup_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("characters") << QStringLiteral("张三") << QStringLiteral("zhangsan");
        QTest::newRow("the newer row wins") << QStringLiteral("乐") << QStringLiteral("yue");
        QTest::newRow("unknown kept, latin and digits pass") << QStringLiteral("张X9龘") << QStringLiteral("zhangX9龘");
    }
    void pinyinLookup()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Clears the table first, so that the four rows below alone decide the result.
        dm->Execute("DELETE FROM G_AC04_A4");
        const char *rows[][2] = {{"张", "zhang"}, {"三", "san"}, {"乐", "le"}, {"乐", "yue"}};
        qint64 sn = 900000;
        // The number rises before each insert: le gets 900003 and yue 900004, and the higher
        // number is what makes yue the newer row.
        for (auto &r : rows)
            dm->Execute("INSERT INTO G_AC04_A4 (MINGXIJILUSN, HANZI, PINYIN) VALUES (:SN, :H, :P)",
                        {{"SN", ++sn}, {"H", QString::fromUtf8(r[0])}, {"P", QString::fromUtf8(r[1])}});
        QCOMPARE(dm->GetHanZiPinYin_ByDBLookup(text), expected);
    }

    // Without a host the module opens RIVU_DATA.FDB in the given folder; a host in setting 200
    // switches to a server.
    void connectionSettingsChooseTheMode()
    {
        QTemporaryDir folder;
        TIniCfgDataModule ini(nullptr, folder.path(), folder.path());
        fb::ConnectParams p = TMyDataModule::connectionParams(ini, folder.path());
        QCOMPARE(p.mode, fb::ConnectParams::Mode::Embedded);
        QCOMPARE(p.database, QDir(folder.path()).filePath("RIVU_DATA.FDB"));

        ini.WriteParamEntryString(200, " 127.0.0.1 ");
        ini.WriteParamEntryString(201, "3050");
        ini.WriteParamEntryString(203, "/srv/clinic/RIVU_DATA.FDB");
        ini.WriteParamEntryString(204, "SYSDBA");
        ini.WriteParamEntryString(205, "secret");
        // The settings are read at the time of the call, so they are fetched again after the
        // writes. The blanks around the host must be gone from the target.
        p = TMyDataModule::connectionParams(ini, folder.path());
        QCOMPARE(p.mode, fb::ConnectParams::Mode::Remote);
        QCOMPARE(p.target(), QStringLiteral("127.0.0.1/3050:/srv/clinic/RIVU_DATA.FDB"));
        QCOMPARE(p.password, QStringLiteral("secret"));
    }

    void networkModeConnectsAndUsesServerTime()
    {
        testsupport::ServerDatabase server;
        if (!server.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        QTemporaryDir folder;
        TIniCfgDataModule ini(nullptr, folder.path(), folder.path());
        const fb::ConnectParams sp = server.params();
        ini.WriteParamEntryString(200, sp.host);
        ini.WriteParamEntryString(201, sp.port);
        ini.WriteParamEntryString(203, sp.database);
        ini.WriteParamEntryString(204, sp.user);
        ini.WriteParamEntryString(205, sp.password);
        // A module of its own, because the shared one is already connected to the test database.
        TMyDataModule net;
        net.Connect(TMyDataModule::connectionParams(ini, folder.path()));
        QCOMPARE(net.mode(), TMyDataModule::ConnectMode::Network);
        QVERIFY(net.DBExecProc_GetSequenceValue("SEQ_KB01") >= 1);
        // the test server runs fourteen hours ahead of UTC: its time is not this machine's clock
        const QDateTime server_now = net.DBExecProc_GetDBServerDateTime();
        // Both times are read as local clock time. On a machine at UTC+8 the shift is 50400 -
        // 28800 = 21600 s, so the server should appear six hours ahead.
        const qint64 expectedShift = 14 * 3600 - QDateTime::currentDateTime().offsetFromUtc();
        // At UTC+14 both clocks show the same, and the test could not tell whose time was
        // returned.
        if (expectedShift == 0)
            QSKIP("this machine runs in the server's time zone");
        QVERIFY2(qAbs(QDateTime::currentDateTime().secsTo(server_now) - expectedShift) < 120,
                 qPrintable(server_now.toString(Qt::ISODate)));
    }
};

QTEST_GUILESS_MAIN(TestDataModule)
#include "tst_datamodule.moc"
