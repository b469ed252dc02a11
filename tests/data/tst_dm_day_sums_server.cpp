// The day sums of the charge and issue lines (G_AE23_RI_MX, G_KC_C2_RI_MX) and their month sums
// stay equal to the lines summed afresh while two workstations on the loopback Firebird server charge, revoke,
// charge again, issue, revoke issues and save a stock-take at the same time, the same items on
// the same day, and after a bill is moved to another day.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "tests/data/LineSumsCheck.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <future>
#include <mutex>
#include <thread>

using namespace chargingtest;

namespace {

void verifyDaySums(TMyDataModule &dm)
{
    for (const char *check : linesumcheck::kDifferences)
        QCOMPARE(intOf(dm, QString::fromLatin1(check)), qint64(0));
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
        // and one moved back into another month counts in that month, no longer in this one
        const qint64 other = intOf(*dm, QStringLiteral("SELECT MAX(SHOUFEIDANJUHAO) FROM G_AE23_A1"));
        const QDateTime earlier = yesterday.addDays(-40);
        const QDate month(earlier.date().year(), earlier.date().month(), 1);
        TmyUserSecurityData longer = usd; // a clinic that lets older bills be corrected
        longer.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 60;
        QVERIFY2(dm->ShouFeiDan_JiuZhengDanJuXinXi(longer, other, TValue(earlier), {}, {}, {}, {}, {}),
                 qPrintable(dm->LastErrorText()));
        QCOMPARE(intOf(*dm, QStringLiteral("SELECT SUM(KDCS) FROM G_AE23_YUE_MX WHERE YUE = :M"), {{"M", month}}),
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
