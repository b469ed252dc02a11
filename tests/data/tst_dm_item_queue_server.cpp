// Two workstations on the loopback Firebird server, one of them slow: its operation on an item
// stays open past the lock time-out of the other workstation, which queues at the same item.
// With stock and time to spare both succeed: a wait that ran out queues the operation again
// from the start, it is never the operator's refusal.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_SaoMaFaYao.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <functional>
#include <thread>

using namespace chargingtest;

namespace {

constexpr qint64 kItem = 10;
constexpr qint64 kCountedBatch = 103; // the stock-take's batch: dated last, no automatic issue reaches it
constexpr qint64 kBill = 4001;        // charged earlier, waiting for its dispensing

TmyUserSecurityData everyRight()
{
    TmyUserSecurityData usd;
    usd.UserSN = 7;
    usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    return usd;
}

bool changePrice(TMyDataModule &dm, QString &error)
{
    _PinMuShouJiaTiaoZhengRec line;
    line.MINGXIJILUSN = 1;
    line.MLSN = kItem;
    line.MC = QStringLiteral("品目%1").arg(kItem);
    line.DW = QStringLiteral("盒");
    line.DJ1 = D("2.5");
    line.DJ2 = D("3.1");
    const bool ok = dm.WuPinShouJiaTiaoZheng_DengJi(everyRight(), 800, QStringLiteral("调价"), {line}, true);
    error = dm.LastErrorText();
    return ok;
}

// A cash bill of 2 units, issued with its save.
bool charge(TMyDataModule &dm, QString &error)
{
    _TShouFeiDanJuTempRec head = billHeader(-1, 11, D("5.00"), D("5.00"));
    TShouFeiDanJuMingXiList lines{billLine(-1, 2, kItem, 2, D("2.5"))}; // line 1 is the earlier bill's
    TWuPinChuKuDict requests{{2, issueRequest(kItem, 2)}};
    return ShouFeiDan_CunPan(dm, everyRight(), head, lines, requests, -1, error) > 0;
}

bool dispense(TMyDataModule &dm, QString &error)
{
    SaoMaFaYao::JieGuo r;
    const bool ok = ShouFeiDan_SaoMaFaYao(dm, everyRight(), kBill, {}, r);
    error = r.cuoWu;
    return ok;
}

// A loss of 3 on the counted batch, counted on its book of 10.
bool countStock(TMyDataModule &dm, QString &error)
{
    _KuCunPanDianMingXiRec h;
    h.MINGXIJILUSN = 1000;
    h.MLSN = kItem;
    h.MC = QStringLiteral("品目%1").arg(kItem);
    h.DW = QStringLiteral("盒");
    h.LB_3MDLB = QStringLiteral("西药");
    h.SL_ZHANGMIAN = 10;
    h.SL_SHIJI = 7;
    h.RUKU_MINGXIJILUSN = kCountedBatch;
    return KuCunPanDian_CunPan(dm, everyRight(), QString(), {h}, error) > 0;
}

using Operation = std::function<bool(TMyDataModule &, QString &)>;

} // namespace

class TestDmItemQueueServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> db;
    std::unique_ptr<TMyDataModule> slow;   // its operation stays open
    std::unique_ptr<TMyDataModule> queued; // queues behind it at the item

    // Runs `first` on the slow workstation and leaves its transaction open until `second`, on
    // the other workstation, has waited at the item once and queued again after its wait ran
    // out; then the slow one commits. Both must have succeeded.
    void runQueued(const Operation &first, const Operation &second)
    {
        QString error;
        slow->FDConnection_MainFireBird().startTransaction();
        QVERIFY2(first(*slow, error), qPrintable(error));
        const qint64 queuedId = testsupport::attachmentId(queued->FDConnection_MainFireBird());
        auto observer = db->connect();
        std::atomic<bool> done{false};
        bool ok = false;
        QString queuedError;
        std::thread station([&] {
            ok = second(*queued, queuedError);
            done = true;
        });
        const auto over = [&] { return done.load(); };
        const QString lockSql = QStringLiteral("WITH LOCK");
        const qint64 once = testsupport::waitUntilBlocked(*observer, queuedId, lockSql, over);
        const qint64 again = once ? testsupport::waitUntilBlocked(*observer, queuedId, lockSql, over, once) : 0;
        slow->FDConnection_MainFireBird().commit();
        station.join();
        QVERIFY2(once, "the second workstation did not queue at the item");
        QVERIFY2(again, qPrintable(QStringLiteral("refused after one lock time-out: ") + queuedError));
        QVERIFY2(ok, qPrintable(queuedError));
        verifyStock(*slow);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::ServerDatabase>();
        if (!db->isAvailable())
            QSKIP("no loopback Firebird server in this run");
        slow = std::make_unique<TMyDataModule>();
        queued = std::make_unique<TMyDataModule>();
        slow->Connect(db->params());
        queued->Connect(db->params());
        addItem(*slow, kItem, QStringLiteral("西药"));
        slow->Execute(QStringLiteral("UPDATE G_3MMX SET DJ_SJ = 2.5 WHERE MLSN = :M"), {{"M", kItem}});
        addBatch(*slow, 101, kItem, 5);
        addBatch(*slow, 102, kItem, 20);
        addBatch(*slow, kCountedBatch, kItem, 10, QDate(2099, 12, 31));
        QVERIFY(slow->ShouFeiDan_XieShouFeiDan(
            billHeader(kBill, 11, D("20"), D("20"), ShouFeiText::JinShouFeiBuChuKu),
            {billLine(kBill, 1, kItem, 8, D("2.5"))}, -1, -1, -1));
    }
    void cleanup()
    {
        slow.reset();
        queued.reset();
        db.reset();
    }

    void priceChangeAgainstCharging_data()
    {
        QTest::addColumn<bool>("priceChangeFirst");
        QTest::newRow("charge queues behind a price change") << true;
        QTest::newRow("price change queues behind a charge") << false;
    }
    void priceChangeAgainstCharging()
    {
        QFETCH(bool, priceChangeFirst);
        runQueued(priceChangeFirst ? Operation(changePrice) : Operation(charge),
                  priceChangeFirst ? Operation(charge) : Operation(changePrice));
        QCOMPARE(decimalOf(*slow, QStringLiteral("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = :M"), {{"M", kItem}}),
                 D("3.1"));
        QCOMPARE(intOf(*slow, QStringLiteral("SELECT COUNT(*) FROM G_KC_T1")), 1);
        QCOMPARE(intOf(*slow, QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO <> :B"),
                       {{"B", kBill}}),
                 1);
        QCOMPARE(intOf(*slow, QStringLiteral("SELECT KCSL FROM G_3MMX WHERE MLSN = :M"), {{"M", kItem}}), 33);
    }

    void stockTakeAgainstDispensing_data()
    {
        QTest::addColumn<bool>("stockTakeFirst");
        QTest::newRow("dispensing queues behind a stock-take") << true;
        QTest::newRow("stock-take queues behind a dispensing") << false;
    }
    void stockTakeAgainstDispensing()
    {
        QFETCH(bool, stockTakeFirst);
        runQueued(stockTakeFirst ? Operation(countStock) : Operation(dispense),
                  stockTakeFirst ? Operation(dispense) : Operation(countStock));
        QCOMPARE(intOf(*slow, QStringLiteral("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = :B"),
                       {{"B", kCountedBatch}}),
                 7);
        // the bill's 8 units and the loss of 3 left the store
        QCOMPARE(intOf(*slow, QStringLiteral("SELECT SUM(SL) FROM G_KC_C2")), 11);
        QCOMPARE(intOf(*slow, QStringLiteral("SELECT KCSL FROM G_3MMX WHERE MLSN = :M"), {{"M", kItem}}), 24);
    }
};

QTEST_GUILESS_MAIN(TestDmItemQueueServer)
#include "tst_dm_item_queue_server.moc"
