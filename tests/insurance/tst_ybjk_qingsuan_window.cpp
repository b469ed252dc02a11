// The reconciliation history with the payment registration, the clearing applications window
// with its revocation, and the print of both sheets, against the stand-in fund: the settlements
// of a reconciliation (a vanished one still listed), the payment's refusals and its lock, the
// revocation's confirmation and the platform's refusal, and what each sheet prints.
#include "DuiZhangFixture.h"
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UFrame_PRN_YBJK_QingSuanShenQing.h"
#include "insurance/UYiBaoDuiZhangShuJu.h"
#include "insurance/UYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm.h"
#include "insurance/UYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportEngine.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/PrintCapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using namespace duizhangfixture;

// init builds a new fund, print module and set of settlements for each test, so row counts and
// event ids such as EVT1 start afresh. The tests work the real windows by clicking their buttons,
// then check the message boxes, the database and the captured prints.
class TestYbjkQingSuanWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    std::shared_ptr<testsupport::FundLedger> fund;
    // Held by pointer so that cleanup can destroy it before the windows and the gateway are
    // closed, and init can build it after they are open.
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    template <class W> W *open(const char *action)
    {
        // Triggers the menu action, then fetches the window registered under the same action name.
        // The cast gives null if none is open or it is of another class, hence the QVERIFY(w) in
        // the callers.
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }
    void reconcile()
    {
        // Reconciles December 2026 for insurance 310, clearing type 11 and agency 430102. The
        // totals and texts it hands back are dropped, because the tests look at the row it leaves
        // in G_BK02_3201.
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        Decimal m, f, a, c;
        int n = 0;
        QString r, d, error;
        yb.DuiZongZhang(QDateTime(QDate(2026, 12, 1), QTime()), QDateTime(QDate(2026, 12, 31), QTime()), "310", "11",
                        "430102", m, f, a, c, UserSecurityData(), n, r, d, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    QString apply()
    {
        // Applies for the same month, insurance, type and agency as reconcile, and returns the
        // event id. The message is not looked at: callers compare the id, EVT1 for the first
        // application of a test and EVT2 for the second.
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        QString evt, msg;
        yb.QingSuanShenQing(UserSecurityData(), QDate(2026, 12, 1), QDate(2026, 12, 31), "11", "310",
                            "202612", "430102", evt, msg);
        return evt;
    }
    void dict(int id, const char *type, const char *value, const QString &label)
    {
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG, R_GUID, "
                  "R_LASTMODIFYTIME) VALUES (:I, :T, :V, :L, :I, '1', 'g', CURRENT_TIMESTAMP)",
                  {{"I", id}, {"T", QString::fromLatin1(type)}, {"V", QString::fromLatin1(value)}, {"L", label}});
    }
    // Keeps the printed page as a PDF when asked to (for looking at it).
    void keep(const report::PreparedReport &r, const QString &name)
    {
        // Does nothing unless QINGSUAN_PDF_DIR is set and not empty. The directory has to come
        // from the environment, so an ordinary run leaves no files behind.
        if (!qEnvironmentVariableIsEmpty("QINGSUAN_PDF_DIR"))
            report::exportPdf(r, qEnvironmentVariable("QINGSUAN_PDF_DIR") + u'/' + name);
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the first init. The signed-in user it sets up is what
        // UserSecurityData() gives the helpers and the checks on operator name and number.
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openGatewayWindows();
        // Needs the gateway to be open already, as it attaches the fund to it. The test keeps a
        // shared pointer so it can change the fund's behaviour later, as with fund->accepted.
        fund = testsupport::enableReconciliation(*gw);
        fund->settlements = fundOfClinic();
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        // These labels are what the windows and sheets must show in place of the codes: insurance
        // 310 is expected as 职工基本医疗保险 in the grid, on the sheet and in the confirmation text.
        dict(1, "INSUTYPE", "310", QStringLiteral("职工基本医疗保险"));
        dict(2, "CLR_TYPE", "11", QStringLiteral("门诊"));
        insertSettlements(*dm);
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        showMainWindow();
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
    }
    void cleanup()
    {
        // Takes things down in the reverse of init: the print module first, then this test's hold
        // on the fund, and last the windows and the gateway.
        fr.reset();
        fund.reset();
        closeGatewayWindows();
    }

    void historyListsAndRegistersPayment()
    {
        // The reconciliation must run before the DELETE. S8 is then already part of it, and
        // removing its settlement row afterwards leaves a reconciled entry with nothing behind it.
        reconcile();
        dbExecute("DELETE FROM G_BA02_A2207A WHERE SETL_ID = 'S8'"); // vanished since
        // Created before the window opens, so that message boxes are recorded and answered from
        // then on. A confirmation gets No unless a Yes was queued.
        TMessageBoxRecorder boxes;
        auto *w = open<TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm>("Action_YiBaoDuiZongZhangChaXunJiHuiKuanDengJi");
        QVERIFY(w);
        QCOMPARE(w->Grid_3201.model->rowCount(), 0); // nothing until asked
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Grid_3201.model->rowCount(), 1);
        QCOMPARE(w->Grid_3201.model->dataSet().value(0, "INSUTYPE_MC").toString(), QStringLiteral("职工基本医疗保险"));
        const fb::DataSet &s = w->Grid_JieSuanDan.model->dataSet();
        QCOMPARE(s.rowCount(), 2);
        // A vanished settlement is still listed but has no person name, because that came from the
        // deleted row. Counting such rows avoids relying on their order: of the two, exactly one
        // may lack a name.
        int vanished = 0;
        for (int r = 0; r < s.rowCount(); ++r)
            vanished += s.value(r, "PSN_NAME").isValid() ? 0 : 1;
        QCOMPARE(vanished, 1);
        // other filters: paid only lists nothing yet; an agency of blanks adds no condition
        w->ComboBox_ShiFouHuiKuan->setCurrentIndex(1);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Grid_3201.model->rowCount(), 0);
        // Index 2 is the opposite filter, not yet paid, so the row is back. The agency of three
        // blanks would match nothing if it were used as it stands.
        w->ComboBox_ShiFouHuiKuan->setCurrentIndex(2);
        w->Edit_ZongZhang_setl_optins->setText("   ");
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->Grid_3201.model->rowCount(), 1);

        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // isHidden asks for the panel's own state, so the check does not depend on whether its
        // parents are on screen.
        QVERIFY(!w->Panel_HuiKuan->isHidden());
        QCOMPARE(w->Edit_HuiKuan_KouKuanJinE->text(), QStringLiteral("0"));
        // The day is taken from the stored operation time, not from the clock, because that is
        // what the payment date is compared with. A run across midnight therefore gives the same
        // result.
        const QDate today = w->Grid_3201.model->dataSet().value(0, "DUIZHANGCAOZUOSHIJIAN").toDateTime().date();
        // Each case breaks one rule and keeps the other inputs valid. The total must be a number
        // and not zero, so "", "0" and "1.2.3" are refused. A deduction of "0" is fine, but an
        // empty one is not.
        struct {
            QDate day;
            const char *amount, *deduction, *text;
        } refused[] = {{today.addDays(-1), "70", "0", "回款的时间，不能早于对账的操作时间!"},
                       {today, "", "0", "回款总金额输入错误!"},
                       {today, "0", "0", "回款总金额输入错误!"},
                       {today, "1.2.3", "0", "回款总金额输入错误!"},
                       {today, "70", "", "扣款总金额输入错误!"}};
        for (const auto &c : refused) {
            w->DateEdit_HuiKuanRiQi->setDate(c.day);
            w->Edit_HuiKuan_ZongJinE->setText(QString::fromLatin1(c.amount));
            w->Edit_HuiKuan_KouKuanJinE->setText(QString::fromLatin1(c.deduction));
            QTest::mouseClick(w->Button_HuiKuanLuRu, Qt::LeftButton);
            QCOMPARE(boxes.lastText(), QString::fromUtf8(c.text));
        }
        // The day of the reconciliation itself is accepted; the day before was refused above.
        w->DateEdit_HuiKuanRiQi->setDate(today);
        w->Edit_HuiKuan_ZongJinE->setText("70.5");
        w->Edit_HuiKuan_KouKuanJinE->setText("0");
        w->Edit_HuiKuan_BZXX->setText(QStringLiteral(" 全额 "));
        QTest::mouseClick(w->Button_HuiKuanLuRu, Qt::LeftButton); // answered No
        // The confirmation shows amounts with two decimals, whatever was typed: 70.5 becomes 70.50
        // and 0 becomes 0.00.
        QVERIFY(boxes.lastText().endsWith(QStringLiteral("回款金额:70.50\r\n扣款金额:0.00")));
        QVERIFY(!dbQuery("SELECT SHIFOUYIQINGSUAN FROM G_BK02_3201").value(0, 0).toBool());
        // Queued before the click, because the question is asked and answered while mouseClick is
        // still running.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_HuiKuanLuRu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QVERIFY(w->Panel_HuiKuan->isHidden());
        const fb::DataSet r = dbQuery("SELECT SHIFOUYIQINGSUAN, QINGSUANKOUKUANJINE, QINGSUANKOUKUANBEIZHU FROM G_BK02_3201");
        QVERIFY(r.value(0, 0).toBool());
        // The remark was typed with a blank on either side and is stored without them.
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("全额"));
        // the grid shows it paid now: a second registration is refused
        w->ComboBox_ShiFouHuiKuan->setCurrentIndex(0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        // The refusal comes when the payment is registered: Button1 is clicked first, and this
        // second click is what brings up the message.
        QTest::mouseClick(w->Button_HuiKuanLuRu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该笔对总账已经回款登记，不能重复登记!"));

        QTest::mouseClick(w->Button_DaYinZongZhangDan, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        QVERIFY2(capture.printed.first().warnings.isEmpty(), qPrintable(capture.printed.first().warnings.join('\n')));
        const QString page = capture.printed.first().describe();
        QVERIFY2(page.contains(QStringLiteral("202612")) && page.contains(QStringLiteral("112.34")), qPrintable(page));
        keep(capture.printed.first(), "zongzhang.pdf");
    }

    void sheetFields()
    {
        reconcile();
        const QString evt = apply();
        // The sheet number is read from the database, since reconcile does not return it.
        const qint64 no = dbQuery("SELECT ZONGZHANGDANJUHAO FROM G_BK02_3201").value(0, 0).toLongLong();
        TFrame_PRN_YBJK_QingSuanShenQing f;
        // TianShuJu fills the sheet's data from one of two keys: a reconciliation number with an
        // empty event id, as here, or -1 with an event id, as below.
        QVERIFY(f.TianShuJu(&UserSecurityData(), no, QString()));
        const fb::DataSet &a = f.FR_MT_A;
        QCOMPARE(a.value(0, "CLR_YM").toString(), QStringLiteral("202612"));
        QCOMPARE(a.value(0, "ZONGZHANGDANJUHAO").toLongLong(), no);
        QCOMPARE(a.value(0, "clr_appy_evt_id").toString(), QString());
        QCOMPARE(a.value(0, "CLR_CNT").toInt(), 4);
        QCOMPARE(a.value(0, "INSUTYPE").toString(), QStringLiteral("职工基本医疗保险"));
        QCOMPARE(a.value(0, "CLR_OPTINS").toString(), QStringLiteral("430102"));
        QCOMPARE(a.value(0, "CAOZUOYUANMINGCHENG").toString(), UserSecurityData().UserName);

        QVERIFY(f.TianShuJu(&UserSecurityData(), -1, evt));
        QCOMPARE(f.FR_MT_A.value(0, "clr_appy_evt_id").toString(), evt);
        // An application has no reconciliation number, so 0 is shown. What it cannot supply stays
        // blank: CLR_WAY is empty text and med_sumfee is null, not a zero that would look like a
        // real amount.
        QCOMPARE(f.FR_MT_A.value(0, "ZONGZHANGDANJUHAO").toLongLong(), 0);
        QCOMPARE(f.FR_MT_A.value(0, "CLR_WAY").toString(), QString());
        QVERIFY(!f.FR_MT_A.value(0, "med_sumfee").isValid());
        QCOMPARE(f.FR_MT_A.value(0, "begndate").toDate(), QDate(2026, 12, 1));
        // With either key, an unknown value makes the call return false. no + 1000 lies well
        // beyond the single reconciliation in the table.
        QVERIFY(!f.TianShuJu(&UserSecurityData(), no + 1000, QString()));
        QVERIFY(!f.TianShuJu(&UserSecurityData(), -1, QStringLiteral("NOSUCH")));
    }

    void applicationsRevokeAndPrint()
    {
        // No reconciliation is made in this test: the application goes through on the settlements
        // inserted by init.
        const QString evt = apply();
        QCOMPARE(evt, QStringLiteral("EVT1"));
        TMessageBoxRecorder boxes;
        auto *w = open<TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm>("Action_YiBaoJiJinQingSuanShenQingChaXunJiWeiHu");
        QVERIFY(w);
        QTest::mouseClick(w->Button_QuXiaoShenQing, Qt::LeftButton); // no query yet: nothing
        QCOMPARE(boxes.count(), 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->FDQuery_QingSuanShenQingDan.model->rowCount(), 1);

        // Printed while the application is still valid, because printing is refused once it has
        // been revoked.
        QTest::mouseClick(w->Button_DaYinShenQingDan, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        QVERIFY2(capture.printed.first().describe().contains(evt), qPrintable(capture.printed.first().describe()));
        keep(capture.printed.first(), "qingsuan.pdf");

        QTest::mouseClick(w->Button_QuXiaoShenQing, Qt::LeftButton); // answered No
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认撤销这个清算申请单吗？\r\n\r\n清算年月:202612\r\n清算险种:职工基本医疗保险")));
        QVERIFY(boxes.lastText().endsWith(QStringLiteral("经办机构支付总额:70.00")));
        // Answering No must stop everything before the platform is asked, so no 3204 call may have
        // been recorded.
        QVERIFY(gw->callsOf("3204").isEmpty());

        // Marks the application as accepted at the fund, which makes it refuse the revocation even
        // though the user says Yes. The window must then show the platform's own text after its
        // own introduction.
        fund->accepted.insert(evt);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_QuXiaoShenQing, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("【医保接口】调用3204清算申请撤销返回错误，接口返回的错误信息是:\r\n"
                                                  "清算申请已受理,不能撤销"));
        // The local flag stays unset after a refusal. Setting it regardless would leave an
        // application revoked here but still valid at the fund.
        QVERIFY(!dbQuery("SELECT SHIFOUCHEXIAO FROM G_BA02_QINGSUANSHENQING").value(0, 0).toBool());

        fund->accepted.clear();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_QuXiaoShenQing, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("撤销清算申请成功!"));
        const fb::DataSet r = dbQuery("SELECT SHIFOUCHEXIAO, CHEXIAOZHESN FROM G_BA02_QINGSUANSHENQING");
        QVERIFY(r.value(0, 0).toBool());
        QCOMPARE(r.value(0, 1).toLongLong(), UserSecurityData().UserSN);
        // No query is run between the two clicks, so the window has to know by itself that its row
        // is now revoked. It refuses at once, and no Yes is queued for it.
        QTest::mouseClick(w->Button_QuXiaoShenQing, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该清算申请单已经撤销,不能重复撤销!"));
        QTest::mouseClick(w->Button_DaYinShenQingDan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该清算申请单已经撤销,不能打印!"));
        // Still the one print from before the revocation, so the refused click sent nothing to the
        // printer.
        QCOMPARE(capture.printed.size(), 1);

        // a new application of the month; the filters tell them apart
        QCOMPARE(apply(), QStringLiteral("EVT2"));
        const struct {
            int filter;
            QStringList evts;
        } cases[] = {{0, {"EVT2", "EVT1"}}, {1, {"EVT1"}}, {2, {"EVT2"}}};
        for (const auto &c : cases) {
            w->ComboBox_ShiFouCheDan->setCurrentIndex(c.filter);
            QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
            QStringList got;
            for (int i = 0; i < w->FDQuery_QingSuanShenQingDan.model->rowCount(); ++i)
                got << w->FDQuery_QingSuanShenQingDan.model->dataSet().value(i, "CLR_APPY_EVT_ID").toString();
            QCOMPARE(got, c.evts);
        }
    }
};

QTEST_MAIN(TestYbjkQingSuanWindow)
#include "tst_ybjk_qingsuan_window.moc"
