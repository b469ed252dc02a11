// Goods receipt: the line checks as a table, the totals label, the window's main path from its
// action (stock raised exactly, trace codes stored with the receipt, catalogue prices taken over,
// printed to PDF, locked after saving), and a refused code failing the whole receipt.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UzqkFunPack_Text.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "stock/UPinMuJianSuo.h"
#include "stock/UWuPinRuKuDengJi.h"
#include "stock/UWuPinRuKuDengJiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PrintCapture.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Packs codes into the Base64 text that ZHUISUMA_BASE64 holds, so a test's CaiJi callback can hand
// them over in the form the window reads.
QString enc(const QStringList &codes) { return TzqkFunPack_Text::_StrArrToBase64Str(codes); }
} // namespace

// QtTest runs init and cleanup around each test function and each table row, so every run opens
// the app, inserts three items and one supplier, and closes it again. The unfiltered COUNT(*)
// checks rely on the receipt tables being empty at that point. Window tests enter a line with
// choose and fill, press the buttons, and then read the result from both the window and the
// database.
class TestGoodsReceipt : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TFRDataModule> fr;
    // Collects the printed reports. It is cleared in init, so a count covers the prints of the
    // current test only.
    testsupport::PrintCapture capture;

    // Reads the first column of the first row. A null becomes 0 here, so a check against 0 does
    // not tell it from a stored zero.
    qint64 scalar(const QString &sql) { return dbQuery(sql).value(0, 0).toLongLong(); }
    // Prices pass through TValue to Decimal, so they are compared as decimals and not as doubles.
    Decimal decimal(const QString &sql) { return TValue::fromVariant(dbQuery(sql).value(0, 0)).asDecimal(); }
    // Takes one item into the entry panel by its short code; lower case finds the stored upper
    // case, "amxl" for AMXL. The filter must leave a single row before XuanDing takes it. A failed
    // QCOMPARE returns from this helper only, so the calling test runs on without the item.
    void choose(TWuPinRuKuDengJiFrm *w, const QString &code)
    {
        w->JianSuo->Edit->setText(code);
        w->JianSuo->ShaiXuan(code);
        QCOMPARE(w->JianSuo->HangShu(), 1);
        w->JianSuo->XuanDing();
    }
    // Has to follow choose, which puts the catalogue's prices into the two price fields; fill then
    // replaces them. Dates are typed as eight digits, the form the line checks accept.
    void fill(TWuPinRuKuDengJiFrm *w, const QString &jj, const QString &sj, const QString &sl, const QString &ph)
    {
        w->Edit_DJ_JJ->setText(jj);
        w->Edit_DJ_SJ->setText(sj);
        w->Edit_SL->setText(sl);
        w->Edit_ChanPinPiHao->setText(ph);
        w->Edit_SCRQ->setText("20260101");
        w->Edit_YXRQ->setText("20281231");
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // Created after openApp and reset before closeApp, so the print module does not outlive
        // the open app.
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        // These figures return in the expectations: item 1 starts with 3 in stock at prices 8 and
        // 12.5, item 2 with none at prices 1 and 2. Item 3 is a treatment, which the scan test
        // uses as something a receipt does not deal in.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, DJ_JJ, DJ_SJ, KCSL) VALUES "
                  "(1, '西药', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', 8, 12.5, 3)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_JJ, DJ_SJ, KCSL) VALUES "
                  "(2, '卫材', '医用棉签', 'YYMQ', '包', 1, 2, 0)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ) VALUES (3, '诊疗', '针灸', 'ZJ', '次', 30)");
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
    }
    void cleanup()
    {
        // Windows closed during the test may still wait for their deferred deletion. It is carried
        // out now, while the print module and the database they may use still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    // A refused row spoils one field and leaves the others valid, so the expected field name is
    // unambiguous. An empty name means the line is accepted.
    void lineChecks_data()
    {
        QTest::addColumn<QString>("jj");
        QTest::addColumn<QString>("sj");
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("scrq");
        QTest::addColumn<QString>("yxrq");
        QTest::addColumn<QString>("field");
        const QString item = TWuPinRuKuDan::QingJianSuoWenBen;
        QTest::newRow("accepted") << "8.5" << "12" << "10" << "20260101" << "20281231" << "";
        QTest::newRow("price 0 accepted") << "0" << "0" << "1" << "20260101" << "20281231" << "";
        // The dates are checked one by one and not against each other, so production on 2029-01-01
        // with expiry on 2028-12-31 passes.
        QTest::newRow("production after expiry accepted") << "1" << "1" << "1" << "20290101" << "20281231" << "";
        QTest::newRow("purchase price negative") << "-1" << "1" << "1" << "20260101" << "20281231" << "JJ";
        QTest::newRow("purchase price empty") << "" << "1" << "1" << "20260101" << "20281231" << "JJ";
        QTest::newRow("sale price unreadable") << "1" << "1.2.3" << "1" << "20260101" << "20281231" << "SJ";
        // A quantity must be a whole number above 0, while a price may be 0 or have decimals: 1.5
        // fails as a quantity, 8.5 passes as a price.
        QTest::newRow("quantity 0") << "1" << "1" << "0" << "20260101" << "20281231" << "SL";
        QTest::newRow("quantity with decimals") << "1" << "1" << "1.5" << "20260101" << "20281231" << "SL";
        QTest::newRow("no production date") << "1" << "1" << "1" << "" << "20281231" << "SCRQ";
        // Eight digits alone are not enough: 20260230 has the right shape, but February has no
        // 30th day.
        QTest::newRow("a day that does not exist") << "1" << "1" << "1" << "20260230" << "20281231" << "SCRQ";
        QTest::newRow("date with dashes") << "1" << "1" << "1" << "20260101" << "2028-12-31" << "YXRQ";
        QTest::newRow("year out of range") << "1" << "1" << "1" << "20260101" << "21010101" << "YXRQ";
    }
    void lineChecks()
    {
        QFETCH(QString, jj);
        QFETCH(QString, sj);
        QFETCH(QString, sl);
        QFETCH(QString, scrq);
        QFETCH(QString, yxrq);
        QFETCH(QString, field);
        TWuPinRuKuDan::ZhiBiao v;
        // JiaoYan gets the fields as typed and returns the name of the refused field with its
        // message. The parsed values go to v, which this test does not inspect.
        const TWuPinRuKuDan::JieGuo r = TWuPinRuKuDan::JiaoYan({jj, sj, sl, scrq, yxrq}, v);
        QCOMPARE(r.ziDuan, field);
        if (field.isEmpty())
            return;
        // Both date fields end in RQ and share the date message. Prices and quantity give the
        // general prompt, the same one the window shows when no item has been chosen.
        QCOMPARE(r.wenBen, field.endsWith("RQ") ? TWuPinRuKuDan::RiQiCuoWuWenBen : TWuPinRuKuDan::QingJianSuoWenBen);
    }

    void totalsLabel()
    {
        TWuPinRuKuDan doc;
        // Each amount is padded on the left to nine characters, so the spaces in the expected
        // texts count.
        QCOMPARE(doc.HeJiWenBen(),
                 QStringLiteral("本批进货登记共 0 个品目,进价合计     0.00元,售价合计     0.00元，预计利润     0.00元"));
        TWuPinRuKuDan::Hang a;
        // 3 x 0.335 = 1.005 gives the purchase total a half cent, which must round up to 1213.51.
        // The profit 1001.5 - 1213.505 = -212.005 must round away from zero to -212.01.
        a.RUKUSHULIANG = 3;
        a.DJ_JJ = Decimal::of("0.335");
        a.DJ_SJ = Decimal::of("0.5");
        TWuPinRuKuDan::Hang b;
        b.RUKUSHULIANG = 100;
        b.DJ_JJ = Decimal::of("12.125");
        b.DJ_SJ = Decimal::of("10");
        doc.TianJia(a);
        doc.TianJia(b);
        // 1.005 + 1212.5 = 1213.505; 1.5 + 1000 = 1001.5; a loss shows negative
        QCOMPARE(doc.HeJiWenBen(),
                 QStringLiteral("本批进货登记共 2 个品目,进价合计  1213.51元,售价合计  1001.50元，预计利润  -212.01元"));
    }

    // From the action: refusals, two lines with codes, a changed purchase and sale price, the
    // save raising stock exactly with its codes, the print, and the locked document.
    void receiveSavePrint()
    {
        // Records the messages the window raises, balloons apart from boxes. An answer to a
        // question has to be queued before the click, because the question is asked and answered
        // inside that click.
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_WuPinRuKuDengJi")->trigger();
        // The cast gives null for a window of another type, and QPointer turns null when the
        // window is deleted, so the QVERIFY below covers both.
        QPointer<TWuPinRuKuDengJiFrm> w =
            qobject_cast<TWuPinRuKuDengJiFrm *>(main.OpenWindow("Action_WuPinRuKuDengJi"));
        QVERIFY(w);
        QCOMPARE(w->DateEdit_JinHuoRiQi->date(), dbNow().date());
        QTest::mouseClick(w->Button_NaRu, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinRuKuDan::QingJianSuoWenBen);

        choose(w, "amxl");
        QCOMPARE(w->Edit_DJ_JJ->text(), QStringLiteral("8.000")); // the catalogue's prices proposed
        fill(w, "8.5", "13", "10", "P-01");
        // Takes the place of the interactive code collection. The list is searched for the node
        // whose key is the current line's, its codes are set, and true reports the collection as
        // confirmed.
        w->CaiJi = [](TZhuiSuMaCaiJiList &lst, const QString &key) {
            for (_ZhuiSuMa_CaiJiJieDian &l : lst)
                if (l.WeiYiJiLuHao == key)
                    l.ZHUISUMA_BASE64 = enc({"C1", "C2"});
            return true;
        };
        w->Edit_ZhuiSuMaDblClick();
        // The field shows how many codes were collected, not the codes. Two codes are accepted for
        // a quantity of 10, so the numbers need not match.
        QCOMPARE(w->Edit_ZhuiSuMa->text(), QStringLiteral("2"));
        // A refused line keeps its codes: after the quantity is corrected, the same entry goes
        // into the grid and still shows 2 in the code column.
        w->Edit_SL->setText("0");
        QTest::mouseClick(w->Button_NaRu, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinRuKuDan::QingJianSuoWenBen);
        w->Edit_SL->setText("10");
        QTest::mouseClick(w->Button_NaRu, Qt::LeftButton);
        QCOMPARE(w->Grid->rowCount(), 1);
        QCOMPARE(w->Grid->item(0, 4)->text(), QStringLiteral("2"));
        QVERIFY(w->Edit_ZhuiSuMa->text().isEmpty()); // codes go with their line

        choose(w, "yymq");
        fill(w, "1", "2", "5", "M-9");
        QTest::mouseClick(w->Button_NaRu, Qt::LeftButton);
        QCOMPARE(w->Grid->rowCount(), 2);
        // the same item again: a second batch after the reminder
        choose(w, "yymq");
        // The reminder about a repeated item is only a notice and the line is added all the same,
        // hence three rows. It is removed again below so that later totals stay with two lines.
        fill(w, "1", "2", "1", "M-10");
        QTest::mouseClick(w->Button_NaRu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("入库表已经有 <医用棉签 >,注意勿重复录入。同一品目不同批号的，才可以做两次录入。"));
        QCOMPARE(w->Grid->rowCount(), 3);
        w->Grid->selectRow(2);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TiChu, Qt::LeftButton);
        QCOMPARE(w->Grid->rowCount(), 2);
        // Purchase 10 x 8.5 + 5 x 1 = 90, sale 10 x 13 + 5 x 2 = 140, profit 50. The removed line
        // no longer counts.
        QCOMPARE(w->Label_HeJi->text(),
                 QStringLiteral("本批进货登记共 2 个品目,进价合计    90.00元,售价合计   140.00元，预计利润    50.00元"));

        // the line-editing panel wants 8-digit dates although it shows dashes
        w->Grid->selectRow(1);
        w->GridDblClick();
        QVERIFY(w->Panel_XiuGai->isVisible());
        QCOMPARE(w->XG_SCRQ->text(), QStringLiteral("2026-01-01"));
        // Only the quantity is changed, yet confirming fails, because the dashed dates are checked
        // again as they stand. Both dates must be retyped; the 6 stays in its field for the second
        // attempt.
        w->XG_SL->setText("6");
        QTest::mouseClick(w->Button_QueRenXiuGai, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinRuKuDan::RiQiCuoWuWenBen);
        w->XG_SCRQ->setText("20260102");
        w->XG_YXRQ->setText("20290101");
        QTest::mouseClick(w->Button_QueRenXiuGai, Qt::LeftButton);
        QVERIFY(!w->Panel_XiuGai->isVisible());
        QCOMPARE(w->m_doc.Hangs().at(1).RUKUSHULIANG, qint64(6));

        // printing and saving without a supplier are refused
        w->DaYinDangQian();
        QCOMPARE(boxes.lastText(), QStringLiteral("当前进货入库单还未存盘,请存盘后再打印!"));
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须选择一个供货商,作为本单的供货商"));
        // Key 7 is the supplier inserted in init, and it is the value the saved receipt is checked
        // for below.
        w->SheGongHuoShang(7, QStringLiteral("湘药医药公司"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QVERIFY(w->m_doc.YiCunPan());

        // stock raised exactly; batches, codes and prices stored
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 1"), qint64(13));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 2"), qint64(6));
        // A new batch starts with its remaining quantity equal to the received one; two lines make
        // two batches.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R2 WHERE RUKUSHULIANG = SHENGYUSHULIANG"), qint64(2));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_KC_R1 WHERE RUKUDANJUHAO = %1 AND GONGHUOSHANGSN = 7 "
                                       "AND RUKUDANLEIXING = '普通进货入库'")
                            .arg(w->m_doc.DanJuHao())),
                 qint64(1));
        // A code belongs to its batch through RUKU_MINGXIJILUSN and is stored as not yet used.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R3 A JOIN G_KC_R2 B ON B.MINGXIJILUSN = A.RUKU_MINGXIJILUSN "
                        "WHERE B.MLSN = 1 AND A.ZHUISUMA IN ('C1', 'C2') AND NOT A.SHIFOUSHIYONG"),
                 qint64(2));
        QCOMPARE(decimal("SELECT DJ_JJ FROM G_3MMX WHERE MLSN = 1"), Decimal::of("8.5"));
        QCOMPARE(decimal("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = 1"), Decimal::of("13"));
        // A price record holds the old and the new sale price, 12.5 and 13. Item 2 came in at the
        // catalogue's own prices, so it gets none.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_T2 WHERE MLSN = 1 AND DJ1 = 12.5 AND DJ2 = 13"), qint64(1));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_T2 WHERE MLSN = 2"), qint64(0)); // unchanged price

        // locked
        choose(w, "amxl");
        fill(w, "1", "1", "1", "X");
        QTest::mouseClick(w->Button_NaRu, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinRuKuDan::YiCunPanWenBen);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("本单已经存盘,不能重复存盘,你可以打印入库单"));
        w->Edit_ZhuiSuMaDblClick();
        QCOMPARE(boxes.lastBalloon(), TWuPinRuKuDan::YiCunPanWenBen);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R1"), qint64(1));

        // printed to PDF
        w->DaYinDangQian();
        // One report in total also proves that the print refused before saving produced nothing.
        QCOMPARE(capture.printed.size(), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("rukudan.pdf");
        report::exportPdf(capture.printed.first(), pdf);
        // The size only shows that a PDF with content was written. The item name is looked for in
        // the report's description, not in the PDF.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY(capture.printed.first().describe().contains(QStringLiteral("阿莫西林胶囊")));

        // A saved document closes without a question, unlike the unsaved one in
        // codeInStockFailsTheWholeReceipt.
        const int before = boxes.count();
        w->close();
        QCOMPARE(boxes.count(), before);
    }

    // A code another batch still holds in stock fails the whole receipt: no batch, no stock, no
    // code, and the document stays editable.
    // Scan mode of the item search: a barcode of one item takes it at once; a barcode several
    // items carry opens the list on them; a withdrawn item, an item of a category a receipt does
    // not deal in, or an unknown barcode takes nothing; keys do not narrow the list meanwhile.
    void scanMode_data()
    {
        // A row count of -1 means that the list is not checked. A treatment's barcode still opens
        // the list, with 0 rows, whereas a withdrawn item is handled like an unknown barcode and
        // opens nothing.
        QTest::addColumn<QString>("scanned");
        QTest::addColumn<int>("rows");   // rows the list offers
        QTest::addColumn<QString>("taken"); // name in the entry panel, empty: nothing taken
        QTest::addColumn<bool>("listOpen");
        QTest::newRow("one item") << "6901" << 1 << QStringLiteral("阿莫西林胶囊") << false;
        QTest::newRow("spaces around") << "  6901 " << 1 << QStringLiteral("阿莫西林胶囊") << false;
        QTest::newRow("two items") << "6902" << 2 << "" << true;
        QTest::newRow("treatment item only") << "6903" << 0 << "" << true;
        QTest::newRow("withdrawn item") << "6904" << -1 << "" << false;
        QTest::newRow("unknown") << "0000" << -1 << "" << false;
        QTest::newRow("empty") << "" << -1 << "" << false;
    }
    void scanMode()
    {
        QFETCH(QString, scanned);
        QFETCH(int, rows);
        QFETCH(QString, taken);
        QFETCH(bool, listOpen);
        // Inserted again for each table row, since init has opened the app anew. Barcode 6902 is
        // given to items 2 and 5 to make it ambiguous.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, ISLOCKED) VALUES (4, '西药', '停用片', 'TYP', '盒', TRUE)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW) VALUES (5, '成药', '感冒冲剂', 'GMCJ', '袋')");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (1, '6901', 1)");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (2, '6902', 1)");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (5, '6902', 2)");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (3, '6903', 1)");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (4, '6904', 1)");

        TWuPinRuKuDengJiFrm w(nullptr, UserSecurityData());
        // The window lives on the stack, so it must not delete itself when closed.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // Qt reports a child of a hidden window as not visible, so the list checks need the window
        // shown.
        w.show();
        QVERIFY(w.JianSuo->CheckBox_SaoMa);
        w.JianSuo->CheckBox_SaoMa->setChecked(true);
        QCOMPARE(w.JianSuo->Edit->placeholderText(), QStringLiteral("扫码区{需回车}"));
        // Real key events are sent, so the edit's own key handling runs; Return then ends the
        // scan.
        QTest::keyClicks(w.JianSuo->Edit, scanned);
        QVERIFY(!w.JianSuo->List->isVisible()); // keystrokes of a scan are no search
        QTest::keyClick(w.JianSuo->Edit, Qt::Key_Return);
        if (rows >= 0)
            QCOMPARE(w.JianSuo->HangShu(), rows);
        QCOMPARE(w.JianSuo->List->isVisible(), listOpen);
        if (!listOpen) // while the list is open the panel follows its current row
            QCOMPARE(w.Edit_MC->text(), taken);

        w.JianSuo->CheckBox_SaoMa->setChecked(false);
        QCOMPARE(w.JianSuo->Edit->placeholderText(), QStringLiteral("智能检索区"));
        w.JianSuo->Edit->clear();
        QTest::keyClicks(w.JianSuo->Edit, "yymq"); // searching again narrows by name
        QCOMPARE(w.JianSuo->HangShu(), 1);
    }

    // Batch 500 already holds C1 unused, and the new line brings C9 and C1. C9 alone would be
    // acceptable, so finding no trace of it afterwards shows that the save is all or nothing.
    void codeInStockFailsTheWholeReceipt()
    {
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG) VALUES (500, 50, 1, '阿莫西林胶囊', 'OLD', 3, 3)");
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(1, 500, 1, 'C1', FALSE)");
        TMessageBoxRecorder boxes;
        TWuPinRuKuDengJiFrm w(nullptr, UserSecurityData());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        choose(&w, "amxl");
        fill(&w, "8", "12.5", "4", "NEW");
        // The key can be ignored because the only line in this document is the one being entered.
        w.CaiJi = [](TZhuiSuMaCaiJiList &lst, const QString &) {
            lst.first().ZHUISUMA_BASE64 = enc({"C9", "C1"});
            return true;
        };
        w.Edit_ZhuiSuMaDblClick();
        QTest::mouseClick(w.Button_NaRu, Qt::LeftButton);
        w.SheGongHuoShang(7, QStringLiteral("湘药医药公司"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_CunPan, Qt::LeftButton);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("操作失败!")), qPrintable(boxes.lastText()));
        QVERIFY2(boxes.lastText().contains(QStringLiteral("追溯码 C1 已在库存中")), qPrintable(boxes.lastText()));
        QVERIFY(!w.m_doc.YiCunPan());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R1"), qint64(0));
        // The one batch and the one code are those inserted at the start, and stock is still 3.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R2"), qint64(1));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R3"), qint64(1));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 1"), qint64(3));
        // unsaved lines: closing asks
        w.show();
        // Each attempt to close asks anew and needs its own answer: No keeps the window open and
        // makes close() return false, Yes gives up the unsaved line.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QVERIFY(!w.close());
        QCOMPARE(boxes.lastText(), QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QVERIFY(w.close());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestGoodsReceipt)
#include "tst_goods_receipt.moc"
