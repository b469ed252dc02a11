// The settlement window as the cashier meets it, against the stand-in gateway: opened from
// the main window without a bill, and on a saved bill through the card dialog, the
// pre-settlement and the settlement to a recorded bill; refusals in their order and words.
#include "JieSuanFixture.h"
#include "app/UMainFrm.h"
#include "billing/UHuaJiaShouFeiFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoDuKaJianQuanDlg.h"
#include "insurance/UYiBaoMenZhenJieSuan.h"
#include "printing/UFRDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/PrintCapture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using namespace jiesuanfixture;

namespace {

// Answers the card dialog the next time it shows: no card, the person's ID number and name.
testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg> answerCardDialog(TMessageBoxRecorder &boxes)
{
    // The ID number and name are queued before the dialog opens, because the answer has to be
    // waiting when the dialog asks. Callers keep the returned object in a local and check
    // answered() after the click, so a card dialog that did not appear fails the test instead of
    // going unnoticed.
    boxes.queueInputQuery(TzqkFunPack::mrOk, {"430105198005060012", QStringLiteral("张三")});
    return testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg>([](TYiBaoDuKaJianQuanDlg *dlg) {
        // The no-card choice comes before the confirming click, so that confirming takes the ID
        // number path and not a card read.
        dlg->RadioButton_WuKaJiuYi->click();
        QTest::mouseClick(dlg->Button_QueDing, Qt::LeftButton);
    });
}

} // namespace

class TestYbjkJieSuanWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // This comes first because gw and dm are used by the lines below it.
        openGatewayWindows();
        gw->enableSettlement();
        // The tests choose from the combo boxes by index, so the order here matters. For
        // ACCT_USED_FLAG index 0 is value 1 and index 1 is value 0; settlesABillToItsRecord picks
        // index 1 and expects 0 in the stored record. Adding or moving a row shifts these indexes.
        const struct {
            const char *type, *value, *label;
        } dict[] = {{"INSUTYPE", "310", "职工基本医疗保险"}, {"PSN_SETLWAY", "01", "按项目结算"},
                    {"ACCT_USED_FLAG", "1", "使用"},        {"ACCT_USED_FLAG", "0", "不使用"},
                    {"MED_TYPE", "11", "普通门诊"},          {"PSN_INSU_STAS", "1", "正常参保"}};
        // One counter gives both the key and the sort position: it is raised before use, so the
        // six rows get 1 to 6, and :N is bound to both columns.
        int n = 0;
        for (const auto &e : dict)
            dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                      "VALUES (:N, :T, :V, :L, :N, '1')",
                      {{"N", ++n}, {"T", e.type}, {"V", e.value}, {"L", QString::fromUtf8(e.label)}});
        // The value has to equal that of the MED_TYPE row above. The tests then choose this type
        // as entry 0 of ComboBox_med_type.
        dbExecute("INSERT INTO G_BA02_USED_MED_TYPE (F_VALUE, F_LABEL, R_GUID, R_LASTMODIFYTIME) "
                  "VALUES ('11', '普通门诊', 'g', CURRENT_TIMESTAMP)");
        insertBill(*dm);
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        showMainWindow();
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    void opensFromTheMainWindowWithoutABill()
    {
        TMessageBoxRecorder boxes;
        bool seen = false;
        // The answer is set up before the action is triggered, because the window is opened and
        // closed within trigger(). The flag is set ahead of the checks: a failing QVERIFY returns
        // from the lambda alone, and the test body would otherwise report a window that was not
        // seen.
        testsupport::DialogAnswer<TYiBaoMenZhenJieSuan> settlement([&](TYiBaoMenZhenJieSuan *dlg) {
            seen = true;
            QVERIFY(dlg->Button_XuanShouFeiDan->isEnabled());
            QVERIFY(!dlg->Layout_JieSuanMianBan->isEnabled());
            dlg->Button_ShuaKa->click();
            dlg->Button_Exit->click();
        });
        main->Action("Action_YiBaoShuaKaJieSuan")->trigger();
        QVERIFY(seen);
        // Comparing the whole list, not just the last text, also shows that opening and leaving
        // the window raised no box of their own.
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("还没有选择收费单,请先选择收费单!")});
    }

    void settlesABillToItsRecord()
    {
        TMessageBoxRecorder boxes;
        // the statement goes straight to the printer
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        // The window is held by a pointer so that reset() can destroy it in the middle of the test
        // and the journal can be compared afterwards.
        auto dlg = std::make_unique<TYiBaoMenZhenJieSuan>(nullptr, UserSecurityData(), kBill);
        QVERIFY(!dlg->Button_XuanShouFeiDan->isEnabled());
        QCOMPARE(dlg->Edit_ShouFeiDan_JiaoFeiRen->text(), QStringLiteral("张三"));
        QCOMPARE(dlg->Edit_ShouFeiDan_DanJuZongE->text(), QStringLiteral("45.50"));
        // before the card the panel is disabled; its steps refuse all the same
        QVERIFY(!dlg->Layout_JieSuanMianBan->isEnabled());
        // The handler is called directly because click() does nothing on a disabled Qt button, and
        // the refusal inside the handler would not be reached.
        dlg->Button_YuJieSuanClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先医保刷卡鉴权，再操作!"));
        dlg->Button_ZhengShiJieSuanClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先医保刷卡鉴权，再操作!"));
        dlg->Button_DaYinJieSuanDanClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("本笔尚未结算，不能打印结算单!"));
        // The refusals so far are dropped so that the check for an empty list after the card read
        // covers the card read alone.
        boxes.clear();

        // This has to stand before the click, since the card dialog is opened and answered while
        // the click is still running.
        const auto card = answerCardDialog(boxes);
        dlg->Button_ShuaKa->click();
        QVERIFY(card.answered());
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QVERIFY(dlg->Layout_JieSuanMianBan->isEnabled());
        QCOMPARE(dlg->Edit_psn_no->text(), gw->defaultPerson().psn_no);
        // two enrolments of one type, the stopped one first: the one in status 1 is chosen, and
        // its area, employer and balance are shown and sent, never the first one's of the type
        QCOMPARE(dlg->ComboBox_insutype->count(), 2);
        QCOMPARE(dlg->ComboBox_insutype->currentIndex(), 1); // the enrolment in status 1
        QCOMPARE(dlg->Edit_insuplc_admdvs->text(), QStringLiteral("430102"));
        QCOMPARE(dlg->Edit_emp_name->text(), QStringLiteral("长沙市芙蓉区卫生院"));
        QCOMPARE(dlg->Edit_1101_balc->text(), QStringLiteral("1523.75"));
        // Choosing the stopped enrolment and then the valid one again shows that area and employer
        // follow the combo box. The way back to index 1 is also needed later: the messages are
        // expected to carry 430102, not 430199.
        dlg->ComboBox_insutype->setCurrentIndex(0);
        QCOMPARE(dlg->Edit_insuplc_admdvs->text(), QStringLiteral("430199"));
        QCOMPARE(dlg->Edit_emp_name->text(), QStringLiteral("旧单位"));
        dlg->ComboBox_insutype->setCurrentIndex(1);
        QCOMPARE(dlg->Edit_insuplc_admdvs->text(), QStringLiteral("430102"));
        // isHidden() is asked because isVisible() is also false while the window around the label
        // is not shown.
        QVERIFY(dlg->Label_XM_Error->isHidden());
        QCOMPARE(dlg->ComboBox_dise_codg->itemText(0), QStringLiteral("若慢特病报账请选择病种"));
        // chosen again after every card read
        QCOMPARE(dlg->ComboBox_med_type->currentIndex(), -1);
        // From here one missing choice is filled in at a time, and the text names the next one:
        // first the medical type, then the settlement way, then the missing pre-settlement. If two
        // of these checks changed places, the wrong text would come up.
        dlg->Button_YuJieSuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("没有开通医疗类别，不能办理结算!"));
        dlg->ComboBox_med_type->setCurrentIndex(0);
        dlg->Button_YuJieSuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("没有选择个人结算方式，不能办理结算!"));
        dlg->ComboBox_psn_setlway->setCurrentIndex(0);
        dlg->ComboBox_acct_used_flag->setCurrentIndex(0);
        dlg->Button_ZhengShiJieSuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先做预结算，再操作正式结算!"));
        boxes.clear();

        dlg->Button_YuJieSuan->click();
        QVERIFY2(boxes.boxes.isEmpty(), qPrintable(boxes.texts().join('\n')));
        QCOMPARE(dlg->Edit_medfee_sumamt->text(), QStringLiteral("45.50"));
        QCOMPARE(dlg->Edit_fund_pay_sumamt->text(), QStringLiteral("27.30"));
        // a choice changed after the pre-settlement asks for it again
        dlg->ComboBox_acct_used_flag->setCurrentIndex(1);
        dlg->Button_ZhengShiJieSuan->click();
        QVERIFY(boxes.lastText().contains(QStringLiteral("2.展示预结算")));
        // The refusal comes before anything is sent, so the gateway must not have seen a
        // settlement call yet.
        QVERIFY(gw->callsOf("2207").isEmpty());
        // pre-settling again undoes the first visit before the new registration
        dlg->Button_YuJieSuan->click();
        // The two counts belong together. One 2202 was sent and one visit is open; without the
        // withdrawal the second registration would leave two open visits.
        QCOMPARE(gw->callsOf("2202").size(), 1);
        QCOMPARE(gw->openVisits(), 1);
        boxes.clear();

        dlg->Button_ZhengShiJieSuan->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("办理医保结算成功,下一步写入本地结算数据供查询及对账使用!")});
        QVERIFY(dlg->m_bJieSuanChengGong);
        // The window shows 45.50, but the amount goes out as a JSON number without the trailing
        // zero, hence 45.5.
        QCOMPARE(gw->callsOf("2207").value(0).input()->find("data")->find("medfee_sumamt")->textForm(),
                 QStringLiteral("45.5"));
        // The settlement number ends up in two places: on the bill itself and as the key of the
        // G_BA02_A2207A record. The count of 1 below would also catch a record written twice.
        QCOMPARE(dbQuery("SELECT YBJK_SETL_ID FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 77").value(0, 0).toString(),
                 QStringLiteral("S1"));
        QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_BA02_A2207A WHERE SETL_ID = 'S1'").value(0, 0).toInt(), 1);
        // Value 0 belongs to index 1, the choice made after the first pre-settlement. The record
        // must therefore hold the changed choice and not the one first pre-settled.
        QCOMPARE(dbQuery("SELECT ACCT_USED_FLAG FROM G_BA02_A2207A").value(0, 0).toString(), QStringLiteral("0"));
        // the chosen enrolment's area went out with every message of the visit, and is stored
        for (const char *infno : {"2201", "2203", "2204", "2206", "2207", "5204"}) {
            // Without this check the loop below would pass for a message that was not sent at all,
            // as it would have nothing to compare.
            QVERIFY2(!gw->callsOf(infno).isEmpty(), infno);
            for (const auto &c : gw->callsOf(infno))
                QCOMPARE(c.head("insuplc_admdvs"), QStringLiteral("430102"));
        }
        QCOMPARE(dbQuery("SELECT INSUPLC_ADMDVS, EMP_NAME FROM G_BA02_A2207A").value(0, 0).toString(),
                 QStringLiteral("430102"));
        QCOMPARE(dbQuery("SELECT INSUPLC_ADMDVS, EMP_NAME FROM G_BA02_A2207A").value(0, 1).toString(),
                 QStringLiteral("长沙市芙蓉区卫生院"));
        QVERIFY(dbQuery("SELECT COUNT(*) FROM G_BA02_A5204").value(0, 0).toInt() > 0);
        // settled: every step refuses, closing sends nothing
        dlg->Button_ShuaKa->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("本笔已成功办理医保结算，不能再操作"));
        dlg->Button_ZhengShiJieSuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("本笔已成功办理医保结算，不能重复结算!"));
        // the statement of this settlement prints from its record
        TFRDataModule fr; // the program makes one at start
        // The capture has to exist before the print button is clicked, so that the statement lands
        // in it and can be counted.
        testsupport::PrintCapture capture;
        QVERIFY(dlg->Button_DaYinJieSuanDan->isEnabled());
        dlg->Button_DaYinJieSuanDan->click();
        QCOMPARE(capture.printed.size(), 1);
        // Message 100001 spells its key setl_Id with a capital I, unlike the setl_id of the other
        // messages.
        QCOMPARE(gw->callsOf("100001").value(0).input()->find("data")->find("setl_Id")->textForm(), QStringLiteral("S1"));
        // The count is taken just before the window is destroyed. An equal count afterwards means
        // that closing a settled window sends no withdrawal, the opposite of
        // closingUnsettledUndoesTheVisit.
        const int sent = int(gw->journal().size());
        dlg.reset();
        QCOMPARE(int(gw->journal().size()), sent);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void closingUnsettledUndoesTheVisit()
    {
        TMessageBoxRecorder boxes;
        auto dlg = std::make_unique<TYiBaoMenZhenJieSuan>(nullptr, UserSecurityData(), kBill);
        const auto card = answerCardDialog(boxes);
        dlg->Button_ShuaKa->click();
        QVERIFY(card.answered());
        dlg->ComboBox_med_type->setCurrentIndex(0);
        dlg->ComboBox_psn_setlway->setCurrentIndex(0);
        dlg->ComboBox_acct_used_flag->setCurrentIndex(0);
        dlg->Button_YuJieSuan->click();
        QCOMPARE(gw->openVisits(), 1);
        // Destroying the window is what undoes the visit: open visits go from 1 to 0, and the
        // single 2205 shows that the uploaded details were withdrawn as well.
        dlg.reset();
        QCOMPARE(gw->openVisits(), 0);
        QCOMPARE(gw->callsOf("2205").size(), 1);
    }

    // "明细审核分析": refused before the card, before the pre-settlement and after the
    // settlement; 3102 only after a clean 3101; the violations shown, and the settlement
    // goes on whatever the audit said.
    void detailAuditIsAdvisory()
    {
        TMessageBoxRecorder boxes;
        // The first number sets how many violations 3101 answers with, the second how many 3102
        // does. Here both are clean; (1, 0) and (0, 2) follow below.
        gw->enableAudit(0, 0);
        auto dlg = std::make_unique<TYiBaoMenZhenJieSuan>(nullptr, UserSecurityData(), kBill);
        dlg->CornerButton_3102Click();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先医保刷卡鉴权，再操作!"));
        const auto card = answerCardDialog(boxes);
        dlg->Button_ShuaKa->click();
        QVERIFY(card.answered());
        QVERIFY(dlg->CornerButton_3102->isEnabled());
        dlg->ComboBox_med_type->setCurrentIndex(0);
        dlg->ComboBox_psn_setlway->setCurrentIndex(0);
        dlg->ComboBox_acct_used_flag->setCurrentIndex(0);
        dlg->CornerButton_3102->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先做预结算，再做明细审核!"));
        QVERIFY(gw->callsOf("3101").isEmpty());
        dlg->Button_YuJieSuan->click();
        boxes.clear();

        dlg->CornerButton_3102->click();
        QCOMPARE(boxes.texts(), QStringList{QStringLiteral("明细审核分析服务未反馈违规信息!")});
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Information);
        QCOMPARE(gw->callsOf("3101").size(), 1);
        QCOMPARE(gw->callsOf("3102").size(), 1);
        const TYbJson *patient = gw->callsOf("3101").value(0).input()->find("data")->find("patient_dtos");
        // The audit must name the visit opened by the last pre-settlement, which is why it is
        // refused until there is one. The area sent is that of the enrolment shown in the window.
        QCOMPARE(patient->find("curr_mdtrt_id")->textForm(), gw->visits().last().mdtrt_id);
        QCOMPARE(patient->find("poolarea")->textForm(), dlg->Edit_insuplc_admdvs->text());

        gw->enableAudit(1, 0); // found before the event: the audit during it is not asked
        dlg->CornerButton_3102->click();
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY2(boxes.lastText().startsWith(
                     QStringLiteral("明细审核分析服务返回结果:\r\n=============3101明细审核事前分析结果")),
                 qPrintable(boxes.lastText()));
        // 3102 still stands at 1 from the clean round, so this round stopped after 3101. 3103
        // reaches 1 here and 2 after the next round, one for each audit that found something.
        QCOMPARE(gw->callsOf("3102").size(), 1);
        QCOMPARE(gw->callsOf("3103").size(), 1);
        gw->enableAudit(0, 2);
        dlg->CornerButton_3102->click();
        QVERIFY(boxes.lastText().startsWith(
            QStringLiteral("明细审核分析服务返回结果:\r\n=============3102明细审核事中分析结果")));
        // Two violations give two blocks, each with its own heading, so the heading is counted and
        // not just looked for.
        QCOMPARE(boxes.lastText().count(QStringLiteral("=============3102")), 2);
        QCOMPARE(gw->callsOf("3103").size(), 2);

        boxes.clear();
        dlg->Button_ZhengShiJieSuan->click();
        QVERIFY(dlg->m_bJieSuanChengGong);
        dlg->CornerButton_3102->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("本笔已成功办理医保结算，不再做明细审核!"));
        // Three audits ran: one clean, one with a 3101 violation and one with 3102 violations. The
        // fourth click, after the settlement, must not add a call.
        QCOMPARE(gw->callsOf("3101").size(), 3);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void refusesABillThatFailsTheCheck()
    {
        TMessageBoxRecorder boxes;
        // The diagnosis code is cleared before the window is built, so the window loads a bill
        // that cannot pass the check.
        dbExecute("UPDATE G_AE23_A1 SET ICDBIANMA = NULL");
        TYiBaoMenZhenJieSuan dlg(nullptr, UserSecurityData(), kBill);
        dlg.Button_ShuaKa->click();
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("【HIS】收费单传输医保前本地逻辑校验错误")));
        // The check is made locally: an empty journal shows that the refusal came before any
        // message to the gateway.
        QVERIFY(gw->journal().isEmpty());
        // a bill settled before is shown but cannot be worked on
        dbExecute("UPDATE G_AE23_A1 SET ICDBIANMA = 'J06.900', YBJK_SETL_ID = 'OLD'");
        // The diagnosis is back in place, so the check is no longer a reason to refuse. The
        // settlement number alone makes the window show the bill but treat it as not chosen.
        TYiBaoMenZhenJieSuan again(nullptr, UserSecurityData(), kBill);
        QCOMPARE(again.Edit_ShouFeiDan_JiaoFeiRen->text(), QStringLiteral("张三"));
        again.Button_ShuaKa->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("还没有选择收费单,请先选择收费单!"));
    }

    // The charging window's insurance button saves the bill, checks it and, when the check
    // fails (a counter bill without a diagnosis), takes the save back and says why.
    void chargingButtonCancelsABillThatFailsTheCheck()
    {
        TMessageBoxRecorder boxes;
        dbExecute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE WHERE USERSN = 1");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                  "VALUES (30, '诊疗', '换药', 'HY', '次', '次', 10, 1, 0, 1, FALSE)");
        main->Action("Action_HuaJiaShouFei")->trigger();
        auto *w = qobject_cast<THuaJiaShouFeiFrm *>(main->OpenWindow("Action_HuaJiaShouFei"));
        QVERIFY(w);
        w->Edit_XM->setText(QStringLiteral("张三"));
        w->SouSuo(QStringLiteral("换药"));
        QVERIFY(w->StringGrid_3MLJianSuo->model()->rowCount() >= 1);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QCOMPARE(w->Draft().size(), 1);
        // The fixture's own bill is already in the table, so the count is compared with this
        // starting value and not with zero. Equal counts after the click mean that the saved bill
        // was taken out again.
        const qint64 before = dbQuery("SELECT COUNT(*) FROM G_AE23_A1").value(0, 0).toLongLong();
        boxes.queueConfirm(TzqkFunPack::mrYes); // the save's question
        w->Button_YiBaoShuaKa->click();
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("【HIS】收费单传输医保前本地逻辑校验错误")),
                 qPrintable(boxes.texts().join('\n')));
        QVERIFY(boxes.lastText().contains(QStringLiteral("没有设置医保疾病诊断名称或疾病编码")));
        // The draft must also be back in its unsaved state, otherwise the cashier's window would
        // point to a bill that no longer exists.
        QVERIFY(!w->Draft().IsSaved());
        QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_AE23_A1").value(0, 0).toLongLong(), before);
        QVERIFY(gw->journal().isEmpty());
        w->close();
    }

    // From the charging window's insurance button to a recorded settlement: the counter bill is
    // saved, passes the bill check, and the settlement window settles it through the stand-in card.
    // The counter takes no doctor, department or diagnosis, so the check's launcher gives the saved
    // bill those of the fixture's bill before the real check runs.
    void chargingButtonSettlesTheSavedBill()
    {
        TMessageBoxRecorder boxes;
        dbExecute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE WHERE USERSN = 1");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                  "VALUES (30, '诊疗', '换药', 'HY', '次', '次', 10, 1, 0, 1, FALSE)");
        dbExecute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (30, 'XN30', TRUE)");
        // The launcher is a static object taken by reference, so a replaced callback stays in
        // force until it is put back. The real check is kept in realCheck for that purpose and is
        // also called by the replacement.
        THuaJiaShouFeiFrm::TYiBaoJieSuan &launcher = THuaJiaShouFeiFrm::YiBaoJieSuanLauncher();
        const auto realCheck = launcher.jiaoYan;
        QVERIFY(realCheck && launcher.jieSuan);
        qint64 checked = -1;
        // The replacement records the bill number, fills in what the counter does not ask for and
        // then hands over to the real check, whose verdict still decides.
        launcher.jiaoYan = [&](qint64 bill, QString &error) {
            checked = bill;
            dbExecute("UPDATE G_AE23_A1 SET YISHENGSN = :U, KESHISN = :D, ICDBIANMA = 'J06.900', "
                      "MENZHENZHENDUAN = '上呼吸道感染' WHERE SHOUFEIDANJUHAO = :B",
                      {{"U", kDoctor}, {"D", kDept}, {"B", bill}});
            return realCheck(bill, error);
        };
        bool settledInWindow = false;
        testsupport::DialogAnswer<TYiBaoMenZhenJieSuan> settlement([&](TYiBaoMenZhenJieSuan *dlg) {
            QCOMPARE(dlg->Edit_ShouFeiDan_DanJuZongE->text(), QStringLiteral("10.00"));
            // The card dialog opens on top of the settlement window, so its answer is set up
            // inside the settlement window's own answer.
            const auto card = answerCardDialog(boxes);
            dlg->Button_ShuaKa->click();
            QVERIFY(card.answered());
            dlg->ComboBox_med_type->setCurrentIndex(0);
            dlg->ComboBox_psn_setlway->setCurrentIndex(0);
            dlg->ComboBox_acct_used_flag->setCurrentIndex(0);
            dlg->Button_YuJieSuan->click();
            dlg->Button_ZhengShiJieSuan->click();
            // The result is copied out while the window still exists, because the test body looks
            // at it after the window has been left.
            settledInWindow = dlg->m_bJieSuanChengGong;
            dlg->Button_Exit->click();
        });
        main->Action("Action_HuaJiaShouFei")->trigger();
        auto *w = qobject_cast<THuaJiaShouFeiFrm *>(main->OpenWindow("Action_HuaJiaShouFei"));
        QVERIFY(w);
        w->Edit_XM->setText(QStringLiteral("张三"));
        w->SouSuo(QStringLiteral("换药"));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        boxes.queueConfirm(TzqkFunPack::mrYes); // the save's question
        w->Button_YiBaoShuaKa->click();
        // The real check is put back straight after the click, since the replacement refers to
        // local variables of this test.
        launcher.jiaoYan = realCheck;
        QVERIFY2(settledInWindow, qPrintable(boxes.texts().join('\n')));
        QVERIFY(w->Draft().IsSaved());
        // The bill that was checked and the bill held by the draft must be the same one. The
        // queries below then look up this number and not kBill.
        QCOMPARE(w->Draft().BillNumber(), checked);
        QVERIFY(!dbQuery("SELECT YBJK_SETL_ID FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :B", {{"B", checked}})
                     .value(0, 0)
                     .toString()
                     .isEmpty());
        QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_BA02_A2207A").value(0, 0).toInt(), 1);
        QCOMPARE(gw->standingSettlements(), 1);
        w->close();
    }

    void exactInsuranceTypes_data()
    {
        QTest::addColumn<QString>("allowed");
        QTest::addColumn<QString>("insutype");
        QTest::addColumn<bool>("ok");
        QTest::newRow("member") << "310|390" << "390" << true;
        // 310 occurs inside 3101, so a plain text search would wrongly accept it. Whole entries
        // between the bars are compared.
        QTest::newRow("substring only") << "3101|390" << "310" << false;
        QTest::newRow("case and blanks") << "a01| 390 " << "A01" << true;
        // The trailing bar leaves an empty entry, and an empty type must not match it.
        QTest::newRow("empty type") << "310|" << "" << false;
    }
    void exactInsuranceTypes()
    {
        QFETCH(QString, allowed);
        QFETCH(QString, insutype);
        QFETCH(bool, ok);
        QCOMPARE(TYiBaoMenZhenJieSuan::XianZhongYunXu(allowed, insutype), ok);
    }

    void clockWarning_data()
    {
        QTest::addColumn<int>("minutes"); // platform minus database
        QTest::addColumn<QString>("start");
        // Ten minutes is still accepted and eleven is not, in either direction. A difference of
        // 43200 minutes, which is 30 days, gives no warning either.
        QTest::newRow("10 minutes") << 10 << QString();
        QTest::newRow("11 minutes, database earlier") << 11 << QStringLiteral("早于医保服务端时间 11 分钟");
        QTest::newRow("11 minutes, database later") << -11 << QStringLiteral("晚于医保服务端时间 11 分钟");
        QTest::newRow("a month") << 43200 << QString();
    }
    void clockWarning()
    {
        QFETCH(int, minutes);
        QFETCH(QString, start);
        const QDateTime db(QDate(2026, 12, 17), QTime(9, 0));
        // The platform time is derived from a fixed database time, so the result does not depend
        // on the clock of the machine. With 11 the platform reads 09:11 against 09:00, and the
        // database is the earlier one.
        const QString w = TYiBaoMenZhenJieSuan::ShiZhongJingGao(db, db.addSecs(minutes * 60));
        if (start.isEmpty())
            QVERIFY(w.isEmpty());
        else
            QVERIFY2(w.contains(start), qPrintable(w));
    }
};

QTEST_MAIN(TestYbjkJieSuanWindow)
#include "tst_ybjk_jiesuan_window.moc"
