// The stock ledgers: the combined ledger as a pure function on a small fixture and from the
// database (withdrawn items holding stock included), the single-item ledger with its balance,
// the receipt summary by category and the trace-code history's whole-code filter.
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UPinMuGuoLv.h"
#include "stock/UYaoCaiZhangBuFrm.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using Z = TYaoCaiZhangBu;

namespace {
// Builds the totals of one item for one map: quantity, sum of the unit prices, number of prices in
// that sum, and amount. An average comes from the price sum and the count, not from amount over
// quantity, so hj(7, "9", 3, "21.005") stands for an average of 9 / 3 = 3. Prices are given as
// text so that no binary rounding enters the fixture.
Z::HeJi hj(qint64 sl, const char *priceSum, qint64 count, const char *amount)
{
    Z::HeJi h;
    h.sl = sl;
    h.jiaGeHe = Decimal::of(priceSum);
    h.jiaGeShu = count;
    h.jinE = Decimal::of(amount);
    return h;
}
// Only the key and the name are filled; the name is a UTF-8 literal and is decoded as such.
Z::PinMu pm(qint64 mlsn, const char *mc)
{
    Z::PinMu p;
    p.MLSN = mlsn;
    p.MC = QString::fromUtf8(mc);
    return p;
}
} // namespace

// Four of the five tests fill the tables through item(), receipt() and issue(), run a ledger
// window without showing it and read its model back; the first needs no rows at all. The tests
// reuse the same item, document and batch numbers, so each depends on openApp() in init() starting
// without the rows of the test before.
class TestLedgers : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // The period asked for is March 2026. Fixture rows dated in February belong to the opening
    // stock, and one dated in April must not count at all.
    const QDate d1{2026, 3, 1}, d2{2026, 3, 31};

    // Must run before receipt() for the same item, because receipt() copies the name, unit and
    // selling price from this row.
    void item(qint64 mlsn, const char *lb, const char *mc, bool withdrawn = false)
    {
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ, ISLOCKED) VALUES (:M, :LB, :MC, 'X', '盒', "
                  "12, :L)",
                  {{"M", mlsn}, {"LB", QString::fromUtf8(lb)}, {"MC", QString::fromUtf8(mc)}, {"L", withdrawn}});
    }
    // Adds one batch to a receipt document. The first call for a document number also writes its
    // header; later calls with that number add only a batch, and their time and type are then
    // ignored.
    void receipt(qint64 doc, qint64 batch, qint64 mlsn, const QString &when, qint64 qty, const char *jj,
                 const QString &type = QStringLiteral("普通进货入库"))
    {
        // This check lets one document carry several batches, such as 101 and 102 under document
        // 10, without a second header.
        if (dbQuery("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = :D", {{"D", doc}}).value(0, 0).toInt() == 0)
            dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, "
                      "DENGJISHIJIAN) VALUES (:D, 1, CAST(:T AS TIMESTAMP), 7, :LX, CAST(:T AS TIMESTAMP))",
                      {{"D", doc}, {"T", when}, {"LX", type}});
        // An INSERT from a SELECT on the item: for an item that does not exist it inserts nothing
        // and raises no error. The remaining quantity starts equal to the received one. The cost
        // is passed as text and cast, which keeps it an exact decimal.
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, "
                  "SJ, YOUXIAORIQI) SELECT :SN, :D, MLSN, MC, DW, :Q, :Q, CAST(:JJ AS NUMERIC(18,4)), DJ_SJ, "
                  "'2028-01-01' FROM G_3MMX WHERE MLSN = :M",
                  {{"SN", batch}, {"D", doc}, {"M", mlsn}, {"Q", qty}, {"JJ", QString::fromLatin1(jj)}});
    }
    void issue(qint64 doc, qint64 batch, qint64 mlsn, const QString &when, qint64 qty, const char *sj)
    {
        dbExecute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, CHUKUPICIHAO, CAOZUOYUANSN, HUAJIASHIJIAN, CHUKUDANLEIXING, "
                  "SHOUFEIDANJUHAO, XM) VALUES (:D, :D, 1, CAST(:T AS TIMESTAMP), '前台划价销售', -1, '张三')",
                  {{"D", doc}, {"T", when}});
        dbExecute("INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, SL, SJ, RUKU_MINGXIJILUSN) VALUES "
                  "(:D, :D + 100000, :M, :Q, CAST(:SJ AS NUMERIC(18,4)), :B)",
                  {{"D", doc}, {"M", mlsn}, {"Q", qty}, {"SJ", QString::fromLatin1(sj)}, {"B", batch}});
    }

private slots:
    void init()
    {
        openApp();
        usd = TmyUserSecurityData();
        // With rights control off, the windows can be used without granting any right first.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    }
    void cleanup() { closeApp(); }

    // The pure computation on four items.
    void combinedLedgerPure()
    {
        // The result is expected in the order of this list, which is why the rows below can be
        // checked by position.
        const QList<Z::PinMu> items{pm(1, "静止"), pm(2, "已出完"), pm(3, "仅期前入库"), pm(4, "当期变动")};
        // Receipts before the period, issues before it, receipts within it and issues within it,
        // each keyed by item. Opening is rq - cq and closing is opening + rj - cj; an item absent
        // from a map counts as zero there.
        Z::HeJiBiao rq, cq, rj, cj;
        rq.insert(1, hj(5, "4", 2, "10"));        // 5 in stock, average 2
        rq.insert(2, hj(3, "1", 1, "3"));
        cq.insert(2, hj(3, "6", 1, "18"));        // fully issued before the period
        rq.insert(3, hj(10, "3.3", 3, "11"));     // average 1.1
        cq.insert(3, hj(4, "2", 1, "8"));
        rq.insert(4, hj(2, "1", 1, "2"));
        rj.insert(4, hj(10, "5", 2, "25"));       // average 2.5
        cj.insert(4, hj(7, "9", 3, "21.005"));    // average 3
        const QList<Z::ZongHeHang> rows = Z::ZongHe(items, rq, cq, rj, cj);
        // Item 2 is left out: 3 received less 3 issued gives an opening of 0, and nothing moved in
        // the period.
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0].pm.MLSN, qint64(1)); // unmoved: opening equals closing
        QCOMPARE(rows[0].QICHU_SL, qint64(5));
        QCOMPARE(rows[0].QIMO_SL, qint64(5));
        QCOMPARE(rows[0].QICHU_JJ_JINE, Decimal::of("10"));
        QCOMPARE(rows[0].QIMO_JJ_AVG, Decimal::of("2"));
        QCOMPARE(rows[1].pm.MLSN, qint64(3)); // closing average falls back to the opening one
        QCOMPARE(rows[1].QICHU_SL, qint64(6));
        QCOMPARE(rows[1].QIMO_JJ_AVG, Decimal::of("1.1"));
        // The closing amount is quantity times average, 6 x 1.1 = 6.6. Subtracting the issue
        // amount from the receipt amount would give 11 - 8 = 3 instead.
        QCOMPARE(rows[1].QIMO_JJ_JINE, Decimal::of("6.6"));
        const Z::ZongHeHang &m = rows[2];
        QCOMPARE(m.QICHU_SL, qint64(2));
        QCOMPARE(m.QIJIAN_R_SL, qint64(10));
        QCOMPARE(m.QIJIAN_R_JJ_AVG, Decimal::of("2.5"));
        QCOMPARE(m.QIJIAN_R_JINE, Decimal::of("25"));
        QCOMPARE(m.QIJIAN_C_SL, qint64(7));
        QCOMPARE(m.QIJIAN_C_SJ_AVG, Decimal::of("3"));
        // The amount is rounded to two decimals with the half going up: 21.005 becomes 21.01,
        // where rounding half to even would give 21.00.
        QCOMPARE(m.QIJIAN_C_JINE, Decimal::of("21.01"));
        QCOMPARE(m.QIMO_SL, qint64(5));
        // Closing is 2 + 10 - 7 = 5, valued at the period's receipt average: 5 x 2.5 = 12.5. The
        // opening average of 1 would give 5.
        QCOMPARE(m.QIMO_JJ_JINE, Decimal::of("12.5"));
    }

    // From the database: a withdrawn item that still holds stock is listed; the window shows the rows.
    void combinedLedgerFromDatabase()
    {
        item(1, "西药", "阿莫西林", false);
        item(2, "草药", "黄芪", true);
        receipt(10, 101, 1, "2026-02-10 09:00:00", 10, "8");
        receipt(10, 102, 2, "2026-02-10 09:00:00", 100, "0.5");
        // Of the 10 received in February 4 leave in March, hence opening 10, issued 4 and closing
        // 6 in the checks below.
        issue(20, 101, 1, "2026-03-05 10:00:00", 4, "12");
        TYaoCaiRuKuChuKuZongHeChaXunFrm w(nullptr, usd);
        // The window lives on the stack, so Qt must not delete it when it closes.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.m_riqi.DateEdit1->setDate(d1);
        w.m_riqi.DateEdit2->setDate(d2);
        w.Button_ChaXunClick();
        QCOMPARE(w.m_list.model->rowCount(), 2);
        const fb::DataSet &ds = w.m_list.model->dataSet();
        QCOMPARE(ds.value(0, "MC").toString(), QStringLiteral("黄芪")); // ordered by class: 草药 first
        QCOMPARE(ds.value(0, "QIMO_SL").toLongLong(), qint64(100));
        QCOMPARE(ds.value(1, "QICHU_SL").toLongLong(), qint64(10));
        QCOMPARE(ds.value(1, "QIJIAN_C_SL").toLongLong(), qint64(4));
        QCOMPARE(ds.value(1, "QIMO_SL").toLongLong(), qint64(6));
        // double-click opens the single item over the same period
        QWidget *detail = w.MingXi(1);
        QVERIFY(detail);
        auto *single = qobject_cast<TYaoCaiRuKuChuKuMingXiChaXunFrm *>(detail);
        QCOMPARE(single->m_riqi.from(), d1);
        // The detail window has already run its query. Only the issue of 5 March is listed; the
        // February receipt lies before the period.
        QCOMPARE(single->m_list.model->rowCount(), 1);
        // The test deletes the window it was handed, while the ledger window and the database are
        // still there.
        delete detail;
    }

    // Issues show negative; the label's totals are positive and the balance adds up.
    void singleItemLedger()
    {
        item(1, "西药", "阿莫西林");
        receipt(10, 101, 1, "2026-02-10 09:00:00", 10, "8");
        receipt(11, 102, 1, "2026-03-02 09:00:00", 5, "7.5");
        issue(20, 101, 1, "2026-02-20 10:00:00", 3, "12");
        issue(21, 102, 1, "2026-03-05 10:00:00", 4, "12.5");
        issue(22, 102, 1, "2026-04-05 10:00:00", 1, "12"); // after the period
        TMessageBoxRecorder boxes;
        // An item number of -1 means no item has been chosen, so the query is refused with a
        // balloon.
        TYaoCaiRuKuChuKuMingXiChaXunFrm none(nullptr, -1, QString(), QDate(), QDate(), usd);
        none.setAttribute(Qt::WA_DeleteOnClose, false);
        none.Button_ChaXunClick();
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须先指定一个品目才能开始查询"));
        TYaoCaiRuKuChuKuMingXiChaXunFrm w(nullptr, 1, QStringLiteral("阿莫西林"), d1, d2, usd);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // Given an item and a period, the constructor runs the query itself; no button is pressed
        // here. The February rows and the April issue stay out of the list.
        QCOMPARE(w.m_list.model->rowCount(), 2);
        const fb::DataSet &ds = w.m_list.model->dataSet();
        QCOMPARE(ds.value(0, "SL").toLongLong(), qint64(-4)); // newest first
        QCOMPARE(ds.value(0, "KEHUMINGCHENG").toString().trimmed(), QStringLiteral("张三"));
        QCOMPARE(ds.value(1, "SL").toLongLong(), qint64(5));
        // Opening 10 - 3 = 7; received 5 x 7.5 = 37.50; issued 4 x 12.5 = 50.00; closing 7 + 5 - 4
        // = 8. The subtotal of receipts uses the cost and that of issues the selling price.
        QCOMPARE(w.Label_JieYu->text(),
                 QStringLiteral("期初数量 7 (盒);期间入库 5(盒),小计   37.50元;期间出库4(盒),小计   50.00元;期末余量8(盒)"));
    }

    void receiptSummaryByCategory()
    {
        item(1, "西药", "阿莫西林");
        item(2, "草药", "黄芪");
        receipt(10, 101, 1, "2026-03-10 09:00:00", 10, "8");
        receipt(10, 102, 2, "2026-03-10 09:00:00", 100, "0.5");
        receipt(11, 103, 2, "2026-03-11 09:00:00", 50, "0.7");
        TWuPinRuKuHuiZongFrm w(nullptr, usd);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.m_riqi.DateEdit1->setDate(d1);
        w.m_riqi.DateEdit2->setDate(d2);
        w.ComboBox_DaLeiBie->setCurrentIndex(2); // 草药
        w.Button_TongJiClick();
        QCOMPARE(w.m_list.model->rowCount(), 1);
        const fb::DataSet &ds = w.m_list.model->dataSet();
        // Both receipts of the item merge into one row: 100 + 50.
        QCOMPARE(ds.value(0, "ZONGRUKUSHULIANG").toLongLong(), qint64(150));
        QCOMPARE(ds.tvalue(0, "JJ_MIN").asDecimal(), Decimal::of("0.5"));
        // 100 x 0.5 + 50 x 0.7 = 85.00. The 80.00 of the other category must not be in the total.
        QCOMPARE(w.Label_HeJi->text(), QStringLiteral("共 1 项 合计进价金额    85.00 元"));
    }

    void traceCodeHistoryWholeCodes()
    {
        item(1, "西药", "阿莫西林");
        receipt(10, 101, 1, "2026-03-10 09:00:00", 10, "8");
        // The two codes differ only by a final digit, so a filter on the beginning or on a part of
        // the code would find both.
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(1, 101, 1, '8300123', TRUE)");
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(2, 101, 1, '83001234', FALSE)");
        issue(20, 101, 1, "2026-03-12 10:00:00", 1, "12");
        // 100020 is the line key that issue() derives from document 20; it ties the code to that
        // issue and so to its customer.
        dbExecute("INSERT INTO G_KC_C3 (MINGXIJILUSN, SHIFOUCHUKUDAN, CHUKU_MINGXIJILUSN, CHUKU_DANJUHAO, MLSN, "
                  "ZHUISUMA, SHIFOUCHAILING) VALUES (3, TRUE, 100020, 20, 1, '8300123', FALSE)");
        TPinMuZhuiSuMaHenJiChaXunFrm w(nullptr, usd);
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // Receipts and issues each have their own date range, list and code box, at index 0 and 1.
        for (int i = 0; i < 2; ++i) {
            w.m_riqi[i].DateEdit1->setDate(d1);
            w.m_riqi[i].DateEdit2->setDate(d2);
        }
        w.ChaXunRuKu();
        QCOMPARE(w.m_list[0].model->rowCount(), 2);
        // Blanks around a typed code are ignored, and only the identical code remains of the two
        // rows.
        w.Edit_ZhuiSuMa[0]->setText(" 8300123 ");
        w.ChaXunRuKu();
        QCOMPARE(w.m_list[0].model->rowCount(), 1);
        QCOMPARE(w.m_list[0].text(0, "SHIFOUSHIYONG"), QStringLiteral("是"));
        // The beginning of the issued code 8300123, which must find nothing.
        w.Edit_ZhuiSuMa[1]->setText("830012");
        w.ChaXunChuKu();
        QCOMPARE(w.m_list[1].model->rowCount(), 0);
        // The code filter has to be emptied first, or it would still exclude the row the customer
        // filter should find.
        w.Edit_ZhuiSuMa[1]->clear();
        w.Edit_KeHu->setText("张三");
        w.ChaXunChuKu();
        QCOMPARE(w.m_list[1].model->rowCount(), 1);
        QCOMPARE(w.m_list[1].text(0, "XM"), QStringLiteral("张三"));
    }
};

QTEST_MAIN(TestLedgers)
#include "tst_ledgers.moc"
