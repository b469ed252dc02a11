// Two workstations at once on the loopback Firebird server: a stock-take save while the counter
// issues from a counted batch. Whichever commits first, the loss is booked against the figure
// it was counted on or the save is refused naming the item; never both an issue and a loss
// taken from a book that no longer holds them.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/TestDatabase.h"
#include "tst_dm_stock_fixture.h"

#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

using namespace stocktest;

namespace {
const TValue none;

} // namespace

class TestDmStocktakeServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> srv;
    std::unique_ptr<TMyDataModule> dm;

private slots:
    void init()
    {
        srv = std::make_unique<testsupport::ServerDatabase>();
        if (!srv->isAvailable())
            QSKIP("no loopback Firebird server in this run");
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(srv->params());
        addItem(*dm, 1001);
    }
    void cleanup()
    {
        dm.reset();
        srv.reset();
    }

    void saveWhileTheCounterIssues()
    {
        TmyUserSecurityData usd = signedInAs(7);
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        for (int round = 0; round < 6; ++round) {
            const qint64 batch = 100 + round;
            addBatch(*dm, batch, 1001, 10);
            _KuCunPanDianMingXiRec h;
            h.MINGXIJILUSN = 1000 + round;
            h.MLSN = 1001;
            h.MC = QStringLiteral("物品1001");
            h.DW = QStringLiteral("盒");
            h.LB_3MDLB = QStringLiteral("西药");
            h.SL_ZHANGMIAN = 10;
            h.SL_SHIJI = 7; // a loss of 3, counted on a book of 10
            h.RUKU_MINGXIJILUSN = batch;
            qint64 saved = -1;
            QString error;
            bool issued = false;
            testsupport::runOnTwoStations(srv->params(), [&](TMyDataModule &m, int station) {
                if (station == 0) {
                    saved = KuCunPanDian_CunPan(m, usd, QString(), {h}, error);
                } else {
                    TWuPinChuKuDict d;
                    _TWuPinChuKuTempRec r = request(1001, 4);
                    r.RUKU_MINGXIJILUSN = batch;
                    d.insert(batch, r);
                    issued = m.WuPinChuKu_DengJi_2(usd, d, QStringLiteral("前台划价销售"), none, none, none, none, none,
                                                   true);
                }
            });
            QVERIFY(issued);
            if (saved > 0) {
                QCOMPARE(remaining(*dm, batch), qint64(3));
            } else {
                QVERIFY2(error.contains(QStringLiteral("物品1001")) && error.contains(QStringLiteral("由 10 变为 6")),
                         qPrintable(error));
                QCOMPARE(remaining(*dm, batch), qint64(6));
            }
            const QString v = stockInvariantViolations(*dm);
            QVERIFY2(v.isEmpty(), qPrintable(v));
        }
    }
};

QTEST_MAIN(TestDmStocktakeServer)
#include "tst_dm_stocktake_server.moc"
#include "tests/support/AppFixture.h"
