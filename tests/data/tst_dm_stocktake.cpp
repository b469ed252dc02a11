// Stock-take: the save planner as a table; the save on a fresh embedded database (gains received
// on the stock-take supplier, losses issued from the counted batch, trace codes replaced, an
// issue made after the count accounted for, refusals writing nothing); the cancellation of a
// line restoring the stock exactly, and its refusals (issued gain batch, day limit, right).
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_KuCunPanDian.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/TestDatabase.h"
#include "tst_dm_stock_fixture.h"

#include <QtTest>

using namespace stocktest;
using namespace kucunpandian;

namespace {
// The checks on the saved header look for this operator as CAOZUOYUANSN = 7, so the two must
// change together.
constexpr qint64 kUser = 7;

// Skipping empty parts makes "" an empty list instead of a list with one empty code, which lets a
// blank table cell mean "no codes".
QStringList list(const QString &csv) { return csv.split(QLatin1Char(','), Qt::SkipEmptyParts); }
QString enc(const QString &csv)
{
    // An empty list is passed on as an empty string and not as the encoding of an empty array.
    return list(csv).isEmpty() ? QString() : TzqkFunPack_Text::_StrArrToBase64Str(list(csv));
}

// Builds one counted line as it would be handed to the save. book is the quantity when the list
// was generated and count is what was found; before and after are the trace codes at those two
// moments.
_KuCunPanDianMingXiRec line(qint64 id, qint64 batch, qint64 mlsn, qint64 book, qint64 count,
                            const QString &before = {}, const QString &after = {})
{
    _KuCunPanDianMingXiRec h;
    h.MINGXIJILUSN = id;
    h.MLSN = mlsn;
    h.MC = QStringLiteral("物品%1").arg(mlsn);
    h.GG = QStringLiteral("10片");
    h.DW = QStringLiteral("盒");
    h.LB_3MDLB = QStringLiteral("西药");
    // The same purchase price that addBatch stores. The save test looks for 1.2345 both on the
    // batch booked for a gain and on the issue line booked for a loss.
    h.DJ_JJ = Decimal::of("1.2345");
    h.DJ_SJ = Decimal::of("2.5");
    h.SL_ZHANGMIAN = book;
    h.SL_SHIJI = count;
    // Derived from the two quantities, so a line cannot claim a type that contradicts its figures.
    h.YINGKUILEIXING = YingKuiLeiXing(book, count);
    h.RUKU_MINGXIJILUSN = batch;
    h.RUKU_GONGHUOSHANGSN = 1;
    // The lot number contains the batch number, for example PH11 for batch 11, so a batch booked
    // for a gain can be traced to the batch that was counted.
    h.CHANPINPIHAO = QStringLiteral("PH%1").arg(batch);
    h.SHENGCHANRIQI = QDate(2025, 1, 1);
    h.YOUXIAORIQI = QDate(2027, 12, 31);
    h.ZHUISUMA_BASE64_Before = enc(before);
    h.ZHUISUMA_BASE64_After = enc(after);
    return h;
}
} // namespace

// Each test runs on a fresh embedded database with the stock rows it adds itself. The tests call
// the stock-take functions through dm with the operator record usd, then read the tables back
// through the small query helpers here.
class TestDmStocktake : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    // Destroyed before db because it is declared after it, so the connection does not outlive the
    // database object.
    std::unique_ptr<TMyDataModule> dm;
    // Tests may change rights and limits in this record, and init builds it anew for the next one.
    TmyUserSecurityData usd;

    qint64 n(const QString &sql, const fb::Params &p = {}) { return count(*dm, sql, p); }
    // Lists just the codes of a batch that have not been issued. The sorting lets the result be
    // compared with a fixed list whatever order the rows were inserted in.
    QStringList codesOf(qint64 batch)
    {
        const fb::DataSet ds = dm->Query(QStringLiteral("SELECT ZHUISUMA FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = :B AND "
                                                        "NOT SHIFOUSHIYONG ORDER BY ZHUISUMA"),
                                         {{"B", batch}});
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, 0).toString();
        return out;
    }
    void addCodes(qint64 batch, qint64 mlsn, const QString &csv)
    {
        // Writes the rows directly instead of through the module's code registration, so the
        // starting codes do not depend on that logic. An empty csv adds nothing.
        for (const QString &c : list(csv))
            dm->Execute(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, "
                                       "SHIFOUSHIYONG) VALUES (NEXT VALUE FOR SEQ_KB02, :B, :M, :Z, FALSE)"),
                        {{"B", batch}, {"M", mlsn}, {"Z", c}});
    }
    // The stock as the books hold it: every batch's remainder, every item's count.
    QString snapshot()
    {
        // Both queries are ordered, so equal stock gives equal text. The rows of threeBatches
        // contribute "11:10 21:5 31:8 " and "M1001:10 M1002:5 M1003:8 ". A batch that was added
        // and not removed appears as an extra entry, so comparing two snapshots also catches
        // leftovers whose quantity is 0.
        QString out;
        const fb::DataSet b = dm->Query(QStringLiteral("SELECT MINGXIJILUSN, SHENGYUSHULIANG FROM G_KC_R2 ORDER BY 1"));
        for (int r = 0; r < b.rowCount(); ++r)
            out += QStringLiteral("%1:%2 ").arg(b.value(r, 0).toLongLong()).arg(b.value(r, 1).toLongLong());
        const fb::DataSet i = dm->Query(QStringLiteral("SELECT MLSN, KCSL FROM G_3MMX ORDER BY 1"));
        for (int r = 0; r < i.rowCount(); ++r)
            out += QStringLiteral("M%1:%2 ").arg(i.value(r, 0).toLongLong()).arg(i.value(r, 1).toLongLong());
        return out;
    }
    void verifyInvariant()
    {
        const QString v = stockInvariantViolations(*dm);
        QVERIFY2(v.isEmpty(), qPrintable(v));
    }
    // Makes a counter sale from one named batch and returns the number of its document, or -1 when
    // the module refuses it. Callers check for a result above 0.
    qint64 issue(qint64 batch, qint64 mlsn, qint64 qty)
    {
        TWuPinChuKuDict d;
        _TWuPinChuKuTempRec r = request(mlsn, qty);
        r.RUKU_MINGXIJILUSN = batch;
        d.insert(batch, r);
        const TValue none;
        if (!dm->WuPinChuKu_DengJi_2(usd, d, QStringLiteral("前台划价销售"), none, none, none, none, none, true))
            return -1;
        return d.first().FH_ChuKuDanJuHao;
    }
    // Three items: 1001 batch 11 (10, codes A B), 1002 batch 21 (5), 1003 batch 31 (8, code Z).
    void threeBatches()
    {
        // Items go first, because addBatch raises the stock count of an item that must already be
        // there.
        for (qint64 m : {1001, 1002, 1003})
            addItem(*dm, m);
        addBatch(*dm, 11, 1001, 10);
        addBatch(*dm, 21, 1002, 5);
        addBatch(*dm, 31, 1003, 8);
        addCodes(11, 1001, "A,B");
        addCodes(31, 1003, "Z");
    }
    QList<_KuCunPanDianMingXiRec> gainLossEqual()
    {
        return {line(101, 11, 1001, 10, 12, "A,B", "A,B,C,D,E"), line(102, 21, 1002, 5, 2),
                line(103, 31, 1003, 8, 8, "Z", "")};
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        usd = signedInAs(kUser);
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        // With a limit of 1 a stock-take can be cancelled on the day it was saved, which the
        // cancellation tests rely on unless they set another limit.
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOPANDIAN = 1;
    }
    void cleanup()
    {
        // The data module goes first so that its connection is gone before the database object is.
        dm.reset();
        db.reset();
    }

    // The type follows from count compared with book: above is a gain, below a loss. The two rows
    // with a book figure of 0 show that an empty batch gets no special treatment.
    void classification_data()
    {
        QTest::addColumn<qint64>("book");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("type");
        QTest::newRow("equal") << qint64(10) << qint64(10) << "相符";
        QTest::newRow("more counted") << qint64(10) << qint64(11) << "盘盈";
        QTest::newRow("less counted") << qint64(10) << qint64(9) << "盘亏";
        QTest::newRow("none left, none counted") << qint64(0) << qint64(0) << "相符";
        QTest::newRow("all gone") << qint64(7) << qint64(0) << "盘亏";
        QTest::newRow("found on an empty batch") << qint64(0) << qint64(3) << "盘盈";
    }
    void classification()
    {
        QFETCH(qint64, book);
        QFETCH(qint64, count);
        QFETCH(QString, type);
        QCOMPARE(YingKuiLeiXing(book, count), type);
    }

    // The save planner: what is booked, against which book figure, and where the codes go.
    void planner_data()
    {
        // book is the figure at generation and count the quantity found. current is what the batch
        // holds at the moment of saving, with -1 standing for a batch that is gone.
        QTest::addColumn<qint64>("book");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("current");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("refusal"); // a piece of the refusal, empty when planned
        QTest::addColumn<QString>("type");
        // qty is the amount to book, without a sign because type gives the direction. storedBook
        // is the book figure to save with the line, which can differ from the generated one.
        QTest::addColumn<qint64>("qty");
        QTest::addColumn<qint64>("storedBook");
        // newBatchCodes go onto the batch that a gain creates. batchCodes become the full list of
        // the counted batch, but just when replace is true; with replace false that batch keeps
        // its codes and the column stays empty.
        QTest::addColumn<QString>("newBatchCodes");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<QString>("batchCodes");
        QTest::newRow("equal, codes unchanged")
            << qint64(10) << qint64(10) << qint64(10) << "A,B" << "A,B" << "" << "相符" << qint64(0) << qint64(10) << ""
            << false << "";
        // 3 of the 10 units were sold after the count. As the count agreed with the book at that
        // time, the sale is no loss: nothing is booked, and the line is saved with 7 instead of
        // 10.
        QTest::newRow("equal, issued at the counter since: nothing booked, book as it is now")
            << qint64(10) << qint64(10) << qint64(7) << "" << "" << "" << "相符" << qint64(0) << qint64(7) << ""
            << false << "";
        QTest::newRow("gain") << qint64(10) << qint64(12) << qint64(10) << "" << "" << "" << "盘盈" << qint64(2)
                              << qint64(10) << "" << false << "";
        QTest::newRow("loss") << qint64(10) << qint64(7) << qint64(10) << "" << "" << "" << "盘亏" << qint64(3)
                              << qint64(10) << "" << false << "";
        QTest::newRow("whole batch lost") << qint64(5) << qint64(0) << qint64(5) << "" << "" << "" << "盘亏"
                                          << qint64(5) << qint64(5) << "" << false << "";
        // For a gain or a loss a moved book figure is refused, since the difference was worked out
        // against the old one. The columns after refusal are fillers here, because the test stops
        // once it has checked the message.
        QTest::newRow("gain, book moved since the count")
            << qint64(10) << qint64(12) << qint64(8) << "" << "" << "由 10 变为 8" << "" << qint64(0) << qint64(0)
            << "" << false << "";
        QTest::newRow("loss, book moved since the count")
            << qint64(10) << qint64(7) << qint64(9) << "" << "" << "物品1001" << "" << qint64(0) << qint64(0) << ""
            << false << "";
        QTest::newRow("batch gone") << qint64(10) << qint64(10) << qint64(-1) << "" << "" << "已不存在" << ""
                                    << qint64(0) << qint64(0) << "" << false << "";
        // A and B were held before, so C, D and E are new. The gain of 2 can carry two codes, so C
        // and D go to the new batch, and E stays with the counted batch, whose list becomes A, B,
        // E.
        QTest::newRow("gain codes: 3 new on a gain of 2")
            << qint64(10) << qint64(12) << qint64(10) << "A,B" << "A,B,C,D,E" << "" << "盘盈" << qint64(2)
            << qint64(10) << "C,D" << true << "A,B,E";
        // Two new codes on a gain of 5: both go to the new batch and three units stay without a
        // code. Nothing is left over for the counted batch, so its list is not rewritten.
        QTest::newRow("gain codes: all new ones fit, the counted batch is left alone")
            << qint64(0) << qint64(5) << qint64(0) << "" << "X,Y" << "" << "盘盈" << qint64(5) << qint64(0) << "X,Y"
            << false << "";
        // The quantity rose, yet code B was not found again. The new batch gets no code, and the
        // list of the counted batch shrinks to A.
        QTest::newRow("gain codes: fewer counted than held")
            << qint64(10) << qint64(11) << qint64(10) << "A,B" << "A" << "" << "盘盈" << qint64(1) << qint64(10) << ""
            << true << "A";
        QTest::newRow("gain codes: list emptied")
            << qint64(10) << qint64(11) << qint64(10) << "A,B" << "" << "" << "盘盈" << qint64(1) << qint64(10) << ""
            << true << "";
        // A loss creates no batch, so the counted list simply replaces the old one and B drops
        // out.
        QTest::newRow("loss codes replaced by the counted list")
            << qint64(10) << qint64(8) << qint64(10) << "A,B,C" << "A,C" << "" << "盘亏" << qint64(2) << qint64(10)
            << "" << true << "A,C";
        QTest::newRow("equal, list emptied: every code not issued goes")
            << qint64(4) << qint64(4) << qint64(4) << "A" << "" << "" << "相符" << qint64(0) << qint64(4) << "" << true
            << "";
    }
    void planner()
    {
        QFETCH(qint64, book);
        QFETCH(qint64, count);
        QFETCH(qint64, current);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, refusal);
        QFETCH(QString, type);
        QFETCH(qint64, qty);
        QFETCH(qint64, storedBook);
        QFETCH(QString, newBatchCodes);
        QFETCH(bool, replace);
        QFETCH(QString, batchCodes);
        // The plan is worked out from the line and the current remainder passed in; the stock rows
        // are not set up for this test.
        const JiHua p = GuiHua(line(1, 11, 1001, book, count, before, after), current);
        // A refused plan is judged by its message alone, which has to contain the expected piece.
        // The remaining fields are compared just for accepted plans.
        if (!refusal.isEmpty()) {
            QVERIFY2(p.juJue.contains(refusal), qPrintable(p.juJue));
            return;
        }
        QVERIFY2(p.juJue.isEmpty(), qPrintable(p.juJue));
        QCOMPARE(p.leiXing, type);
        QCOMPARE(p.shuLiang, qty);
        QCOMPARE(p.zhangMian, storedBook);
        // A matching line is saved with the current book figure as its counted quantity too.
        // Counted at 10 with 7 left now, it stores 7 and 7; a gain or loss keeps the count as
        // entered.
        QCOMPARE(p.shiJi, type == XiangFu ? storedBook : count);
        QCOMPARE(p.xinPiCiMa, list(newBatchCodes));
        QCOMPARE(p.tiHuanMa, replace);
        QCOMPARE(p.piCiMa, list(batchCodes));
        QCOMPARE(p.pandianMa, list(after)); // every counted code is recorded with the line
    }

    void saveBooksGainsLossesAndCodes()
    {
        threeBatches();
        QString error;
        QList<int> progress;
        // The remark is passed with blanks around it and looked up below without them, so the save
        // has to trim it. The callback receives the number of lines done and returns true to let
        // the save go on.
        const qint64 djh = KuCunPanDian_CunPan(*dm, usd, QStringLiteral(" 年终盘点 "), gainLossEqual(), error,
                                               [&](int done) {
                                                   progress << done;
                                                   return true;
                                               });
        QVERIFY2(djh > 0, qPrintable(error));
        // One report per line, in order, with no extra call before the first or after the last.
        QCOMPARE(progress, QList<int>({1, 2, 3}));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P1 WHERE PANDIANDANJUHAO = :D AND BEIZHUXINXI = '年终盘点' AND "
                   "CAOZUOYUANSN = 7",
                   {{"D", djh}}),
                 qint64(1));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P2 WHERE PANDIANDANJUHAO = :D", {{"D", djh}}), qint64(3));
        // the gain: a second batch of 2 on the stock-take supplier, the counted batch untouched
        const qint64 gainDoc = n("SELECT YINGKUI_GUANLIANDANJUHAO FROM G_KC_P2 WHERE MINGXIJILUSN = 101");
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = :D AND GONGHUOSHANGSN = 510100009 AND "
                   "RUKUDANLEIXING = '实物盘盈补上账'",
                   {{"D", gainDoc}}),
                 qint64(1));
        // The stock-take line stores the number of the receipt booked for it, and that receipt
        // leads to the new batch. The document has a single line, so the query gives one batch.
        const qint64 gainBatch = n("SELECT MINGXIJILUSN FROM G_KC_R2 WHERE RUKUDANJUHAO = :D", {{"D", gainDoc}});
        QCOMPARE(remaining(*dm, gainBatch), qint64(2));
        // The gained units take over lot number and purchase price from the counted line, although
        // they sit in a batch of their own.
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R2 WHERE MINGXIJILUSN = :B AND CHANPINPIHAO = 'PH11' AND JJ = 1.2345",
                   {{"B", gainBatch}}),
                 qint64(1));
        QCOMPARE(remaining(*dm, 11), qint64(10));
        // 10 units in the counted batch and 2 in the new one: the item's count has to include
        // both.
        QCOMPARE(kcsl(*dm, 1001), qint64(12));
        QCOMPARE(codesOf(gainBatch), QStringList({"C", "D"}));
        // E is the third new code on a gain of 2, so it stays with the counted batch.
        QCOMPARE(codesOf(11), QStringList({"A", "B", "E"}));
        // the loss: issued from exactly the counted batch at the purchase price
        const qint64 lossDoc = n("SELECT YINGKUI_GUANLIANDANJUHAO FROM G_KC_P2 WHERE MINGXIJILUSN = 102");
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_C1 WHERE CHUKUDANJUHAO = :D AND CHUKUDANLEIXING = '实物盘亏补下账'",
                   {{"D", lossDoc}}),
                 qint64(1));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_C2 WHERE CHUKUDANJUHAO = :D AND RUKU_MINGXIJILUSN = 21 AND SL = 3 "
                   "AND SJ = 1.2345",
                   {{"D", lossDoc}}),
                 qint64(1));
        QCOMPARE(remaining(*dm, 21), qint64(2));
        QCOMPARE(kcsl(*dm, 1002), qint64(2));
        // the equal line: no stock moved, its emptied list removed the batch's codes
        QCOMPARE(n("SELECT YINGKUI_GUANLIANDANJUHAO FROM G_KC_P2 WHERE MINGXIJILUSN = 103"), qint64(-1));
        QCOMPARE(remaining(*dm, 31), qint64(8));
        QCOMPARE(codesOf(31), QStringList());
        // every counted code recorded with its line
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P3 WHERE PANDIAN_MINGXIJILUSN = 101"), qint64(5));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P3"), qint64(5));
        verifyInvariant();
    }

    // Generated at 10, 3 sold at the counter before the save: the untouched line books nothing
    // and the stock stays at 7; a loss counted against the old book is refused with the item
    // named, and nothing of that save remains.
    void issueBetweenGenerationAndSave()
    {
        threeBatches();
        // Built before the sale so that it still carries the old book figure of 10, as a list
        // generated earlier would.
        const QList<_KuCunPanDianMingXiRec> generated{line(101, 11, 1001, 10, 10, "A,B", "A,B")};
        QVERIFY(issue(11, 1001, 3) > 0);
        QString error;
        const qint64 djh = KuCunPanDian_CunPan(*dm, usd, QString(), generated, error);
        QVERIFY2(djh > 0, qPrintable(error));
        QCOMPARE(remaining(*dm, 11), qint64(7));
        QCOMPARE(kcsl(*dm, 1001), qint64(7));
        // Packs both stored figures into one number: 7 * 100 + 7 = 707. Keeping the generated
        // figures would give 1010.
        QCOMPARE(n("SELECT SL_ZHANGMIAN * 100 + SL_SHIJI FROM G_KC_P2 WHERE MINGXIJILUSN = 101"), qint64(707));
        // Filtered by document type because the fixture's receipt and the counter sale are
        // documents too, and those are meant to exist.
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANLEIXING = '实物盘盈补上账'"), qint64(0));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_C1 WHERE CHUKUDANLEIXING = '实物盘亏补下账'"), qint64(0));

        QVERIFY(issue(21, 1002, 1) > 0); // 5 -> 4 after a loss of 3 was counted against 5
        const QString before = snapshot();
        // The first line is a valid gain, 8 to 9, and comes before the one that is refused. The
        // checks below therefore also show that work for an acceptable line does not survive the
        // refusal of another.
        QCOMPARE(KuCunPanDian_CunPan(*dm, usd, QString(), {line(201, 31, 1003, 8, 9), line(202, 21, 1002, 5, 2)},
                                     error),
                 qint64(-1));
        // The operator needs to know which item to count again, so the message must give its name
        // as well as the old and the new book figure.
        QVERIFY2(error.contains(QStringLiteral("物品1002")) && error.contains(QStringLiteral("由 5 变为 4")),
                 qPrintable(error));
        QCOMPARE(snapshot(), before);
        // The one header and one line are those of the earlier successful save; the refused save
        // adds neither.
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P1"), qint64(1));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P2"), qint64(1));
        verifyInvariant();
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("error");
        QTest::newRow("stock-take supplier missing")
            << "DELETE FROM G_GONGHUOSHANG WHERE GONGHUOSHANGSN = 510100009" << "510100009";
        QTest::newRow("cancelled at the progress") << "" << "存盘已取消";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, setup);
        QFETCH(QString, error);
        threeBatches();
        if (!setup.isEmpty())
            dm->Execute(setup);
        const QString before = snapshot();
        QString why;
        // The callback agrees at 1 and 2 and stops at the third report. In the cancelled row the
        // gain and the loss line have thus been reported before the save is given up, and their
        // bookings must disappear as well.
        QCOMPARE(KuCunPanDian_CunPan(*dm, usd, QString(), gainLossEqual(), why, [](int done) { return done < 3; }),
                 qint64(-1));
        QVERIFY2(why.contains(error), qPrintable(why));
        QCOMPARE(snapshot(), before);
        QCOMPARE(codesOf(11), QStringList({"A", "B"}));
        // G_KC_C1 can be expected empty because this test makes no sale. The receipts are checked
        // by type instead, as the header from addBatch is there from the start.
        for (const char *t : {"G_KC_P1", "G_KC_P2", "G_KC_P3", "G_KC_C1"})
            QCOMPARE(n(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), qint64(0));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANLEIXING = '实物盘盈补上账'"), qint64(0));
    }

    // Each line cancelled: the stock back where it was before the save, the gain batch and its
    // codes gone, the loss issue revoked (archived), the header gone with the last line; the codes
    // the save wrote onto the counted batches stay.
    void cancellationRestoresExactly()
    {
        threeBatches();
        const QString before = snapshot();
        QString error;
        const qint64 djh = KuCunPanDian_CunPan(*dm, usd, QString(), gainLossEqual(), error);
        QVERIFY2(djh > 0, qPrintable(error));
        const qint64 lossDoc = n("SELECT YINGKUI_GUANLIANDANJUHAO FROM G_KC_P2 WHERE MINGXIJILUSN = 102");
        for (qint64 sn : {101, 102}) {
            QVERIFY2(KuCunPanDian_CheXiaoMingXi(*dm, usd, sn, error), qPrintable(error));
            QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P1"), qint64(1));
        }
        // The batch created for the gain is not just deleted: a copy stays in the archive table,
        // marked with the reason.
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R2_A2 WHERE XIUGAIBEIZHUXINXI = '盘盈'"), qint64(1));
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_C1T2 WHERE CHUKUDANJUHAO = :D", {{"D", lossDoc}}), qint64(1));
        QVERIFY2(KuCunPanDian_CheXiaoMingXi(*dm, usd, 103, error), qPrintable(error));
        QCOMPARE(snapshot(), before);
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANLEIXING = '实物盘盈补上账'"), qint64(0));
        // C and D sat on the gain batch and go with it. E was written onto batch 11, so it is
        // still there in the next check, and the emptied list of batch 31 is not refilled either.
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_R3 WHERE ZHUISUMA IN ('C', 'D')"), qint64(0));
        QCOMPARE(codesOf(11), QStringList({"A", "B", "E"}));
        QCOMPARE(codesOf(31), QStringList());
        for (const char *t : {"G_KC_P1", "G_KC_P2", "G_KC_P3", "G_KC_C1"})
            QCOMPARE(n(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), qint64(0));
        verifyInvariant();
        // a line already gone
        QVERIFY(!KuCunPanDian_CheXiaoMingXi(*dm, usd, 103, error));
    }

    void cancellationRefusals_data()
    {
        // daysAgo moves the saved stock-take into the past, and dayLimit is the setting in force
        // when it is cancelled.
        QTest::addColumn<int>("dayLimit");
        QTest::addColumn<int>("daysAgo");
        QTest::addColumn<bool>("issueFromGain");
        QTest::addColumn<bool>("withRight");
        QTest::addColumn<QString>("error"); // empty: cancelled
        QTest::newRow("same day, limit 1") << 1 << 0 << false << true << "";
        // The row is refused when the age reaches the limit: an age of 1 passes with limit 2 and
        // fails with limit 1. With limit 0 even a stock-take of the same day is too old.
        QTest::newRow("yesterday, limit 1") << 1 << 1 << false << true << "这张盘点单已经超过 1 天,不允许撤销处理";
        QTest::newRow("yesterday, limit 2") << 2 << 1 << false << true << "";
        QTest::newRow("limit 0") << 0 << 0 << false << true << "这张盘点单已经超过 0 天,不允许撤销处理";
        // Once a unit of the gain batch has been sold, removing the batch would leave that issue
        // line without its source, so the cancellation is refused.
        QTest::newRow("gain batch partly issued") << 1 << 0 << true << true << "已有出库";
        QTest::newRow("no right 10420") << 1 << 0 << false << false << "授权";
    }
    void cancellationRefusals()
    {
        QFETCH(int, dayLimit);
        QFETCH(int, daysAgo);
        QFETCH(bool, issueFromGain);
        QFETCH(bool, withRight);
        QFETCH(QString, error);
        threeBatches();
        QString why;
        QVERIFY(KuCunPanDian_CunPan(*dm, usd, QString(), {line(101, 11, 1001, 10, 12)}, why) > 0);
        // Moves the saved time back by daysAgo days, which spares the test a change of clock. The
        // CAST gives the bound value a type that can be negated.
        dm->Execute("UPDATE G_KC_P1 SET PANDIANSHIJIAN = DATEADD(DAY, -CAST(:N AS INTEGER), FUN_NOW())",
                    {{"N", daysAgo}});
        // Finds the gain batch through the receipt number stored with the line. One line was
        // saved, so the join gives one batch; the batches of the fixture hang on another receipt.
        const qint64 gainBatch =
            n("SELECT B.MINGXIJILUSN FROM G_KC_R2 B JOIN G_KC_P2 P ON P.YINGKUI_GUANLIANDANJUHAO = B.RUKUDANJUHAO");
        if (issueFromGain)
            QVERIFY(issue(gainBatch, 1001, 1) > 0);
        // Changed after the save, so the limit under test applies to the cancellation alone.
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOPANDIAN = dayLimit;
        if (!withRight) {
            // Rights are looked at just when this control is switched on, so emptying the list
            // alone would not take the right away.
            usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
            usd.RightsList.clear();
        }
        // Taken after the optional sale, which itself moves stock, so that the later comparison
        // shows the effect of the refused cancellation and nothing else.
        const QString before = snapshot();
        const bool ok = KuCunPanDian_CheXiaoMingXi(*dm, usd, 101, why);
        if (error.isEmpty()) {
            QVERIFY2(ok, qPrintable(why));
            // The counted batch was not touched by the gain, so it holds 10 as before, while the
            // item's count falls from 12 back to 10 with the gain batch gone.
            QCOMPARE(remaining(*dm, 11), qint64(10));
            QCOMPARE(kcsl(*dm, 1001), qint64(10));
            return;
        }
        QVERIFY(!ok);
        QVERIFY2(why.contains(error), qPrintable(why));
        // The refusal reason can also be asked for separately, and it has to be the standard
        // warning for right 10420.
        if (!withRight)
            QCOMPARE(CheXiaoJuJueYuanYin(*dm, usd, 101), usd.NoPermitWarning(10420));
        QCOMPARE(snapshot(), before);
        QCOMPARE(n("SELECT COUNT(*) FROM G_KC_P2"), qint64(1));
        verifyInvariant();
    }
};

QTEST_MAIN(TestDmStocktake)
#include "tst_dm_stocktake.moc"
