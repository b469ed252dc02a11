// Operators, departments, the business rules row and the rights catalogue.
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "tests/support/StoredPassword.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// Checks that operators, departments, the rules row and the rights catalogue reach the database in
// the expected form. Qt Test runs init and cleanup around each test and each data row, so a test
// starts with its own database, data module and settings directory. Tests write through dm and
// read the tables back with plain SQL, so a write is not judged by its matching reader alone. The
// local part of the rules goes to ini, which is published through the global IniCfgDataModule.
class TestDmOperators : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<QTemporaryDir> settingsDir;
    std::unique_ptr<TIniCfgDataModule> ini;
    // Built once with the fixture object, not per test, and passed as the acting user to the
    // operator and department writes.
    TmyUserSecurityData usd = testsupport::withEveryRight();

    // Returns the number of the new operator; name, prefix and picture are what a test can vary,
    // the rest is fixed. The values are positional, so a change in the data module's signature has
    // to be matched here by place.
    qint64 addOperator(const QString &name, const QString &prefix = QString(), QObject *picture = nullptr)
    {
        const TValue E;
        return dm->CaoZuoYuan_ZengJia(usd, name, QStringLiteral("女"), testsupport::StoredPassword("pw"),
                                      TValue(qint64(1)), "0731-1", "430102199001011234", false, false, true, true,
                                      false, false, false, false, false, TValue(picture), "主任", "主任医师", "3诊室",
                                      TValue(qint64(-1)), prefix, E);
    }
    fb::DataSet row(const QString &sql, const fb::Params &p) { return dm->Query(sql, p); }

private slots:
    // The order matters: dm connects to the database created just before it, and ini takes its
    // paths from the directory object.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        settingsDir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, settingsDir->path(), settingsDir->path());
        // dm is never handed ini, so this global is the link between the two. It is a plain
        // pointer; ini keeps the ownership.
        IniCfgDataModule = ini.get();
    }
    void cleanup()
    {
        // Cleared before ini is destroyed, so the global never points at a dead module.
        IniCfgDataModule = nullptr;
        ini.reset();
        // The data module goes before the database it is connected to. settingsDir stays until the
        // next init replaces it or the fixture ends.
        dm.reset();
        db.reset();
    }

    // Stores one operator, checks the raw columns, then loads the same operator into a user
    // record. The blanks around the name must be gone both times.
    void operatorRoundTrip()
    {
        QBuffer picture;
        // The bytes are compared as raw data, so they need not form a real image. The escaped byte
        // counts as one, which makes 15.
        picture.setData(QByteArray("\x89PNG not really", 15));
        const qint64 sn = addOperator(QStringLiteral("  李医生 "), QStringLiteral("  "), &picture);
        QVERIFY(sn > 1);
        const fb::DataSet r = row("SELECT USERNAME, GUAHAODANQIANZHUI, USERPICTURE, QIANMINGTUPIAN, ISDOCTORROLE "
                                  "FROM G_AE01_A1 WHERE USERSN = :SN",
                                  {{"SN", sn}});
        QCOMPARE(r.value(0, "USERNAME").toString(), QStringLiteral("李医生"));
        QVERIFY(r.isNull(0, r.fieldIndex("GUAHAODANQIANZHUI"))); // blank prefix stored as NULL
        QCOMPARE(r.value(0, "USERPICTURE").toByteArray(), picture.data());
        QVERIFY(r.isNull(0, r.fieldIndex("QIANMINGTUPIAN")));
        QVERIFY(r.value(0, "ISDOCTORROLE").toBool());

        TmyUserSecurityData loaded;
        QVERIFY(dm->CaoZuoYuan_TiQuXinXi(sn, loaded));
        QCOMPARE(loaded.UserName, QStringLiteral("李医生"));
        QCOMPARE(loaded.UserDeptSN, 1);
        // addOperator passes a department number but no department name, so a filled name shows
        // that loading looks it up.
        QVERIFY(!loaded.UserDeptName.isEmpty());
        QCOMPARE(loaded.ZhenDuanShi, QStringLiteral("3诊室"));
        // The password was handed over as a StoredPassword, so it is verified with MiMa_HeYan
        // instead of being compared as plain text.
        QVERIFY(TmyUserSecurityData::MiMa_HeYan("pw", loaded.PassWord));
        QVERIFY(loaded.QIANMINGTUPIAN.isNull());
        // An unknown number is reported by false, not by an exception.
        QVERIFY(!dm->CaoZuoYuan_TiQuXinXi(987654, loaded));
    }

    // An empty TValue means "leave this column alone", and the place in the argument list picks
    // the column. Each call therefore fills one place and the test looks at the neighbours.
    void changingOneValueLeavesTheRest()
    {
        const qint64 sn = addOperator(QStringLiteral("王护士"), QStringLiteral("W"));
        const QString storedBefore =
            row("SELECT USERPASSWORD FROM G_AE01_A1 WHERE USERSN = :SN", {{"SN", sn}}).value(0, 0).toString();
        const TValue E;
        QVERIFY(dm->CaoZuoYuan_XiuGai(usd, sn, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                      QStringLiteral(" 5诊室 "), E, E, E));
        fb::DataSet r = row("SELECT USERPASSWORD, ZHENDUANSHI, ISOPERATORROLE, GUAHAODANQIANZHUI FROM G_AE01_A1 "
                            "WHERE USERSN = :SN",
                            {{"SN", sn}});
        // Compared with the text read before the change, so a password that was stored again in
        // another form would also be noticed.
        QCOMPARE(r.value(0, "USERPASSWORD").toString(), storedBefore);
        QCOMPARE(r.value(0, "ZHENDUANSHI").toString(), QStringLiteral("5诊室"));
        QVERIFY(r.value(0, "ISOPERATORROLE").toBool());
        QCOMPARE(r.value(0, "GUAHAODANQIANZHUI").toString(), QStringLiteral("W"));

        // a prefix set to blanks is stored as NULL
        QVERIFY(dm->CaoZuoYuan_XiuGai(usd, sn, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E,
                                      QStringLiteral("   "), E));
        r = row("SELECT GUAHAODANQIANZHUI FROM G_AE01_A1 WHERE USERSN = :SN", {{"SN", sn}});
        QVERIFY(r.isNull(0, 0));

        // nobody to change
        QVERIFY(!dm->CaoZuoYuan_XiuGai(usd, 987654, "x", E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E));
    }

    void departments()
    {
        // The result is the new department number; a refused insert gives -1, as the duplicate
        // below shows.
        const qint64 a = dm->KeShiBuMen_ZengJia(usd, QStringLiteral("中医科"), QStringLiteral("临床"), false, "  ");
        QVERIFY(a > 0);
        fb::DataSet r = row("SELECT DEPTNAME, GUAHAODANQIANZHUI, YBJK_SHIFOUSHANGCHUAN FROM G_AE02_A1 WHERE DEPTSN = :S",
                            {{"S", a}});
        QVERIFY(r.isNull(0, r.fieldIndex("GUAHAODANQIANZHUI")));
        QCOMPARE(r.value(0, "YBJK_SHIFOUSHANGCHUAN").toBool(), false);
        // the same name again is refused by the database itself, so two desks cannot both add it
        QCOMPARE(dm->KeShiBuMen_ZengJia(usd, QStringLiteral(" 中医科 "), QStringLiteral("临床"), false, ""), -1);

        const TValue E;
        // The empty values leave the name as it was, true locks the department, and " ZY " is
        // stored as ZY.
        QVERIFY(dm->KeShiBuMen_XiuGai(usd, a, E, E, true, QStringLiteral(" ZY ")));
        r = row("SELECT DEPTNAME, ISLOCKED, GUAHAODANQIANZHUI FROM G_AE02_A1 WHERE DEPTSN = :S", {{"S", a}});
        QCOMPARE(r.value(0, "DEPTNAME").toString(), QStringLiteral("中医科"));
        QVERIFY(r.value(0, "ISLOCKED").toBool());
        QCOMPARE(r.value(0, "GUAHAODANQIANZHUI").toString(), QStringLiteral("ZY"));
        QVERIFY(!dm->KeShiBuMen_XiuGai(usd, 987654, QStringLiteral("无"), E, E, E));
    }

    // Both brackets share one column: the first character is the left one, the second the right
    // one. With fewer than two characters both come back empty, so "(" does not give half a pair,
    // and the x of "[]x" is ignored.
    void rulesBrackets_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::newRow("full-width pair") << QStringLiteral("（）") << QStringLiteral("（") << QStringLiteral("）");
        QTest::newRow("one character") << QStringLiteral("(") << QString() << QString();
        QTest::newRow("three characters") << QStringLiteral("[]x") << QStringLiteral("[") << QStringLiteral("]");
        QTest::newRow("empty") << QString() << QString() << QString();
    }
    void rulesBrackets()
    {
        QFETCH(QString, stored);
        QFETCH(QString, left);
        QFETCH(QString, right);
        // Written with SQL because the record has separate left and right fields, while these
        // cases need stored text of odd lengths.
        dm->Execute("UPDATE G_AC01 SET DAYIN_DANWEI_KUOHAO = :K", {{"K", stored}});
        TmyUserSecurityData::_TXiTongGuiZeCanShuRecord rec;
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, rec);
        QCOMPARE(rec.GLO_DAYIN_DANWEI_KUOHAO_ZUO, left);
        QCOMPARE(rec.GLO_DAYIN_DANWEI_KUOHAO_YOU, right);
    }

    void rulesRoundTrip()
    {
        const QString name = dm->DBExecProc_LookupSingleton("SELECT JIGOUMINGCHENG FROM G_AC01", "VARCHAR").asString();
        TmyUserSecurityData::_TXiTongGuiZeCanShuRecord rec;
        // The flag true loads and false writes. Loading first fills the whole record, so the later
        // write does not replace untouched settings with a fresh record's defaults.
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, rec);
        rec.GLO_QIYONGQUANXIANKONGZHI = true;
        rec.GLO_JIGOUDIZHI = QStringLiteral("长沙市岳麓区");
        rec.GLO_TS_CHEXIAOSHOUFEIDAN = 5;
        rec.GLO_DAYIN_DANWEI_KUOHAO_ZUO = "[";
        rec.GLO_DAYIN_DANWEI_KUOHAO_YOU = "]";
        rec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = true;
        rec.LOCAL_ZHUJIEMIAN3DDAOHANG = false;
        rec.LOCAL_ShouFeiDanMoRenChuKuFangShi = QStringLiteral("仅收费不出库");
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), false, rec);

        // A fresh record, so the values checked below must come from storage.
        TmyUserSecurityData::_TXiTongGuiZeCanShuRecord back;
        dm->DuXieGuiZeCanShuPeiZhi(testsupport::signedIn(1), true, back);
        QVERIFY(back.GLO_QIYONGQUANXIANKONGZHI);
        QCOMPARE(back.GLO_JIGOUDIZHI, rec.GLO_JIGOUDIZHI);
        QCOMPARE(back.GLO_TS_CHEXIAOSHOUFEIDAN, 5);
        QCOMPARE(back.GLO_DAYIN_DANWEI_KUOHAO_ZUO + back.GLO_DAYIN_DANWEI_KUOHAO_YOU, QStringLiteral("[]"));
        QVERIFY(back.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN);
        QCOMPARE(ini->ReadParamEntryInteger(30).asInteger(), 0); // stored inverted
        QVERIFY(!back.LOCAL_ZHUJIEMIAN3DDAOHANG);
        // This one is inverted as well: false is written as 1.
        QCOMPARE(ini->ReadParamEntryInteger(33).asInteger(), 1);
        QCOMPARE(back.LOCAL_ShouFeiDanMoRenChuKuFangShi, QStringLiteral("仅收费不出库"));
        // the clinic's name is its own setting and survives a rules write
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT JIGOUMINGCHENG FROM G_AC01", "VARCHAR").asString(), name);
    }

    // Plants an outdated right number 1 and expects the update to replace the table's content, not
    // add to it.
    void rightsCatalogueIsRewritten()
    {
        dm->Execute("DELETE FROM G_AC03_A1");
        dm->Execute("INSERT INTO G_AC03_A1 (QUANXIANSN, QUANXIANMINGCHENG, XIANSHISHUNXU) VALUES (1, 'old', 1)");
        dm->UpdateSystemRights();
        // The totals are all rows, rows whose display order equals their number, and rows numbered
        // 1. Had the planted row survived, they would be 124, 124 and 1.
        fb::DataSet r = dm->Query("SELECT COUNT(*), SUM(CASE WHEN XIANSHISHUNXU = QUANXIANSN THEN 1 ELSE 0 END), "
                                  "SUM(CASE WHEN QUANXIANSN = 1 THEN 1 ELSE 0 END) FROM G_AC03_A1");
        QCOMPARE(r.value(0, 0).toLongLong(), 123LL);
        QCOMPARE(r.value(0, 1).toLongLong(), 123LL);
        QCOMPARE(r.value(0, 2).toLongLong(), 0LL);

        // After the user rights update a new operator must have one row for each of the 123
        // catalogue entries.
        const qint64 sn = addOperator(QStringLiteral("新员工"));
        dm->DBExecProc_UpdateUserRights();
        QCOMPARE(dm->DBExecProc_LookupSingleton("SELECT COUNT(*) FROM G_AC03_A2 WHERE USERSN = :S", "INTEGER",
                                                {{"S", sn}})
                     .asInteger(),
                 123);
    }
};

// The macro generates a main without a GUI application. The moc file is included below because the
// Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestDmOperators)
#include "tst_dm_operators.moc"
