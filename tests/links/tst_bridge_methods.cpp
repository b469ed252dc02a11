// The bridge's remote methods against a fresh database: parameter pairs and their types, the
// results and error results, the all-or-nothing batch, requests outside the catalogue, and
// the day's queue with its names masked as the display settings say.
#include "links/ServerMethodsUnit1.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Calls the bridge's methods in-process, with no socket in between, and reads the effects back
// through a second connection. Before each test, init() builds a database, a scratch table and a
// TServerMethods1 whose catalogue adds the t.* requests to the built-in ones. A test then either
// calls a typed method directly, to see its value, or goes through Call(), to see the JSON bytes
// or error text. What was written is checked through conn, not through the methods themselves. The
// functions ending in _data supply the rows for the test of the same name, and each row gets its
// own init() and cleanup().
class TestBridgeMethods : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // The test's own connection, apart from the pool given to m, so it sees a method's write once
    // that write has been committed.
    std::unique_ptr<fb::Connection> conn;
    std::unique_ptr<TServerMethods1> m;

    // Requests over a scratch table: these writes exist only here, the program's own
    // catalogue has none.
    static TBridgeCatalogue testCatalogue()
    {
        using K = TBridgeRequest::Kind;
        // Starting from the built-in catalogue keeps queue.today, tv.* and server.time available
        // to the later tests.
        TBridgeCatalogue c = TBridgeCatalogue::builtIn();
        // Pair k of the parameter list binds :SQLPAk, counted from 1. S comes first here, so
        // ["VARCHAR", "abc", "INTEGER", 5] stores S = 'abc' and ID = 5.
        c.add({"t.insert2", "INSERT INTO BRIDGE_T (S, ID) VALUES (:SQLPA1, :SQLPA2)", K::Write, {}});
        c.add({"t.insertId", "INSERT INTO BRIDGE_T (ID) VALUES (:SQLPA1)", K::Write, {}});
        c.add({"t.insertConst", "INSERT INTO BRIDGE_T (ID, S) VALUES (77, 'c')", K::Write, {}});
        c.add({"t.insertDate", "INSERT INTO BRIDGE_T (ID, D) VALUES (:SQLPA1, :SQLPA2)", K::Write, {}});
        c.add({"t.insertTs", "INSERT INTO BRIDGE_T (ID, TS) VALUES (:SQLPA1, :SQLPA2)", K::Write, {}});
        c.add({"t.insertBlob", "INSERT INTO BRIDGE_T (ID, B) VALUES (:SQLPA1, :SQLPA2)", K::Write, {}});
        c.add({"t.insertMisc", "INSERT INTO BRIDGE_T (ID, F, BO, S) VALUES (:SQLPA1, :SQLPA2, :SQLPA3, :SQLPA4)",
               K::Write, {}});
        // The table's CHECK refuses negative IDs, so -1000 can never match: the statement succeeds
        // and changes no row.
        c.add({"t.updateNone", "UPDATE BRIDGE_T SET S = 'x' WHERE ID = -1000", K::Write, {}});
        c.add({"t.byId", "SELECT ID, S, D, TS, F, BO, B FROM BRIDGE_T WHERE ID = :SQLPA1", K::Rows, {}});
        // The CAST gives the bare parameter a type, which Firebird needs to prepare it. The column
        // has no alias, and dataSets() reads it under the name CASE.
        c.add({"t.isNull", "SELECT CASE WHEN CAST(:SQLPA1 AS VARCHAR(10)) IS NULL THEN 1 ELSE 0 END "
                           "FROM RDB$DATABASE", K::Rows, {}});
        c.add({"t.count", "SELECT COUNT(*) FROM BRIDGE_T", K::Single, {}});
        // Gives no row at all, whereas t.nullValue below gives one row holding NULL; lookups()
        // covers both.
        c.add({"t.none", "SELECT ID FROM BRIDGE_T WHERE ID = -1000", K::Single, {}});
        c.add({"t.nullValue", "SELECT CAST(NULL AS VARCHAR(5)) FROM RDB$DATABASE", K::Single, {}});
        // The fixed IDs 1 to 4 in this and the following requests match the rows that lookups()
        // inserts, so the two must change together.
        c.add({"t.text", "SELECT S FROM BRIDGE_T WHERE ID = 1", K::Single, {}});
        c.add({"t.ts", "SELECT TS FROM BRIDGE_T WHERE ID = 2", K::Single, {}});
        c.add({"t.f", "SELECT F FROM BRIDGE_T WHERE ID = 3", K::Single, {}});
        c.add({"t.blob", "SELECT B FROM BRIDGE_T WHERE ID = 4", K::Single, {}});
        c.add({"t.blobNull", "SELECT B FROM BRIDGE_T WHERE ID = 1", K::Single, {}});
        // Fails when the statement is prepared, while t.failing below is valid SQL that fails only
        // when it is evaluated. Adding either to the catalogue runs nothing.
        c.add({"t.syntax", "SELEC 1 FROM RDB$DATABASE", K::Single, {}});
        c.add({"t.failing", "SELECT 1 / 0 FROM RDB$DATABASE", K::Rows, {}});
        return c;
    }

    // Value of the first column of the first row, or an invalid QVariant when there is no row;
    // that converts to 0 or an empty string.
    QVariant one(const QString &sql)
    {
        const fb::DataSet ds = conn->query(sql);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    qint64 rows() { return one("SELECT COUNT(*) FROM BRIDGE_T").toLongLong(); }
    // GetDataBySQL returns an object whose m_FDQuery_ComUse member is an encoded text, not plain
    // rows, so it has to be decoded before "rows" can be read. An empty array stands both for no
    // rows and for a text that did not decode.
    QJsonArray dataRows(const QString &request, const QJsonArray &paralist)
    {
        const QJsonObject list = m->GetDataBySQL(request, paralist);
        QJsonObject ds;
        if (!TServerMethods1::DecodeDataSet(list.value("m_FDQuery_ComUse").toString(), ds, 1 << 24))
            return {};
        return ds.value("rows").toArray();
    }

private slots:
    // Qt Test runs this before every data row too, so rows of one table may reuse the same IDs and
    // count from an empty table.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        conn = db->connect();
        // The CHECK is how tests make a well-formed insert fail inside the database: -5 or -1
        // binds correctly as an integer and is then refused. There is no unique key, so a repeated
        // ID is accepted and shows up in the row count.
        conn->executeImmediate("CREATE TABLE BRIDGE_T (ID INTEGER CHECK (ID IS NULL OR ID >= 0), S VARCHAR(50), "
                               "D DATE, TS TIMESTAMP, F DOUBLE PRECISION, BO BOOLEAN, B BLOB)");
        // The pool uses the same parameters as conn, so the methods and the checks work on one
        // database.
        m = std::make_unique<TServerMethods1>(std::make_shared<TBridgeDbPool>(db->params(), 2), testCatalogue());
    }
    void cleanup()
    {
        // The methods object with its pool and the test's connection go before the database object
        // they were made from.
        m.reset();
        conn.reset();
        db.reset();
    }

    void simpleMethods()
    {
        // resultJson holds serialized JSON, which is why a string result is compared with its
        // quotes. Refused calls are recognised by the text in error instead.
        QCOMPARE(m->Call("EchoString", {"你好"}).resultJson, QByteArray("\"你好\""));
        QCOMPARE(m->Call("ReverseString", {"abc"}).resultJson, QByteArray("\"cba\""));
        QCOMPARE(m->Call("GETDB3TierVer1And2", {}).resultJson, QByteArray("[0,0]"));
        QCOMPARE(m->Call("DropEverything", {}).error, QStringLiteral("没有这个方法"));
        QCOMPARE(m->Call("EchoString", {}).error, QStringLiteral("参数错误"));
    }

    // The list is flat: type name, value, type name, value. Each row runs one insert and then
    // compares the value the check query reads back.
    void parameterPairs_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QJsonArray>("paralist");
        QTest::addColumn<QString>("check"); // SQL whose value is compared
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("varchar and integer") << "t.insert2" << QJsonArray{"VARCHAR", "abc", "INTEGER", 5}
                                             << "SELECT S FROM BRIDGE_T WHERE ID = 5" << QVariant("abc");
        QTest::newRow("lower-case names") << "t.insert2" << QJsonArray{"varchar", "low", "Integer", 6}
                                          << "SELECT S FROM BRIDGE_T WHERE ID = 6" << QVariant("low");
        // Three elements make one pair, (INTEGER, 8); the trailing type name has no value and is
        // dropped without an error.
        QTest::newRow("odd last element ignored") << "t.insertId" << QJsonArray{"INTEGER", 8, "VARCHAR"}
                                                  << "SELECT COUNT(*) FROM BRIDGE_T WHERE ID = 8" << QVariant(1);
        // A lone element forms no pair, so the statement must have no placeholders to be run this
        // way.
        QTest::newRow("one element binds nothing") << "t.insertConst" << QJsonArray{"INTEGER"}
                                                   << "SELECT COUNT(*) FROM BRIDGE_T WHERE ID = 77" << QVariant(1);
        // An unrecognised type name is no error: its value is dropped, NULL is bound in its place,
        // and the pairs after it keep their positions.
        QTest::newRow("unknown type binds null") << "t.insert2" << QJsonArray{"NVARCHAR", "gone", "INTEGER", 9}
                                                 << "SELECT COUNT(*) FROM BRIDGE_T WHERE ID = 9 AND S IS NULL"
                                                 << QVariant(1);
        // Dates travel as days since 1899-12-30 with the time as a fraction. 45000 is 2023-03-15
        // and .75 would be 18:00, which a Date pair discards.
        QTest::newRow("date cut to the day") << "t.insertDate" << QJsonArray{"INTEGER", 10, "Date", 45000.75}
                                             << "SELECT D FROM BRIDGE_T WHERE ID = 10" << QVariant(QDate(2023, 3, 15));
        QTest::newRow("timestamp keeps the time")
            << "t.insertTs" << QJsonArray{"INTEGER", 11, "TIMESTAMP", 45000.5}
            << "SELECT TS FROM BRIDGE_T WHERE ID = 11" << QVariant(QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
        // A BLOB value is an array of numbers from 0 to 255. The explicit length 3 is needed
        // because the first byte is zero, where a C string would end.
        QTest::newRow("blob bytes") << "t.insertBlob" << QJsonArray{"INTEGER", 12, "BLOB", QJsonArray{0, 255, 16}}
                                    << "SELECT B FROM BRIDGE_T WHERE ID = 12" << QVariant(QByteArray("\x00\xff\x10", 3));
        // 2.5 has an exact binary form, so the equality test on the DOUBLE PRECISION column holds.
        QTest::newRow("double and boolean") << "t.insertMisc"
                                            << QJsonArray{"INTEGER", 13, "DECIMAL", 2.5, "BOOLEAN", true, "VARCHAR", "m"}
                                            << "SELECT COUNT(*) FROM BRIDGE_T WHERE ID = 13 AND F = 2.5 AND BO"
                                            << QVariant(1);
    }
    void parameterPairs()
    {
        QFETCH(QString, request);
        QFETCH(QJsonArray, paralist);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);
        // SQLExec returns the number of rows changed, so 1 means that the insert took effect.
        QCOMPARE(m->SQLExec(request, paralist), QJsonValue(1));
        const QVariant got = one(check);
        // The comparison follows the type of the expected value, because the database may return
        // another one, such as a 64-bit integer for COUNT(*).
        if (expected.userType() == QMetaType::Int)
            QCOMPARE(got.toInt(), expected.toInt());
        else if (expected.userType() == QMetaType::QDate)
            QCOMPARE(got.toDateTime().date(), expected.toDate());
        else if (expected.userType() == QMetaType::QDateTime)
            QCOMPARE(got.toDateTime(), expected.toDateTime());
        else if (expected.userType() == QMetaType::QByteArray)
            QCOMPARE(got.toByteArray(), expected.toByteArray());
        else
            QCOMPARE(got.toString(), expected.toString());
    }

    // These calls fail at different stages: reading the pairs, finding the request, or running the
    // statement. The caller gets the same null for all of them.
    void execErrorsGiveNull_data()
    {
        QTest::addColumn<QJsonValue>("sqlstr");
        QTest::addColumn<QJsonArray>("paralist");
        QTest::newRow("byte out of range") << QJsonValue("t.insertBlob") << QJsonArray{"INTEGER", 1, "BLOB", QJsonArray{256}};
        QTest::newRow("byte not a number") << QJsonValue("t.insertBlob") << QJsonArray{"INTEGER", 1, "BLOB", QJsonArray{"a"}};
        QTest::newRow("byte with a fraction") << QJsonValue("t.insertBlob") << QJsonArray{"INTEGER", 1, "BLOB", QJsonArray{1.5}};
        QTest::newRow("type name not a string") << QJsonValue("t.insertId") << QJsonArray{5, 5};
        // The text "5" is not converted to a number; the JSON type has to match the named type.
        QTest::newRow("value of the wrong type") << QJsonValue("t.insertId") << QJsonArray{"INTEGER", "5"};
        // 4294967296 is 2^32. Cut to 32 bits it would become 0, which the CHECK accepts, so the
        // range has to be tested before binding.
        QTest::newRow("integer out of range") << QJsonValue("t.insertId") << QJsonArray{"INTEGER", 4294967296.0};
        // A complete pair without a placeholder is an error, unlike the odd last element that
        // parameterPairs_data() shows being ignored.
        QTest::newRow("pair the statement lacks") << QJsonValue("t.insertId") << QJsonArray{"INTEGER", 1, "INTEGER", 2};
        QTest::newRow("failing statement") << QJsonValue("t.insertId") << QJsonArray{"INTEGER", -5};
        QTest::newRow("SQL text") << QJsonValue("DELETE FROM BRIDGE_T") << QJsonArray{};
        // The name is in the catalogue, but as a Single request; SQLExec runs writes only.
        QTest::newRow("a read request") << QJsonValue("t.count") << QJsonArray{};
        QTest::newRow("not a string") << QJsonValue(3) << QJsonArray{};
    }
    void execErrorsGiveNull()
    {
        QFETCH(QJsonValue, sqlstr);
        QFETCH(QJsonArray, paralist);
        // One row beforehand makes both kinds of damage visible: a stray insert would give 2 rows,
        // the DELETE text would give 0.
        conn->execute("INSERT INTO BRIDGE_T (ID) VALUES (1)");
        QCOMPARE(m->SQLExec(sqlstr, paralist), QJsonValue(QJsonValue::Null));
        QCOMPARE(rows(), qint64(1));
    }

    void updateOfNoRowIsZero()
    {
        // Zero is a successful result and must stay distinct from the null that reports an error.
        QCOMPARE(m->SQLExec("t.updateNone", QJsonArray{}), QJsonValue(0));
    }

    // Element i of sqls runs with the parameter list at element i of params.
    void batches_data()
    {
        QTest::addColumn<QJsonArray>("sqls");
        QTest::addColumn<QJsonArray>("params");
        QTest::addColumn<bool>("result");
        QTest::addColumn<qint64>("rowsAfter");
        // The -1 binds without trouble and fails only at the CHECK, after the statement before it
        // has already run.
        const QJsonArray one{"INTEGER", 1}, two{"INTEGER", 2}, bad{"INTEGER", -1};
        QTest::newRow("all run") << QJsonArray{"t.insertId", "t.insertId"} << QJsonArray{one, two} << true << qint64(2);
        QTest::newRow("empty") << QJsonArray{} << QJsonArray{} << true << qint64(0);
        // Three requests against two parameter lists: the first two could run, yet none does, so
        // no row remains.
        QTest::newRow("lengths differ") << QJsonArray{"t.insertId", "t.insertId", "t.insertId"} << QJsonArray{one, two}
                                        << false << qint64(0);
        // Row 1 is inserted and then rolled back when -1 is refused, leaving 0 rows instead of 1.
        QTest::newRow("second fails, first undone") << QJsonArray{"t.insertId", "t.insertId"} << QJsonArray{one, bad}
                                                    << false << qint64(0);
        QTest::newRow("second SQL a number") << QJsonArray{"t.insertId", 5} << QJsonArray{one, two} << false << qint64(0);
        QTest::newRow("second not catalogued") << QJsonArray{"t.insertId", "DELETE FROM G_AM01"} << QJsonArray{one, two}
                                               << false << qint64(0);
        QTest::newRow("bad parameter in second") << QJsonArray{"t.insertId", "t.insertBlob"}
                                                 << QJsonArray{one, QJsonArray{"INTEGER", 2, "BLOB", QJsonArray{300}}}
                                                 << false << qint64(0);
    }
    void batches()
    {
        QFETCH(QJsonArray, sqls);
        QFETCH(QJsonArray, params);
        QFETCH(bool, result);
        QFETCH(qint64, rowsAfter);
        QCOMPARE(m->SQLExec_Batch(sqls, params), result);
        // Counted before the two single inserts below, which add rows of their own.
        QCOMPARE(rows(), rowsAfter);
        QCOMPARE(one("SELECT COUNT(*) FROM G_AM01").toInt(), 1); // nothing else touched
        // no transaction was left open: the pool's connections all write at once
        QCOMPARE(m->SQLExec("t.insertId", QJsonArray{"INTEGER", 50}), QJsonValue(1));
        QCOMPARE(m->SQLExec("t.insertId", QJsonArray{"INTEGER", 51}), QJsonValue(1));
    }

    void lookups()
    {
        conn->execute("INSERT INTO BRIDGE_T (ID, S) VALUES (1, '一二')");
        conn->execute("INSERT INTO BRIDGE_T (ID, TS) VALUES (2, '2023-03-15 18:00:00')");
        conn->execute("INSERT INTO BRIDGE_T (ID, F) VALUES (3, 2.25)");
        conn->execute("INSERT INTO BRIDGE_T (ID, B) VALUES (4, :B)", {{"B", QByteArray("\x01\x02", 2)}});
        QCOMPARE(m->SQLLookup_Singleton_String("t.text"), QJsonValue("一二"));
        // A NULL value gives the type's empty value, just as a missing row gives 0 below; null is
        // kept for errors, as lookupErrors() checks.
        QCOMPARE(m->SQLLookup_Singleton_String("t.nullValue"), QJsonValue(""));
        QCOMPARE(m->SQLLookup_Singleton_Integer("t.count"), QJsonValue(4));
        QCOMPARE(m->SQLLookup_Singleton_Integer("t.none"), QJsonValue(0));
        QCOMPARE(m->SQLLookup_Singleton_Double("t.f"), QJsonValue(2.25));
        QCOMPARE(m->SQLLookup_Singleton_Double("t.none"), QJsonValue(0.0));
        // Row 2 holds 18:00 on 2023-03-15: day 45000 plus 18/24 = .75.
        QCOMPARE(m->SQLLookup_Singleton_DateTime("t.ts"), QJsonValue(45000.75));
        QCOMPARE(m->SQLLookup_Singleton_DateTime("t.none"), QJsonValue(0.0));
        bool ok = false;
        QCOMPARE(m->SQLLookup_Singleton_BLOB("t.blob", &ok), QByteArray("\x01\x02", 2));
        QVERIFY(ok);
        // On the wire a BLOB is an array of byte values, so a NULL blob and a missing row both
        // become [].
        QCOMPARE(m->Call("SQLLookup_Singleton_BLOB", {"t.blobNull"}).resultJson, QByteArray("[]"));
        QCOMPARE(m->Call("SQLLookup_Singleton_BLOB", {"t.none"}).resultJson, QByteArray("[]"));
        QCOMPARE(m->Call("SQLLookup_Singleton_Integer", {"t.count"}).resultJson, QByteArray("4"));
    }

    void lookupErrors_data()
    {
        QTest::addColumn<QString>("request");
        QTest::newRow("syntax error") << "t.syntax";
        QTest::newRow("SQL text") << "SELECT COUNT(*) FROM G_AE01_A1";
        // This insert needs no parameters, so nothing but its kind keeps a lookup from running it;
        // the row count at the end of lookupErrors() confirms that it did not run.
        QTest::newRow("a write") << "t.insertConst";
    }
    void lookupErrors()
    {
        QFETCH(QString, request);
        QCOMPARE(m->SQLLookup_Singleton_Integer(request), QJsonValue(QJsonValue::Null));
        QCOMPARE(m->SQLLookup_Singleton_String(request), QJsonValue(QJsonValue::Null));
        QCOMPARE(m->SQLLookup_Singleton_Double(request), QJsonValue(QJsonValue::Null));
        QCOMPARE(m->SQLLookup_Singleton_DateTime(request), QJsonValue(QJsonValue::Null));
        // A BLOB reply has no null form: an error looks the same as an empty blob here, while the
        // integer lookup below answers null.
        QCOMPARE(m->Call("SQLLookup_Singleton_BLOB", {request}).resultJson, QByteArray("[]"));
        QCOMPARE(m->Call("SQLLookup_Singleton_Integer", {request}).resultJson, QByteArray("null"));
        QCOMPARE(rows(), qint64(0));
    }

    void dataSets()
    {
        conn->execute("INSERT INTO BRIDGE_T (ID, S, D, B) VALUES (1, '甲', '2024-02-29', :B)", {{"B", QByteArray("xy")}});
        const QJsonArray r = dataRows("t.byId", {"INTEGER", 1});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.at(0)["S"].toString(), QStringLiteral("甲"));
        QCOMPARE(r.at(0)["D"].toString(), QStringLiteral("2024-02-29"));
        // Inside a data set a BLOB is base64 text, "xy" becoming "eHk=", not the array of numbers
        // that the BLOB lookup sends.
        QCOMPARE(r.at(0)["B"].toString(), QString::fromLatin1(QByteArray("xy").toBase64()));
        QVERIFY(r.at(0)["TS"].isNull());
        QCOMPARE(dataRows("t.byId", {"INTEGER", 2}).size(), 0);
        // a BLOB pair is not among the types GetDataBySQL reads: it binds NULL
        QCOMPARE(dataRows("t.isNull", {"BLOB", QJsonArray{1, 2}}).at(0)["CASE"].toInt(), 1);
    }

    void dataSetRefusals_data()
    {
        // Both arguments are plain JSON values so that a row can pass something other than an
        // array as the list.
        QTest::addColumn<QJsonValue>("sqlstr");
        QTest::addColumn<QJsonValue>("paralist");
        QTest::addColumn<QString>("error");
        QTest::newRow("SQL text") << QJsonValue("SELECT * FROM G_AE01_A1") << QJsonValue(QJsonArray{}) << "未登记的请求";
        QTest::newRow("a write") << QJsonValue("t.insertConst") << QJsonValue(QJsonArray{}) << "未登记的请求";
        // A registered request that fails reports a failed query, without the database's own
        // message; an unregistered name or a write reports an unregistered request.
        QTest::newRow("statement fails") << QJsonValue("t.failing") << QJsonValue(QJsonArray{}) << "查询失败";
        QTest::newRow("bad pair") << QJsonValue("t.byId") << QJsonValue(QJsonArray{"INTEGER", "x"}) << "查询失败";
        QTest::newRow("list not an array") << QJsonValue("t.byId") << QJsonValue("1") << "参数错误";
    }
    void dataSetRefusals()
    {
        QFETCH(QJsonValue, sqlstr);
        QFETCH(QJsonValue, paralist);
        QFETCH(QString, error);
        const TBridgeReply r = m->Call("GetDataBySQL", {sqlstr, paralist});
        QCOMPARE(r.error, error);
        QVERIFY(r.resultJson.isEmpty());
        QCOMPARE(rows(), qint64(0));
    }

    void queueMaskedBySetting_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QStringList>("names");
        // The first character stays, and from three characters on the last one too, with a star
        // for each one hidden: two characters give 张*, four give 欧**娜.
        QTest::newRow("masked") << "模糊" << QStringList{"张*", "欧**娜"};
        QTest::newRow("full") << "显示" << QStringList{"张三", "欧阳娜娜"};
        QTest::newRow("padded setting still masks") << " 模糊 " << QStringList{"张*", "欧**娜"};
    }
    void queueMaskedBySetting()
    {
        QFETCH(QString, display);
        QFETCH(QStringList, names);
        conn->execute("UPDATE G_AM01 SET AM01A3_ZHANSHIPING_JIAOHAO_XM = :X", {{"X", display}});
        conn->execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        conn->execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (2, '欧阳娜娜', '女')");
        conn->execute("UPDATE G_AE02_A1 SET GUAHAODANQIANZHUI = 'N' WHERE DEPTSN = 1");
        // The day is computed by the database from FUN_NOW() plus OFF days, so the ticket dates do
        // not depend on the test machine's clock.
        const char *ticket = "INSERT INTO G_GUAHAO_A1 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, YUYUEKESHISN, "
                             "JIUZHENYOUXIANJIBIE, JIUZHENSHIJIANDUAN, JIUZHENSHUNXUHAO) "
                             "VALUES (:D, :P, CAST(FUN_NOW() AS DATE) + CAST(:OFF AS INTEGER), 1, 'B', '上午', :N)";
        conn->execute(ticket, {{"D", 1}, {"P", 1}, {"OFF", 0}, {"N", 1}});
        conn->execute(ticket, {{"D", 2}, {"P", 2}, {"OFF", 0}, {"N", 2}});
        conn->execute(ticket, {{"D", 3}, {"P", 2}, {"OFF", 1}, {"N", 3}}); // tomorrow's
        // Ticket 3 is dated tomorrow, so two rows are expected, in order of their sequence
        // numbers.
        const QJsonArray r = dataRows("queue.today", {});
        QCOMPARE(r.size(), 2);
        QCOMPARE(r.at(0)["XINGMING"].toString(), names.at(0));
        QCOMPARE(r.at(1)["XINGMING"].toString(), names.at(1));
        // The department's prefix N, the priority level B and the sequence number 1 make NB1.
        QCOMPARE(r.at(0)["BH"].toString(), QStringLiteral("NB1"));
        QCOMPARE(m->SQLLookup_Singleton_Integer("queue.today.count"), QJsonValue(2));
    }

    void tvContent()
    {
        conn->execute("UPDATE G_AM01 SET AM01A2_3 = :P", {{"P", QByteArray(3000, 'p')}});
        conn->execute("INSERT INTO G_AM01_A2 (MINGXIJILUSN, ZHANSHIPING_WENZI) VALUES (5, '欢迎')");
        conn->execute("INSERT INTO G_AM01_A1 (MINGXIJILUSN, ZHANSHIPING_TUPIAN) VALUES (6, :T)", {{"T", QByteArray("img")}});
        QCOMPARE(dataRows("tv.settings", {}).size(), 1);
        QCOMPARE(dataRows("tv.texts", {}).at(0)["ZHANSHIPING_WENZI"].toString(), QStringLiteral("欢迎"));
        // The picture's record number is 6 and the insert sets no SHUNXUHAO, yet 1 is expected: it
        // is not the record key, which tv.picture below takes.
        QCOMPARE(dataRows("tv.pictures", {}).at(0)["SHUNXUHAO"].toInt(), 1);
        QCOMPARE(dataRows("tv.picture", {"INTEGER", 6}).at(0)["ZHANSHIPING_TUPIAN"].toString(),
                 QString::fromLatin1(QByteArray("img").toBase64()));
        QCOMPARE(m->SQLLookup_Singleton_BLOB("tv.package"), QByteArray(3000, 'p'));
        QCOMPARE(m->SQLLookup_Singleton_Integer("tv.version.1"), QJsonValue(523));
        // 45000 is 2023-03-15. Any current time lies above it, while the 0.0 of a missing row or
        // an error's null, which converts to 0, would fail.
        QVERIFY(m->SQLLookup_Singleton_DateTime("server.time").toDouble() > 45000);
    }
};

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestBridgeMethods)
#include "tst_bridge_methods.moc"
