// The day sums of the charge and issue lines (G_AE23_RI_MX, G_KC_C2_RI_MX) stay equal to the
// lines summed afresh while two workstations on the loopback Firebird server charge, revoke,
// charge again, issue, revoke issues and save a stock-take at the same time, the same items on
// the same day, and after a bill is moved to another day.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace chargingtest;

namespace {

// The rows where the kept sums and the lines summed afresh differ (either side missing counts).
const char *const kChargeDifferences =
    "SELECT COUNT(*) FROM (SELECT X.RIQI, X.MLSN, COUNT(*) AS KDCS, SUM(X.SL) AS SL, SUM(X.DJ_K2) AS DJ_HE, "
    "COUNT(X.DJ_K2) AS DJ_SHU, SUM(X.DJ_K2 * X.SL) AS HJJE, MAX(X.MC) AS MC, MAX(X.GG) AS GG, MAX(X.DW) AS DW "
    "FROM (SELECT CAST(A.SHOUFEISHIJIAN AS DATE) AS RIQI, COALESCE(B.MLSN, -1) AS MLSN, B.SL, B.DJ_K2, B.MC, B.GG, "
    "B.DW FROM G_AE23_A1 A JOIN G_AE23_A2 B ON B.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO) X GROUP BY X.RIQI, X.MLSN) L "
    "FULL JOIN G_AE23_RI_MX S ON S.RIQI = L.RIQI AND S.MLSN = L.MLSN WHERE L.RIQI IS NULL OR S.RIQI IS NULL "
    "OR S.KDCS <> L.KDCS OR S.SL IS DISTINCT FROM L.SL OR S.DJ_HE IS DISTINCT FROM L.DJ_HE OR S.DJ_SHU <> L.DJ_SHU "
    "OR S.HJJE IS DISTINCT FROM L.HJJE OR S.MC_MAX IS DISTINCT FROM L.MC OR S.GG_MAX IS DISTINCT FROM L.GG "
    "OR S.DW_MAX IS DISTINCT FROM L.DW";
const char *const kIssueDifferences =
    "SELECT COUNT(*) FROM (SELECT X.RIQI, X.MLSN, X.LX, COUNT(*) AS HANGSHU, SUM(X.SL) AS SL, MIN(X.SJ) AS SJ_MIN, "
    "MAX(X.SJ) AS SJ_MAX, SUM(X.SJ) AS SJ_HE, COUNT(X.SJ) AS SJ_SHU, SUM(X.SL * X.SJ) AS SJJE, "
    "SUM((X.SJ - X.JJ) * X.SL) AS LRJE, MAX(X.MC) AS MC, MAX(X.GG) AS GG, MAX(X.DW) AS DW FROM (SELECT "
    "CAST(A.HUAJIASHIJIAN AS DATE) AS RIQI, COALESCE(B.MLSN, -1) AS MLSN, COALESCE(A.CHUKUDANLEIXING, '') AS LX, B.SL, "
    "B.SJ, B.JJ, B.MC, B.GG, B.DW FROM G_KC_C1 A JOIN G_KC_C2 B ON B.CHUKUDANJUHAO = A.CHUKUDANJUHAO) X "
    "GROUP BY X.RIQI, X.MLSN, X.LX) L FULL JOIN G_KC_C2_RI_MX S ON S.RIQI = L.RIQI AND S.MLSN = L.MLSN "
    "AND S.CHUKUDANLEIXING = L.LX WHERE L.RIQI IS NULL OR S.RIQI IS NULL OR S.HANGSHU <> L.HANGSHU "
    "OR S.SL IS DISTINCT FROM L.SL OR S.SJ_MIN IS DISTINCT FROM L.SJ_MIN OR S.SJ_MAX IS DISTINCT FROM L.SJ_MAX "
    "OR S.SJ_HE IS DISTINCT FROM L.SJ_HE OR S.SJ_SHU <> L.SJ_SHU OR S.SJJE IS DISTINCT FROM L.SJJE "
    "OR S.LRJE IS DISTINCT FROM L.LRJE OR S.MC_MAX IS DISTINCT FROM L.MC OR S.GG_MAX IS DISTINCT FROM L.GG "
    "OR S.DW_MAX IS DISTINCT FROM L.DW";

void verifyDaySums(TMyDataModule &dm)
{
    QCOMPARE(intOf(dm, QString::fromLatin1(kChargeDifferences)), qint64(0));
    QCOMPARE(intOf(dm, QString::fromLatin1(kIssueDifferences)), qint64(0));
}


} // namespace

class TestDmDaySumsServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

private slots:
    void init()
    {
        db = std::make_unique<testsupport::ServerDatabase>();
        if (!db->isAvailable())
            QSKIP("no loopback Firebird server in this run");
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd.UserSN = 7;
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 3; // recent bills may be revoked and corrected
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOCHUKUDAN = 3;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        addItem(*dm, 10, QStringLiteral("西药"));
        addBatch(*dm, 101, 10, 1000);
        addItem(*dm, 90, QStringLiteral("诊疗"));
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void keptEqualToTheLinesAtTwoWorkstations()
    {
        std::atomic<int> failures{0};
        QStringList errors;
        std::mutex errorsLock;
        const auto failed = [&](const QString &what) {
            ++failures;
            std::lock_guard<std::mutex> hold(errorsLock);
            errors << what;
        };
        testsupport::runOnTwoStations(db->params(), [&](TMyDataModule &m, int station) {
            for (int round = 0; round < 6; ++round) {
                // a bill of a drug issued with it and of a treatment: both workstations add to the
                // same items' rows of the day
                const qint64 line = 1000 * (station + 1) + 10 * round;
                TShouFeiDanJuMingXiList lines{billLine(-1, line, 10, 2, D("2.5")), billLine(-1, line + 1, 90, 1, D("5"))};
                _TShouFeiDanJuTempRec head = billHeader(-1, 11, D("10.00"), D("10.00"));
                TWuPinChuKuDict requests{{line, issueRequest(10, 2)}, {line + 1, issueRequest(90, 1, QStringLiteral("诊疗"))}};
                QString error;
                const qint64 bill = ShouFeiDan_CunPan(m, usd, head, lines, requests, -1, error);
                if (bill <= 0) {
                    failed(QStringLiteral("charge: ") + error);
                    continue;
                }
                // every other bill revoked (its issue with it), then charged again
                if (round % 2 == 1 && !m.ShouFeiDan_CheXiaoShouFeiDan(usd, bill, QStringLiteral("重收"), true))
                    failed(QStringLiteral("revoke: ") + m.LastErrorText());
                // an issue of its own, every other one revoked
                TWuPinChuKuDict issue{{line + 5, issueRequest(10, 3)}};
                if (!m.WuPinChuKu_DengJi_1(usd, issue, QStringLiteral("实物报损"), false, true, TValue(11), {}, {},
                                           TValue(usd.UserSN), TValue(m.DBExecProc_GetDBServerDateTime()), true)) {
                    failed(QStringLiteral("issue: ") + m.LastErrorText());
                    continue;
                }
                if (round % 2 == 0
                    && !m.WuPinChuKu_CheXiao(usd, issue.first().FH_ChuKuDanJuHao, QStringLiteral("撤销")))
                    failed(QStringLiteral("issue revoke: ") + m.LastErrorText());
            }
            if (station == 0) {
                // a stock-take books the loss it counted as an issue of the day
                _KuCunPanDianMingXiRec h;
                h.MLSN = 10;
                h.MC = QStringLiteral("品目10");
                h.DW = QStringLiteral("盒");
                h.LB_3MDLB = QStringLiteral("西药");
                h.RUKU_MINGXIJILUSN = 101;
                h.SL_ZHANGMIAN = intOf(m, QStringLiteral("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 101"));
                h.SL_SHIJI = h.SL_ZHANGMIAN - 4;
                QString error;
                // the other workstation's issues change the book meanwhile: counted again
                for (int tries = 0; tries < 20; ++tries) {
                    if (KuCunPanDian_CunPan(m, usd, QString(), {h}, error) > 0) {
                        error.clear();
                        break;
                    }
                    h.SL_ZHANGMIAN =
                        intOf(m, QStringLiteral("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 101"));
                    h.SL_SHIJI = h.SL_ZHANGMIAN - 4;
                }
                if (!error.isEmpty())
                    failed(QStringLiteral("stock-take: ") + error);
            }
        });
        QVERIFY2(failures == 0, qPrintable(errors.join(QLatin1Char('\n'))));
        QCOMPARE(intOf(*dm, QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1")), qint64(6));
        QVERIFY(intOf(*dm, QStringLiteral("SELECT COUNT(*) FROM G_AE23_RI_MX")) > 0);
        QVERIFY(intOf(*dm, QStringLiteral("SELECT COUNT(*) FROM G_KC_C2_RI_MX WHERE CHUKUDANLEIXING = '实物报损'")) > 0);
        verifyDaySums(*dm);

        // a bill moved to the day before by a correction counts on that day only
        const qint64 bill = intOf(*dm, QStringLiteral("SELECT MIN(SHOUFEIDANJUHAO) FROM G_AE23_A1"));
        const QDateTime yesterday = dm->DBExecProc_GetDBServerDateTime().addDays(-1);
        QVERIFY2(dm->ShouFeiDan_JiuZhengDanJuXinXi(usd, bill, TValue(yesterday), {}, {}, {}, {}, {}),
                 qPrintable(dm->LastErrorText()));
        QCOMPARE(intOf(*dm, QStringLiteral("SELECT SUM(KDCS) FROM G_AE23_RI_MX WHERE RIQI = :D"),
                       {{"D", yesterday.date()}}),
                 qint64(2));
        verifyDaySums(*dm);
    }

    // A correction that moves a bill to another day works the old day's rows out again; when
    // another desk holds such a row (a charge of the same item that day, not yet committed) the
    // correction waits for it and, the row changed meanwhile, runs again instead of failing.
    void correctionWaitsForAChargeOfTheSameItem()
    {
        TShouFeiDanJuMingXiList lines{billLine(-1, 500, 90, 1, D("5"))};
        _TShouFeiDanJuTempRec head = billHeader(-1, 11, D("5.00"), D("5.00"));
        TWuPinChuKuDict requests{{500, issueRequest(90, 1, QStringLiteral("诊疗"))}};
        QString error;
        const qint64 bill = ShouFeiDan_CunPan(*dm, usd, head, lines, requests, -1, error);
        QVERIFY2(bill > 0, qPrintable(error));

        std::atomic<bool> held{false};
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::thread desk([&] {
            TMyDataModule m;
            m.Connect(db->params());
            m.RunOperation([&] {
                m.Execute(QStringLiteral("UPDATE G_AE23_RI_MX SET KDCS = KDCS WHERE RIQI = CURRENT_DATE AND MLSN = 90"));
                held = true;
                released.wait_for(std::chrono::minutes(2));
            });
        });
        QTRY_VERIFY_WITH_TIMEOUT(held.load(), 60000);

        bool corrected = false;
        QString why;
        const QDateTime yesterday = dm->DBExecProc_GetDBServerDateTime().addDays(-1);
        std::thread correction([&] {
            TMyDataModule m;
            m.Connect(db->params());
            corrected = m.ShouFeiDan_JiuZhengDanJuXinXi(usd, bill, TValue(yesterday), {}, {}, {}, {}, {});
            why = m.LastErrorText();
        });
        // the correction's statement is under way: it cannot end before the held row is free
        QTRY_VERIFY_WITH_TIMEOUT(intOf(*dm, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS S WHERE S.MON$STATE = 1 "
                                                           "AND S.MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                                           "AND S.MON$SQL_TEXT STARTING WITH 'UPDATE G_AE23_A1'")) > 0,
                                 60000);
        release.set_value();
        desk.join();
        correction.join();
        QVERIFY2(corrected, qPrintable(why));
        QCOMPARE(intOf(*dm, QStringLiteral("SELECT SUM(KDCS) FROM G_AE23_RI_MX WHERE RIQI = :D"), {{"D", yesterday.date()}}),
                 qint64(1));
        verifyDaySums(*dm);
    }
};

QTEST_GUILESS_MAIN(TestDmDaySumsServer)
#include "tst_dm_day_sums_server.moc"
#include "tests/support/AppFixture.h"
