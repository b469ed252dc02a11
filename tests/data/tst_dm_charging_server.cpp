// Charging at two workstations at once: two data modules on one database of the loopback
// Firebird server, each driven from its own thread.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/SignedIn.h"

#include <atomic>
#include <thread>

using namespace chargingtest;

namespace {

// Runs `a` and `b` at the same moment on two threads and waits for both.
void together(const std::function<void()> &a, const std::function<void()> &b)
{
    std::atomic<int> ready{0};
    auto start = [&](const std::function<void()> &f) {
        return std::thread([&ready, f] {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            f();
        });
    };
    std::thread ta = start(a);
    std::thread tb = start(b);
    ta.join();
    tb.join();
}

// Runs `job` of workstation B on a thread of its own while A's transaction holds a row the job
// needs, and commits A once the job is seen waiting for that row (its statement containing
// `blockedSql` runs on the server). False when the job never waited.
bool commitWhileWaiting(TMyDataModule &a, TMyDataModule &b, const testsupport::ServerDatabase &db,
                        const QString &blockedSql, const std::function<void()> &job)
{
    // B waits as long as it takes, so it is still waiting when A commits however slow this
    // machine is
    fb::ConnectParams patient = db.params();
    patient.lockTimeoutSeconds = 600;
    b.Connect(patient);
    const qint64 attachmentB = testsupport::attachmentId(b.FDConnection_MainFireBird());
    auto observer = db.connect();
    std::atomic<bool> done{false};
    std::thread tb([&] {
        job();
        done = true;
    });
    const bool blocked =
        testsupport::waitUntilBlocked(*observer, attachmentB, blockedSql, [&] { return done.load(); });
    const bool waiting = !done.load();
    a.FDConnection_MainFireBird().commit();
    tb.join();
    return blocked && waiting;
}

} // namespace

class TestDmChargingServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> db;
    std::unique_ptr<TMyDataModule> a; // workstation A
    std::unique_ptr<TMyDataModule> b; // workstation B
    TmyUserSecurityData usd;
    TmyUserSecurityData issuer; // books the stock issues of the bills (operator 1)

private slots:
    void init()
    {
        db = std::make_unique<testsupport::ServerDatabase>();
        if (!db->isAvailable())
            QSKIP("no loopback Firebird server in this run");
        a = std::make_unique<TMyDataModule>();
        b = std::make_unique<TMyDataModule>();
        a->Connect(db->params());
        b->Connect(db->params());
        usd.UserSN = 7;
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 1; // today's bills may be cancelled
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        issuer.UserSN = 1;
    }
    void cleanup()
    {
        a.reset();
        b.reset();
        db.reset();
    }

    // B's balance test passes on the committed balance while A's deduction is still open; the
    // account row's lock makes B wait and test again.
    void deductionWaitsForAnOpenDeduction()
    {
        QVERIFY(a->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(a->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("100.00"), QStringLiteral("现金"), {}));

        a->FDConnection_MainFireBird().startTransaction(); // A's charging flow
        QVERIFY(a->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 11, D("60.00"), QStringLiteral("前台收费抵扣"), {}, false) > 0);
        qint64 second = 1;
        QVERIFY2(commitWhileWaiting(*a, *b, *db, QStringLiteral("UPDATE G_AE22_A1"),
                                    [&] {
                                        second = b->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(2), 11, D("60.00"),
                                                                               QStringLiteral("前台收费抵扣"), {}, false);
                                    }),
                 "B's deduction did not wait for A's");

        QCOMPARE(second, qint64(0)); // balance too low once A's deduction counts
        QCOMPARE(balanceOf(*a, 11), D("40.00"));
        verifyAccountTotals(*a, 11);
    }

    void deductionsAtOnceNeverOverdraw()
    {
        QVERIFY(a->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(a->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("100.00"), QStringLiteral("现金"), {}));
        QList<qint64> ra, rb;
        auto deduct = [](TMyDataModule &dm, QList<qint64> &results) {
            for (int i = 0; i < 10; ++i)
                results << dm.YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 11, D("7.00"), QStringLiteral("手工扣款"), {}, false);
        };
        together([&] { deduct(*a, ra); }, [&] { deduct(*b, rb); });

        const QList<qint64> all = ra + rb;
        const qint64 taken = std::count_if(all.begin(), all.end(), [](qint64 r) { return r > 0; });
        QVERIFY2(taken * 7 <= 100, qPrintable(QString::number(taken)));
        QVERIFY(balanceOf(*a, 11) >= D("0"));
        QCOMPARE(balanceOf(*a, 11), D("100.00") - Decimal::fromInt(taken * 7));
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_AE22_A3"), taken);
        verifyAccountTotals(*a, 11);
    }

    void repaymentsOfOneArrearsSucceedOnce_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("cash") << "现金";
        QTest::newRow("from the prepayment") << "预付费抵扣";
    }
    void repaymentsOfOneArrearsSucceedOnce()
    {
        QFETCH(QString, method);
        QVERIFY(a->ShouFeiDan_XieShouFeiDan(billHeader(6001, 11, D("50.00"), D("20.00")), {}, -1, -1, -1));
        QVERIFY(a->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(a->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("100.00"), QStringLiteral("现金"), {}));
        bool okA = false, okB = false;
        together([&] { okA = a->ShouFeiDan_GeRenQianFeiHuiKuan(usd, 11, 6001, D("30.00"), D("30.00"), method); },
                 [&] { okB = b->ShouFeiDan_GeRenQianFeiHuiKuan(usd, 11, 6001, D("30.00"), D("30.00"), method); });
        QVERIFY2(okA != okB, okA ? "both repaid" : "neither repaid");
        QCOMPARE(arrearsOf(*a, 6001), D("0"));
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_AE23_GR_HK"), 1);
        QCOMPARE(balanceOf(*a, 11), method == QStringLiteral("预付费抵扣") ? D("70.00") : D("100.00"));
        verifyAccountTotals(*a, 11);
    }

    // Stock of a bill charged without issue leaves the store once, however many workstations
    // issue it at the same moment.
    void extraIssueAtOnceIssuesOnce()
    {
        addItem(*a, 10, QStringLiteral("西药"));
        addBatch(*a, 101, 10, 5);
        addBatch(*a, 102, 10, 20);
        QVERIFY(a->ShouFeiDan_XieShouFeiDan(billHeader(4001, 11, D("20"), D("20"), QStringLiteral("仅收费不出库")),
                                            {billLine(4001, 1, 10, 8, D("2.5"))}, -1, -1, -1));
        bool okA = false, okB = false;
        QString errA, errB;
        together([&] { okA = a->ShouFeiDan_BuChongChuKu(usd, 4001, errA); },
                 [&] { okB = b->ShouFeiDan_BuChongChuKu(usd, 4001, errB); });
        QVERIFY2(okA != okB, okA ? "issued twice" : "not issued");
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_KC_C1"), 1);
        QCOMPARE(intOf(*a, "SELECT SUM(SL) FROM G_KC_C2"), 8);
        QCOMPARE(intOf(*a, "SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 17);
        verifyStock(*a);
    }

    // A dispensing at another workstation that has claimed the bill (switched its mode in its
    // own open transaction) makes the extra issue fail without touching stock.
    void extraIssueAgainstAnOpenDispensing()
    {
        addItem(*a, 10, QStringLiteral("西药"));
        addBatch(*a, 101, 10, 20);
        QVERIFY(a->ShouFeiDan_XieShouFeiDan(billHeader(4001, 11, D("20"), D("20"), QStringLiteral("仅收费不出库")),
                                            {billLine(4001, 1, 10, 8, D("2.5"))}, -1, -1, -1));
        a->FDConnection_MainFireBird().startTransaction();
        QCOMPARE(a->Execute("UPDATE G_AE23_A1 SET YAOPINCAILIAOCHUKU = '同步出库' WHERE SHOUFEIDANJUHAO = 4001 "
                            "AND YAOPINCAILIAOCHUKU = '仅收费不出库'"),
                 qint64(1));
        bool okB = true;
        QString errB;
        QVERIFY2(commitWhileWaiting(*a, *b, *db, QStringLiteral("UPDATE G_AE23_A1"),
                                    [&] { okB = b->ShouFeiDan_BuChongChuKu(usd, 4001, errB); }),
                 "B's issue did not wait for the bill A holds");
        QVERIFY(!okB);
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_KC_C1"), 0);
        QCOMPARE(intOf(*a, "SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 20);
        verifyStock(*a);
    }

    // Two cashiers charge one order: B's save waits for the order A's open save claimed, and
    // once A commits B is refused with the order's own message, not the engine's.
    void orderChargedAtTwoDesksOnce()
    {
        addItem(*a, 90, QStringLiteral("诊疗"));
        addOrder(*a, 500, 11);
        auto save = [&](TMyDataModule &dm, qint64 lineId, QString &error) {
            TShouFeiDanJuMingXiList lines{billLine(-1, lineId, 90, 1, D("5"))};
            _TShouFeiDanJuTempRec head = billHeader(-1, 11, D("5.00"), D("5.00"));
            TWuPinChuKuDict requests{{lineId, issueRequest(90, 1, QStringLiteral("诊疗"))}};
            return ShouFeiDan_CunPan(dm, usd, head, lines, requests, 500, error);
        };
        a->FDConnection_MainFireBird().startTransaction(); // A's save, not yet committed
        QString errA, errB;
        QVERIFY2(save(*a, 1, errA) > 0, qPrintable(errA));
        qint64 billB = 0;
        QVERIFY2(commitWhileWaiting(*a, *b, *db, QStringLiteral("UPDATE G_YIZHU_A1"), [&] { billB = save(*b, 2, errB); }),
                 "B's save did not wait for the order A claimed");
        QCOMPARE(billB, qint64(-1));
        QCOMPARE(errB, QStringLiteral("这个医嘱已被医生编辑,此时不能收费"));
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_AE23_A1"), 1);
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_YIZHU_A1 WHERE SHOUFEIBIAOZHI AND SHOUFEIDANJUHAO > 0"), 1);
    }

    void revocationsAtOnceRevokeOnce()
    {
        addItem(*a, 10, QStringLiteral("西药"));
        addBatch(*a, 101, 10, 20);
        TWuPinChuKuDict requests{{1, issueRequest(10, 6)}};
        QVERIFY(a->WuPinChuKu_DengJi_1(issuer, requests, QStringLiteral("前台划价销售"), false, true, TValue(11),
                                       {}, {}, TValue(1), TValue(QDateTime::currentDateTime()), true));
        QVERIFY(a->ShouFeiDan_XieShouFeiDan(billHeader(3001, 11, D("15"), D("15")), {billLine(3001, 1, 10, 6, D("2.5"))},
                                            requests.first().FH_ChuKuDanJuHao, -1, -1));
        bool okA = false, okB = false;
        together([&] { okA = a->ShouFeiDan_CheXiaoShouFeiDan(usd, 3001, QStringLiteral("A"), true); },
                 [&] { okB = b->ShouFeiDan_CheXiaoShouFeiDan(usd, 3001, QStringLiteral("B"), true); });
        QVERIFY2(okA != okB, okA ? "revoked twice" : "not revoked");
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_AE23_A1T2"), 1);
        QCOMPARE(intOf(*a, "SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 20);
        QCOMPARE(intOf(*a, "SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 101"), 20);
    }

    // The second desk revokes (refunds) the bill the first is revoking: it waits, and once the
    // first commits it is told the bill was revoked, not to try again.
    void theSecondDeskIsToldTheBillWasRevoked()
    {
        addItem(*a, 10, QStringLiteral("西药"));
        addBatch(*a, 101, 10, 20);
        TWuPinChuKuDict requests{{1, issueRequest(10, 6)}};
        QVERIFY(a->WuPinChuKu_DengJi_1(issuer, requests, QStringLiteral("前台划价销售"), false, true, TValue(11),
                                       {}, {}, TValue(1), TValue(QDateTime::currentDateTime()), true));
        QVERIFY(a->ShouFeiDan_XieShouFeiDan(billHeader(3002, 11, D("15"), D("15")), {billLine(3002, 1, 10, 6, D("2.5"))},
                                            requests.first().FH_ChuKuDanJuHao, -1, -1));
        a->FDConnection_MainFireBird().startTransaction(); // A's revocation, not yet committed
        QVERIFY2(a->ShouFeiDan_CheXiaoShouFeiDan(usd, 3002, QStringLiteral("A"), true), qPrintable(a->LastErrorText()));
        bool okB = true;
        QVERIFY2(commitWhileWaiting(*a, *b, *db, QStringLiteral("UPDATE G_AE23_A1"),
                                    [&] { okB = b->ShouFeiDan_CheXiaoShouFeiDan(usd, 3002, QStringLiteral("B"), true); }),
                 "B's revocation did not wait for A's");
        QVERIFY(!okB);
        QVERIFY2(b->LastErrorText() == QStringLiteral("收费单据不存在或已撤销"), qPrintable(b->LastErrorText()));
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_AE23_A1T2 WHERE SHOUFEIDANJUHAO = 3002"), 1);
    }
};

QTEST_GUILESS_MAIN(TestDmChargingServer)
#include "tst_dm_charging_server.moc"
