// Register writes: sterilisation, damaged supplies, medical certificates, room checks.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Registers.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Runs the register writes of TMyDataModule against a test database and reads the stored rows back
// with plain SQL. QtTest calls init() before and cleanup() after each test, so a test starts with
// a new database and module, and the numbers 1, 2 and so on can be used again. The tests share
// usd, whose UserSN some of them change to act as another operator; init() sets it back. The
// records are filled with padded text and chosen numbers, so that trimming and clashes of numbers
// can be checked.
class TestRegisters : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db so that it is destroyed before db even when cleanup() has not run.
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

    qint64 count(const QString &sql) { return dm->Query(sql).value(0, 0).toLongLong(); }

    // The caller picks the number, so a test can provoke a clash by using one twice.
    static _XiaoDuMieJunRec sterilisation(qint64 id)
    {
        _XiaoDuMieJunRec r;
        r.MINGXIJILUHAO = id;
        r.CAOZUOSHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(8, 0));
        r.CAOZUOYUANSN = 10;
        // The blanks at both ends are deliberate: batchesAreAllOrNothing() expects them gone in
        // the table.
        r.XIAODUFANGSHI = QStringLiteral(" 紫外线 ");
        r.CHIXUSHIJIAN = QStringLiteral("30分钟 ");
        return r;
    }
    static _YiLiaoYongPinHuiSunDengJiRec damaged(qint64 id)
    {
        _YiLiaoYongPinHuiSunDengJiRec r;
        r.MINGXIJILUHAO = id;
        r.HUISUNRIQI = QDate(2026, 3, 2);
        r.YOUXIAORIQI = QDate(2027, 1, 1);
        r.MLSN = 7;
        r.MC = QStringLiteral(" 一次性注射器 ");
        r.HUISUNSHULIANG = 3;
        return r;
    }

private slots:
    void init()
    {
        // The database has to come first, since Connect() takes its parameters from it.
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // Matches the operator and author numbers in the test records; deleting a certificate
        // depends on that match.
        usd.UserSN = 10;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // the rights are tested elsewhere
        usd.UserDeptSN = 3;
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void batchesAreAllOrNothing()
    {
        // An empty batch counts as a failure, not as a success with nothing to do.
        QVERIFY(!dm->XiaoDuMieJun_ZengJia(usd, {}));
        QVERIFY(!dm->YiLiaoYongPinHuiSunDengJi_ZengJia(usd, {}));

        QVERIFY(dm->XiaoDuMieJun_ZengJia(usd, {sterilisation(1), sterilisation(2)}));
        const fb::DataSet r = dm->Query("SELECT XIAODUFANGSHI, CHIXUSHIJIAN, R_LASMODIFYTIME FROM G_XDMJDJ"
                                        " WHERE MINGXIJILUHAO = 1");
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("紫外线"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("30分钟"));
        // sterilisation() leaves this time unset, so a valid value shows that it is filled in on
        // the way to the table.
        QVERIFY(r.value(0, 2).toDateTime().isValid());
        // the second row repeats a number: nothing of the batch stays
        QVERIFY(!dm->XiaoDuMieJun_ZengJia(usd, {sterilisation(3), sterilisation(1)}));
        // Record 3 was valid and came before the clash, so a count of 3 here would mean half a
        // batch was kept.
        QCOMPARE(count("SELECT COUNT(*) FROM G_XDMJDJ"), 2);

        QVERIFY(dm->YiLiaoYongPinHuiSunDengJi_ZengJia(usd, {damaged(1), damaged(2)}));
        QCOMPARE(dm->Query("SELECT MC FROM G_YLYP_HSDJ WHERE MINGXIJILUHAO = 2").value(0, 0).toString(),
                 QStringLiteral("一次性注射器"));
        QVERIFY(!dm->YiLiaoYongPinHuiSunDengJi_ZengJia(usd, {damaged(3), damaged(2)}));
        QCOMPARE(count("SELECT COUNT(*) FROM G_YLYP_HSDJ"), 2);
    }

    void deletesNeedTheRow()
    {
        QVERIFY(dm->XiaoDuMieJun_ZengJia(usd, {sterilisation(1)}));
        QVERIFY(dm->YiLiaoYongPinHuiSunDengJi_ZengJia(usd, {damaged(1)}));
        QVERIFY(dm->XiaoDuMieJun_ShanChu(usd, 1));
        // The row went with the first call; a delete that finds nothing must return false.
        QVERIFY(!dm->XiaoDuMieJun_ShanChu(usd, 1));
        QVERIFY(dm->YiLiaoYongPinHuiSunDengJi_ShanChu(usd, 1));
        QVERIFY(!dm->YiLiaoYongPinHuiSunDengJi_ShanChu(usd, 1));
    }

    void certificateNumberComesFromTheSequence()
    {
        _YiXueWenShuRec w;
        // A decoy: the number given by the caller must be ignored in favour of the returned one.
        w.WENSHUJILUHAO = 999;
        w.BINGRENSN = 1;
        w.SHUXIEZHESN = 10;
        w.WENSHUBIAOTI = QStringLiteral(" 病假证明书 ");
        w.ZHENDUANJICHULI = QStringLiteral("  休息三天 ");
        const qint64 sn = dm->YiXueWenShu_ZengJia(usd, w);
        QVERIFY(sn > 0 && sn != 999);
        const fb::DataSet r = dm->Query("SELECT WENSHUBIAOTI, ZHENDUANJICHULI, SHUXIESHIJIAN FROM G_YXZMWS"
                                        " WHERE WENSHUJILUHAO = :N",
                                        {{"N", sn}});
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("病假证明书"));
        QCOMPARE(r.value(0, 1).toString(), QStringLiteral("  休息三天 ")); // untrimmed
        QVERIFY(r.value(0, 2).toDateTime().isValid());
        // The same record is accepted again under the next number, which also shows that 999 is
        // not used as a key.
        QCOMPARE(dm->YiXueWenShu_ZengJia(usd, w), sn + 1);
        usd.UserSN = 11; // another doctor: refused by the operation itself
        QVERIFY(!dm->YiXueWenShu_ShanChu(usd, sn));
        usd.UserSN = 10;
        QVERIFY(dm->YiXueWenShu_ShanChu(usd, sn));
        QVERIFY(!dm->YiXueWenShu_ShanChu(usd, sn));
    }

    void roomCheckReadingsAndCancel()
    {
        _ChangDiWenDuShiDuJianCe c;
        c.MINGXIJILUHAO = 5;
        c.JIANCESHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        c.CAOZUOYUANSN = 10;
        c.CHANGDI = QStringLiteral(" 药房 ");
        c.SHANGWU_WENDU_1 = Decimal::of("22.5");
        c.SHANGWU_SHIDU_1 = Decimal::of("55");
        c.SHANGWU_WENDU_2 = Decimal::of("-1.5"); // a cold room reads below zero
        c.SHANGWU_SHIDU_2 = Decimal::of("0");    // zero is a reading
        // Set to null by hand, while XIAWU_SHIDU_1 and XIAWU_WENDU_2 keep the record's defaults;
        // all three must be stored as NULL, not as 0.
        c.XIAWU_WENDU_1 = std::nullopt;
        QVERIFY(dm->WenShiDuJianCe_ZengJia(usd, c));
        const fb::DataSet r = dm->Query("SELECT SHANGWU_WENDU_1, SHANGWU_SHIDU_1, SHANGWU_WENDU_2, SHANGWU_SHIDU_2,"
                                        " XIAWU_WENDU_1, XIAWU_SHIDU_1, XIAWU_WENDU_2, CHANGDI, SHIFOUCHEXIAO,"
                                        " CHEXIAOZHESN, DENGJISHIJIAN FROM G_KC_KFJC");
        QCOMPARE(r.value(0, "SHANGWU_WENDU_1").value<Decimal>(), Decimal::of("22.5"));
        QCOMPARE(r.value(0, "SHANGWU_SHIDU_1").value<Decimal>(), Decimal::of("55"));
        QCOMPARE(r.value(0, "SHANGWU_WENDU_2").value<Decimal>(), Decimal::of("-1.5"));
        QCOMPARE(r.value(0, "SHANGWU_SHIDU_2").value<Decimal>(), Decimal::of("0"));
        QVERIFY(r.isNull(0, r.fieldIndex("XIAWU_WENDU_1")));
        QVERIFY(r.isNull(0, r.fieldIndex("XIAWU_SHIDU_1")));
        QVERIFY(r.isNull(0, r.fieldIndex("XIAWU_WENDU_2")));
        QCOMPARE(r.value(0, "CHANGDI").toString(), QStringLiteral("药房"));
        QCOMPARE(r.value(0, "SHIFOUCHEXIAO").toBool(), false);
        // -1 means that nobody has cancelled the check yet.
        QCOMPARE(r.value(0, "CHEXIAOZHESN").toLongLong(), -1);
        QVERIFY(r.value(0, "DENGJISHIJIAN").toDateTime().isValid());

        // Differs from operator 10 in the record, so the 12 read back below can only come from
        // usd.
        usd.UserSN = 12;
        QVERIFY(dm->WenShiDuJianCe_CheXiao(usd, " 录错 ", 5));
        const fb::DataSet x = dm->Query("SELECT SHIFOUCHEXIAO, CHEXIAOZHESN, CHEXIAO_BZXX, CHEXIAOSHIJIAN FROM G_KC_KFJC");
        QCOMPARE(x.value(0, 0).toBool(), true);
        QCOMPARE(x.value(0, 1).toLongLong(), 12);
        QCOMPARE(x.value(0, 2).toString(), QStringLiteral("录错"));
        QVERIFY(x.value(0, 3).toDateTime().isValid());
        QVERIFY(!dm->WenShiDuJianCe_CheXiao(usd, "again", 5)); // already cancelled
        QVERIFY(!dm->WenShiDuJianCe_CheXiao(usd, "x", 6));     // no such check
        // The refused second call must not have replaced the first reason with "again".
        QCOMPARE(dm->Query("SELECT CHEXIAO_BZXX FROM G_KC_KFJC").value(0, 0).toString(), QStringLiteral("录错"));
    }
};

QTEST_GUILESS_MAIN(TestRegisters)
#include "tst_dm_registers.moc"
