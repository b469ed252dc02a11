// Patient master file, portraits, memberships and points; attachments, health measurements
// and families.
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QtTest>

// Runs the data module's patient, membership, attachment, measurement and family operations
// against a test database, then reads the tables back with plain SQL to see what was really
// stored. QtTest calls init before each test function and each data row, so every run starts with
// a new database and a module connected to it, and cleanup releases both. Most tests register a
// patient through newPatient, call the operations under test and compare single values fetched by
// one, count or column. Inside a test the steps depend on each other: later checks build on the
// rows and states that earlier calls left.
class TestDmPatients : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db because members are destroyed in reverse order: the module and its
    // connection go before the database they use.
    std::unique_ptr<TMyDataModule> dm;
    // One object serves all tests, so init sets its user number again each time. The tests look
    // for that number, 7, in the columns that record who did something.
    TmyUserSecurityData usd = testsupport::withEveryRight();

    // Gives the first column of the first row, or an invalid QVariant when no row matches. The
    // invalid value converts to 0, false or an empty string, just as a NULL does, so a check that
    // expects one of these does not tell a missing row from a stored value.
    QVariant one(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->FDConnection_MainFireBird().query(sql, p);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    // Not only for COUNT(*): it reads any whole-number column, such as a family number or a user
    // number, through the same first-row rule.
    qint64 count(const QString &sql, const fb::Params &p = {}) { return one(sql, p).toLongLong(); }
    // Writes directly to the tables to set up states that the module's own methods would refuse,
    // trim or stamp with the current time.
    void exec(const QString &sql, const fb::Params &p = {}) { dm->FDConnection_MainFireBird().execute(sql, p); }

    // Gives only a name and a sex, the two fields registration insists on, so every other column
    // holds its value for "not given". A failure ends the whole run with qFatal, because QVERIFY
    // leaves its function with a plain return and cannot be used where a value must be returned.
    qint64 newPatient(const QString &name = QStringLiteral("张三"))
    {
        TPatientData pd;
        pd.aac003 = name;
        pd.xb = QStringLiteral("男");
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, usd, Right::Registration);
        if (id < 1)
            qFatal("patient not written");
        return id;
    }
    QString column(const char *col, qint64 aac001)
    {
        // The column name is put into the text because an SQL parameter can stand for a value but
        // not for an identifier. Pass only fixed column names written in the tests.
        return one(QStringLiteral("SELECT %1 FROM G_JCXXB WHERE AAC001 = :A").arg(QLatin1String(col)), {{"A", aac001}})
            .toString();
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd.UserSN = 7;
    }
    void cleanup()
    {
        // The module must let go of its connection before the database behind it is removed.
        dm.reset();
        db.reset();
    }

    // ---- master file ----

    void newPatientNeedsNameAndSex_data()
    {
        // The columns hold TValue rather than QString so that a row can say "not given" with
        // TValue(), which the module keeps apart from a text that was given but is empty.
        QTest::addColumn<TValue>("name");
        QTest::addColumn<TValue>("sex");
        QTest::newRow("no sex") << TValue(QStringLiteral("张三")) << TValue();
        QTest::newRow("no name") << TValue() << TValue(QStringLiteral("男"));
        // The three spaces are a given value, yet nothing is left after trimming, so the name
        // counts as missing.
        QTest::newRow("blank name") << TValue(QStringLiteral("   ")) << TValue(QStringLiteral("男"));
    }
    void newPatientNeedsNameAndSex()
    {
        QFETCH(TValue, name);
        QFETCH(TValue, sex);
        TPatientData pd;
        pd.aac003 = name;
        pd.xb = sex;
        // A refusal is reported as -1, not as an exception. The row count afterwards shows that
        // the refusal came without a half-written patient.
        QCOMPARE(dm->RenYuan_ZengJiaDangAn(pd, usd, Right::Registration), qint64(-1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_JCXXB"), qint64(0));
    }

    void newPatientRow()
    {
        TPatientData pd;
        // Sixty characters, ten more than the fifty a later change would keep, so a cut applied at
        // registration would show up in the comparison.
        const QString longName = QString(60, QChar(u'李'));
        pd.aac003 = QStringLiteral(" ") + longName + QStringLiteral(" ");
        pd.xb = QStringLiteral(" 女 ");
        pd.lxdh = QStringLiteral(" 13800000000 ");
        // Fourteen letters go in and the first ten, ABCDEFGHIJ, are expected back. The name above
        // is stored whole, so the length rule differs from field to field.
        pd.jsm = QStringLiteral("ABCDEFGHIJKLMN"); // cut to 10
        pd.csrq = QDateTime(QDate(1980, 5, 6), QTime(0, 0));
        pd.TiZhong = Decimal::of("61.25");
        const qint64 id = dm->RenYuan_ZengJiaDangAn(pd, usd, Right::Registration);
        QVERIFY(id >= 1);
        QCOMPARE(column("AAC003", id), longName); // a new name is trimmed, not cut
        QCOMPARE(column("XB", id), QStringLiteral("女"));
        QCOMPARE(column("LXDH", id), QStringLiteral("13800000000"));
        QCOMPARE(column("JSM", id), QStringLiteral("ABCDEFGHIJ"));
        QCOMPARE(one("SELECT TIZHONG FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}).value<Decimal>(), Decimal::of("61.25"));
        // "None" is stored as -1 for both the family and the locking user, not as NULL or 0. The
        // sealing and family tests rely on the same convention when they expect a patient to
        // return to that state.
        QCOMPARE(count("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}), qint64(-1));
        QCOMPARE(count("SELECT LOCKUSERSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}), qint64(-1));
        QCOMPARE(count("SELECT CREATEUSERSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}), qint64(7));
        QCOMPARE(one("SELECT ISLOCKED FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}).toBool(), false);
        // Registration also creates the patient's row in the portrait table, with no picture in it
        // yet. Counting that row proves that it exists, which reading a NULL picture alone would
        // not.
        QCOMPARE(count("SELECT COUNT(*) FROM G_JCXXB_A1 WHERE AAC001 = :A AND TOUXIANG IS NULL", {{"A", id}}), qint64(1));
    }

    void changingOnePhoneLeavesTheRest()
    {
        const qint64 id = newPatient();
        // Plants an old time, so that the stamp set by the change can be recognised, and an
        // address that the change does not mention and must therefore keep.
        exec("UPDATE G_JCXXB SET ZUIJINJIUZHENSHIJIAN = TIMESTAMP '2000-01-01 00:00:00', LXDZ_TXDZ = '长沙' "
             "WHERE AAC001 = :A",
             {{"A", id}});
        TPatientData pd;
        // Only the number and the phone are filled in. Fields left as they are in a new
        // TPatientData mean "leave the column alone", not "clear it".
        pd.aac001 = id;
        pd.lxdh = QStringLiteral(" 0731-1234 ");
        QVERIFY(dm->RenYuan_XiuGaiDangAn(pd, usd, Right::Registration));
        QCOMPARE(column("LXDH", id), QStringLiteral("0731-1234"));
        QCOMPARE(column("AAC003", id), QStringLiteral("张三"));
        QCOMPARE(column("LXDZ_TXDZ", id), QStringLiteral("长沙"));
        const QDateTime seen = one("SELECT ZUIJINJIUZHENSHIJIAN FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}).toDateTime();
        // Compared with the database server's clock, since the clock of the machine running the
        // test may differ. One minute allows for the time between the write and this query.
        QVERIFY(qAbs(seen.secsTo(dm->DBExecProc_GetDBServerDateTime())) < 60);

        // a change cuts a name of 60 characters to its first 50, then trims
        pd = TPatientData();
        pd.aac001 = id;
        // The lengths show the order of the steps. Of 49 + 1 + 10 characters the first 50 are
        // kept, which end in the space, and trimming then leaves 49. Trimming before the cut would
        // leave that space at the end.
        pd.aac003 = QString(49, QChar(u'王')) + QStringLiteral(" ") + QString(10, QChar(u'五'));
        QVERIFY(dm->RenYuan_XiuGaiDangAn(pd, usd, Right::Registration));
        QCOMPARE(column("AAC003", id), QString(49, QChar(u'王')));
    }

    void changingUnknownPatientFails()
    {
        TPatientData pd;
        pd.lxdh = QStringLiteral("1");
        QVERIFY(!dm->RenYuan_XiuGaiDangAn(pd, usd, Right::Registration)); // no patient number
        // A number that is given but matches no patient must be reported as a failure too, so the
        // caller does not take an update of zero rows for a saved change.
        pd.aac001 = 999999;
        QVERIFY(!dm->RenYuan_XiuGaiDangAn(pd, usd, Right::Registration));
    }

    void readingPatients()
    {
        // Reading an unknown patient gives no error but a record whose aac001 is empty; that is
        // the sign callers have to check.
        QVERIFY(dm->RenYuan_DuQuDangAn(999999, usd).aac001.isEmpty());
        const qint64 id = newPatient();
        // Written past the module so that the spaces really are in the column; the K01 expected
        // below then proves that reading trims.
        exec("UPDATE G_JCXXB SET BM1 = '  K01 ', SHENGAO = 172.5 WHERE AAC001 = :A", {{"A", id}});
        const TPatientData pd = dm->RenYuan_DuQuDangAn(id, usd);
        QCOMPARE(pd.aac001.asInt64(), id);
        QCOMPARE(pd.bm1.asString(), QStringLiteral("K01"));
        QVERIFY(!pd.lxdh.isEmpty()); // NULL text reads as "", not as "not given"
        QCOMPARE(pd.lxdh.asString(), QString());
        // A date that was never stored comes back as 30 December 1899. Code using the record has
        // to compare with that day to notice that there is no date.
        QCOMPARE(pd.csrq.asDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0))); // the zero date-time
        QCOMPARE(pd.ShenGao.asDecimal(), Decimal::of("172.5"));
        // A number that was never stored reads as zero, so after reading, a missing weight and a
        // weight of 0 look the same.
        QCOMPARE(pd.TiZhong.asDecimal(), Decimal());
    }

    void sealingAndUnsealing_data()
    {
        // The rows cover all four pairs of present state and request. Only a request that changes
        // the state succeeds; asking for the state the record already has is refused.
        QTest::addColumn<bool>("sealedBefore");
        QTest::addColumn<bool>("seal");
        QTest::addColumn<bool>("ok");
        QTest::newRow("seal an open record") << false << true << true;
        QTest::newRow("seal a sealed record") << true << true << false;
        QTest::newRow("unseal a sealed record") << true << false << true;
        QTest::newRow("unseal an open record") << false << false << false;
    }
    void sealingAndUnsealing()
    {
        QFETCH(bool, sealedBefore);
        QFETCH(bool, seal);
        QFETCH(bool, ok);
        const qint64 id = newPatient();
        // User 3 does the earlier sealing and user 7 makes the call, so the stored user number
        // tells which of the two wrote last.
        if (sealedBefore)
            exec("UPDATE G_JCXXB SET ISLOCKED = TRUE, LOCKUSERSN = 3 WHERE AAC001 = :A", {{"A", id}});
        QCOMPARE(dm->RenYuan_FengCunHuoJieFengCunDangAn(id, seal, usd), ok);
        // After success the flag equals the request, after a refusal it is what it was. Sealing a
        // sealed record, for example, has ok false, so the flag stays true.
        QCOMPARE(one("SELECT ISLOCKED FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}).toBool(), ok ? seal : sealedBefore);
        // Follows the same cases for the user: 7 after a successful sealing, -1 after unsealing,
        // and the old value after a refusal. A second sealing must therefore leave 3 in place and
        // not put 7 over it.
        QCOMPARE(count("SELECT LOCKUSERSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", id}}),
                 ok ? (seal ? qint64(7) : qint64(-1)) : (sealedBefore ? qint64(3) : qint64(-1)));
    }

    void portraits()
    {
        const qint64 id = newPatient();
        QByteArray read;
        // The portrait row exists since registration but its picture is NULL, and that is reported
        // as false rather than as success with empty bytes.
        QVERIFY(!dm->RenYuan_TouXiangDuQu(usd, id, read)); // no picture yet
        // 5004 bytes of binary data, the first four of them outside ASCII, so any treatment as
        // text on the way to the database or back would change them.
        const QByteArray pic = QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(5000, '\x01');
        QVERIFY(dm->RenYuan_TouXiangXiuGai(usd, id, &pic));
        QVERIFY(dm->RenYuan_TouXiangDuQu(usd, id, read));
        QCOMPARE(read, pic);
        // An empty array is the way to remove a picture. It is stored as NULL, not as a blob of
        // length zero, and the row itself stays, so the patient is again in the state that follows
        // registration.
        const QByteArray empty;
        QVERIFY(dm->RenYuan_TouXiangXiuGai(usd, id, &empty));
        QCOMPARE(count("SELECT COUNT(*) FROM G_JCXXB_A1 WHERE AAC001 = :A AND TOUXIANG IS NULL", {{"A", id}}), qint64(1));
        QVERIFY(!dm->RenYuan_TouXiangXiuGai(usd, 999999, &pic));
    }

    // ---- membership ----

    void membershipLifeCycle()
    {
        // Follows one patient through the states: not a member, opened as 02, closed, opened again
        // as 03, then edited. The points planted halfway are what the later steps check.
        const qint64 id = newPatient();
        QString name, type;
        Decimal pct;
        // Someone without a membership still gets usable values, a placeholder for name and type
        // and 100 as the percentage, so callers need no separate branch.
        dm->HuiYuan_HuoQuGeRenXinXi(id, name, type, pct);
        QCOMPARE(name, QStringLiteral("(非会员)"));
        QCOMPARE(type, QStringLiteral("(非会员)"));
        QCOMPARE(pct, Decimal::fromInt(100));

        // Only the type number is handed over. The name and the 95 read next belong to type 02 and
        // are looked up, not passed in.
        QVERIFY(dm->HuiYuan_XinDengJiHuoDaKai(usd, id, QStringLiteral("02"), QStringLiteral("开卡")));
        dm->HuiYuan_HuoQuGeRenXinXi(id, name, type, pct);
        QCOMPARE(name, QStringLiteral("银卡会员"));
        QCOMPARE(type, QStringLiteral("02"));
        QCOMPARE(pct, Decimal::fromInt(95));
        // Opening an active membership again is refused and does not serve as a change of type, so
        // 02 must still be stored.
        QVERIFY(!dm->HuiYuan_XinDengJiHuoDaKai(usd, id, QStringLiteral("03"), QString())); // already active
        QCOMPARE(one("SELECT HUIYUANLEIXINGHAO FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}).toString(),
                 QStringLiteral("02"));

        // Closing moves the current points to the carried total: 5 + 30 = 35. The check comes
        // after the refused second closing, so it also shows that the 30 were not added twice.
        exec("UPDATE G_JCXXB_A3 SET DANGQIANJIFEN = 30, SHANGCILEIJIJIFEN = 5 WHERE AAC001 = :A", {{"A", id}});
        QVERIFY(dm->HuiYuan_GuanBi(usd, id));
        QVERIFY(!dm->HuiYuan_GuanBi(usd, id)); // already closed
        QCOMPARE(count("SELECT SHANGCILEIJIJIFEN FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}), qint64(35));

        QVERIFY(dm->HuiYuan_XinDengJiHuoDaKai(usd, id, QStringLiteral("03"), QString()));
        // The count of one active row makes each MAX the value of that very row. Opening again
        // starts the current points at 0, keeps the 35 carried over and takes the new type 03.
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT COUNT(*), MAX(DANGQIANJIFEN), MAX(SHANGCILEIJIJIFEN), MAX(HUIYUANLEIXINGHAO) FROM G_JCXXB_A3 "
            "WHERE AAC001 = :A AND HUIYUANZHUANGTAI = TRUE",
            {{"A", id}});
        QCOMPARE(r.value(0, 0).toLongLong(), qint64(1));
        QCOMPARE(r.value(0, 1).toLongLong(), qint64(0));
        QCOMPARE(r.value(0, 2).toLongLong(), qint64(35));
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral("03"));

        // The type is not given and stays 03, while the note is given and is stored trimmed.
        QVERIFY(dm->HuiYuan_XiuGaiXinXi(usd, id, TValue(), QStringLiteral(" 改备注 ")));
        QCOMPARE(one("SELECT BEIZHUXINXI FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}).toString(),
                 QStringLiteral("改备注"));
        QCOMPARE(one("SELECT HUIYUANLEIXINGHAO FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}).toString(),
                 QStringLiteral("03"));
    }

    void membershipOfUnknownRowsFails()
    {
        // Neither opening nor editing may create a membership row for a patient who is not
        // registered, which the count of 0 at the end confirms.
        QVERIFY(!dm->HuiYuan_XinDengJiHuoDaKai(usd, 999999, QStringLiteral("01"), QString()));
        QVERIFY(!dm->HuiYuan_XiuGaiXinXi(usd, 999999, QStringLiteral("01"), TValue()));
        // The type rules behave alike: changing number 99, for which there is no rule, fails and
        // does not add one.
        QVERIFY(!dm->HuiYuanGuiZe_XiuGai(testsupport::signedIn(1), QStringLiteral("99"), true, TValue(), TValue()));
        QCOMPARE(count("SELECT COUNT(*) FROM G_JCXXB_A3"), qint64(0));
    }

    void membershipTypeRule()
    {
        // The type number is trimmed before the lookup, so " 04 " finds rule 04, and the name is
        // trimmed before it is stored.
        QVERIFY(dm->HuiYuanGuiZe_XiuGai(testsupport::signedIn(1), QStringLiteral(" 04 "), true, QStringLiteral(" 钻石会员 "), Decimal::of("85.5")));
        // A change that gives no values still reports success and must leave the flag, name and
        // rate of the previous call as they are.
        QVERIFY(dm->HuiYuanGuiZe_XiuGai(testsupport::signedIn(1), QStringLiteral("04"), TValue(), TValue(), TValue()));
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT SHIYONGBIAOZHI, HUIYUANLEIXINGMINGCHENG, SHOUFEIBILI FROM G_JCXXB_A3C1 WHERE HUIYUANLEIXINGHAO = '04'");
        QCOMPARE(r.value(0, 0).toBool(), true);
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("钻石会员"));
        QCOMPARE(r.value(0, 2).value<Decimal>(), Decimal::of("85.5"));
    }

    void pointsRefresh()
    {
        const qint64 id = newPatient(), other = newPatient(QStringLiteral("李四"));
        QVERIFY(!dm->HuiYuan_ShuaXinJiFen(0));
        QVERIFY(!dm->HuiYuan_ShuaXinJiFen(id)); // not a member
        QVERIFY(dm->HuiYuan_XinDengJiHuoDaKai(usd, id, QStringLiteral("01"), QString()));
        // The planted 99 has no bills behind it. Refreshing computes the points anew from the
        // bills instead of adding to the old figure, so the result is 0.
        exec("UPDATE G_JCXXB_A3 SET DANGQIANJIFEN = 99 WHERE AAC001 = :A", {{"A", id}});
        QVERIFY(dm->HuiYuan_ShuaXinJiFen(id));
        QCOMPARE(count("SELECT DANGQIANJIFEN FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}), qint64(0));

        // Bills are dated in days from the server's present time. The membership was opened a
        // moment ago, so a day ahead lies inside its period and a day back lies before it. The
        // CAST tells the server which type the day parameter has.
        const char *bill = "INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, BINGRENSN, SHOUFEISHIJIAN, XJ_A1K2, XJ_A2K2) VALUES "
                           "(:N, :A, DATEADD(CAST(:D AS INTEGER) DAY TO CURRENT_TIMESTAMP), :K1, :K2)";
        const auto money = [](const char *s) { return QVariant::fromValue(Decimal::of(s)); };
        // Both amounts of each bill count: 10.40 + 5.00 + 0 + 2.30 = 17.70, rounded to 18 points.
        // The two bills of 100 below must stay out; either of them would lift the result to 118.
        exec(bill, {{"N", 1}, {"A", id}, {"D", 1}, {"K1", money("10.40")}, {"K2", money("5.00")}});
        exec(bill, {{"N", 2}, {"A", id}, {"D", 1}, {"K1", money("0")}, {"K2", money("2.30")}});
        exec(bill, {{"N", 3}, {"A", id}, {"D", -1}, {"K1", money("0")}, {"K2", money("100")}});   // before the period
        exec(bill, {{"N", 4}, {"A", other}, {"D", 1}, {"K1", money("0")}, {"K2", money("100")}}); // someone else
        QVERIFY(dm->HuiYuan_ShuaXinJiFen(id));
        QCOMPARE(count("SELECT DANGQIANJIFEN FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}), qint64(18)); // 17.70

        // inside a charge-bill write it joins that transaction and goes back with it
        exec("UPDATE G_JCXXB_A3 SET DANGQIANJIFEN = 1 WHERE AAC001 = :A", {{"A", id}});
        // The refresh succeeds inside the operation, then the exception makes RunOperation undo
        // everything and return false. Had the refresh committed on its own, the 18 would remain
        // instead of the planted 1.
        QVERIFY(!dm->RunOperation([&] {
            QVERIFY(dm->HuiYuan_ShuaXinJiFen(id));
            throw OperationError("Error Message");
        }));
        QCOMPARE(count("SELECT DANGQIANJIFEN FROM G_JCXXB_A3 WHERE AAC001 = :A", {{"A", id}}), qint64(1));
    }

    // ---- attachments, health measurements ----

    void attachments()
    {
        const qint64 id = newPatient();
        QByteArray big(1048576, '\0');
        // The pattern repeats every 251 bytes, which does not divide any power of two, so a block
        // lost or swapped while the large blob is written or read would not go unnoticed. The
        // largest product, about 32.5 million, fits an int.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 31 % 251);
        // The relation type and the summary are trimmed on adding, but the original file name is
        // kept exactly, leading space included, as the comparisons below show.
        const qint64 sn = dm->FuJianTuPian_ZengJia(usd, id, big, QStringLiteral(" 未关联 "), QStringLiteral(" a.jpg"),
                                                   QStringLiteral(" 胸片 "));
        QVERIFY(sn >= 1);
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT BYTESIZE, FUJIANNEIRONG, GUANLIANLEIXING, ZHAIYAO, YUANSHIWENJIANMING, USERSN, GUANLIANDANJUHAO "
            "FROM G_FJ_A1 WHERE LIUSHUISN = :S",
            {{"S", sn}});
        QCOMPARE(r.value(0, 0).toLongLong(), qint64(1048576));
        QCOMPARE(r.value(0, 1).toByteArray(), big);
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("未关联"));
        QCOMPARE(r.value(0, 3).toString(), QStringLiteral("胸片"));
        QCOMPARE(r.value(0, 4).toString(), QStringLiteral(" a.jpg"));
        QCOMPARE(r.value(0, 5).toLongLong(), qint64(7));
        // An attachment that is not tied to a document carries -1 as the document number.
        QCOMPARE(r.value(0, 6).toLongLong(), qint64(-1));

        // Unlike adding, changing the summary stores the text as given, spaces included.
        QVERIFY(dm->FuJianTuPian_XiuGai(usd, sn, QStringLiteral(" 复查 ")));
        QCOMPARE(one("SELECT ZHAIYAO FROM G_FJ_A1 WHERE LIUSHUISN = :S", {{"S", sn}}).toString(), QStringLiteral(" 复查 "));
        QVERIFY(!dm->FuJianTuPian_XiuGai(usd, sn + 1000, QStringLiteral("x")));
        TmyUserSecurityData other;
        // User 8 instead of 7, who imported the attachment. The summary is read again afterwards
        // because the refusal must also leave the text untouched.
        other.UserSN = usd.UserSN + 1;
        QVERIFY(!dm->FuJianTuPian_XiuGai(other, sn, QStringLiteral("别人改的"))); // only the importer
        QCOMPARE(one("SELECT ZHAIYAO FROM G_FJ_A1 WHERE LIUSHUISN = :S", {{"S", sn}}).toString(), QStringLiteral(" 复查 "));
        QVERIFY(dm->FuJianTuPian_ShanChu(usd, sn));
        QVERIFY(!dm->FuJianTuPian_ShanChu(usd, sn)); // deleted meanwhile
    }

    void healthMeasurements()
    {
        const qint64 id = newPatient();
        const QDateTime when(QDate(2025, 3, 1), QTime(7, 30));
        // The caller chooses the record number, here 900. Results are kept to four decimals with
        // halves rounded away from zero: 2.71828 becomes 2.7183 and -0.00005 becomes -0.0001,
        // where rounding halves to even would give 0.
        QVERIFY(dm->JianKangJianCe_ZengJia(usd, 900, id, QStringLiteral("血糖"), QStringLiteral("空腹 "),
                                           Decimal::of("2.71828"), Decimal::of("-0.00005"), when));
        const fb::DataSet r = dm->FDConnection_MainFireBird().query(
            "SELECT JIEGUO1, JIEGUO2, JIANCEBEIZHU, JIANCESHIJIAN, CAOZUOYUANSN FROM G_JCXXB_A2 WHERE MINGXIJILUSN = 900");
        QCOMPARE(r.value(0, 0).value<Decimal>(), Decimal::of("2.7183"));
        QCOMPARE(r.value(0, 1).value<Decimal>(), Decimal::of("-0.0001"));
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("空腹 "));
        // The time of measuring is the one passed in, not the time of saving.
        QCOMPARE(r.value(0, 3).toDateTime(), when);
        QCOMPARE(r.value(0, 4).toLongLong(), qint64(7));
        QVERIFY(dm->JianKangJianCe_ShanChu(usd, 900));
        QVERIFY(!dm->JianKangJianCe_ShanChu(usd, 900)); // another workstation deleted it first
    }

    // ---- families ----

    void familyNumbers()
    {
        const qint64 a = dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("JT001"));
        QVERIFY(a >= 1);
        // A number already in use gives -1, the same sign of refusal as for a patient who could
        // not be registered.
        QCOMPARE(dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("JT001")), qint64(-1));
        QVERIFY(dm->JiaTingDangAn_ChuangJian(usd, QString()) >= 1);
        QVERIFY(dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("  ")) >= 1); // two blank numbers are fine
        // JT001 once, one family with an empty number and one with a blank number; the refused
        // duplicate left nothing behind.
        QCOMPARE(count("SELECT COUNT(*) FROM G_JT_A1"), qint64(3));
        // the database holds the number unique too, for two workstations creating at once
        bool refused = false;
        try {
            // Goes straight to the table, past the check made by JiaTingDangAn_ChuangJian, so that
            // only the database's own constraint can refuse it.
            exec("INSERT INTO G_JT_A1 (JIATINGSN, JIATINGBIANHAO, R_GUID, R_LASTMODIFYTIME) "
                 "VALUES (99, 'JT001', 'g', CURRENT_TIMESTAMP)");
        } catch (const std::exception &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void familyMembers()
    {
        // Membership is kept in two places, a row in G_JT_A2 and the family number in the
        // patient's own row. Every step below has to leave both in agreement.
        const qint64 p1 = newPatient(), p2 = newPatient(QStringLiteral("李四"));
        const qint64 x = dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("X")),
                     y = dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("Y"));
        QVERIFY(dm->JiaTingDangAn_XiuGaiChengYuan(usd, true, x, p1));
        QVERIFY(dm->JiaTingDangAn_XiuGaiChengYuan(usd, true, x, p2));
        QCOMPARE(count("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", p1}}), x);

        // moving p1 to Y: he leaves X, which keeps its other member
        QVERIFY(dm->JiaTingDangAn_XiuGaiChengYuan(usd, true, y, p1));
        // Adding a patient who already belongs to a family is a move, with no removal needed
        // first. Both places must name Y, and X must count only p2.
        QCOMPARE(count("SELECT JIATINGSN FROM G_JT_A2 WHERE BINGRENSN = :A", {{"A", p1}}), y);
        QCOMPARE(count("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", p1}}), y);
        QCOMPARE(count("SELECT COUNT(*) FROM G_JT_A2 WHERE JIATINGSN = :X", {{"X", x}}), qint64(1));

        // removing the last member deletes the family; someone who is not a member cannot be removed
        QVERIFY(!dm->JiaTingDangAn_XiuGaiChengYuan(usd, false, x, p1));
        // p2 is the last one in X since p1 moved away. His own row goes back to -1 and X itself
        // disappears, while Y, which still has p1, stays.
        QVERIFY(dm->JiaTingDangAn_XiuGaiChengYuan(usd, false, x, p2));
        QCOMPARE(count("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", p2}}), qint64(-1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_JT_A1 WHERE JIATINGSN = :X", {{"X", x}}), qint64(0));
        QCOMPARE(count("SELECT COUNT(*) FROM G_JT_A1 WHERE JIATINGSN = :Y", {{"Y", y}}), qint64(1));

        // moving to a family that does not exist changes nothing
        QVERIFY(!dm->JiaTingDangAn_XiuGaiChengYuan(usd, true, x, p1));
        // X was deleted above. Leaving the old family and joining the new one succeed or fail
        // together, so p1 must still be in Y in both places.
        QCOMPARE(count("SELECT JIATINGSN FROM G_JT_A2 WHERE BINGRENSN = :A", {{"A", p1}}), y);
        QCOMPARE(count("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", p1}}), y);
    }

    void familyWithItsFirstMember()
    {
        const qint64 p1 = newPatient();
        // With a patient as third argument the family and its first member are written in one
        // call, and the member appears in both places at once.
        const qint64 f = dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("F1"), p1);
        QVERIFY(f >= 1);
        QCOMPARE(count("SELECT JIATINGSN FROM G_JT_A2 WHERE BINGRENSN = :A", {{"A", p1}}), f);
        QCOMPARE(count("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = :A", {{"A", p1}}), f);
        // a patient who is not there: the family is not left behind empty
        QCOMPARE(dm->JiaTingDangAn_ChuangJian(usd, QStringLiteral("F2"), 987654), qint64(-1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_JT_A1 WHERE JIATINGBIANHAO = 'F2'"), qint64(0));
    }
};

// The guiless main runs the tests on a QCoreApplication, so no display is needed. The class is
// declared in a source file, hence its moc output is included below.
QTEST_GUILESS_MAIN(TestDmPatients)
#include "tst_dm_patients.moc"
