// Dispensing a bill by scanned trace codes: the batch allocation as a table of cases, and the
// whole dispensing (claim, issue, link, codes) on a fresh embedded database.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_SaoMaFaYao.h"
#include "tests/support/TestDatabase.h"

using namespace chargingtest;
using namespace SaoMaFaYao;

namespace {

// "id:item:remaining,..."
QList<RuKuMingXi> batchesOf(const QString &text)
{
    // The text puts the batch first, but the record takes the item first: "2:10:5" becomes {10, 2,
    // 5}, batch 2 of item 10 with 5 left. An empty text gives an empty list, which the row without
    // any batch relies on.
    QList<RuKuMingXi> out;
    for (const QString &b : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList f = b.split(':');
        out.append({f.at(1).toLongLong(), f.at(0).toLongLong(), f.at(2).toLongLong()});
    }
    return out;
}

// "code:batch:item,..."
QList<ZhuiSuMaKuCun> capturedOf(const QString &text)
{
    // Here text and record share one order: "A:2:10" is code A captured on batch 2 for item 10.
    QList<ZhuiSuMaKuCun> out;
    for (const QString &c : text.split(',', Qt::SkipEmptyParts)) {
        const QStringList f = c.split(':');
        out.append({f.at(0), f.at(1).toLongLong(), f.at(2).toLongLong()});
    }
    return out;
}

// "batch:quantity:code;..." (code empty for units without one)
QString describe(const QList<KouJian> &ds)
{
    // Keeps the order of the deductions, so comparing the text also checks the sequence in which
    // batches were used. A unit without a code ends in a bare colon, as in "2:2:".
    QStringList out;
    for (const KouJian &d : ds)
        out << QStringLiteral("%1:%2:%3").arg(d.RUKU_MINGXIJILUSN).arg(d.SHULIANG).arg(d.ZHUISUMA);
    return out.join(';');
}

QString remainingOf(const QList<RuKuMingXi> &bs)
{
    // Lists emptied batches as well, for example "1:0,2:8", so a batch that vanished from the list
    // or was wrongly touched shows up.
    QStringList out;
    for (const RuKuMingXi &b : bs)
        out << QStringLiteral("%1:%2").arg(b.MINGXIJILUSN).arg(b.SHENGYUSHULIANG);
    return out.join(',');
}

} // namespace

class TestDmDispense : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    TmyUserSecurityData usd;

    // Returns the single number a query yields. It also reads quantities such as SL and KCSL, so
    // the query must give one row.
    qint64 count(const QString &sql) { return intOf(*dm, sql); }

    // Records a code as captured at receipt of the given batch. The used flag SHIFOUSHIYONG is not
    // set here; dispensing is expected to set it.
    void addCode(qint64 id, qint64 batch, qint64 mlsn, const QString &code)
    {
        dm->Execute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (:ID, :B, :M, :Z)",
                    {{"ID", id}, {"B", batch}, {"M", mlsn}, {"Z", code}});
    }
    // A bill charged without issue: item 10 twice (4 and 2), a treatment, item 11 (2); its lines
    // are numbered (djh % 10) * 10 + 1..4.
    void chargeBill(qint64 djh)
    {
        const qint64 l = (djh % 10) * 10;
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(
            billHeader(djh, 11, D("30"), D("30"), ShouFeiText::JinShouFeiBuChuKu),
            {billLine(djh, l + 1, 10, 4, D("2.5")), billLine(djh, l + 2, 20, 1, D("5")),
             billLine(djh, l + 3, 10, 2, D("2.5")), billLine(djh, l + 4, 11, 2, D("3"))},
            -1, -1, -1));
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd = TmyUserSecurityData();
        usd.UserSN = 7;
        // Right 10335 is the one the dispensing asks for; a user without it is refused in
        // refusalsWriteNothing().
        usd.AppendRightItem(10335, {10335, QStringLiteral("收费单扫追溯码发药出库"), true});
        usd.AppendRightItem(10610, {10610, QStringLiteral("划价收费"), true}); // the extra issue's right
        addItem(*dm, 10, QStringLiteral("西药"));
        addItem(*dm, 11, QStringLiteral("成药"));
        // Item 20 is a treatment that needs no stock, so its bill lines must be passed over by the
        // dispensing.
        addItem(*dm, 20, QStringLiteral("诊疗"), 0, QStringLiteral("次"));
    }
    void cleanup()
    {
        dm.reset();
        db.reset();
    }

    void allocation_data()
    {
        // QFETCH must name exactly the type declared here, which is why the rows write qint64(1)
        // and not a plain 1.
        QTest::addColumn<qint64>("sl");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("batches");  // of item 10 unless said
        QTest::addColumn<QString>("captured");
        QTest::addColumn<QString>("deductions"); // empty when the item fails
        QTest::addColumn<QString>("remaining");  // every batch afterwards
        QTest::addColumn<QString>("error");      // part of the failure text

        // A belongs to batch 2, so batch 2 drops from 5 to 4 although batch 1 comes first and has
        // stock.
        QTest::newRow("captured code takes its own batch, not the first")
            << qint64(1) << QStringList{"A"} << "1:10:5,2:10:5" << "A:2:10" << "2:1:A" << "1:5,2:4" << "";
        // The captured list is empty, so A is placed like any uncaptured code: batch 1 holds 0 and
        // is skipped, and batch 2 gives the unit.
        QTest::newRow("code captured on an emptied batch takes the first with stock")
            << qint64(1) << QStringList{"A"} << "1:10:0,2:10:5" << "" << "2:1:A" << "1:0,2:4" << "";
        // X and Y take one unit each from batch 1, 3 down to 1. The three units without a code
        // take its last one and then 2 from batch 2, 10 down to 8.
        QTest::newRow("2 codes and 3 without, over two batches")
            << qint64(5) << QStringList{"X", "Y"} << "1:10:3,2:10:10" << ""
            << "1:1:X;1:1:Y;1:1:;2:2:" << "1:0,2:8" << "";
        // Without codes there is one deduction per batch, 2 + 2 + 1 = 5.
        QTest::newRow("no codes at all") << qint64(5) << QStringList{} << "1:10:2,2:10:2,3:10:5" << ""
                                         << "1:2:;2:2:;3:1:" << "1:0,2:0,3:4" << "";
        // C is placed before U although it was scanned second. Its batch is fixed, so it must get
        // its unit before codes and units that could go anywhere use it up. U then empties batch 1
        // and the uncoded unit empties batch 2.
        QTest::newRow("captured codes first, then the others in order")
            << qint64(3) << QStringList{"U", "C"} << "1:10:1,2:10:1,3:10:5" << "C:3:10"
            << "3:1:C;1:1:U;2:1:" << "1:0,2:0,3:4" << "";
        QTest::newRow("other items' batches are left alone")
            << qint64(2) << QStringList{} << "1:11:9,2:10:2" << "" << "2:2:" << "1:9,2:0" << "";
        // A is recorded on batch 2 of item 11, but item 10 is being issued, so the record is
        // ignored and A comes from batch 1.
        QTest::newRow("a code captured for another item counts as not captured")
            << qint64(1) << QStringList{"A"} << "1:10:5,2:11:5" << "A:2:11" << "1:1:A" << "1:4,2:5" << "";
        // 5 wanted and 2 + 1 in stock leaves 2 short. The batches must come back as 2 and 1, not
        // emptied.
        QTest::newRow("short: the whole quantity stays, nothing taken")
            << qint64(5) << QStringList{} << "1:10:2,2:10:1" << "" << "" << "1:2,2:1" << "库存少 2 < 盒 >";
        QTest::newRow("no batch at all") << qint64(3) << QStringList{} << "" << "" << "" << "" << "库存少 3 < 盒 >";
        // P takes the only unit of batch 1, which leaves Q without a batch; the failure names Q,
        // and the batch still shows 1 afterwards.
        QTest::newRow("a code no batch can take is named")
            << qint64(2) << QStringList{"P", "Q"} << "1:10:1" << "" << "" << "1:1" << "Q";
        QTest::newRow("more codes than the quantity")
            << qint64(1) << QStringList{"P", "Q"} << "1:10:5" << "" << "" << "1:5" << "超过收费数量";
        // Stock and quantity would both allow this, so the repeated code is the sole reason for
        // the refusal.
        QTest::newRow("a code used once") << qint64(2) << QStringList{"P", "P"} << "1:10:5" << "" << "" << "1:5"
                                          << "只能出库一次";
    }
    void allocation()
    {
        QFETCH(qint64, sl);
        QFETCH(QStringList, codes);
        QFETCH(QString, batches);
        QFETCH(QString, captured);
        QFETCH(QString, deductions);
        QFETCH(QString, remaining);
        QFETCH(QString, error);
        PinMu p;
        p.MLSN = 10;
        p.SL = sl;
        p.DW = QStringLiteral("盒");
        for (const QString &c : codes)
            p.codes.append({c, 1});
        // Not const, because FenPei() deducts from this list in place; remainingOf() reads it
        // after the call.
        QList<RuKuMingXi> piCi = batchesOf(batches);
        const FenPeiJieGuo r = FenPei(p, piCi, capturedOf(captured));
        QCOMPARE(r.ok, error.isEmpty());
        QCOMPARE(describe(r.kouJian), deductions);
        QCOMPARE(remainingOf(piCi), remaining);
        // An empty expected text is contained in any string, so for rows that succeed this check
        // says nothing and r.ok decides.
        QVERIFY2(r.cuoWu.contains(error), qPrintable(r.cuoWu));
        // Guards the rule that an item is issued in full or not at all: the deductions add up to
        // the wanted quantity, or to 0 on failure.
        qint64 taken = 0;
        for (const KouJian &k : r.kouJian)
            taken += k.SHULIANG;
        QCOMPARE(taken, r.ok ? sl : 0);
    }

    // Two lines of one item merged; a captured code takes its batch, uncaptured ones and the rest
    // the batches in order; one document linked to the bill; codes carry their bill line.
    void dispensesTheWholeBill()
    {
        // Item 10 needs 4 + 2 = 6 units. A1 is captured on batch 102 and takes 1 there; U1, U2 and
        // the three units without a code use up the 5 of batch 101. Item 11 takes 2 of the 3 in
        // batch 111.
        addBatch(*dm, 101, 10, 5);
        addBatch(*dm, 102, 10, 20);
        addBatch(*dm, 111, 11, 3);
        addCode(901, 102, 10, "A1");
        chargeBill(5001);
        JieGuo r;
        QVERIFY2(ShouFeiDan_SaoMaFaYao(*dm, usd, 5001,
                                       {{11, {"A1", "U1"}, false}, {13, {"U2"}, true}, {14, {}, false}}, r),
                 qPrintable(r.cuoWu));
        QVERIFY(r.CHUKUDANJUHAO > 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), qint64(1));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = 5001 AND BINGRENSN = 11 "
                                      "AND CHUKUDANLEIXING = '前台划价销售' AND CHUKUDANJUHAO = %1")
                           .arg(r.CHUKUDANJUHAO)),
                 qint64(1));
        // The allocation yields separate deductions per code, but the issue has one line per
        // batch, so this reads a single row of 5.
        QCOMPARE(count("SELECT SL FROM G_KC_C2 WHERE RUKU_MINGXIJILUSN = 101"), qint64(5));
        QCOMPARE(count("SELECT SL FROM G_KC_C2 WHERE RUKU_MINGXIJILUSN = 102"), qint64(1));
        QCOMPARE(count("SELECT SL FROM G_KC_C2 WHERE RUKU_MINGXIJILUSN = 111"), qint64(2));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C2 WHERE SJ = 2.5 AND MLSN = 10"), qint64(2));
        // 25 units were received in two batches and 6 issued, which leaves 19.
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), qint64(19));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 5001 AND YAOPINCAILIAOCHUKU = '同步出库'"),
                 qint64(1));
        // codes: against the issue line of their batch and the bill line they were scanned into
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C3"), qint64(3));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C3 C JOIN G_KC_C2 L ON L.MINGXIJILUSN = C.CHUKU_MINGXIJILUSN "
                       "WHERE C.ZHUISUMA = 'A1' AND L.RUKU_MINGXIJILUSN = 102 AND C.SHOUFEI_DANJUHAO = 5001 "
                       "AND C.SHOUFEI_MINGXIJILUSN = 11 AND NOT C.SHIFOUCHAILING"),
                 qint64(1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C3 C JOIN G_KC_C2 L ON L.MINGXIJILUSN = C.CHUKU_MINGXIJILUSN "
                       "WHERE C.ZHUISUMA = 'U2' AND L.RUKU_MINGXIJILUSN = 101 AND C.SHOUFEI_MINGXIJILUSN = 13 "
                       "AND C.SHIFOUCHAILING"),
                 qint64(1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_R3 WHERE ZHUISUMA = 'A1' AND SHIFOUSHIYONG"), qint64(1));
        verifyStock(*dm);

        // the bill is taken: a second dispensing and an extra issue change nothing
        JieGuo again;
        // The empty scan list does not matter here, because the bill is already marked as issued
        // and that is the reason reported.
        QVERIFY(!ShouFeiDan_SaoMaFaYao(*dm, usd, 5001, {}, again));
        QCOMPARE(again.shiBai, ShiBai::YiChuKu);
        QCOMPARE(again.cuoWu, YiChuKuWenBen);
        QString msg;
        QVERIFY(!dm->ShouFeiDan_BuChongChuKu(usd, 5001, msg));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), qint64(1));
        QCOMPARE(count("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), qint64(19));
    }

    // A shortage, a code scanned twice or a bill without stock lines writes nothing, and the
    // bill still waits for its issue.
    void refusalsWriteNothing_data()
    {
        // Also selects the setup of the row. A negative number is no bill: it stands for bill 5001
        // dispensed by a user without the right.
        QTest::addColumn<qint64>("bill");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("short of item 11") << qint64(5001) << int(ShiBai::KuCunBuZu)
                                          << "收费项目 品目11 单位:盒 规格10mg 库存不足!库存少 1 < 盒 >";
        QTest::newRow("one code on two lines") << qint64(5002) << int(ShiBai::KuCunBuZu) << "只能出库一次";
        QTest::newRow("treatments only") << qint64(5003) << int(ShiBai::ShouFeiDan) << "不需要扫追溯码出库";
        QTest::newRow("no such bill") << qint64(5999) << int(ShiBai::ShouFeiDan) << BuCunZaiWenBen;
        QTest::newRow("without the right") << qint64(-10335) << int(ShiBai::ShouFeiDan)
                                           << TmyUserSecurityData().NoPermitWarning(10335);
    }
    void refusalsWriteNothing()
    {
        QFETCH(qint64, bill);
        QFETCH(int, kind);
        QFETCH(QString, text);
        addBatch(*dm, 101, 10, 50);
        addBatch(*dm, 111, 11, 1);
        chargeBill(5001);
        chargeBill(5002);
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(5003, 11, D("5"), D("5"), ShouFeiText::JinShouFeiBuChuKu),
                                             {billLine(5003, 31, 20, 1, D("5"))}, -1, -1, -1));
        dm->Execute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 10 WHERE MINGXIJILUSN = 111"); // bill 5002 has enough
        if (bill == 5001)
            dm->Execute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 1 WHERE MINGXIJILUSN = 111");
        JieGuo r;
        QList<HangSaoMa> hangs{{11, {"S1"}, false}};
        if (bill == 5002)
            hangs = {{21, {"S1"}, false}, {24, {"S1"}, false}};
        else if (bill == 5003)
            hangs.clear();
        TmyUserSecurityData who = usd;
        // The stock step above saw the negative number and left batch 111 at 10, so bill 5001
        // could be issued here and the missing right is what refuses it.
        if (bill < 0) {
            who = TmyUserSecurityData();
            who.UserSN = 7;
            bill = 5001;
        }
        QVERIFY(!ShouFeiDan_SaoMaFaYao(*dm, who, bill, hangs, r));
        QCOMPARE(int(r.shiBai), kind);
        QVERIFY2(r.cuoWu.contains(text), qPrintable(r.cuoWu));
        // The feedback is keyed by the item, 11, while the bill line that ran short is 14. The row
        // without the right never gets as far as the stock and is left out.
        if (bill == 5001 && who.HasRight(10335))
            QCOMPARE(r.kuCunFanKui.value(11), QStringLiteral("库存少 1 < 盒 >"));
        // The checks cover each thing a dispensing writes: document, codes, batch stock and the
        // mark on the bill. With the mark absent the bill can still be issued later.
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), qint64(0));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C3"), qint64(0));
        QCOMPARE(count("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 101"), qint64(50));
        QCOMPARE(count("SELECT COUNT(*) FROM G_AE23_A1 WHERE YAOPINCAILIAOCHUKU = '同步出库'"), qint64(0));
    }

    // An extra issue of the bill first: the dispensing finds the bill taken and adds nothing.
    void extraIssueFirstThenDispensingRefused()
    {
        addBatch(*dm, 101, 10, 50);
        addBatch(*dm, 111, 11, 5);
        chargeBill(5001);
        QString msg;
        QVERIFY2(dm->ShouFeiDan_BuChongChuKu(usd, 5001, msg), qPrintable(msg));
        JieGuo r;
        QVERIFY(!ShouFeiDan_SaoMaFaYao(*dm, usd, 5001, {{11, {"A"}, false}}, r));
        QCOMPARE(r.cuoWu, YiChuKuWenBen);
        // The one document is the extra issue's. It records no codes, and the refused scan of A
        // must not add any.
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C1"), qint64(1));
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_C3"), qint64(0));
    }
};

QTEST_GUILESS_MAIN(TestDmDispense)
#include "tst_dm_dispense.moc"
