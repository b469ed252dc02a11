// Stock-take windows: the document rules as tables (count checks, adding and replacing a line,
// batch generation mapping, the save question), the counting window's main path from its action
// (generation, counted lines, a replaced line, trace codes, the save booking the differences,
// the print to PDF, the locked document), and the query window's cancellation and day limit.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "stock/UKuCunPanDianChaXunFrm.h"
#include "stock/UKuCunPanDianDengJi.h"
#include "stock/UKuCunPanDianDengJiFrm.h"
#include "stock/UPinMuJianSuo.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PrintCapture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Packs codes with the program's own routine, so a test can supply or expect a line's packed code
// text without spelling out the encoding.
QString enc(const QStringList &codes) { return TzqkFunPack_Text::_StrArrToBase64Str(codes); }
} // namespace

// Drives the stock-take from three levels: the static rules and the document object alone, the
// counting window, and the query window. Qt Test calls init before and cleanup after each test
// function, and for countChecks around each data row, so the tests share no stock changes through
// init's fixed rows. The batch numbers 501 to 504 from init are the keys the tests trace from the
// screen to the tables.
class TestStocktake : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TFRDataModule> fr;
    // Lives as long as the test object, so init clears it. Without that, the checks for exactly
    // one printed document would also count what an earlier test printed.
    testsupport::PrintCapture capture;

    // Reads the first cell of the result only, so the query has to be a count or a lookup that
    // yields a single row.
    qint64 scalar(const QString &sql) { return dbQuery(sql).value(0, 0).toLongLong(); }
    // Filters by calling ShaiXuan directly and takes whichever row the list then has as current.
    // For "amxl" with two matches that is batch 501. If the number of rows differs, QCOMPARE
    // returns from this helper before anything is taken.
    void choose(TKuCunPanDianDengJiFrm *w, const QString &text, int rows = 1)
    {
        w->JianSuo->Edit->setText(text);
        w->JianSuo->ShaiXuan(text);
        QCOMPARE(w->JianSuo->HangShu(), rows);
        w->JianSuo->XuanDing();
    }
    // The result is a position in the document's lines, not a row of the grid, which a filter may
    // shorten.
    int rowOfBatch(TKuCunPanDianDengJiFrm *w, qint64 batch) { return w->m_doc.HangOfBatch(batch); }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    // The item totals agree with the batches below them: 14 is 10 + 4 for item 1, 6 for item 2 and
    // 3 for item 4. Later checks read both the item and the batch table, so a change to one figure
    // here needs the matching change in the other.
    void init()
    {
        openApp();
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        // 1: two batches (10 with codes A B, and 4); 2: one batch of 6; 3: a treatment; 4 locked
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, DJ_JJ, DJ_SJ, KCSL) VALUES "
                  "(1, '西药', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', 8, 12.5, 14)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_JJ, DJ_SJ, KCSL) VALUES "
                  "(2, '卫材', '医用棉签', 'YYMQ', '包', 1, 2, 6)");
        // A treatment with neither a stock figure nor a batch, so generation must produce no line
        // for it.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ) VALUES (3, '诊疗', '针灸', 'ZJ', '次', 30)");
        // Locked but with 3 in stock: its batch 504 could only be missing from a generated
        // document because of the lock, not for want of stock.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, KCSL, ISLOCKED) VALUES "
                  "(4, '西药', '停用药', 'TYY', '盒', 3, TRUE)");
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
        // The batches carry no supplier of their own. Supplier 7 reaches a generated line through
        // this receipt header, which all four batches name by number 50.
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                  "VALUES (50, 1, FUN_NOW(), 7, '普通进货入库')");
        // The one batch with production and expiry dates; the generation check reads the expiry
        // date back from it.
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ, SHENGCHANRIQI, YOUXIAORIQI) VALUES "
                  "(501, 50, 1, '阿莫西林胶囊', '盒', 'A-01', 10, 10, 8, 12.5, '2025-01-01', '2027-12-31')");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ) VALUES (502, 50, 1, '阿莫西林胶囊', '盒', 'A-02', 4, 4, 8, 12.5)");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ) VALUES (503, 50, 2, '医用棉签', '包', 'M-9', 6, 6, 1, 2)");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ) VALUES (504, 50, 4, '停用药', '盒', 'T', 3, 3, 1, 2)");
        // Two unused codes on batch 501 alone, so its generated line must count 2 codes and that
        // of batch 503 must count 0.
        for (const char *code : {"A", "B"})
            dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                      "(NEXT VALUE FOR SEQ_KB02, 501, 1, :Z, FALSE)",
                      {{"Z", QString::fromLatin1(code)}});
    }
    // Windows that delete themselves on closing are only queued for deletion. Flushing that queue
    // first destroys them while the print module and the application still exist; the print module
    // then goes before the application is closed.
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    // An empty refusal means the count is accepted. The count column is also checked on refusals:
    // text that gives no whole number yields -1, while "-2" is read as -2 and refused with the
    // same text. Zero is refused only when the book is zero too.
    void countChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("book");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("count");
        QTest::newRow("counted") << "8" << qint64(10) << "" << qint64(8);
        QTest::newRow("spaces around") << " 12 " << qint64(10) << "" << qint64(12);
        QTest::newRow("nothing left of a batch with stock") << "0" << qint64(10) << "" << qint64(0);
        QTest::newRow("found on an empty batch") << "3" << qint64(0) << "" << qint64(3);
        QTest::newRow("empty") << "" << qint64(10) << TKuCunPanDianDan::ShuLiangCuoWuWenBen << qint64(-1);
        QTest::newRow("not a number") << "1.5" << qint64(10) << TKuCunPanDianDan::ShuLiangCuoWuWenBen << qint64(-1);
        QTest::newRow("negative") << "-2" << qint64(10) << TKuCunPanDianDan::ShuLiangCuoWuWenBen << qint64(-2);
        QTest::newRow("both zero") << "0" << qint64(0) << TKuCunPanDianDan::DouWeiLingWenBen << qint64(0);
    }
    void countChecks()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, book);
        QFETCH(QString, refusal);
        QFETCH(qint64, count);
        // No row expects 99, so a call that left the output untouched would fail the comparison.
        qint64 shiji = 99;
        QCOMPARE(TKuCunPanDianDan::JiaoYanShuLiang(typed, book, shiji), refusal);
        QCOMPARE(shiji, count);
    }

    // Lines keep item-then-batch order, a second line of a batch replaces the first, and the
    // type follows the counts whatever the caller wrote; generation maps every batch row.
    void documentRules()
    {
        TKuCunPanDianDan doc;
        // Builds a line whose own key is ten times its batch number, so batch 20 always gets key
        // 200. The fixed type is wrong on purpose for unequal counts, which shows that TianJia
        // works it out again.
        auto h = [](qint64 mlsn, qint64 batch, qint64 book, qint64 count) {
            TKuCunPanDianDan::Hang x;
            x.MINGXIJILUSN = batch * 10;
            x.MLSN = mlsn;
            x.MC = QStringLiteral("品%1").arg(mlsn);
            x.RUKU_MINGXIJILUSN = batch;
            x.SL_ZHANGMIAN = book;
            x.SL_SHIJI = count;
            x.YINGKUILEIXING = QStringLiteral("相符");
            return x;
        };
        // Added in the reverse of the expected order. Item 1 comes before item 2, and within item
        // 1 batch 10 before batch 20, giving 10, 20, 30. Their differences are 1 - 5 = -4, 7 - 5 =
        // +2 and 5 - 5 = 0.
        doc.TianJia(h(2, 30, 5, 5));
        doc.TianJia(h(1, 20, 5, 7));
        doc.TianJia(h(1, 10, 5, 1));
        QCOMPARE(doc.Hangs().size(), 3);
        QCOMPARE(doc.Hangs().at(0).RUKU_MINGXIJILUSN, qint64(10));
        QCOMPARE(doc.Hangs().at(0).YINGKUILEIXING, QStringLiteral("盘亏"));
        QCOMPARE(doc.Hangs().at(1).YINGKUILEIXING, QStringLiteral("盘盈"));
        QCOMPARE(doc.Hangs().at(2).RUKU_MINGXIJILUSN, qint64(30));
        QCOMPARE(doc.HangOfBatch(20), 1);
        doc.TianJia(h(1, 20, 5, 5)); // replaced, not doubled
        QCOMPARE(doc.Hangs().size(), 3);
        QCOMPARE(doc.Hangs().at(1).YINGKUILEIXING, QStringLiteral("相符"));
        // Batches 20 and 30 now match and batch 10 is short, hence 2, 0 and 1. The text is
        // compared whole, including its uneven spacing.
        QCOMPARE(doc.CunPanWenTi(), QStringLiteral("确认存盘吗?\r\n\r\n本单共  3 条盘点品目\r\n\r\n其中:相符 2 项，盘盈 0 "
                                                   "项，盘亏 1项\r\n\r\n存盘后，账面库存将调整同实物数量一致!"));
        // Position 0 is batch 10, counted 1 against 5, so the difference reads -4. Specification
        // and unit show blank because the helper sets neither.
        QCOMPARE(doc.TiChuWenTi(0), QStringLiteral("确认剔除该盘点品目吗?\r\n名称: 品1\r\n规格: \r\n单位: \r\n盈亏量: -4"));
        doc.TiChu(0);
        QCOMPARE(doc.Hangs().size(), 2);

        // generation: one "相符" line per batch with stock, codes as found, lines before discarded
        const fb::DataSet batches = TKuCunPanDianDan::ShengChengPiCi(*dm);
        QCOMPARE(batches.rowCount(), 3); // the locked item's batch is left out
        // The two lines still in the document must vanish, so the size is 3 and not 5. The last
        // argument is the first line key to hand out; the following lines count up from it.
        doc.PiLiangShengCheng(batches, TKuCunPanDianDan::WeiChuKuMa(*dm), 9000);
        QCOMPARE(doc.Hangs().size(), 3);
        const TKuCunPanDianDan::Hang &g = doc.Hangs().at(doc.HangOfBatch(501));
        QCOMPARE(g.YINGKUILEIXING, QStringLiteral("相符"));
        QCOMPARE(g.SL_ZHANGMIAN, qint64(10));
        QCOMPARE(g.SL_SHIJI, qint64(10));
        // The line holds two stock figures: 10 is the book of this batch, 14 the total of the item
        // over batches 501 and 502.
        QCOMPARE(g.SL_ZONGKUCUN, qint64(14));
        QCOMPARE(g.MC, QStringLiteral("阿莫西林胶囊"));
        QCOMPARE(g.CHANPINPIHAO, QStringLiteral("A-01"));
        QCOMPARE(g.DJ_JJ, Decimal::of("8"));
        QCOMPARE(g.DJ_SJ, Decimal::of("12.5"));
        QCOMPARE(g.RUKU_GONGHUOSHANGSN, qint64(7));
        QCOMPARE(g.YOUXIAORIQI, QDate(2027, 12, 31));
        QCOMPARE(g.ZHUISUMA_SL_Before, 2);
        QCOMPARE(g.ZHUISUMA_BASE64_After, enc({"A", "B"}));
        QCOMPARE(doc.Hangs().at(doc.HangOfBatch(503)).ZHUISUMA_SL_After, 0);
        QList<qint64> ids;
        for (const auto &x : doc.Hangs())
            ids << x.MINGXIJILUSN;
        // Sorted so that the check asks only for unbroken, unrepeated keys from 9000, not for
        // which line received which.
        std::sort(ids.begin(), ids.end());
        QCOMPARE(ids, QList<qint64>({9000, 9001, 9002}));
    }

    // From the action: generation, a counted loss and a replaced line counted as a gain, a
    // refused count that keeps the old line, codes captured, the save booking both
    // differences, the print, the locked document.
    void countSavePrint()
    {
        // Declared before the main window, so it is destroyed after it and can still record what
        // the window shows while going away. Answers have to be queued before the click that
        // raises the question.
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_KuCunPanDianDengJi")->trigger();
        QPointer<TKuCunPanDianDengJiFrm> w =
            qobject_cast<TKuCunPanDianDengJiFrm *>(main.OpenWindow("Action_KuCunPanDianDengJi"));
        QVERIFY(w);
        // Nothing has been chosen in the search yet, so adding a line is refused with a balloon;
        // printing is refused as well, because the document is unsaved.
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TKuCunPanDianDan::QingJianSuoWenBen);
        w->Button_DaYinGuanLiClick();
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("盘点单需要存盘后才能打印"));

        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_PiLiangShengCheng, Qt::LeftButton);
        // The last box holds just the number of lines generated, and the unfiltered grid has to
        // show as many.
        QCOMPARE(boxes.lastText(), QStringLiteral("3"));
        QCOMPARE(w->StringGrid->model()->rowCount(), 3);

        // a loss on batch 502: its book read again when chosen (two sold after the list was read)
        w->JianSuo->Edit->setText("amxl");
        w->JianSuo->ShaiXuan("amxl");
        // Row 1 is the second batch of the item, 502. The stock is lowered after this list was
        // filled and before the row is taken, so a figure kept from the list would show 4 instead
        // of 2.
        w->JianSuo->List->setCurrentIndex(w->JianSuo->List->model()->index(1, 0));
        dbExecute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 2 WHERE MINGXIJILUSN = 502");
        // The item total falls by the same two pieces, 14 to 12, to stay in step with its batches;
        // the total checked after the save starts from this 12.
        dbExecute("UPDATE G_3MMX SET KCSL = 12 WHERE MLSN = 1");
        w->JianSuo->XuanDing();
        QCOMPARE(w->Edit_SL_ZhangMian->text(), QStringLiteral("2"));
        w->Edit_SL_ShiJi->setText("1");
        w->ComboEdit_YingKuiYuanYin->setEditText(QStringLiteral("损毁"));
        boxes.queueConfirm(TzqkFunPack::mrYes); // replaces the generated line
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        const TKuCunPanDianDan::Hang &loss = w->m_doc.Hangs().at(rowOfBatch(w, 502));
        QCOMPARE(loss.YINGKUILEIXING, QStringLiteral("盘亏"));
        QCOMPARE(loss.SL_ZHANGMIAN, qint64(2));
        QCOMPARE(loss.YINGKUIYUANYIN, QStringLiteral("损毁"));
        // A line that was taken empties the entry field, so the count cannot carry over to the
        // next batch.
        QVERIFY(w->Edit_SL_ShiJi->text().isEmpty());

        // batch 501: a bad count is refused before the generated line is given up
        choose(w, "amxl", 2);
        QCOMPARE(w->Edit_SL_ZhangMian->text(), QStringLiteral("10"));
        QCOMPARE(w->Edit_ZhuiSuMa_After->text(), QStringLiteral("2"));
        w->Edit_SL_ShiJi->clear();
        // Balloons are not part of this number. If it stays the same after the click, the
        // replacement question was never asked, so the count is checked before the question.
        const int confirmsBefore = boxes.count();
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TKuCunPanDianDan::ShuLiangCuoWuWenBen);
        QCOMPARE(boxes.count(), confirmsBefore);
        QCOMPARE(w->m_doc.Hangs().size(), 3);
        // counted 12 with a third code: the generated line is replaced after the question
        w->Edit_SL_ShiJi->setText("12");
        // Takes the place of the code capture: it fills in the entry whose key matches the one
        // passed and returns true to have the result accepted. The window then shows 3 codes
        // instead of 2.
        w->CaiJi = [](TZhuiSuMaCaiJiList &lst, const QString &key) {
            for (_ZhuiSuMa_CaiJiJieDian &l : lst)
                if (l.WeiYiJiLuHao == key)
                    l.ZHUISUMA_BASE64 = enc({"A", "B", "C"});
            return true;
        };
        w->Edit_ZhuiSuMa_AfterDblClick();
        QCOMPARE(w->Edit_ZhuiSuMa_After->text(), QStringLiteral("3"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.texts().at(boxes.count() - 1),
                 TKuCunPanDianDan::ChongFuWenTi(QStringLiteral("阿莫西林胶囊")));
        QCOMPARE(w->m_doc.Hangs().size(), 3);
        // Counted 12 against a book of 10, so the replaced line is a gain of 2.
        QCOMPARE(w->m_doc.Hangs().at(rowOfBatch(w, 501)).YINGKUILEIXING, QStringLiteral("盘盈"));

        // the filter looks at the name
        w->Edit_ShaiXuan->setText(QStringLiteral("棉签"));
        QCOMPARE(w->StringGrid->model()->rowCount(), 1);
        w->Edit_ShaiXuan->clear();

        w->Edit_DanJuBeiZhu->setText(QStringLiteral("月末盘点"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_DanJuCunPan, Qt::LeftButton);
        // Saving shows two boxes, the question and then the result, so the question is the last
        // but one. The document still gives the same question text afterwards because its lines
        // stay in place.
        QCOMPARE(boxes.texts().at(boxes.count() - 2), w->m_doc.CunPanWenTi());
        QCOMPARE(boxes.lastText(), QStringLiteral("盘点存盘成功，盘点品目账面数量已调整同实物数量一致!"));
        QVERIFY(w->m_doc.YiCunPan());
        // gain of 2 as a new batch with the new code, loss of 1 from batch 502, 503 untouched
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 1"), qint64(13));
        QCOMPARE(scalar("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 502"), qint64(1));
        QCOMPARE(scalar("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 503"), qint64(6));
        // A gain does not raise batch 501. It is looked for as a separate batch of 2 under a
        // receipt of supplier 510100009, and it keeps the batch number A-01 of the line it came
        // from.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R2 B JOIN G_KC_R1 A ON A.RUKUDANJUHAO = B.RUKUDANJUHAO "
                        "WHERE A.GONGHUOSHANGSN = 510100009 AND B.SHENGYUSHULIANG = 2 AND B.CHANPINPIHAO = 'A-01'"),
                 qint64(1));
        // The added code C must hang on a batch of that receipt, which ties the code to the gained
        // pieces.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_R3 Z JOIN G_KC_R2 B ON B.MINGXIJILUSN = Z.RUKU_MINGXIJILUSN "
                        "JOIN G_KC_R1 A ON A.RUKUDANJUHAO = B.RUKUDANJUHAO WHERE A.GONGHUOSHANGSN = 510100009 "
                        "AND Z.ZHUISUMA = 'C'"),
                 qint64(1));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_P1 WHERE BEIZHUXINXI = '月末盘点'"), qint64(1));
        // All three lines are stored, including the one for batch 503 that shows no difference.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_P2"), qint64(3));

        // locked once saved
        choose(w, "yymq");
        w->Edit_SL_ShiJi->setText("1");
        QTest::mouseClick(w->Button_NaRuDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TKuCunPanDianDan::YiCunPanWenBen);
        QTest::mouseClick(w->Button_PiLiangShengCheng, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TKuCunPanDianDan::YiCunPanWenBen);
        QTest::mouseClick(w->Button_DanJuCunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("本单已经存盘,不能重复存盘,你可以打印盘点单"));
        // Still one document header, so the second press of the save button booked nothing.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_P1"), qint64(1));

        w->Button_DaYinGuanLiClick();
        // Exactly one document, which also shows that the refused print before the save sent
        // nothing to the printer.
        QCOMPARE(capture.printed.size(), 1);
        QVERIFY(capture.printed.first().describe().contains(QStringLiteral("阿莫西林胶囊")));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("pandian.pdf");
        report::exportPdf(capture.printed.first(), pdf);
        // A floor on the size, enough to fail an export that wrote no file or an empty one.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        // The temporary directory is deleted at the end of the test, so setting this variable to a
        // path keeps a copy for viewing. QFile::copy does not overwrite, so an existing file at
        // that path stays as it was.
        if (!qEnvironmentVariableIsEmpty("STOCKTAKE_PDF"))
            QFile::copy(pdf, qEnvironmentVariable("STOCKTAKE_PDF"));

        const int before = boxes.count();
        w->close();
        QCOMPARE(boxes.count(), before); // saved: no question
    }

    // Unsaved lines: closing asks, and No keeps the window.
    void closingAsks()
    {
        TMessageBoxRecorder boxes;
        TKuCunPanDianDengJiFrm w(nullptr, UserSecurityData());
        // The window is a local variable; deleting it on close would free an object that the end
        // of the function destroys as well.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w.Button_PiLiangShengChengClick();
        // Close returns false when the window refuses the close event, which is how the answer No
        // shows here. The lines were only generated and hold no difference, yet they count as
        // unsaved.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QVERIFY(!w.close());
        QCOMPARE(boxes.lastText(), QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QVERIFY(w.close());
    }

    // Scan mode: Enter looks the barcode up; one batch is taken at once, several open the list,
    // a code no unlocked item carries does nothing.
    void scanMode()
    {
        // One barcode for each case: item 2 has a single batch, item 1 has two, and item 4 is
        // locked.
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA) VALUES (2, '6901234567890')");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA) VALUES (1, '6909999999999')");
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA) VALUES (4, '6900000000004')");
        TMessageBoxRecorder boxes;
        TKuCunPanDianDengJiFrm w(nullptr, UserSecurityData());
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.JianSuo->CheckBox_SaoMa->setChecked(true);
        QCOMPARE(w.JianSuo->Edit->placeholderText(), QStringLiteral("扫码区{需回车}"));
        // The first code belongs to no item and the second to the locked one; either way the entry
        // fields must stay empty.
        for (const char *unknown : {"123", "6900000000004"}) {
            w.JianSuo->Edit->setText(QLatin1String(unknown));
            QTest::keyClick(w.JianSuo->Edit, Qt::Key_Return);
            QVERIFY(w.Edit_MC->text().isEmpty());
        }
        // The blanks around the code must not keep it from being found.
        w.JianSuo->Edit->setText(" 6901234567890 ");
        QTest::keyClick(w.JianSuo->Edit, Qt::Key_Return);
        QCOMPARE(w.Edit_MC->text(), QStringLiteral("医用棉签"));
        QCOMPARE(w.Edit_SL_ZhangMian->text(), QStringLiteral("6"));
        QVERIFY(!w.JianSuo->List->isVisible());
        w.JianSuo->Edit->setText("6909999999999");
        QTest::keyClick(w.JianSuo->Edit, Qt::Key_Return);
        // With batches 501 and 502 to pick from, the list opens and waits for a choice.
        QCOMPARE(w.JianSuo->HangShu(), 2);
        QVERIFY(w.JianSuo->List->isVisible());
        w.JianSuo->CheckBox_SaoMa->setChecked(false);
        QCOMPARE(w.JianSuo->Edit->placeholderText(), QStringLiteral("智能检索区"));
        QTest::keyClick(w.JianSuo->Edit, Qt::Key_Return); // text mode: takes the current batch
        QCOMPARE(w.Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));
        // Two codes identify the batch taken as 501, since 502 has none.
        QCOMPARE(w.Edit_ZhuiSuMa_After->text(), QStringLiteral("2"));
    }

    // The query lists saved lines; cancelling a loss line gives its quantity back; the day
    // limit refuses with its text; a document reprints from the query.
    void queryCancelPrint()
    {
        TKuCunPanDianDan doc;
        doc.PiLiangShengCheng(TKuCunPanDianDan::ShengChengPiCi(*dm), TKuCunPanDianDan::WeiChuKuMa(*dm), 9000);
        // A copy, so changing the count leaves the document alone until TianJia puts it back. It
        // then replaces the generated line of the same batch, and 4 against 6 makes it a loss of
        // 2.
        TKuCunPanDianDan::Hang loss = doc.Hangs().at(doc.HangOfBatch(503));
        loss.SL_SHIJI = 4;
        doc.TianJia(loss);
        QString error;
        QVERIFY2(doc.CunPan(*dm, UserSecurityData(), QString(), error), qPrintable(error));
        QCOMPARE(scalar("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 503"), qint64(4));

        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_KuCunPanDianMingXiChaXun")->trigger();
        QPointer<TKuCunPanDianChaXunFrm> w =
            qobject_cast<TKuCunPanDianChaXunFrm *>(main.OpenWindow("Action_KuCunPanDianMingXiChaXun"));
        QVERIFY(w);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 3);
        // Locating by the line key makes that row current, and the cancel command below acts on
        // the current row. It relies on the save having kept the key that generation gave the
        // line.
        QVERIFY(w->m_list.locate("MINGXIJILUSN", loss.MINGXIJILUSN));
        QCOMPARE(w->m_list.text(w->m_list.currentRow(), "YINGKUILEIXING"), QStringLiteral("盘亏"));

        // A reference into the shared settings, so each assignment is what the window reads next.
        // With 0 even a document saved moments ago is too old to cancel; with 1 it is accepted.
        int &limit = UserSecurityData().XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOPANDIAN;
        const int kept = limit;
        limit = 0;
        w->MenuItem2Click();
        QCOMPARE(boxes.lastText(), QStringLiteral("这张盘点单已经超过 0 天,不允许撤销处理"));
        limit = 1;
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->MenuItem2Click();
        // Put back before the remaining comparisons, because a failing QCOMPARE leaves the
        // function at once.
        limit = kept;
        QCOMPARE(boxes.lastText(), QStringLiteral("盘点数据撤销成功,库存恢复到盘点前状态!"));
        // The 2 pieces taken off by the save return, 4 + 2 = 6, and the item total must follow the
        // batch.
        QCOMPARE(scalar("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 503"), qint64(6));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 2"), qint64(6));
        QCOMPARE(w->m_list.model->rowCount(), 2); // refreshed

        // The cancelled line is gone from the list, so a remaining line of the same document is
        // selected to print from.
        w->m_list.view->selectRow(0);
        w->MenuItem10Click();
        QCOMPARE(capture.printed.size(), 1);
        w->close();
    }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in this source file.
QTEST_MAIN(TestStocktake)
#include "tst_stocktake.moc"
