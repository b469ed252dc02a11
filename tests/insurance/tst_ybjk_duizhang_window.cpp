// The reconciliation and clearing window against the stand-in fund: opened from its action with
// the coded lists and the clinic's area preset; the refusals before anything is sent; the
// general reconciliation with its totals and verdict; the clearing application and its
// duplicate; the detail tab with its result grid.
#include "DuiZhangFixture.h"
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoDuiZhangShuJu.h"
#include "insurance/UYiBaoDuiZongZhangHeMingXiZhangFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using namespace duizhangfixture;

// Each test runs against a fresh fake gateway and its own windows, both set up in init and taken
// down in cleanup. The fund's side of the books lives in a ledger that the test shares with the
// gateway, so a test can add settlements or swap the result at any moment and the next call sees
// it. Tests open the window through its menu action, fill in the fields, click the real buttons,
// then look at the edits, the memo, the grid, the recorded message boxes and the gateway's
// journal.
class TestYbjkDuiZhangWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    std::shared_ptr<testsupport::FundLedger> fund;

    // the settlements' agency (the clinic's own area is preset; the test checks that)
    TYiBaoDuiZongZhangHeMingXiZhangFrm *openWindow(bool agency = true)
    {
        // The action opens the window, and asking OpenWindow for the same name afterwards gives
        // the pointer. The cast yields null when that window is of another class, hence the check
        // before the fields are touched.
        main->Action("Action_YiBaoDuiZongZhangHeMingXiZhang")->trigger();
        auto *w = qobject_cast<TYiBaoDuiZongZhangHeMingXiZhangFrm *>(
            main->OpenWindow("Action_YiBaoDuiZongZhangHeMingXiZhang"));
        if (w) {
            // Both tabs have their own pair of dates, so both are set. They cover the whole of
            // December 2026 because the window refuses a range that reaches over two months; the
            // refusal tests later move only the start date.
            for (QDateEdit *e : {w->DateEdit_ZongZhang_Dt1, w->DateEdit_MingXiZhang_Dt1})
                e->setDate(QDate(2026, 12, 1));
            for (QDateEdit *e : {w->DateEdit_ZongZhang_Dt2, w->DateEdit_MingXiZhang_Dt2})
                e->setDate(QDate(2026, 12, 31));
            // With agency false the fields keep what the window itself put there, which
            // opensWithCodedLists compares with the configuration.
            if (agency)
                for (QLineEdit *e : {w->Edit_ZongZhang_setl_optins, w->Edit_MingXiZhang_setl_optins})
                    e->setText("430102");
        }
        return w;
    }
    // Items are found by their stored code, not by the visible text, which holds label and code
    // together. A code that is not in the list gives index -1 and leaves the box without a
    // selection.
    static void choose(QComboBox *box, const QString &code) { box->setCurrentIndex(box->findData(code)); }
    void dict(int id, const char *type, const char *value, const QString &label)
    {
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG, R_GUID, "
                  "R_LASTMODIFYTIME) VALUES (:I, :T, :V, :L, :I, '1', 'g', CURRENT_TIMESTAMP)",
                  {{"I", id}, {"T", QString::fromLatin1(type)}, {"V", QString::fromLatin1(value)}, {"L", label}});
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        fund = testsupport::enableReconciliation(*gw);
        // The fund's records come from the same fixture as the rows that insertSettlements writes
        // for the clinic; a test that wants the two sides to differ changes the ledger after this
        // point.
        fund->settlements = fundOfClinic();
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        dict(1, "INSUTYPE", "310", QStringLiteral("职工基本医疗保险"));
        dict(2, "INSUTYPE", "390", QStringLiteral("城乡居民基本医疗保险"));
        dict(3, "CLR_TYPE", "11", QStringLiteral("门诊"));
        dict(4, "CLR_TYPE", "21", QStringLiteral("住院"));
        dict(5, "STMT_RSLT", "0", QStringLiteral("平"));
        dict(6, "STMT_RSLT", "1", QStringLiteral("不平"));
        insertSettlements(*dm);
        showMainWindow();
    }
    void cleanup()
    {
        // Breaches of the protocol collected by the fake fail the test here, even when its own
        // checks have passed; they are printed one per line.
        if (gw)
            QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
        fund.reset();
        closeGatewayWindows();
    }

    void opensWithCodedLists()
    {
        auto *w = openWindow(false);
        QVERIFY(w);
        QCOMPARE(w->ComboBox_ZongZhang_INSUTYPE->itemText(0), QStringLiteral("(全部)"));
        // The text is label, two blanks, code, while the item data holds the bare code. Index 1 is
        // the first dictionary entry because index 0 is taken by the entry for no particular
        // choice.
        QCOMPARE(w->ComboBox_ZongZhang_INSUTYPE->itemText(1), QStringLiteral("职工基本医疗保险  310"));
        QCOMPARE(w->ComboBox_ZongZhang_INSUTYPE->itemData(1).toString(), QStringLiteral("310"));
        QCOMPARE(w->ComboBox_ZongZhang_CLR_TYPE->itemText(0), QStringLiteral("(无)"));
        // Two CLR_TYPE rows from init plus the leading entry.
        QCOMPARE(w->ComboBox_MingXiZhang_CLR_TYPE->count(), 3);
        QCOMPARE(w->Edit_ZongZhang_setl_optins->text(), THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
        QCOMPARE(w->Edit_MingXiZhang_setl_optins->text(), THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA);
    }

    void refusedBeforeSending_data()
    {
        // The number is an index into the array of buttons built in refusedBeforeSending, so both
        // must keep the same order.
        QTest::addColumn<int>("button"); // 0 reconcile, 1 apply, 2 detail
        QTest::addColumn<QString>("insutype");
        QTest::addColumn<QString>("clr_type");
        QTest::addColumn<QString>("agency");
        QTest::addColumn<QDate>("d1");
        QTest::addColumn<QString>("text");
        const QDate first(2026, 12, 1);
        // A row breaks one rule for its button and keeps the others, so the expected text shows
        // which check stopped it.
        QTest::newRow("all insurance types") << 0 << "" << "11" << "430102" << first << "请先选择医保险种";
        QTest::newRow("no clearing type") << 1 << "310" << "" << "430102" << first << "请先选择清算类别";
        // Three blanks must count as no agency at all.
        QTest::newRow("agency of blanks") << 0 << "310" << "11" << "   " << first << "请输入结算经办机构";
        // 20 November to 31 December touches two months. The application has the same rule with
        // its own wording, tested in the next row.
        QTest::newRow("two months") << 0 << "310" << "11" << "430102" << QDate(2026, 11, 20)
                                    << "只能对账同一个月度内数据,最好是从1号开始到月末!";
        QTest::newRow("two months, application") << 1 << "310" << "11" << "430102" << QDate(2026, 11, 20)
                                                 << "只能申请清算同一个月度内数据,最好是从1号开始到月末!";
        QTest::newRow("detail without clearing type") << 2 << "" << "" << "430102" << first << "请先选择清算类别";
        // The insurance type is left open here and the complaint is still about the months: the
        // detail reconciliation does not ask for an insurance type.
        QTest::newRow("detail over two months") << 2 << "" << "11" << "430102" << QDate(2026, 11, 20)
                                                << "只能对账同一个月度内数据,最好是从1号开始到月末!";
    }
    void refusedBeforeSending()
    {
        QFETCH(int, button);
        QFETCH(QString, insutype);
        QFETCH(QString, clr_type);
        QFETCH(QString, agency);
        QFETCH(QDate, d1);
        QFETCH(QString, text);
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        // Both tabs get the same values, so one row of data serves whichever button it names.
        // These lines follow openWindow because they overwrite the agency and start date it sets.
        choose(w->ComboBox_ZongZhang_INSUTYPE, insutype);
        choose(w->ComboBox_ZongZhang_CLR_TYPE, clr_type);
        choose(w->ComboBox_MingXiZhang_CLR_TYPE, clr_type);
        w->Edit_ZongZhang_setl_optins->setText(agency);
        w->Edit_MingXiZhang_setl_optins->setText(agency);
        w->DateEdit_ZongZhang_Dt1->setDate(d1);
        w->DateEdit_MingXiZhang_Dt1->setDate(d1);
        QPushButton *b[] = {w->Button_ZongZhang_KaiShi, w->Button_QingSuanShenQing, w->Button_DuiMingXiZhang};
        // The detail button sits on the second tab, which has to be in front before the click.
        w->PageControl->setCurrentIndex(button == 2 ? 1 : 0);
        QTest::mouseClick(b[button], Qt::LeftButton);
        QCOMPARE(boxes.lastText(), text);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        // An empty journal proves that the refusal came before any request left the program.
        QVERIFY(gw->journal().isEmpty());
    }

    void reconcilesAndApplies()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        choose(w->ComboBox_ZongZhang_INSUTYPE, "310");
        choose(w->ComboBox_ZongZhang_CLR_TYPE, "11");
        QTest::mouseClick(w->Button_ZongZhang_KaiShi, Qt::LeftButton);
        // A successful reconciliation shows its outcome in the memo only, without a message box.
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w->Edit_ZongZhang_medfee_sumamt->text(), QStringLiteral("112.34"));
        QCOMPARE(w->Edit_ZongZhang_fund_pay_sumamt->text(), QStringLiteral("60.00"));
        QCOMPARE(w->Edit_ZongZhang_acct_pay->text(), QStringLiteral("10.00"));
        QCOMPARE(w->Edit_ZongZhang_fixmedins_setl_cnt->text(), QStringLiteral("4"));
        // The verdict line is the dictionary label of STMT_RSLT code 0, inserted in init; the
        // fund's explanation follows under its own heading.
        QCOMPARE(w->Memo_ZongZhangJieGuo->toPlainText(),
                 QStringLiteral("====对总账结果====\n平\n\n\n====对总账结果说明====\n对账平"));
        // One reconciliation leaves one stored row, marked with the signed-in operator.
        QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_BK02_3201").value(0, 0).toInt(), 1);
        QCOMPARE(dbQuery("SELECT CAOZUOYUANSN FROM G_BK02_3201").value(0, 0).toLongLong(), UserSecurityData().UserSN);

        QTest::mouseClick(w->Button_QingSuanShenQing, Qt::LeftButton);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Information);
        QCOMPARE(boxes.lastText(), QStringLiteral("调用3203交易 清算申请提交成功,返回的机构清算申请事件ID是:EVT1"));
        // The second application for the same choice is stopped inside the program: the text is
        // the duplicate notice and the count of 3203 calls stays at one.
        QTest::mouseClick(w->Button_QingSuanShenQing, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), YiBaoQingSuan_ChongFuTiShi());
        QCOMPARE(gw->callsOf("3203").size(), 1);

        // a platform failure shows in the memo, nothing else stored
        gw->addFault("3201", 2, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_ZongZhang_KaiShi, Qt::LeftButton);
        QVERIFY(w->Memo_ZongZhangJieGuo->toPlainText().startsWith(
            QStringLiteral("====发起对总账，返回错误信息====\n【医保接口】调用3201 进行对总账返回错误")));
    }

    void detailTabListsTheResult()
    {
        FundSettlement x;
        x.setl_id = "FX";
        x.mdtrt_id = "MDX";
        x.psn_no = "PX";
        x.psn_name = QStringLiteral("外院病人");
        x.setl_time = QDateTime(QDate(2026, 12, 5), QTime(9, 30));
        x.medfee = Decimal::of("66.60");
        // This settlement exists only in the fund's ledger, so the detail result must contain a
        // line with no counterpart at the clinic. It has to be added before the click, when the
        // fund prepares its answer.
        fund->settlements << x;
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        choose(w->ComboBox_MingXiZhang_CLR_TYPE, "11");
        w->PageControl->setCurrentIndex(1);
        QTest::mouseClick(w->Button_DuiMingXiZhang, Qt::LeftButton);
        // One settlement and 33.33 more than the 4 and 112.34 of the general reconciliation, which
        // was run for insurance type 310; no type is chosen here.
        QCOMPARE(w->Edit_MingXiZhang_fixmedins_setl_cnt->text(), QStringLiteral("5"));
        QCOMPARE(w->Edit_MingXiZhang_medfee_sumamt->text(), QStringLiteral("145.67"));
        QCOMPARE(w->Edit_MingXiZhang_cash_payamt->text(), QStringLiteral("62.34"));
        // the cancellation's own id is unknown to both sides' enquiry: one box for it
        QCOMPARE(boxes.count(), 1);
        const fb::DataSet &t = w->StringGrid_3202.model->dataSet();
        QCOMPARE(t.rowCount(), 6);
        QCOMPARE(t.value(0, "psn_name").toString(), QStringLiteral("病人1"));
        QCOMPARE(t.value(0, "stmt_rslt_label").toString(), QStringLiteral("平"));
        // Index 5 is the sixth and last row, the settlement known only to the fund. RecNumber
        // counts from one, so it reads 6.
        QCOMPARE(t.value(5, "psn_name").toString(), QStringLiteral("外院病人"));
        QCOMPARE(t.value(5, "RecNumber").toInt(), 6);

        // a result that is not a zip: one error box, an empty grid
        fund->useResult = true;
        // With useResult set, the fund hands out these bytes in place of the result it would
        // prepare itself.
        fund->result = "not a zip";
        QTest::mouseClick(w->Button_DuiMingXiZhang, Qt::LeftButton);
        QCOMPARE(boxes.count(), 2);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("【HIS】对下载的医保局返回的对账明细结果Zip文件解压缩失败")));
        // The six rows of the first run must go, or they would pass for the result of the failed
        // one.
        QCOMPARE(w->StringGrid_3202.model->rowCount(), 0);
    }
};

// The windows are widgets, so the test needs the full QApplication that this macro creates. The
// moc include has to follow the class because Q_OBJECT is used inside a .cpp file.
QTEST_MAIN(TestYbjkDuiZhangWindow)
#include "tst_ybjk_duizhang_window.moc"
