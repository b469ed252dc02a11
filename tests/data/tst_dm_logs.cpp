// Outpatient logs (save, sign, clone, delete with archive, push) and log templates.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

namespace {

// Both users get the rights to write, sign and unsign and the one for their own logs (10880), but
// not 10890 for other writers' logs. A test that needs that one adds it to a copy, so a refusal
// before it and a success after it depend on that right alone.
TmyUserSecurityData user(qint64 sn, qint64 dept)
{
    TmyUserSecurityData u;
    u.UserSN = sn;
    u.UserDeptSN = dept;
    u.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = 1; // a signature is removable on its day
    u.AppendRightItem(10880, {10880, QStringLiteral("门诊登记日志-删除本人书写"), true}); // one's own logs
    for (int right : {Right::LogWriting, Right::LogSigning, Right::LogUnsigning})
        u.AppendRightItem(right, {right, QuanXianMingCheng(right), true});
    return u;
}

// Matches the fixture: writer 10 is doctor, and BINGRENSN 1 is the row init() inserts. The leading
// blanks in BINGSHI show that text is stored as passed, and the measured values and ICDBIANMA are
// filled so that a clone has something to drop.
_MenZhenRiZhiRec logRec(qint64 sn, const QString &complaint = QStringLiteral("头痛三天"))
{
    _MenZhenRiZhiRec r;
    r.MENZHENJILUSN = sn;
    r.SHUXIEZHESN = 10;
    r.MENZHENSHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(9, 30));
    r.BINGRENSN = 1;
    r.MENZHENLEIXING = QStringLiteral("门诊");
    r.CHUZHENFUZHEN = QStringLiteral("初诊");
    r.FABINGSHIJIAN = QDateTime(QDate(2026, 2, 27), QTime(0, 0));
    r.ZHUSU = complaint;
    r.BINGSHI = QStringLiteral("  无外伤史");
    r.MENZHENZHENDUAN = QStringLiteral("紧张性头痛");
    r.TIWEN = 36.8;
    r.XUEYA1 = 120;
    r.XUEYA2 = 80;
    r.XUETANG = -1;
    r.TIZHONG = 61.5;
    r.SHUXIESHIJIAN = QDateTime(QDate(2026, 3, 2), QTime(9, 40));
    r.ICDBIANMA = QStringLiteral("G44.2");
    r.SHIFOUZHONGYI = true;
    r.BIANZHENGFENXI = QStringLiteral("肝阳上亢");
    return r;
}

} // namespace

// Every test gets a new database, so the fixed log number 100 can be reused. The tests save a log
// through TMyDataModule, act on it as doctor or colleague, and then read the tables directly, so a
// returned true or false is checked against what was really stored.
class TestLogs : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    // The two users have the same rights but different numbers and departments, 10 in 3 and 11 in
    // 4, so stored values tell who was recorded.
    const TmyUserSecurityData doctor = user(10, 3);
    const TmyUserSecurityData colleague = user(11, 4);

    // Also reads single number columns. A null reads as 0, so the tests check for null with
    // isNull().
    qint64 count(const QString &sql, const fb::Params &p = {})
    {
        return dm->Query(sql, p).value(0, 0).toLongLong();
    }
    // The column is ZHUSHU, the record field ZHUSU.
    QString complaint(qint64 sn)
    {
        return dm->Query("SELECT ZHUSHU FROM G_MR_A1 WHERE MENZHENJILUSN = :N", {{"N", sn}}).value(0, 0).toString();
    }

private slots:
    // The G_JCXXB row is the one logRec() points to; saving a log also sets its
    // ZUIJINJIUZHENSHIJIAN, which saveInsertsThenOverwrites() checks.
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003) VALUES (1, '张三')");
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void saveInsertsThenOverwrites()
    {
        // Taken from the server before the save, as a lower bound for the time the save stores.
        const QDateTime before = dm->DBExecProc_GetDBServerDateTime();
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        fb::DataSet r = dm->Query("SELECT ZHUSHU, BINGSHI, TIWEN, XUETANG, SHUXIEZHEKESHISN, SHENQIANZHESN, ICDBIANMA,"
                                  " MENZHENSHIJIAN, SHIFOUZHONGYI FROM G_MR_A1 WHERE MENZHENJILUSN = 100");
        QCOMPARE(r.value(0, "ZHUSHU").toString(), QStringLiteral("头痛三天"));
        QCOMPARE(r.value(0, "BINGSHI").toString(), QStringLiteral("  无外伤史")); // stored as passed
        // Compared as exact decimals, since 36.8 has no exact binary form.
        QCOMPARE(r.value(0, "TIWEN").value<Decimal>(), Decimal::of("36.8"));
        QCOMPARE(r.value(0, "XUETANG").value<Decimal>(), Decimal::of("-1"));
        // The record sets no department; 3 is the department of the user who saves.
        QCOMPARE(r.value(0, "SHUXIEZHEKESHISN").toLongLong(), 3);
        QVERIFY(r.isNull(0, r.fieldIndex("SHENQIANZHESN")));
        QCOMPARE(r.value(0, "MENZHENSHIJIAN").toDateTime(), QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
        QVERIFY(dm->Query("SELECT ZUIJINJIUZHENSHIJIAN FROM G_JCXXB WHERE AAC001 = 1").value(0, 0).toDateTime() >= before);

        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100, "头痛加重")));
        QCOMPARE(complaint(100), QStringLiteral("头痛加重"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 1);
    }

    // A colleague changes a log only with the right over other doctors' logs; the log keeps
    // its writer and his department, and the colleague is recorded as the modifier.
    void colleagueModifiesWithTheOthersRight()
    {
        _MenZhenRiZhiRec r = logRec(100);
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, r));
        // The record now names 11 as writer, and the checks below expect 10 to stay: an overwrite
        // must not take the writer from the record.
        r.SHUXIEZHESN = colleague.UserSN;
        r.ZHUSU = QStringLiteral("头痛加重");
        QVERIFY(!dm->MenZhenRiZhi_ZengJiaHuoFuGai(colleague, r));
        QCOMPARE(complaint(100), QStringLiteral("头痛三天"));
        // The text tells this refusal apart from other failures: it is the warning for right
        // 10890.
        QCOMPARE(dm->LastErrorText(), colleague.NoPermitWarning(10890));

        TmyUserSecurityData allowed = colleague;
        allowed.AppendRightItem(10890, {10890, QStringLiteral("门诊登记日志-删除他人书写"), true});
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(allowed, r));
        const fb::DataSet row = dm->Query("SELECT ZHUSHU, SHUXIEZHESN, SHUXIEZHEKESHISN, XIUGAIZHESN FROM G_MR_A1");
        QCOMPARE(row.value(0, "ZHUSHU").toString(), QStringLiteral("头痛加重"));
        QCOMPARE(row.value(0, "SHUXIEZHESN").toLongLong(), 10);
        QCOMPARE(row.value(0, "SHUXIEZHEKESHISN").toLongLong(), 3);
        QCOMPARE(row.value(0, "XIUGAIZHESN").toLongLong(), 11);
    }

    void signedOrArchivedLogsAreNotOverwritten_data()
    {
        QTest::addColumn<bool>("archived");
        QTest::newRow("signed") << false;
        QTest::newRow("deleted before") << true;
    }
    // A signed log is still in G_MR_A1 and must keep its text and signature. A deleted one has
    // left that table, so a save that looked only there would insert number 100 again.
    void signedOrArchivedLogsAreNotOverwritten()
    {
        QFETCH(bool, archived);
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        if (archived)
            QVERIFY(dm->MenZhenRiZhi_ShanChu(doctor, 100, "写错"));
        else
            QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, true));
        QVERIFY(!dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100, "改过的主诉")));
        if (archived) {
            QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 0);
        } else {
            QCOMPARE(complaint(100), QStringLiteral("头痛三天"));
            QCOMPARE(count("SELECT SHENQIANZHESN FROM G_MR_A1 WHERE MENZHENJILUSN = 100"), 10);
        }
    }

    void signAndRemoveSignature()
    {
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        // Signing must not count as a change of content: the modification time read here has to be
        // the same afterwards.
        const QDateTime stamp =
            dm->Query("SELECT R_LASTMODIFYTIME FROM G_MR_A1 WHERE MENZHENJILUSN = 100").value(0, 0).toDateTime();
        // Signing needs no ownership: the colleague signs the doctor's log, and the doctor later
        // removes that signature.
        QVERIFY(dm->MenZhenRiZhi_ShenQian(colleague, 100, true));
        const fb::DataSet r = dm->Query("SELECT SHENQIANZHESN, SHENQIANSHIJIAN, R_LASTMODIFYTIME FROM G_MR_A1");
        QCOMPARE(r.value(0, 0).toLongLong(), 11);
        QVERIFY(r.value(0, 1).toDateTime().isValid());
        QCOMPARE(r.value(0, 2).toDateTime(), stamp);
        QVERIFY(!dm->MenZhenRiZhi_ShenQian(doctor, 100, true)); // already signed
        QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, false));
        QVERIFY(dm->Query("SELECT SHENQIANZHESN FROM G_MR_A1").isNull(0, 0));
        // Removing a signature that is not there succeeds, but an unknown log number fails in both
        // directions.
        QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, false)); // unsigned stays unsigned
        QVERIFY(!dm->MenZhenRiZhi_ShenQian(doctor, 999, true));
        QVERIFY(!dm->MenZhenRiZhi_ShenQian(doctor, 999, false));
    }

    // A signature is removable while MyContainDays(signing time, now) does not exceed the rule.
    void removingASignatureKeepsToTheDayLimit_data()
    {
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("removed");
        // The signing day itself counts as 1, so limit 1 allows removal on that day only and limit
        // 0 forbids it. Signed two days ago makes 3, which exceeds a limit of 2.
        QTest::newRow("same day, limit 1") << 0 << 1 << true;
        QTest::newRow("same day, limit 0") << 0 << 0 << false;
        QTest::newRow("2 days counted, limit 2") << 1 << 2 << true;
        QTest::newRow("3 days counted, limit 2") << 2 << 2 << false;
    }
    void removingASignatureKeepsToTheDayLimit()
    {
        QFETCH(int, daysAgo);
        QFETCH(int, limit);
        QFETCH(bool, removed);
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, true));
        // The signing time is moved back in the table by the server's own clock, so the day count
        // does not depend on the test machine.
        dm->Execute(QStringLiteral("UPDATE G_MR_A1 SET SHENQIANSHIJIAN = DATEADD(-%1 DAY TO FUN_NOW())").arg(daysAgo));
        // The limit is read from the user passed with the call, so a copy carries the value of the
        // data row.
        TmyUserSecurityData u = doctor;
        u.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOMENZHENRIZHISHENQIAN = limit;
        QCOMPARE(dm->MenZhenRiZhi_ShenQian(u, 100, false), removed);
        QCOMPARE(dm->Query("SELECT SHENQIANZHESN FROM G_MR_A1").isNull(0, 0), removed);
        if (!removed)
            QCOMPARE(dm->LastErrorText(),
                     QStringLiteral("门诊日志审签已经超过 %1 天,不允许撤销审签").arg(limit));
    }

    // The source is signed on purpose: that does not prevent cloning, and the signature must not
    // come along. The clone belongs to whoever makes it (11, department 4), keeps the texts and
    // SHIFOUZHONGYI, and starts without ICDBIANMA. An unknown source gives -1 instead of a new
    // number.
    void cloneIsAReturnVisit()
    {
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, true));
        const qint64 sn = dm->MenZhenRiZhi_KeLong(colleague, 100);
        QVERIFY(sn > 0);
        const fb::DataSet r = dm->Query("SELECT SHUXIEZHESN, CHUZHENFUZHEN, ICDBIANMA, TIWEN, XUEYA1, XUEYA2, XUETANG,"
                                        " TIZHONG, SHENQIANZHESN, SHIFOUDAIBAN, ZHUSHU, BIANZHENGFENXI, SHIFOUZHONGYI,"
                                        " SHUXIEZHEKESHISN FROM G_MR_A1 WHERE MENZHENJILUSN = :N",
                                        {{"N", sn}});
        QCOMPARE(r.value(0, "SHUXIEZHESN").toLongLong(), 11);
        QCOMPARE(r.value(0, "CHUZHENFUZHEN").toString(), QStringLiteral("复诊"));
        QVERIFY(r.isNull(0, r.fieldIndex("ICDBIANMA")));
        // The measurements are not carried over: 36.8, 120, 80 and 61.5 in the source all become
        // -1.
        for (const char *v : {"TIWEN", "XUEYA1", "XUEYA2", "XUETANG", "TIZHONG"})
            QCOMPARE(r.value(0, v).value<Decimal>(), Decimal::of("-1"));
        QVERIFY(r.isNull(0, r.fieldIndex("SHENQIANZHESN")));
        QCOMPARE(r.value(0, "SHIFOUDAIBAN").toBool(), false);
        QCOMPARE(r.value(0, "ZHUSHU").toString(), QStringLiteral("头痛三天"));
        QCOMPARE(r.value(0, "BIANZHENGFENXI").toString(), QStringLiteral("肝阳上亢"));
        QCOMPARE(r.value(0, "SHIFOUZHONGYI").toBool(), true);
        QCOMPARE(r.value(0, "SHUXIEZHEKESHISN").toLongLong(), 4);
        QCOMPARE(dm->MenZhenRiZhi_KeLong(colleague, 999), qint64(-1));
    }

    void deleteArchivesAnUnsignedLog()
    {
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        // Kept to show that the archived row carries the same R_GUID and not a new one.
        const QString guid = dm->Query("SELECT R_GUID FROM G_MR_A1").value(0, 0).toString();
        // a colleague's log needs the right over other writers' logs
        QVERIFY(!dm->MenZhenRiZhi_ShanChu(colleague, 100, "  重复录入 "));
        QCOMPARE(dm->LastErrorText(), colleague.NoPermitWarning(10890));
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 1);
        TmyUserSecurityData allowed = colleague;
        allowed.AppendRightItem(10890, {10890, QStringLiteral("门诊登记日志-删除他人书写"), true});
        // The reason is archived with its blanks, and under the number of the one who deletes, 11,
        // not the writer's.
        QVERIFY(dm->MenZhenRiZhi_ShanChu(allowed, 100, "  重复录入 "));
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 0);
        const fb::DataSet r = dm->Query("SELECT CHEXIAOSHIJIAN, CHEXIAOZHESN, CHEXIAOBEIZHUXINXI, R_GUID, ZHUSHU, ICDBIANMA"
                                        " FROM G_MR_A1T2 WHERE MENZHENJILUSN = 100");
        QCOMPARE(r.rowCount(), 1);
        QVERIFY(r.value(0, "CHEXIAOSHIJIAN").toDateTime().isValid());
        QCOMPARE(r.value(0, "CHEXIAOZHESN").toLongLong(), 11);
        QCOMPARE(r.value(0, "CHEXIAOBEIZHUXINXI").toString(), QStringLiteral("  重复录入 "));
        QCOMPARE(r.value(0, "R_GUID").toString(), guid);
        QCOMPARE(r.value(0, "ZHUSHU").toString(), QStringLiteral("头痛三天"));
        QCOMPARE(r.value(0, "ICDBIANMA").toString(), QStringLiteral("G44.2"));
        QVERIFY(!dm->MenZhenRiZhi_ShanChu(allowed, 100, "again"));
    }

    // A refused deletion must leave both tables as they were: the log in G_MR_A1 and no copy in
    // G_MR_A1T2.
    void deletingASignedLogLeavesNoArchive()
    {
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, true));
        QVERIFY(!dm->MenZhenRiZhi_ShanChu(doctor, 100, "x"));
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1T2"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), 1);
    }

    void deleteWithdrawsTheBacklogItem_data()
    {
        QTest::addColumn<bool>("withdrawalFails");
        QTest::newRow("withdrawn with the log") << false;
        QTest::newRow("withdrawal fails, log stays") << true;
    }
    // Deleting the log, archiving it and closing its backlog item succeed or fail as one. In the
    // failing case number 500 is already taken in G_DAIBAN_A2, so the item cannot move there, and
    // the log, the open item and the empty archive must be as before.
    void deleteWithdrawsTheBacklogItem()
    {
        QFETCH(bool, withdrawalFails);
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        QVERIFY(dm->MenZhenRiZhi_SheZhiDaiBanZhuangTai(doctor, 100));
        // The call above only marks the log; the item itself is inserted here, linked to it
        // through GUANLIANDANJUHAO = 100.
        dm->Execute("INSERT INTO G_DAIBAN_A1 (DANJUHAO, LEIXING, GUANLIANDANJUHAO, FASONGZHESN, JIESHOUZHESN)"
                    " VALUES (500, '中医门诊日志', 100, 10, 11)");
        if (withdrawalFails) // the closed-items table already holds that number
            dm->Execute("INSERT INTO G_DAIBAN_A2 (DANJUHAO, LEIXING) VALUES (500, '门诊医嘱')");
        QCOMPARE(dm->MenZhenRiZhi_ShanChu(doctor, 100, "x"), !withdrawalFails);
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1"), withdrawalFails ? 1 : 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1T2"), withdrawalFails ? 0 : 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A1"), withdrawalFails ? 1 : 0);
        // A withdrawn item is moved, not erased: it is found in G_DAIBAN_A2 with SHIFOUSHANCHU
        // set.
        if (!withdrawalFails)
            QCOMPARE(count("SELECT COUNT(*) FROM G_DAIBAN_A2 WHERE DANJUHAO = 500 AND SHIFOUSHANCHU"), 1);
    }

    void pushToBacklog_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("ownLog");
        QTest::addColumn<bool>("pushed");
        QTest::newRow("own unsigned log") << "" << true << true;
        QTest::newRow("another doctor's log") << "" << false << false;
        QTest::newRow("signed") << "signed" << true << false;
        QTest::newRow("already in the backlog") << "pushed" << true << false;
    }
    // state prepares the log and ownLog picks who pushes it. Of these cases only the writer's own
    // log, unsigned and not yet pushed, is accepted.
    void pushToBacklog()
    {
        QFETCH(QString, state);
        QFETCH(bool, ownLog);
        QFETCH(bool, pushed);
        QVERIFY(dm->MenZhenRiZhi_ZengJiaHuoFuGai(doctor, logRec(100)));
        if (state == "signed")
            QVERIFY(dm->MenZhenRiZhi_ShenQian(doctor, 100, true));
        if (state == "pushed")
            QVERIFY(dm->MenZhenRiZhi_SheZhiDaiBanZhuangTai(doctor, 100));
        QCOMPARE(dm->MenZhenRiZhi_SheZhiDaiBanZhuangTai(ownLog ? doctor : colleague, 100), pushed);
        // In the already pushed case the second call is refused, yet the mark of the first stays,
        // so 1 is expected although pushed is false.
        QCOMPARE(count("SELECT COUNT(*) FROM G_MR_A1 WHERE SHIFOUDAIBAN"), (pushed || state == "pushed") ? 1 : 0);
    }

    void templatesBelongToTheirOwner()
    {
        _MenZhenRiZhiMuBanRec t;
        t.LIUSHUISN = dm->DBExecProc_GetSequenceValue("SEQ_KB02");
        t.USERSN = 10;
        t.GONGXIANG = true;
        t.SHIFOUZHONGYI = true;
        t.ZHUSU = QStringLiteral("咳嗽");
        t.MINGCHENG = QStringLiteral("感冒");
        t.DALEI = QStringLiteral("呼吸");
        QVERIFY(dm->MenZhenRiZhiMuBan_ZengJia(colleague, t)); // the record names the owner
        QCOMPARE(count("SELECT USERSN FROM G_GERENDINGZHI_A3"), 10);

        t.ZHUSU = QStringLiteral("咳嗽三天");
        // Set to false on purpose: the owner's change succeeds, but this field must be ignored.
        t.SHIFOUZHONGYI = false;
        QVERIFY(!dm->MenZhenRiZhiMuBan_XiuGai(colleague, t)); // shared, but not the colleague's
        QVERIFY(dm->MenZhenRiZhiMuBan_XiuGai(doctor, t));
        const fb::DataSet r = dm->Query("SELECT ZHUSHU, SHIFOUZHONGYI FROM G_GERENDINGZHI_A3");
        QCOMPARE(r.value(0, 0).toString(), QStringLiteral("咳嗽三天"));
        QCOMPARE(r.value(0, 1).toBool(), true); // the form of a template never changes

        // Deleting follows the same ownership as changing, and a second deletion fails because the
        // row is gone.
        QVERIFY(!dm->MenZhenRiZhiMuBan_ShanChu(colleague, t.LIUSHUISN));
        QVERIFY(dm->MenZhenRiZhiMuBan_ShanChu(doctor, t.LIUSHUISN));
        QVERIFY(!dm->MenZhenRiZhiMuBan_ShanChu(doctor, t.LIUSHUISN));
        QCOMPARE(count("SELECT COUNT(*) FROM G_GERENDINGZHI_A3"), 0);
    }
};

QTEST_GUILESS_MAIN(TestLogs)
#include "tst_dm_logs.moc"
