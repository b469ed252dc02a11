// Goods issue by hand: the line rules and the totals as tables, the window's main path from its
// action (stock taken from exactly the batches chosen, codes stored with their issue lines,
// printed to PDF, locked after saving), a batch drained elsewhere failing the whole save with
// nothing lost, the barcode scan mode of the batch search, and codes stored with the issue or
// not at all.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule_WuPinChuKuDengJi.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "stock/UPinMuJianSuo.h"
#include "stock/UWuPinChuKu.h"
#include "stock/UWuPinChuKuFrm.h"
#include "tests/data/tst_dm_stock_fixture.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PrintCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using ZiDuan = TWuPinChuKuDan::ZiDuan;
// QtTest carries table values in QVariant, so the field enum has to be a registered metatype
// before addColumn and QFETCH can use it. The macro specializes a Qt template and must stay
// outside the anonymous namespace.
Q_DECLARE_METATYPE(ZiDuan)

namespace {
// Packs codes into the text form that ZHUISUMA_BASE64 holds, through the program's own encoder, so
// the tests don't depend on what the encoded text looks like.
QString enc(const QStringList &codes) { return TzqkFunPack_Text::_StrArrToBase64Str(codes); }

// Builds a batch in memory for the document tests that need no stock rows. Prices are passed as
// text because a value such as 0.335 has no exact binary form and would blur the rounding checks.
TWuPinChuKuDan::PiCi batch(qint64 id, qint64 mlsn, qint64 left, const char *jj = "8", const char *sj = "12.5")
{
    TWuPinChuKuDan::PiCi p;
    p.RUKU_MINGXIJILUSN = id;
    p.MLSN = mlsn;
    p.MC = QStringLiteral("阿莫西林胶囊");
    p.GG = QStringLiteral("0.25g*24粒");
    p.DW = QStringLiteral("盒");
    p.LB_3MDLB = QStringLiteral("西药");
    p.SHENGYUSHULIANG = left;
    p.RUKU_JJ = Decimal::of(jj);
    p.DJ_SJ = Decimal::of(sj);
    return p;
}
} // namespace

// Every test gets its own opened database with the same five batches from init(), so tests may
// drain stock freely and don't depend on their order. Only the sign-in is shared by them all.
class TestGoodsIssue : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TFRDataModule> fr;
    // Receives the print jobs instead of a printer. It outlives a single test, so init() clears
    // it; otherwise the count of printed documents would include earlier ones.
    testsupport::PrintCapture capture;

    // Reads the first cell as an integer. A boolean expression works too and gives 1 for true,
    // which the check on the issue type relies on.
    qint64 scalar(const QString &sql) { return dbQuery(sql).value(0, 0).toLongLong(); }
    QString text(const QString &sql) { return dbQuery(sql).value(0, 0).toString().trimmed(); }
    // Adds a receipt line under receipt 900 and raises the item's KCSL by the same remainder, so
    // that the item's stock stays the sum of what its batches have left. The price goes into the
    // SQL as text and must therefore be a plain number.
    void addBatch(qint64 id, qint64 mlsn, const char *ph, qint64 qty, qint64 left, const char *jj)
    {
        dbExecute(QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, "
                                 "SHENGYUSHULIANG, JJ, SJ, CHANPINPIHAO, YOUXIAORIQI) VALUES (:ID, 900, :M, 'x', "
                                 "'盒', :Q, :L, %1, 1, :PH, '2028-12-31')")
                      .arg(QLatin1String(jj)),
                  {{"ID", id}, {"M", mlsn}, {"Q", qty}, {"L", left}, {"PH", QString::fromUtf8(ph)}});
        // COALESCE matters for an item whose KCSL is null: null plus a number would stay null and
        // the batch would not be counted.
        dbExecute("UPDATE G_3MMX SET KCSL = COALESCE(KCSL, 0) + :L WHERE MLSN = :M", {{"L", left}, {"M", mlsn}});
    }
    // Types the search text and takes the batch with the given id.
    void choose(TWuPinChuKuFrm *w, const QString &typed, qint64 batchId)
    {
        TPinMuJianSuo *s = w->Edit_3MLJianSuo;
        s->Edit->setText(typed);
        s->ShaiXuan(typed);
        for (int r = 0; r < s->HangShu(); ++r) {
            // ZhiDuan reads from the current row, so each row has to be made current before its
            // batch id can be compared. The column is kept as it was; only the row moves.
            s->List->setCurrentIndex(s->List->model()->index(r, s->List->currentIndex().column()));
            if (s->ZhiDuan(QStringLiteral("RUKU_MINGXIJILUSN")).toLongLong() == batchId) {
                s->XuanDing();
                return;
            }
        }
        // Reached when the filter lists no row with this id, for example for a used-up batch; the
        // test fails here with the batch and the search text named.
        QFAIL(qPrintable(QStringLiteral("batch %1 not listed for %2").arg(batchId).arg(typed)));
    }
    // Enters a line as a user would: batch, quantity, button. It does not check that the line was
    // taken, so it also serves for entries that are meant to be refused.
    void add(TWuPinChuKuFrm *w, const QString &typed, qint64 batchId, const QString &sl)
    {
        choose(w, typed, batchId);
        w->Edit_SL->setText(sl);
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
    }
    QString cell(TWuPinChuKuFrm *w, int row, int col) { return w->StringGrid->item(row, col)->text(); }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // Created after the database is open and released in cleanup() before it closes; keep the
        // two in mirrored order.
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        // KCSL starts at 0 because addBatch builds it up: item 1 ends at 10 + 4 + 0 = 14, which
        // the issue of both its batches later brings back to 0.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, DJ_SJ, KCSL, YPSFJY, YBLB) VALUES "
                  "(1, '西药', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', 12.5, 0, TRUE, '甲类')");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ, KCSL) VALUES "
                  "(2, '卫材', '医用棉签', 'YYMQ', '包', 2, 0)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ, KCSL, ISLOCKED) VALUES "
                  "(4, '西药', '停用阿莫西林', 'TYAMXL', '盒', 3, 0, TRUE)");
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                  "VALUES (900, 1, TIMESTAMP '2026-03-04 10:00:00', 7, '普通进货入库')");
        addBatch(5001, 1, "P-01", 10, 10, "8");
        addBatch(5002, 1, "P-02", 4, 4, "8.5");
        addBatch(5003, 2, "M-9", 20, 20, "1");
        addBatch(5004, 4, "L-1", 5, 5, "1"); // a withdrawn item: not listed
        addBatch(5005, 1, "P-00", 0, 0, "7"); // used up: not listed
        // One barcode for each case of the scan test: 6901 leads to an item with two listed
        // batches, 6902 to one with a single batch, 6904 to a withdrawn item.
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (1, '6901', 1)");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (2, '6902', 1)");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (4, '6904', 1)");
    }
    void cleanup()
    {
        // A window closed with WA_DeleteOnClose is only queued for deletion. Carrying that out
        // here destroys it while the database and the print module still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    // "纳入登记" against a document that holds three of batch 5001.
    void lineRules_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<qint64>("batchId");
        QTest::addColumn<QString>("sl");
        // The field a refusal points at; Wu stands for an accepted line and goes with an empty
        // refusal text.
        QTest::addColumn<ZiDuan>("at");
        QTest::addColumn<QString>("refusal");
        const QString none = TWuPinChuKuDan::QingJianSuoWenBen;
        // The batch id has no effect in this row, since lineRules passes a null batch when chosen
        // is false.
        QTest::newRow("no batch chosen") << false << qint64(5002) << "1" << ZiDuan::JianSuo << none;
        QTest::newRow("same batch twice")
            << true << qint64(5001) << "1" << ZiDuan::MingCheng
            << "你选择的出库品目 < 阿莫西林胶囊 >对应的同一个进货批次已经有了,一个品目同一进货批次不能重复录入."
               "如需要修改,可以剔除重新录入";
        QTest::newRow("another batch of the same item") << true << qint64(5002) << "1" << ZiDuan::Wu << "";
        QTest::newRow("quantity empty") << true << qint64(5002) << "" << ZiDuan::ShuLiang << none;
        QTest::newRow("quantity 0") << true << qint64(5002) << "0" << ZiDuan::ShuLiang << none;
        QTest::newRow("quantity with decimals") << true << qint64(5002) << "1.5" << ZiDuan::ShuLiang << none;
        // The number fits in 64 bits but is refused with the general text, not the one for short
        // stock, so it counts as an invalid quantity and not as a shortage.
        QTest::newRow("quantity beyond any stock") << true << qint64(5002) << "99999999999" << ZiDuan::ShuLiang << none;
        // Takes all 4 that are left, so the limit itself is allowed, and shows that blanks around
        // the number do no harm.
        QTest::newRow("the listed remainder") << true << qint64(5002) << " 4 " << ZiDuan::Wu << "";
        QTest::newRow("one more than listed")
            << true << qint64(5002) << "5" << ZiDuan::ShuLiang << TWuPinChuKuDan::KuCunBuZuWenBen;
    }
    void lineRules()
    {
        QFETCH(bool, chosen);
        QFETCH(qint64, batchId);
        QFETCH(QString, sl);
        QFETCH(ZiDuan, at);
        QFETCH(QString, refusal);
        TWuPinChuKuDan doc;
        doc.TianJia(batch(5001, 1, 10), 3, QString(), 1);
        // The remainder matches the batches of the fixture: 10 for 5001 and 4 for 5002, the limit
        // that the quantity rows are written against.
        const TWuPinChuKuDan::PiCi p = batch(batchId, 1, batchId == 5001 ? 10 : 4);
        // A value that neither a valid quantity nor the fallback -1 below can equal, so an
        // accepted line whose quantity was never written to n is noticed.
        qint64 n = -7;
        const TWuPinChuKuDan::JieGuo r = doc.JiaoYan(chosen ? &p : nullptr, sl, n);
        QCOMPARE(r.ziDuan, at);
        QCOMPARE(r.wenBen, refusal);
        if (r.ok())
            QCOMPARE(n, TWuPinChuKuDan::ShuLiang(sl, -1));
    }

    void totals()
    {
        TWuPinChuKuDan doc;
        // An empty document still gives the full sentence. Each amount is padded to nine
        // characters, which is why the expected texts contain runs of blanks.
        QCOMPARE(doc.HeJiWenBen(),
                 QStringLiteral("本批出库登记共 0 个品目,进价合计     0.00元,售价合计     0.00元，利润     0.00元"));
        // The half cents are deliberate. The cost of 1213.505 shows as 1213.51, and the profit of
        // 1001.5 - 1213.505 = -212.005 shows as -212.01, so halves are rounded away from zero on
        // both sides.
        doc.TianJia(batch(1, 1, 10, "0.335", "0.5"), 3, QString(), 10);
        doc.TianJia(batch(2, 1, 100, "12.125", "10"), 100, enc({"A"}), 11);
        // 1.005 + 1212.5 = 1213.505 and 1.5 + 1000: a loss shows negative
        QCOMPARE(doc.HeJiWenBen(),
                 QStringLiteral("本批出库登记共 2 个品目,进价合计  1213.51元,售价合计  1001.50元，利润  -212.01元"));
        QCOMPARE(doc.Hangs().at(1).ZHUISUMA_SL, 1);
        QCOMPARE(doc.TiChuWenTi(0), QStringLiteral("确认剔除该出库品目吗?\r\n名称: 阿莫西林胶囊\r\n规格: 0.25g*24粒\r\n"
                                                   "单位: 盒\r\n出库数量: 3"));
        // The document removes the line without asking; TiChuWenTi only supplies the question, and
        // asking it is left to the window.
        doc.TiChu(0);
        QCOMPARE(doc.Hangs().size(), 1);
    }

    // From the action: refusals, three lines with codes, one removed, the save taking exactly the
    // batches chosen with the codes on their issue lines, the locked document and the print.
    void issueSavePrint()
    {
        // Stands in for message boxes and balloons for the whole test: it keeps their texts and
        // answers questions from a queue, so an answer has to be queued before the click that
        // raises the question.
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(main.Action("Action_WuPinChuKu")->isEnabled());
        main.Action("Action_WuPinChuKu")->trigger();
        QPointer<TWuPinChuKuFrm> w = qobject_cast<TWuPinChuKuFrm *>(main.OpenWindow("Action_WuPinChuKu"));
        QVERIFY(w);
        QCOMPARE(w->ComboBox_ChuKuDanLeiXing->currentText(), QStringLiteral("供货商退货"));
        QCOMPARE(w->Label_ZongJi->text(), QStringLiteral("总计:"));
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::QingJianSuoWenBen);
        w->Edit_ZhuiSuMaDblClick();
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::QingJianSuoWenBen);

        // only batches with stock of items in use are listed
        w->Edit_3MLJianSuo->ShaiXuan(QString());
        // Three of the five batches remain: 5001, 5002 and 5003. The withdrawn item's 5004 and the
        // empty 5005 are left out even with no search text.
        QCOMPARE(w->Edit_3MLJianSuo->HangShu(), 3);
        // The search uses the item's short code in lower case although it is stored as AMXL. The
        // supplier and the date checked below come from the receipt header, not from the batch
        // row.
        choose(w, "amxl", 5001);
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(w->Edit_SHENGYUSHULIANG->text(), QStringLiteral("10"));
        QCOMPARE(w->Edit_GongHuoShang->text(), QStringLiteral("湘药医药公司"));
        QCOMPARE(w->Edit_CHANPINPIHAO->text(), QStringLiteral("P-01"));
        QCOMPARE(w->Edit_RUKUSHIJIAN->text(), QStringLiteral("2026-03-04"));

        // the codes of the line being entered: no quantity yet counts as one pack
        TZhuiSuMaCaiJiList handed;
        QString handedKey;
        // Replaces the collecting of codes by a function that records what it was handed and
        // returns two codes. Returning true accepts them.
        w->CaiJi = [&](TZhuiSuMaCaiJiList &lst, const QString &key) {
            handed = lst;
            handedKey = key;
            lst.first().ZHUISUMA_BASE64 = enc({"C1", "C2"});
            return true;
        };
        w->Edit_ZhuiSuMaDblClick();
        // The key -1 marks the line still being entered, which has no number in the document yet.
        QCOMPARE(handedKey, QStringLiteral("-1"));
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.first().SL, qint64(1));
        QCOMPARE(handed.first().CHANPINPIHAO, QStringLiteral("P-01"));
        // The field shows how many codes are held, not the codes themselves.
        QCOMPARE(w->Edit_ZhuiSuMa->text(), QStringLiteral("2"));
        // One more than the 10 left is refused but the entry stays: only the quantity is typed
        // again below, and the line then taken still has its two codes.
        w->Edit_SL->setText("11");
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::KuCunBuZuWenBen);
        w->Edit_SL->setText("10");
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(w->StringGrid->rowCount(), 1);
        QCOMPARE(cell(w, 0, 6), QStringLiteral("2"));
        // Once a line is taken its codes and quantity are cleared, so they cannot slip into the
        // next line.
        QVERIFY(w->Edit_ZhuiSuMa->text().isEmpty());
        QVERIFY(w->Edit_SL->text().isEmpty());

        add(w, "amxl", 5001, "1");
        QVERIFY(boxes.lastBalloon().startsWith(QStringLiteral("你选择的出库品目 < 阿莫西林胶囊 >")));
        QCOMPARE(w->StringGrid->rowCount(), 1);
        add(w, "amxl", 5002, "4");
        add(w, "yymq", 5003, "5");
        QCOMPARE(w->StringGrid->rowCount(), 3);
        w->StringGrid->selectRow(2);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("确认剔除该出库品目吗?\r\n名称: 医用棉签\r\n规格: \r\n单位: 包\r\n出库数量: 5"));
        QCOMPARE(w->StringGrid->rowCount(), 2);
        // Cost 10 × 8 + 4 × 8.5 = 114, sale 14 × 12.5 = 175, profit 61. The sale price is the
        // item's own 12.5, not the SJ of 1 on the receipt line.
        QCOMPARE(w->Label_ZongJi->text(),
                 QStringLiteral("本批出库登记共 2 个品目,进价合计   114.00元,售价合计   175.00元，利润    61.00元"));

        // codes of a line already in the document
        w->StringGrid->selectRow(1);
        // The collector works on a list of lines and the key names the one that was clicked. Codes
        // are set on that line alone, and the check on row 0 below shows that the other keeps its
        // two.
        w->CaiJi = [&](TZhuiSuMaCaiJiList &lst, const QString &key) {
            handedKey = key;
            for (_ZhuiSuMa_CaiJiJieDian &l : lst)
                if (l.WeiYiJiLuHao == key)
                    l.ZHUISUMA_BASE64 = enc({"C3"});
            return true;
        };
        w->StringGridCellDblClick();
        // Before saving, the key is the line's number within the document; saving replaces it by
        // the number of the issue line.
        QCOMPARE(handedKey, QString::number(w->m_doc.Hangs().at(1).MINGXIJILUSN));
        QCOMPARE(cell(w, 1, 6), QStringLiteral("1"));
        QCOMPARE(cell(w, 0, 6), QStringLiteral("2"));

        w->MenuItem_DaYinChuKuDanClick();
        QCOMPARE(boxes.lastText(), TWuPinChuKuDan::WeiCunPanDaYinWenBen);

        w->ComboBox_ChuKuDanLeiXing->setCurrentIndex(1);
        // The leading blank must be gone when the name is stored, or the query on XM below would
        // find no row.
        w->Edit_KeHuMingCheng->setText(QStringLiteral(" 李四 "));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_DanJuCunPan, Qt::LeftButton);
        // The confirmation is the last text but one, because the success message follows it.
        QCOMPARE(boxes.texts().at(boxes.count() - 2),
                 QStringLiteral("确认存盘吗?\r\n\r\n本单共  2 条品目\r\n\r\n本单存盘出库类型: 实物报损"));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QVERIFY(w->m_doc.YiCunPan());

        // exactly the batches chosen
        const qint64 doc = w->m_doc.DanJuHao();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_KC_C1 WHERE CHUKUDANJUHAO = %1 AND CHUKUDANLEIXING = "
                                       "'实物报损' AND XM = '李四' AND CAOZUOYUANSN = %2")
                            .arg(doc)
                            .arg(UserSecurityData().UserSN)),
                 qint64(1));
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(0));
        QCOMPARE(stocktest::remaining(*dm, 5002), qint64(0));
        QCOMPARE(stocktest::remaining(*dm, 5003), qint64(20));
        QCOMPARE(stocktest::kcsl(*dm, 1), qint64(0));
        // The issue lines carry the purchase price of the batch they took from, so their sum, 80 +
        // 34, equals the cost shown in the window before saving.
        QCOMPARE(TValue::fromVariant(dbQuery("SELECT SUM(SL * JJ) FROM G_KC_C2").value(0, 0)).asDecimal(),
                 Decimal::of("114"));
        const QString v = stocktest::stockInvariantViolations(*dm);
        QVERIFY2(v.isEmpty(), qPrintable(v));
        // each code on the issue line of its batch
        const fb::DataSet codes = dbQuery(
            "SELECT B.RUKU_MINGXIJILUSN, A.ZHUISUMA, A.CHUKU_DANJUHAO, A.MLSN FROM G_KC_C3 A JOIN G_KC_C2 B ON "
            "B.MINGXIJILUSN = A.CHUKU_MINGXIJILUSN WHERE A.SHIFOUCHUKUDAN ORDER BY A.ZHUISUMA");
        QCOMPARE(codes.rowCount(), 3);
        const QList<QPair<qint64, QString>> expected{{5001, "C1"}, {5001, "C2"}, {5002, "C3"}};
        for (int r = 0; r < 3; ++r) {
            QCOMPARE(codes.value(r, 0).toLongLong(), expected[r].first);
            QCOMPARE(codes.value(r, 1).toString(), expected[r].second);
            QCOMPARE(codes.value(r, 2).toLongLong(), doc);
            QCOMPARE(codes.value(r, 3).toLongLong(), qint64(1));
        }
        // the lines are the issue lines now
        const auto &lines = w->m_doc.Hangs();
        QCOMPARE(lines.size(), 2);
        // The grid rows and the stored lines run in the same ascending order, which lets the loop
        // below use one index for both.
        QVERIFY(lines.at(0).MINGXIJILUSN < lines.at(1).MINGXIJILUSN);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(cell(w, r, 12), QStringLiteral("OK"));
            // The column counts codes held in the document, which is back to 0 after saving; the
            // codes themselves are found in G_KC_C3 above.
            QCOMPARE(cell(w, r, 6), QStringLiteral("0"));
            QCOMPARE(scalar(QStringLiteral("SELECT CHUKUDANJUHAO FROM G_KC_C2 WHERE MINGXIJILUSN = %1")
                                .arg(lines.at(r).MINGXIJILUSN)),
                     doc);
        }

        // locked
        add(w, "yymq", 5003, "1");
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::YiCunPanWenBen);
        w->Edit_ZhuiSuMaDblClick();
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::YiCunPanWenBen);
        w->StringGridCellDblClick();
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::YiCunPanWenBen);
        QTest::mouseClick(w->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::YiCunPanWenBen);
        QTest::mouseClick(w->Button_DanJuCunPan, Qt::LeftButton);
        // Saving again has a refusal text of its own, different from the one for editing, and the
        // count below confirms that no second header was written.
        QCOMPARE(boxes.lastBalloon(), TWuPinChuKuDan::ChongFuCunPanWenBen);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1"), qint64(1));

        w->MenuItem_DaYinChuKuDanClick();
        QCOMPARE(capture.printed.size(), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("chukudan.pdf");
        report::exportPdf(capture.printed.first(), pdf);
        // The size only shows that a real document was written; what it says is checked through
        // describe().
        QVERIFY(QFileInfo(pdf).size() > 1000);
        const QString described = capture.printed.first().describe();
        QVERIFY(described.contains(QStringLiteral("阿莫西林胶囊")));
        QVERIFY(described.contains(QStringLiteral("李四")));

        const int before = boxes.count();
        w->close();
        // A saved document closes without a question, unlike the unsaved lines in the next test.
        QCOMPARE(boxes.count(), before);
    }

    // A batch drained at another workstation after it was listed: nothing is stored, the short
    // line says by how much, the lines keep their codes, and the corrected document saves.
    void drainedBatchFailsTheWholeSave()
    {
        TMessageBoxRecorder boxes;
        TWuPinChuKuFrm w(nullptr, UserSecurityData());
        // The window lives on the stack, so closing it must not delete it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.CaiJi = [](TZhuiSuMaCaiJiList &lst, const QString &) {
            lst.first().ZHUISUMA_BASE64 = enc({"C1", "C2"});
            return true;
        };
        choose(&w, "amxl", 5001);
        w.Edit_SL->setText("6");
        w.Edit_ZhuiSuMaDblClick();
        QTest::mouseClick(w.Button_NaRuDengJi, Qt::LeftButton);
        add(&w, "yymq", 5003, "2");
        QCOMPARE(w.m_doc.Hangs().size(), 2);
        // Plays the other workstation: 7 leave the batch and 7 leave the item's total, so the two
        // still agree. The document wants 6 and finds 3.
        dbExecute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 3 WHERE MINGXIJILUSN = 5001");
        dbExecute("UPDATE G_3MMX SET KCSL = KCSL - 7 WHERE MLSN = 1");

        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), TWuPinChuKuDan::CunPanShiBaiWenBen);
        QVERIFY(!w.m_doc.YiCunPan());
        for (const char *table : {"G_KC_C1", "G_KC_C2", "G_KC_C3"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), qint64(0));
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(3));
        // The second line had enough stock, yet its batch is untouched too: one short line undoes
        // the whole issue.
        QCOMPARE(stocktest::remaining(*dm, 5003), qint64(20));
        // Wanted 6, left 3, so 3 short, with the unit appended. The line that could be served
        // reads OK.
        QCOMPARE(cell(&w, 0, 12), QStringLiteral("库存少 3 < 盒 >"));
        QCOMPARE(cell(&w, 1, 12), QStringLiteral("OK"));
        QCOMPARE(cell(&w, 0, 6), QStringLiteral("2")); // the codes are kept

        // unsaved lines: closing asks
        w.show();
        boxes.queueConfirm(TzqkFunPack::mrNo);
        // Answering no keeps the window open, which close() reports as false.
        QVERIFY(!w.close());
        QCOMPARE(boxes.lastText(), TWuPinChuKuDan::TuiChuWenTi);

        w.StringGrid->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_TiChuTiaoMu, Qt::LeftButton);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // With the short line removed, only 2 of batch 5003 are issued, 20 - 2 = 18, and the
        // drained batch keeps its 3.
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(3));
        QCOMPARE(stocktest::remaining(*dm, 5003), qint64(18));
        QCOMPARE(scalar("SELECT CHUKUDANLEIXING = '供货商退货' FROM G_KC_C1"), qint64(1));
        QVERIFY(w.close());
    }

    void scanMode()
    {
        TMessageBoxRecorder boxes;
        TWuPinChuKuFrm w(nullptr, UserSecurityData());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        TPinMuJianSuo *s = w.Edit_3MLJianSuo;
        QVERIFY(s->CheckBox_SaoMa);
        s->CheckBox_SaoMa->setChecked(true);
        QCOMPARE(s->Edit->placeholderText(), QStringLiteral("扫码区{需回车}"));
        // typing does not search in scan mode
        QTest::keyClicks(s->Edit, "amxl");
        // Not even the batch list has been read; in scan mode nothing happens until a complete
        // code arrives through SaoMa.
        QVERIFY(!s->YiJiaZai());
        // An unknown barcode chooses nothing and leaves the item fields empty.
        s->SaoMa(QStringLiteral("0000"));
        QVERIFY(w.Edit_MC->text().isEmpty());
        s->SaoMa(QStringLiteral("6904")); // a withdrawn item
        QVERIFY(w.Edit_MC->text().isEmpty());
        // one batch: taken at once
        s->SaoMa(QStringLiteral(" 6902 "));
        QCOMPARE(w.Edit_MC->text(), QStringLiteral("医用棉签"));
        QVERIFY(s->List->isHidden());
        // two batches: the list opens on them
        s->SaoMa(QStringLiteral("6901"));
        // Both batches of the item qualify and the program does not pick one itself, though the
        // item's name already shows while the list is open.
        QCOMPARE(s->HangShu(), 2);
        QVERIFY(!s->List->isHidden());
        QCOMPARE(w.Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));
        s->CheckBox_SaoMa->setChecked(false);
        QCOMPARE(s->Edit->placeholderText(), QStringLiteral("智能检索区"));
        // With scan mode off the typed search works again and is not limited to the last barcode:
        // it finds the cotton swabs.
        s->ShaiXuan(QStringLiteral("yy"));
        QCOMPARE(s->HangShu(), 1);
    }

    // A batch list that cannot be read is reported at the search box and read again at the next
    // key, never thrown out of the window.
    void searchReadFailureIsShown()
    {
        TMessageBoxRecorder boxes;
        // Captured by reference, so the same loader can fail first and succeed later.
        bool fail = true;
        TPinMuJianSuo s(nullptr, [&] {
            if (fail)
                throw std::runtime_error("connection lost");
            return TWuPinChuKuDan::PiCiLieBiao(*dm);
        }, {{"MC", "项目名称"}});
        // The barcode lookup is a separate read with a failure of its own, and this one never
        // succeeds.
        s.SheSaoMa([](const QString &) -> QList<qint64> { throw std::runtime_error("connection lost"); });
        s.ShaiXuan(QStringLiteral("a"));
        QCOMPARE(boxes.count(), 1);
        // A failed read must not count as loaded, or the next search would filter an empty list
        // instead of reading again.
        QVERIFY(!s.YiJiaZai());
        s.CheckBox_SaoMa->setChecked(true);
        s.SaoMa(QStringLiteral("6901"));
        // The count going from one to two shows that a failed scan is reported like a failed
        // search.
        QCOMPARE(boxes.count(), 2);
        fail = false;
        s.CheckBox_SaoMa->setChecked(false);
        s.ShaiXuan(QStringLiteral("amxl"));
        QVERIFY(s.YiJiaZai());
        QCOMPARE(s.HangShu(), 2);
    }

    // The codes are stored in the issue's transaction: one that cannot be stored fails the issue.
    void codesGoWithTheIssueOrNothingIs()
    {
        // Code C1 is already on record for batch 5001 and not yet used, so the test can see
        // whether its SHIFOUSHIYONG mark changes with the issue.
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(1, 5001, 1, 'C1', FALSE)");
        const TmyUserSecurityData usd = stocktest::signedInAs(1);
        // Builds a fresh request for each call, because a successful call replaces the keys: batch
        // ids go in, issue line numbers come out.
        auto requests = [] {
            TWuPinChuKuDict d;
            _TWuPinChuKuTempRec r = stocktest::request(1, 2);
            r.RUKU_MINGXIJILUSN = 5001;
            d.insert(5001, r);
            return d;
        };
        TWuPinChuKuDict d = requests();
        // The first code is fine and the second, 250 digits long, cannot be stored. This shows
        // that what was already done for the good code is undone as well.
        QVERIFY(!WuPinChuKu_DengJiDaiZhuiSuMa(*dm, usd, d, QStringLiteral("调拨出库"), QString(),
                                              {{5001, {QStringLiteral("C1"), QString(250, QLatin1Char('9'))}}}));
        // After a failure the request is still keyed by batch.
        QCOMPARE(d.firstKey(), qint64(5001));
        for (const char *table : {"G_KC_C1", "G_KC_C2", "G_KC_C3"})
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), qint64(0));
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(10));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG"), qint64(0));

        d = requests();
        QVERIFY(WuPinChuKu_DengJiDaiZhuiSuMa(*dm, usd, d, QStringLiteral("调拨出库"), QString(),
                                             {{5001, {QStringLiteral("C1")}}}));
        QCOMPARE(d.size(), 1);
        // The key of the returned entry is now the issue line's number, and the entry also carries
        // the document number; the stored code must match both.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_KC_C3 WHERE CHUKU_MINGXIJILUSN = %1 AND "
                                       "CHUKU_DANJUHAO = %2 AND ZHUISUMA = 'C1'")
                            .arg(d.firstKey())
                            .arg(d.first().FH_ChuKuDanJuHao)),
                 qint64(1));
        // This time C1 is marked as used, and batch 5001 goes from 10 to 8.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R3 WHERE SHIFOUSHIYONG"), qint64(1));
        QCOMPARE(stocktest::remaining(*dm, 5001), qint64(8));
    }
};

// Supplies main() with an application object fit for widgets. The moc include after it is needed
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestGoodsIssue)
#include "tst_goods_issue.moc"
