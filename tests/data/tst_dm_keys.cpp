// One business operation, one transaction: the keys an operation needs are drawn inside its own
// transaction, never as transactions of their own that commit before it.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/data/tst_dm_stock_fixture.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>
#include <functional>

using namespace stocktest;

namespace {

struct Case {
    const char *name;
    std::function<bool(TMyDataModule &)> run; // true when the operation succeeded
};

TmyUserSecurityData deskOperator() { return signedInAs(1); }

TWuPinChuKuDict twoItems()
{
    TWuPinChuKuDict d;
    d.insert(1, request(1, 3));
    d.insert(2, request(2, 4));
    return d;
}

// The charge desk's save: the bill's keys, its stock issue and the bill in one operation.
bool chargeBill(TMyDataModule &dm)
{
    return dm.RunOperation([&] {
        const qint64 djh = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_G_AE23_DANJUHAO"));
        const qint64 pici = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB01"));
        const qint64 firstLine = dm.DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), 2);
        TWuPinChuKuDict issue = twoItems();
        if (!dm.WuPinChuKu_DengJi_1(deskOperator(), issue, QStringLiteral("前台划价销售"), false, true, TValue(1),
                                    TValue(), TValue(), TValue(), TValue(), true))
            throw OperationError(QStringLiteral("出库失败"));
        TShouFeiDanJuMingXiList lines;
        for (int i = 0; i < 2; ++i) {
            _TShouFeiDanJuMingXiTempRec l;
            l.SHOUFEIDANJUHAO = djh;
            l.MINGXIJILUSN = firstLine + i;
            l.MLSN = i + 1;
            l.SL = 3 + i;
            l.DJ_K1 = l.DJ_K2 = Decimal::of("2.50");
            lines << l;
        }
        _TShouFeiDanJuTempRec head;
        head.SHOUFEIDANJUHAO = djh;
        head.SHOUFEIDANPICIHAO = pici;
        head.SHOUFEIYUANSN = 1;
        head.BINGRENSN = 1;
        head.XJ_A1K1 = head.XJ_A1K2 = head.XJ_A1K3 = Decimal::of("0.00");
        head.XJ_A2K1 = head.XJ_A2K2 = head.XJ_A2K3 = Decimal::of("17.50");
        if (!dm.ShouFeiDan_XieShouFeiDan(head, lines, issue.first().FH_ChuKuDanJuHao, -1, -1))
            throw OperationError(QStringLiteral("存盘失败"));
    });
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"stock issue, automatic",
         [](TMyDataModule &dm) {
             TWuPinChuKuDict d = twoItems();
             return dm.WuPinChuKu_DengJi_1(deskOperator(), d, QStringLiteral("调拨出库"), false, true, TValue(),
                                           TValue(), TValue(), TValue(), TValue(), false);
         }},
        {"stock issue, named batches",
         [](TMyDataModule &dm) {
             TWuPinChuKuDict d;
             d.insert(11, request(1, 2));
             d.insert(21, request(2, 2));
             return dm.WuPinChuKu_DengJi_2(deskOperator(), d, QStringLiteral("调拨出库"), TValue(), TValue(), TValue(),
                                           TValue(), TValue(), true);
         }},
        {"charge bill with its issue", chargeBill},
        {"journal entry",
         [](TMyDataModule &dm) {
             return dm.CaiWuShouZhi_ShouRuDengZhang(deskOperator(), Decimal::of("5"), QDateTime(),
                                                    QStringLiteral("房租"), QString()) > 0;
         }},
        {"new patient",
         [](TMyDataModule &dm) {
             TPatientData pd;
             pd.aac003 = TValue(QStringLiteral("李四"));
             pd.xb = TValue(QStringLiteral("女"));
             return dm.RenYuan_ZengJiaDangAn(pd, deskOperator(), Right::Registration) > 0;
         }},
        {"new department",
         [](TMyDataModule &dm) {
             return dm.KeShiBuMen_ZengJia(deskOperator(), QStringLiteral("内科"), QStringLiteral("临床"), false,
                                          QString()) > 0;
         }},
    };
    return all;
}

} // namespace

class TestKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;

    // How many transactions the database's connections have started; reading it is a
    // transaction of its own. Counted by a trigger rather than read from
    // MON$NEXT_TRANSACTION: the engine's garbage collector starts a transaction of its own
    // once it finds the old record versions init left behind, at a moment of its own choosing,
    // and that number would be counted against the operation.
    qint64 transactionsStarted()
    {
        return dm->Query(QStringLiteral("SELECT GEN_ID(TRANSACTIONS_STARTED, 0) FROM RDB$DATABASE"))
            .value(0, 0)
            .toLongLong();
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        {
            // every transaction of a user connection, autonomous ones inside procedures included
            auto c = db->connect();
            c->executeImmediate(QStringLiteral("CREATE SEQUENCE TRANSACTIONS_STARTED"));
            c->executeImmediate(QStringLiteral("CREATE TRIGGER COUNT_TRANSACTIONS ON TRANSACTION START AS "
                                               "DECLARE N BIGINT; BEGIN N = GEN_ID(TRANSACTIONS_STARTED, 1); END"));
        }
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        addItem(*dm, 1);
        addItem(*dm, 2);
        addBatch(*dm, 11, 1, 5, QDate(2030, 1, 1));
        addBatch(*dm, 12, 1, 5, QDate(2031, 1, 1));
        addBatch(*dm, 21, 2, 10, QDate(2030, 6, 1));
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void oneTransactionPerOperation_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    void oneTransactionPerOperation()
    {
        QFETCH(int, index);
        const qint64 before = transactionsStarted();
        QVERIFY2(cases()[index].run(*dm), qPrintable(dm->LastErrorText()));
        // the operation's transaction and the reading one
        QCOMPARE(transactionsStarted() - before, qint64(2));
    }

    // The count sees what MON$NEXT_TRANSACTION would: another connection's transactions too.
    void countIncludesOtherConnections()
    {
        const qint64 before = transactionsStarted();
        auto other = db->connect();
        other->query(QStringLiteral("SELECT 1 FROM RDB$DATABASE")); // prepared in one, run in another
        QCOMPARE(transactionsStarted() - before, qint64(3));
    }

    // The issue's lines take one block of ids, in the order their batches were taken.
    void issueLinesTakeOneBlockInBatchOrder()
    {
        TWuPinChuKuDict d = twoItems();
        QVERIFY(dm->WuPinChuKu_DengJi_1(deskOperator(), d, QStringLiteral("调拨出库"), false, true, TValue(), TValue(),
                                        TValue(), TValue(), TValue(), true));
        const fb::DataSet lines =
            dm->Query(QStringLiteral("SELECT MINGXIJILUSN, RUKU_MINGXIJILUSN FROM G_KC_C2 ORDER BY MINGXIJILUSN"));
        QCOMPARE(lines.rowCount(), 2);
        QCOMPARE(lines.value(1, 0).toLongLong(), lines.value(0, 0).toLongLong() + 1);
        QCOMPARE(lines.value(0, 1).toLongLong(), qint64(11)); // item 1, nearest expiry first
        QCOMPARE(lines.value(1, 1).toLongLong(), qint64(21));
        QCOMPARE(d.firstKey(), lines.value(0, 0).toLongLong());
        // the batch number and the document number come from one block of SEQ_KB01
        const fb::DataSet head = dm->Query(QStringLiteral("SELECT CHUKUPICIHAO, CHUKUDANJUHAO FROM G_KC_C1"));
        QCOMPARE(head.rowCount(), 1);
        QCOMPARE(head.value(0, 1).toLongLong(), head.value(0, 0).toLongLong() + 1);
    }
};

QTEST_GUILESS_MAIN(TestKeys)
#include "tst_dm_keys.moc"
