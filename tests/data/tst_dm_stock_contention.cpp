// A busy afternoon on the loopback Firebird server: four cashiers issue bills from the same
// items while a receiving station books receipts (with price changes) and a dispensing station
// issues named batches of those items. With stock to spare nothing may fail, the automatic
// issues take the batches in expiry order, and the books agree at the end. A stock operation
// queued behind a workstation that holds its item past the lock time-out tries again.
//
// CLINIC_STOCK_CONTENTION_BILLS sets the bills per cashier (default 25; 100 for the full
// afternoon).
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_ShouFeiCunPan.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"
#include "tst_dm_stock_fixture.h"

#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace stocktest;

namespace {

const TValue none;
const QList<qint64> kItems{1001, 1002, 1003};
// The scanned packs the dispensing station hands out: dated last, so the automatic issues
// never reach them while earlier batches have stock.
constexpr qint64 kScannedBatchBase = 7000;
const QDate kScannedExpiry(2099, 12, 31);

int billsPerCashier()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("CLINIC_STOCK_CONTENTION_BILLS", &ok);
    return ok && n > 0 ? n : 25;
}

// Runs every job on a workstation of its own (own module, own connection), all started together.
void runStations(const fb::ConnectParams &params, const std::vector<std::function<void(TMyDataModule &)>> &jobs)
{
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (const auto &job : jobs)
        threads.emplace_back([&, job] {
            TMyDataModule m;
            m.Connect(params);
            ++ready;
            while (ready.load() < int(jobs.size()))
                std::this_thread::yield();
            job(m);
        });
    for (std::thread &t : threads)
        t.join();
}

_PinMuRuKuMingXiRec receiptLine(qint64 id, qint64 mlsn, qint64 qty, const QDate &expiry, const Decimal &sjNow)
{
    _PinMuRuKuMingXiRec r;
    r.MINGXIJILUSN = id;
    r.MLSN = mlsn;
    r.MC = QStringLiteral("物品%1").arg(mlsn);
    r.GG = QStringLiteral("10片");
    r.DW = QStringLiteral("盒");
    r.RUKUSHULIANG = qty;
    r.SHENGYUSHULIANG = qty;
    r.JJ_before = Decimal::of("1.5");
    r.JJ_now = Decimal::of("1.6");
    r.SJ_before = Decimal::of("2.5");
    r.SJ_now = sjNow;
    r.YOUXIAORIQI = expiry;
    return r;
}

// Empty when every item's automatic issues took its batches in expiry order: walking the
// batches by expiry (the scanned packs aside), once one still holds stock every later one is
// untouched. A batch skipped while an earlier one was busy leaves a hole behind.
QString expiryOrderViolations(TMyDataModule &dm)
{
    QString out;
    const fb::DataSet ds = dm.Query(QStringLiteral(
        "SELECT MLSN, MINGXIJILUSN, RUKUSHULIANG, SHENGYUSHULIANG FROM G_KC_R2 WHERE YOUXIAORIQI < :SCANNED "
        "ORDER BY MLSN, YOUXIAORIQI, MINGXIJILUSN"),
        {{"SCANNED", kScannedExpiry}});
    qint64 item = -1;
    qint64 holding = -1; // the first batch of the item that still holds stock
    for (int r = 0; r < ds.rowCount(); ++r) {
        const qint64 mlsn = ds.value(r, 0).toLongLong();
        if (mlsn != item) {
            item = mlsn;
            holding = -1;
        }
        const qint64 id = ds.value(r, 1).toLongLong();
        const qint64 received = ds.value(r, 2).toLongLong();
        const qint64 left = ds.value(r, 3).toLongLong();
        if (holding >= 0 && left != received)
            out += QStringLiteral("item %1: batch %2 was used while the earlier batch %3 still held stock\n")
                       .arg(mlsn)
                       .arg(id)
                       .arg(holding);
        if (holding < 0 && left > 0)
            holding = id;
    }
    return out;
}

// Why an operation was refused, as the data module tells it, with every line it marked.
class Refusals {
public:
    void note(const QString &what, TMyDataModule &m, const TWuPinChuKuDict &lines = {})
    {
        QString text = what + QStringLiteral(": ") + m.LastErrorText();
        for (const _TWuPinChuKuTempRec &r : lines)
            if (!r.FH_IsEnough && !r.FH_CuoWuXinXi.isEmpty())
                text += QStringLiteral(" [%1 %2]").arg(r.MLSN).arg(r.FH_CuoWuXinXi);
        std::lock_guard<std::mutex> hold(m_lock);
        m_texts << text;
    }
    QStringList texts() const
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_texts;
    }

private:
    mutable std::mutex m_lock;
    QStringList m_texts;
};

} // namespace

class TestDmStockContention : public QObject {
    Q_OBJECT

private slots:
    void busyItemsNeverFailWithStockToSpare()
    {
        testsupport::ServerDatabase srv;
        if (!srv.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        TMyDataModule dm;
        dm.Connect(srv.params());
        const TmyUserSecurityData usd = signedInAs(7);
        const int bills = billsPerCashier();
        constexpr int kCashiers = 4;
        // batches of distinct expiry dates, enough for every bill many times over
        qint64 batchId = 5000;
        for (const qint64 mlsn : kItems) {
            addItem(dm, mlsn);
            for (int b = 0; b < 6; ++b)
                addBatch(dm, ++batchId, mlsn, 80 + 7 * b, QDate(2027, 1, 1).addDays(10 * b + int(mlsn % 7)));
            addBatch(dm, kScannedBatchBase + mlsn, mlsn, 100000, kScannedExpiry);
        }

        std::atomic<int> billFailures{0}, receiptFailures{0}, dispenseFailures{0};
        Refusals refusals;
        std::atomic<int> cashiersDone{0};
        std::atomic<int> receipts{0}, dispensed{0};
        std::vector<std::function<void(TMyDataModule &)>> stations;
        for (int c = 0; c < kCashiers; ++c)
            stations.push_back([&, c](TMyDataModule &m) {
                for (int i = 0; i < bills; ++i) {
                    // one or two items a bill, two to three lines, as a charge bill issues them
                    TWuPinChuKuDict d{{1, request(kItems[(i + c) % 3], 1 + i % 3)}};
                    if (i % 2 == 0)
                        d.insert(2, request(kItems[(i + c + 1) % 3], 1 + (i + c) % 2));
                    if (i % 5 == 0)
                        d.insert(3, request(kItems[(i + c) % 3], 1));
                    if (!m.WuPinChuKu_DengJi_1(usd, d, QStringLiteral("前台划价销售"), false, true, none, none, none,
                                               none, none, true)) {
                        ++billFailures;
                        refusals.note(QStringLiteral("cashier %1 bill %2").arg(c).arg(i), m, d);
                    }
                }
                ++cashiersDone;
            });
        // the receiving station: later-dated batches of every item, some with a new sale price
        stations.push_back([&](TMyDataModule &m) {
            for (int k = 0; cashiersDone.load() < kCashiers || k < 3; ++k) {
                QList<_PinMuRuKuMingXiRec> lines;
                for (int j = 0; j < kItems.size(); ++j)
                    lines << receiptLine(20000 + 10 * k + j, kItems[j], 5, QDate(2030, 1, 1).addDays(k),
                                         k % 3 == 0 ? Decimal::of("2.6") : Decimal::of("2.5"));
                if (m.WuPinRuKu_DengJi(usd, 30000 + k, 1, QStringLiteral("普通进货入库"),
                                       QDateTime(QDate(2026, 3, 2), QTime(9, 0)), lines)) {
                    ++receipts;
                } else {
                    ++receiptFailures;
                    refusals.note(QStringLiteral("receipt %1").arg(30000 + k), m);
                }
            }
        });
        // the dispensing station: scanned packs of the same items, one at a time
        stations.push_back([&](TMyDataModule &m) {
            for (int k = 0; cashiersDone.load() < kCashiers || k < 3; ++k) {
                const qint64 mlsn = kItems[k % 3];
                TWuPinChuKuDict d;
                d.insert(kScannedBatchBase + mlsn, request(mlsn, 1));
                d[kScannedBatchBase + mlsn].RUKU_MINGXIJILUSN = kScannedBatchBase + mlsn;
                if (m.WuPinChuKu_DengJi_2(usd, d, QStringLiteral("扫码发药"), none, none, none, none, none, true)) {
                    ++dispensed;
                } else {
                    ++dispenseFailures;
                    refusals.note(QStringLiteral("scanned pack %1").arg(k), m, d);
                }
            }
        });

        QElapsedTimer timer;
        timer.start();
        runStations(srv.params(), stations);
        qInfo("%d bills, %d receipts, %d scanned packs in %lld ms; failed: %d bills, %d receipts, %d packs",
              kCashiers * bills, receipts.load() + receiptFailures.load(), dispensed.load() + dispenseFailures.load(),
              timer.elapsed(), billFailures.load(), receiptFailures.load(), dispenseFailures.load());
        const QStringList refused = refusals.texts();
        for (const QString &r : refused)
            qWarning("refused: %s", qPrintable(r));

        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(QLatin1Char('\n'))));
        QCOMPARE(billFailures.load(), 0);
        QCOMPARE(receiptFailures.load(), 0);
        QCOMPARE(dispenseFailures.load(), 0);
        const QString order = expiryOrderViolations(dm);
        QVERIFY2(order.isEmpty(), qPrintable(order));
        const QString books = stockInvariantViolations(dm);
        QVERIFY2(books.isEmpty(), qPrintable(books));
        // every receipt raised the sale price it carried
        QCOMPARE(count(dm, QStringLiteral("SELECT COUNT(*) FROM G_KC_T1")),
                 count(dm, QStringLiteral("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO >= 30000 AND "
                                          "MOD(RUKUDANJUHAO, 3) = 0")) * kItems.size());
    }

    // Another workstation's operation holds the item's catalogue row longer than this
    // workstation's lock time-out: the wait runs out, the operation lets go of what it holds and
    // queues again, and goes through once the holder is done.
    void operationWaitsOutTheLockTimeoutAndTriesAgain_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<qint64>("stockAfter");
        QTest::newRow("automatic issue") << QStringLiteral("automatic") << qint64(8);
        QTest::newRow("charge bill with its issue") << QStringLiteral("bill") << qint64(8);
        QTest::newRow("named batch issue") << QStringLiteral("named") << qint64(8);
        QTest::newRow("receipt") << QStringLiteral("receipt") << qint64(15);
    }
    void operationWaitsOutTheLockTimeoutAndTriesAgain()
    {
        QFETCH(QString, operation);
        QFETCH(qint64, stockAfter);
        testsupport::ServerDatabase srv;
        if (!srv.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        const qint64 item = kItems.first(), batch = 5001;
        TMyDataModule holder, waiter;
        holder.Connect(srv.params());
        waiter.Connect(srv.params());
        addItem(holder, item);
        addBatch(holder, batch, item, 10, QDate(2027, 1, 1));
        const TmyUserSecurityData usd = signedInAs(7);
        const std::function<bool()> run = [&] {
            if (operation == QLatin1String("automatic")) {
                TWuPinChuKuDict d{{1, request(item, 2)}};
                return waiter.WuPinChuKu_DengJi_1(usd, d, QStringLiteral("前台划价销售"), false, true, none, none,
                                                  none, none, none, true);
            }
            if (operation == QLatin1String("bill")) {
                // the cashier's save, its issue inside the save's own transaction
                _TShouFeiDanJuMingXiTempRec line;
                line.MINGXIJILUSN = 1;
                line.MLSN = item;
                line.SL = 2;
                line.DJ_K1 = line.DJ_K2 = Decimal::of("2.50");
                TShouFeiDanJuMingXiList lines{line};
                _TShouFeiDanJuTempRec head;
                head.FUKUAN_A1 = QStringLiteral("无第三方支付");
                head.FUKUAN_A2 = QStringLiteral("现金");
                head.XJ_A2K1 = head.XJ_A2K2 = head.XJ_A2K3 = Decimal::of("5.00");
                head.YAOPINCAILIAOCHUKU = ShouFeiText::TongBuChuKu;
                TWuPinChuKuDict d{{1, request(item, 2)}};
                QString error;
                const bool saved = ShouFeiDan_CunPan(waiter, usd, head, lines, d, -1, error) > 0;
                if (!saved)
                    qWarning("refused: %s", qPrintable(error));
                return saved;
            }
            if (operation == QLatin1String("named")) {
                TWuPinChuKuDict d{{batch, request(item, 2)}};
                return waiter.WuPinChuKu_DengJi_2(usd, d, QStringLiteral("扫码发药"), none, none, none, none, none,
                                                  true);
            }
            return waiter.WuPinRuKu_DengJi(usd, 30000, 1, QStringLiteral("普通进货入库"),
                                           QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                                           {receiptLine(20000, item, 5, QDate(2030, 1, 1), Decimal::of("2.5"))});
        };

        // the other workstation's stock operation, open
        holder.FDConnection_MainFireBird().startTransaction();
        holder.Query(QStringLiteral("SELECT MLSN FROM G_3MMX WHERE MLSN = :M WITH LOCK"), {{"M", item}});
        const qint64 waiterId = testsupport::attachmentId(waiter.FDConnection_MainFireBird());
        auto observer = srv.connect();
        std::atomic<bool> done{false};
        bool ok = false;
        std::thread station([&] {
            ok = run();
            done = true;
        });
        const auto over = [&] { return done.load(); };
        const QString lockSql = QStringLiteral("WITH LOCK");
        const qint64 first = testsupport::waitUntilBlocked(*observer, waiterId, lockSql, over);
        const qint64 again = first ? testsupport::waitUntilBlocked(*observer, waiterId, lockSql, over, first) : 0;
        holder.FDConnection_MainFireBird().commit();
        station.join();

        QVERIFY2(first, "the operation did not wait for the item");
        QVERIFY2(again, qPrintable(QStringLiteral("the operation did not try again: ") + waiter.LastErrorText()));
        QVERIFY2(ok, qPrintable(waiter.LastErrorText()));
        QCOMPARE(kcsl(holder, item), stockAfter);
        const QString books = stockInvariantViolations(holder);
        QVERIFY2(books.isEmpty(), qPrintable(books));
    }
};

QTEST_GUILESS_MAIN(TestDmStockContention)
#include "tst_dm_stock_contention.moc"
