// Follow-up appointments: booking, carrying out, undoing and deleting.
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Drives the follow-up calls of the data module against a database of its own for each test and
// reads the tables back to see what happened. A booking is a row of G_SF_A1; carrying it out moves
// the row to G_SF_A2, and undoing moves it back under the same number and R_GUID. Each step after
// the booking takes the number that book() returned and answers false when the row is no longer in
// the state it needs.
class TestFollowUps : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

    // Reads the first cell only, which is enough for SELECT COUNT(*) because that yields one row
    // even on an empty table.
    qint64 count(const QString &sql) { return dm->Query(sql).value(0, 0).toLongLong(); }
    qint64 book()
    {
        // The padded texts and the blank-only remark are deliberate:
        // bookingStoresTrimmedTextsAndServerTime expects them back without their blanks.
        return dm->MenZhenSuiFang_YuYueDengJi(usd, 1, 10, QDate(2026, 4, 1), " 电话 ", " 复查血压 ", "  ");
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd.UserSN = 10;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // the rights are tested elsewhere
        usd.UserDeptSN = 3;
    }
    void cleanup()
    {
        // The data module goes first, so that its connection ends before the database object it
        // was opened on is destroyed.
        dm.reset();
        db.reset();
    }

    void bookingStoresTrimmedTextsAndServerTime()
    {
        // Both bounds come from the database server's clock, as the stored time should; the test
        // machine's clock could differ and break the comparison.
        const QDateTime before = dm->DBExecProc_GetDBServerDateTime();
        const qint64 sn = book();
        QVERIFY(sn > 0);
        const QDateTime after = dm->DBExecProc_GetDBServerDateTime();
        const fb::DataSet r = dm->Query("SELECT ZHIZUOSHIJIAN, YUYUERIQI, SUIFANGFANGSHI_K1, SIUFANGYUANYIN, YUYUEBEIZHU,"
                                        " USERSN_K1, BINGRENSN FROM G_SF_A1 WHERE SUIFANGJILUHAO = :N",
                                        {{"N", sn}});
        QCOMPARE(r.rowCount(), 1);
        const QDateTime made = r.value(0, "ZHIZUOSHIJIAN").toDateTime();
        QVERIFY(made >= before && made <= after);
        QCOMPARE(r.value(0, "YUYUERIQI").toDate(), QDate(2026, 4, 1));
        QCOMPARE(r.value(0, "SUIFANGFANGSHI_K1").toString(), QStringLiteral("电话"));
        QCOMPARE(r.value(0, "SIUFANGYUANYIN").toString(), QStringLiteral("复查血压"));
        // A remark of blanks only comes back empty. An SQL NULL would pass as well, since it also
        // reads as an empty string.
        QCOMPARE(r.value(0, "YUYUEBEIZHU").toString(), QString());
        QCOMPARE(r.value(0, "USERSN_K1").toLongLong(), 10);
    }

    void carryOutThenUndoRestoresTheBooking()
    {
        const qint64 sn = book();
        // No WHERE is needed: init made a new database, so the one booking is the only row.
        const QString guid = dm->Query("SELECT R_GUID FROM G_SF_A1").value(0, 0).toString();
        QVERIFY(dm->MenZhenSuiFang_YuYueZhiXing(usd, sn, 12, 13, QDate(2026, 4, 2), " 血压正常 ", " 上门 "));
        QCOMPARE(count("SELECT COUNT(*) FROM G_SF_A1"), 0);
        const fb::DataSet done = dm->Query("SELECT SUIFANGRIQI, SUIFANGCHULIJIEGUO, SUIFANGZHESN, SUIFANGFANGSHI_K2,"
                                           " USERSN_K2, SIUFANGYUANYIN, R_GUID FROM G_SF_A2");
        QCOMPARE(done.value(0, "SUIFANGRIQI").toDate(), QDate(2026, 4, 2));
        QCOMPARE(done.value(0, "SUIFANGCHULIJIEGUO").toString(), QStringLiteral("血压正常"));
        QCOMPARE(done.value(0, "SUIFANGZHESN").toLongLong(), 12);
        QCOMPARE(done.value(0, "SUIFANGFANGSHI_K2").toString(), QStringLiteral("上门"));
        QCOMPARE(done.value(0, "USERSN_K2").toLongLong(), 13);
        QCOMPARE(done.value(0, "R_GUID").toString(), guid);

        // carried out a moment earlier at another workstation: nothing left to carry out
        QVERIFY(!dm->MenZhenSuiFang_YuYueZhiXing(usd, sn, 12, 13, QDate(2026, 4, 2), "x", "x"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_SF_A2"), 1);

        // The undo must restore what the booking held, the operator of the booking included, and a
        // second undo finds nothing to take back.
        QVERIFY(dm->MenZhenSuiFang_YuYueCheXiaoZhiXing(usd, sn));
        QCOMPARE(count("SELECT COUNT(*) FROM G_SF_A2"), 0);
        const fb::DataSet back = dm->Query("SELECT SUIFANGJILUHAO, SIUFANGYUANYIN, USERSN_K1, R_GUID FROM G_SF_A1");
        QCOMPARE(back.value(0, 0).toLongLong(), sn);
        QCOMPARE(back.value(0, 1).toString(), QStringLiteral("复查血压"));
        QCOMPARE(back.value(0, 2).toLongLong(), 10);
        QCOMPARE(back.value(0, 3).toString(), guid);
        QVERIFY(!dm->MenZhenSuiFang_YuYueCheXiaoZhiXing(usd, sn));
    }

    void deleteOnlyABookedFollowUp()
    {
        // Two bookings, so that deleting one shows the carried-out other stays: a leaves G_SF_A1,
        // b remains the single row of G_SF_A2.
        const qint64 a = book();
        const qint64 b = book();
        QVERIFY(dm->MenZhenSuiFang_YuYueZhiXing(usd, b, 12, 13, QDate(2026, 4, 2), "ok", "电话"));
        QVERIFY(!dm->MenZhenSuiFang_YuYueShanChu(usd, b)); // carried out: undo first
        QVERIFY(dm->MenZhenSuiFang_YuYueShanChu(usd, a));
        QVERIFY(!dm->MenZhenSuiFang_YuYueShanChu(usd, a));
        QCOMPARE(count("SELECT COUNT(*) FROM G_SF_A1"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_SF_A2"), 1);
    }
};

QTEST_GUILESS_MAIN(TestFollowUps)
#include "tst_dm_followups.moc"
