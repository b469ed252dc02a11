// A database that fails under an operation: every business operation returns its failure
// value with the database's reason in LastErrorText(), never an exception, and writes nothing.
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "data/UMainDataModule_Records_Clinical.h"
#include "data/UMainDataModule_Records_Registers.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "data/UMainDataModule_Records_Templates.h"
#include "tests/data/tst_dm_stock_fixture.h"
#include "tests/support/TestDatabase.h"

#include "tests/support/SignedIn.h"

#include <QtTest>
#include <functional>

using namespace stocktest;

namespace {

// One operation called with plausible arguments; true when it returned its failure value.
struct Case {
    // Tags the data row, so a failing run names the operation and not just an index.
    const char *name;
    // Turns each operation's own failure value (false, -1, or a text other than OK) into one
    // boolean, so both tests can treat the cases alike. The module comes in by reference because
    // init() builds a new one for every data row.
    std::function<bool(TMyDataModule &)> failed;
};

TmyUserSecurityData operatorOne() { return signedInAs(1); }

// The key is 1, the number of the item that init() adds. The named-batches case builds its own
// dictionary because its request is keyed by batch 11 instead.
TWuPinChuKuDict oneRequest()
{
    TWuPinChuKuDict d;
    d.insert(1, request(1, 2));
    return d;
}

// Record number 7001 differs from batch 11 seeded by init(), so the receipt brings a new batch row
// and does not clash with the existing one.
_PinMuRuKuMingXiRec receiptLine()
{
    _PinMuRuKuMingXiRec r;
    r.MINGXIJILUSN = 7001;
    r.MLSN = 1;
    r.MC = QStringLiteral("物品1");
    // Nothing has been issued from a new batch yet, so the remaining quantity starts equal to the
    // received quantity, 5 in both fields.
    r.RUKUSHULIANG = r.SHENGYUSHULIANG = 5;
    // Equal before and now, so this price stays as it was; the SJ pair below is the one that
    // differs, 2.5 against 2.8.
    r.JJ_before = r.JJ_now = Decimal::of("1.5");
    r.SJ_before = Decimal::of("2.5");
    r.SJ_now = Decimal::of("2.8"); // a price change goes with the receipt
    return r;
}

// The charge case passes this head with an empty line list. Bill 8001 is also the one that the
// revocation, extra issue and repayment cases name, and init() does not create it, so those cases
// must report the database's reason rather than a complaint about the bill.
_TShouFeiDanJuTempRec billHead()
{
    _TShouFeiDanJuTempRec h;
    h.SHOUFEIDANJUHAO = 8001;
    h.SHOUFEIDANPICIHAO = 8001;
    h.SHOUFEIYUANSN = 1;
    h.BINGRENSN = 1;
    h.XM = QStringLiteral("张三");
    h.XJ_A1K1 = h.XJ_A1K2 = h.XJ_A1K3 = h.XJ_A2K1 = h.XJ_A2K2 = h.XJ_A2K3 = Decimal::of("1.00");
    return h;
}

const std::vector<Case> &cases()
{
    // Built once and shared by both tests. Position matters: databaseReasonOfAFailedWrite_data()
    // picks entries by index, 0 for the automatic issue, 4 for the receipt and 10 for the income
    // entry. A case inserted above one of these shifts it, and the trigger would then sit on a
    // table the chosen operation may not write, so append new cases at the end or adjust the
    // indexes.
    static const std::vector<Case> all = {
        {"stock issue, automatic",
         [](TMyDataModule &dm) {
             TWuPinChuKuDict d = oneRequest();
             return !dm.WuPinChuKu_DengJi_1(operatorOne(), d, QStringLiteral("前台划价销售"), false, true, TValue(),
                                            TValue(), TValue(), TValue(), TValue(), true);
         }},
        {"stock issue, named batches",
         [](TMyDataModule &dm) {
             // Keyed by batch 11, which init() adds for item 1, and not by the item as in
             // oneRequest().
             TWuPinChuKuDict d;
             d.insert(11, request(1, 2));
             return !dm.WuPinChuKu_DengJi_2(operatorOne(), d, QStringLiteral("调拨出库"), TValue(), TValue(), TValue(),
                                            TValue(), TValue(), false);
         }},
        {"shortage check",
         [](TMyDataModule &dm) {
             TWuPinChuKuDict d = oneRequest();
             // This operation answers with a text. Anything but OK counts as failure here, a
             // genuine shortage report included, so it takes the LastErrorText() check in the test
             // to tell a database failure apart.
             return dm.WuPinChuKu_KuCunBuZuJianShi(operatorOne(), d) != QStringLiteral("OK");
         }},
        {"issue revocation",
         [](TMyDataModule &dm) { return !dm.WuPinChuKu_CheXiao(operatorOne(), 5001, QStringLiteral("x")); }},
        {"receipt",
         [](TMyDataModule &dm) {
             return !dm.WuPinRuKu_DengJi(operatorOne(), 6001, 1, QStringLiteral("采购入库"),
                                         QDateTime(QDate(2025, 3, 1), QTime(9, 0)), {receiptLine()});
         }},
        {"charge bill",
         [](TMyDataModule &dm) { return !dm.ShouFeiDan_XieShouFeiDan(billHead(), {}, -1, -1, -1); }},
        {"charge bill revocation",
         [](TMyDataModule &dm) {
             return !dm.ShouFeiDan_CheXiaoShouFeiDan(operatorOne(), 8001, QStringLiteral("x"), true);
         }},
        {"extra issue of a bill",
         [](TMyDataModule &dm) {
             QString msg;
             return !dm.ShouFeiDan_BuChongChuKu(operatorOne(), 8001, msg);
         }},
        {"arrears repayment",
         [](TMyDataModule &dm) {
             return !dm.ShouFeiDan_GeRenQianFeiHuiKuan(operatorOne(), 1, 8001, Decimal::of("10"), Decimal::of("5"),
                                                       QStringLiteral("现金"));
         }},
        {"prepayment deduction",
         [](TMyDataModule &dm) {
             return dm.YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 1, Decimal::of("5"), QStringLiteral("前台收费抵扣"), QString(),
                                                  false) == -1;
         }},
        {"income journal entry",
         [](TMyDataModule &dm) {
             // Entry 10 of the table, used by the journal row of databaseReasonOfAFailedWrite(). A
             // null date is passed, and -1 is the failure value.
             return dm.CaiWuShouZhi_ShouRuDengZhang(operatorOne(), Decimal::of("5"), QDateTime(),
                                                    QStringLiteral("房租"), QString()) == -1;
         }},
        {"expense journal entry",
         [](TMyDataModule &dm) {
             return dm.CaiWuShouZhi_ZhiChuDengZhang(operatorOne(), Decimal::of("5"), QDateTime(),
                                                    QStringLiteral("房租"), QString()) == -1;
         }},
        {"catalogue sub-category",
         [](TMyDataModule &dm) {
             return dm.SanDaMuluXiaoLeiBie_ZengJia(operatorOne(), QStringLiteral("抗生素"), false) == -1;
         }},
        {"catalogue barcode",
         [](TMyDataModule &dm) {
             return !dm.SanDaMulu_TiaoXingMaZengJiaHuoXiuGai(operatorOne(), 1, 1, QStringLiteral("6901"));
         }},
        {"special price lookup",
         [](TMyDataModule &dm) { return dm.SanDaMulu_TeJiaHuoQuJinE(1) == Decimal::fromInt(-1); }},
        {"new patient",
         [](TMyDataModule &dm) {
             // aac001 stays unset for a new patient; the change case below sets it to 1 to say
             // which patient is meant.
             TPatientData pd;
             pd.aac003 = TValue(QStringLiteral("李四"));
             pd.xb = TValue(QStringLiteral("女"));
             return dm.RenYuan_ZengJiaDangAn(pd, operatorOne(), Right::Registration) == -1;
         }},
        {"patient change",
         [](TMyDataModule &dm) {
             TPatientData pd;
             pd.aac001 = TValue(qint64(1));
             pd.aac003 = TValue(QStringLiteral("李四"));
             return !dm.RenYuan_XiuGaiDangAn(pd, operatorOne(), Right::Registration);
         }},
        {"member points", [](TMyDataModule &dm) { return !dm.HuiYuan_ShuaXinJiFen(1); }},
        {"attachment",
         [](TMyDataModule &dm) {
             return dm.FuJianTuPian_ZengJia(operatorOne(), 1, QByteArray("x"), QStringLiteral("病历"),
                                            QStringLiteral("a.jpg"), QString()) == -1;
         }},
        {"health measurement deletion",
         [](TMyDataModule &dm) { return !dm.JianKangJianCe_ShanChu(operatorOne(), 1); }},
        {"new operator",
         [](TMyDataModule &dm) {
             // A default TValue fills every argument after the name, so the name is the one value
             // this call supplies besides the operator.
             const TValue e;
             return dm.CaoZuoYuan_ZengJia(operatorOne(), TValue(QStringLiteral("王五")), e, e, e, e, e, e, e, e, e,
                                          e, e, e, e, e, e, e, e, e, e, e, e) == -1;
         }},
        {"new department",
         [](TMyDataModule &dm) {
             return dm.KeShiBuMen_ZengJia(operatorOne(), QStringLiteral("内科"), QStringLiteral("临床"), false,
                                          QString()) == -1;
         }},
        {"follow-up booking",
         [](TMyDataModule &dm) {
             return dm.MenZhenSuiFang_YuYueDengJi(operatorOne(), 1, 1, QDate(2026, 1, 1), QStringLiteral("电话"),
                                                  QString(), QString()) == -1;
         }},
        {"medical certificate",
         [](TMyDataModule &dm) { return dm.YiXueWenShu_ZengJia(operatorOne(), _YiXueWenShuRec()) == -1; }},
        {"TV picture",
         [](TMyDataModule &dm) {
             return dm.TVZhanShiPingGuiZe_ShangChuanZhanShiTuPian(operatorOne(), QByteArray("x")) == -1;
         }},
        {"TV text",
         [](TMyDataModule &dm) {
             return dm.TVZhanShiPingGuiZe_ShangChuanZhanShiWenZi(operatorOne(), QStringLiteral("欢迎")) == -1;
         }},
        {"proven recipe",
         [](TMyDataModule &dm) {
             return dm.YanFangChangYongYiZhu_YanFang_ZengJia(operatorOne(), QStringLiteral("内科"), QString(), QString(),
                                                             QStringLiteral("桂枝汤"), QString(), QString(),
                                                             QString()) == -1;
         }},
        {"common order item",
         [](TMyDataModule &dm) {
             return dm.YanFangChangYongYiZhu_ZengJiaChangYongYiZhu(operatorOne(), QStringLiteral("口服"),
                                                                   QStringLiteral("西药"), QString(), QString(),
                                                                   QString(), QStringLiteral("物品1"), QString(),
                                                                   QString(), 1, 1) == -1;
         }},
        {"favourite order",
         [](TMyDataModule &dm) {
             return dm.YanFangChangYongYiZhu_ZhengDanYiZhu_ZengJia(operatorOne(), 1, QStringLiteral("感冒"), QString(),
                                                                   QString(), QString(), QString()) == -1;
         }},
        {"outpatient log",
         [](TMyDataModule &dm) {
             _MenZhenRiZhiRec r;
             r.MENZHENJILUSN = 1;
             r.SHUXIEZHESN = 1;
             r.BINGRENSN = 1;
             return !dm.MenZhenRiZhi_ZengJiaHuoFuGai(operatorOne(), r);
         }},
        {"outpatient log clone", [](TMyDataModule &dm) { return dm.MenZhenRiZhi_KeLong(operatorOne(), 1) == -1; }},
        {"order",
         [](TMyDataModule &dm) {
             return !dm.MenZhenYiZhu_ZengJiaHuoFuGai(operatorOne(), 1, 1, 1, QDateTime(), QString(), QString(),
                                                     QString(), QString(), false, {});
         }},
        {"ticket acceptance", [](TMyDataModule &dm) { return !dm.GuaHaoDan_QueRenJieZhen(1, operatorOne()); }},
        {"print template",
         [](TMyDataModule &dm) {
             return dm.DaYinMuBan_ZengJia(operatorOne(), QStringLiteral("处方"), QStringLiteral("处方"), QString(),
                                          QByteArray("x"), false, false) == -1;
         }},
        {"grid export layout",
         [](TMyDataModule &dm) {
             return dm.BiaoGeDaoChuGeShi_BaoCun(operatorOne(), QStringLiteral("默认"), QStringLiteral("TMainFrm"),
                                                QStringLiteral("Grid1"), {_BiaoGeDaoChuGeShiRec()}) == -1;
         }},
        {"personal note",
         [](TMyDataModule &dm) {
             return dm.GeRenBiJi_ZengJia(operatorOne(), QStringLiteral("备忘"), QStringLiteral("内容")) == -1;
         }},
    };
    return all;
}

} // namespace

// Qt Test runs init() and cleanup() around every data row, so each operation meets its own fresh
// database and module. That lets one row disconnect the module or install a trigger without
// affecting the next.
class TestDbErrors : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Declared after db, so it is destroyed before the database it is connected to, the same order
    // cleanup() follows.
    std::unique_ptr<TMyDataModule> dm;

    // Counts over a connection of its own, not through dm, so it sees what was committed and does
    // not depend on the state the failed operation left in the module. The table name is pasted
    // into the SQL, so pass table names from the code.
    qint64 rows(const char *table)
    {
        auto c = db->connect();
        return c->query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).value(0, 0).toLongLong();
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        // Item 1 needs stock, otherwise the automatic issue would stop at a shortage and never
        // reach the insert that the trigger on G_KC_C2 has to refuse.
        addItem(*dm, 1);
        addBatch(*dm, 11, 1, 10, QDate(2030, 1, 1));
    }
    void cleanup()
    {
        // The module goes first, because its connection still refers to the database that db owns.
        dm.reset();
        db.reset();
    }

    // The connection is gone (a stopped server, a dropped network): the key draws and checks
    // that used to run before the operation's transaction must fail inside it.
    void failureValueWhenTheConnectionIsGone_data()
    {
        QTest::addColumn<int>("index");
        // Each row carries an index into cases(), which keeps the data column a plain int; the
        // test looks the operation up again by that index.
        for (int i = 0; i < int(cases().size()); ++i)
            QTest::newRow(cases()[i].name) << i;
    }
    void failureValueWhenTheConnectionIsGone()
    {
        QFETCH(int, index);
        // Done after init() has seeded the data, so the lost connection is the one thing that
        // differs from a working setup.
        dm->Disconnect();
        bool failed = false;
        // An exception that reaches the caller breaks the contract even if the operation did fail,
        // so it is caught and reported with its text under the row's name.
        try {
            failed = cases()[index].failed(*dm);
        } catch (const std::exception &e) {
            QFAIL(qPrintable(QStringLiteral("raised: ") + QString::fromUtf8(e.what())));
        }
        QVERIFY(failed);
        // The failure value alone could come from an ordinary refusal, such as an unknown bill.
        // The text proves that the operation failed because of the connection.
        QVERIFY2(dm->LastErrorText().contains(QStringLiteral("数据库未连接")), qPrintable(dm->LastErrorText()));
    }

    // A write refused by the database halfway (a full disk, a broken constraint): the failure
    // value, the database's own message as the reason, and nothing of the operation kept.
    void databaseReasonOfAFailedWrite_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("index");
        // Each row pairs a table with the index of the case that inserts into it: 0 is the
        // automatic stock issue, 4 the receipt, 10 the income journal entry.
        QTest::newRow("issue line") << "G_KC_C2" << 0;
        QTest::newRow("receipt batch") << "G_KC_R2" << 4;
        QTest::newRow("journal entry") << "G_AE30" << 10;
    }
    void databaseReasonOfAFailedWrite()
    {
        QFETCH(QString, table);
        QFETCH(int, index);
        {
            // A separate connection installs the fault, and the block ends before the operation
            // under test runs.
            auto c = db->connect();
            // The exception has to exist before the trigger that names it can be created.
            c->executeImmediate(QStringLiteral("CREATE EXCEPTION EX_TEST_DISK '磁盘空间不足'"));
            // Fires for each row inserted into the one table and leaves updates and deletes alone,
            // so whatever the operation wrote before that insert has to be rolled back.
            c->executeImmediate(
                QStringLiteral("CREATE TRIGGER T_TEST_FULL FOR %1 BEFORE INSERT AS BEGIN EXCEPTION EX_TEST_DISK; END")
                    .arg(table));
        }
        // Taken as a baseline instead of assuming zero, because init() has already added a batch.
        // They are read after the trigger is in place and before the operation starts.
        const qint64 issued = rows("G_KC_C1"), received = rows("G_KC_R2"), journal = rows("G_AE30");
        QVERIFY(cases()[index].failed(*dm));
        QVERIFY2(dm->LastErrorText().contains(QStringLiteral("磁盘空间不足")), qPrintable(dm->LastErrorText()));
        // The issue row blocks the line table G_KC_C2, yet the document table G_KC_C1 is counted:
        // a document without its lines must not survive either. All three counts are compared in
        // every row, whichever table was blocked.
        QCOMPARE(rows("G_KC_C1"), issued);
        QCOMPARE(rows("G_KC_R2"), received);
        QCOMPARE(rows("G_AE30"), journal);

        // the next operation that succeeds clears the reason
        QVERIFY(dm->CaiWuShouZhi_ZhiChuDengZhang(operatorOne(), Decimal::of("1"), QDateTime(), QStringLiteral("x"),
                                                 QString()) > 0);
        // The trigger is still in place at this point, so the follow-up must be an operation that
        // does not insert into the blocked table. The expense entry meets that in all three rows,
        // while the income entry would be refused again in the journal row.
        QCOMPARE(dm->LastErrorText(), QString());
    }
};

// Supplies main() with a core application and no GUI. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDbErrors)
#include "tst_dm_dberrors.moc"
