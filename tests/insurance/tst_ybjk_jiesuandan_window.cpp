// The settlement query window against the stand-in gateway, on a bill settled through the
// real sequence: opened from its action, the query with its totals, the uploaded lines, the
// platform's fee details in the browser, a reprint, and reversal and cancellation: a platform
// refusal changes nothing, an accepted one marks the row and turns the bill into a cash bill,
// a second attempt is refused before any call, and the card check refuses another person.
#include "JieSuanFixture.h"
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoDuKaJianQuanDlg.h"
#include "insurance/UYiBaoJieSuanDanChaXunJiWeiHuFrm.h"
#include "insurance/UYiBaoJieSuanDanMingXiLiuLanDlg.h"
#include "insurance/UYiBaoRenYuanChaXun.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/SignedIn.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/PrintCapture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using namespace jiesuanfixture;

namespace {

// Answers the card dialog the next time it shows: no card, this ID number and name.
testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg> answerCardDialog(TMessageBoxRecorder &boxes, const QString &idNo,
                                                                  const QString &name)
{
    // The two queued texts are handed out in the order the dialog asks for them, so the ID number
    // has to come before the name.
    boxes.queueInputQuery(TzqkFunPack::mrOk, {idNo, name});
    // The returned object must be kept by the caller until the dialog has been shown; it waits for
    // the dialog and afterwards tells whether it was answered.
    return testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg>([](TYiBaoDuKaJianQuanDlg *dlg) {
        dlg->RadioButton_WuKaJiuYi->click();
        QTest::mouseClick(dlg->Button_QueDing, Qt::LeftButton);
    });
}

} // namespace

class TestYbjkJieSuanDanWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT
    std::unique_ptr<TFRDataModule> fr;
    // QtTest uses one object of this class for all its test functions, so what was printed in one
    // test is still here in the next unless init clears it.
    testsupport::PrintCapture capture;

    // Settles bill 77 through the sequence the settlement window runs: S1 at the platform
    // and in the clinic's record, the bill split between the fund and the patient.
    void settleBill()
    {
        // Pre-settlement comes first because its answers feed the settlement: the visit ids and
        // the total. A failed check here leaves only this helper, but QtTest does not run a test
        // function whose init has failed.
        THuNanYB yb;
        // The interface settings must be loaded before the first call is made with this object.
        yb.JiaZaiJieKouPeiZhi();
        fb::DataSet danJu, mingXi;
        _Rec_2201Out visit;
        _Rec_2206_Out pre;
        QList<_Rec_2206_Out_setldetail> detail;
        QString error;
        // Person, area, certificate, insurance type 310 and medical type 11 are given here and
        // again in the parameters below; both steps have to describe the same visit.
        QVERIFY2(yb.MenZhen_YuJieSuan(danJu, mingXi, int(kBill), gw->defaultPerson().psn_no, "430102", "02",
                                      "430105198005060012", "310",
                                      "11", "", "", "01", "1", "1", visit, pre, detail, error),
                 qPrintable(error));
        TMenZhenJieSuanCanShu p;
        p.shoufeidanjuhao = kBill;
        p.usersn = 1;
        p.bingrensn = kPatient;
        // The total is taken from the pre-settlement answer and not written as a number, so it
        // agrees with what the gateway worked out for the bill.
        p.zje = pre.medfee_sumamt;
        p.psn_no = gw->defaultPerson().psn_no;
        p.insuplc_admdvs = "430102";
        p.mdtrt_cert_type = "02";
        p.mdtrt_cert_no = "430105198005060012";
        p.xianzhong = "310";
        p.yiliaoleibie = "11";
        p.gerenjiesuanfangshi = "01";
        p.gerenzhanghushiyongbiaozhi = "1";
        p.yiyuanshenpibiaozhi = "1";
        // The visit ids were given out during pre-settlement and tie the settlement to that visit.
        p.mdtrt_id = visit.mdtrt_id;
        p.ipt_otp_no = visit.ipt_otp_no;
        p.xm = QStringLiteral("张三");
        p.xb = QStringLiteral("男");
        p.exp_content = THuNanYB::JiuZhenKuoZhanXinXi();
        _Rec_2207_Out out;
        QList<_Rec_2207_Out_setldetail> sd;
        QString msgid, jilu;
        QVERIFY2(yb.MenZhen_JieSuan(testsupport::signedIn(1), p, out, sd, msgid, error, jilu), qPrintable(error));
        // Success alone is not enough: jilu is a separate text from error and must be empty too,
        // or the tests would start from a doubtful record.
        QVERIFY2(jilu.isEmpty(), qPrintable(jilu));
    }
    // Triggers the action as the menu would, then fetches the window by the same action name. The
    // result is null if the window is of another class.
    TYiBaoJieSuanDanChaXunJiWeiHuFrm *openWindow()
    {
        main->Action("Action_YiBaoJieSuanDanChaXunJiWeiHu")->trigger();
        return qobject_cast<TYiBaoJieSuanDanChaXunJiWeiHuFrm *>(main->OpenWindow("Action_YiBaoJieSuanDanChaXunJiWeiHu"));
    }
    // The order here is reversed, cancelled, cancellation id. Expected lists are positional, so
    // {true, false, null} is a reversal and {false, true, "CS1"} a cancellation.
    QVariantList settlement()
    {
        const fb::DataSet ds = dbQuery("SELECT CHONGZHENG_SHIFOUCHONGZHENG, SHIFOUCHEXIAO, CHEXIAO_SETL_ID "
                                       "FROM G_BA02_A2207A WHERE SETL_ID = 'S1'");
        return {ds.value(0, 0), ds.value(0, 1), ds.value(0, 2)};
    }
    // XJ_A1K2 and XJ_A2K2 are read as text with two decimals; after a reset they are "0.00" and
    // "45.50", with no settlement id.
    QVariantList bill()
    {
        const fb::DataSet ds = dbQuery("SELECT YBJK_SETL_ID, FUKUAN_A1, XJ_A1K2, XJ_A2K2 FROM G_AE23_A1 "
                                       "WHERE SHOUFEIDANJUHAO = 77");
        return {ds.value(0, 0), ds.value(0, 1), ds.tvalue(0, "XJ_A1K2").asDecimal().toString(2),
                ds.tvalue(0, "XJ_A2K2").asDecimal().toString(2)};
    }
    // Without all, the boxes keep the window's defaults, which list standing settlements. Index 0
    // in both also brings back cancelled and reversed rows, needed once S1 has been undone; the
    // choice stays set in that window.
    void query(TYiBaoJieSuanDanChaXunJiWeiHuFrm *w, bool all = false)
    {
        if (all) {
            w->ComboBox_CheXiao->setCurrentIndex(0);
            w->ComboBox_ChongZheng->setCurrentIndex(0);
        }
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
    }

private slots:
    // Runs once for the whole class, while the windows, gateway and bill are set up anew for each
    // test.
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    // The order matters: the gateway must be able to settle and the bill must exist before
    // settleBill runs, and the main window is shown after the data is in place.
    void init()
    {
        openGatewayWindows();
        gw->enableSettlement();
        // The dictionary cache outlives a single test. Emptying it makes the labels come from this
        // test's database, where the next statement puts the name of insurance type 310.
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        dbExecute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                  "VALUES (1, 'INSUTYPE', '310', '职工基本医疗保险', 1, '1')");
        insertBill(*dm);
        settleBill();
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        showMainWindow();
        // With the preview and the printer choice switched off, a reprint goes straight through;
        // either dialog would wait for a person and hold up the test.
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
    }
    void cleanup()
    {
        // The print module goes before the windows and the gateway it was created after.
        fr.reset();
        closeGatewayWindows();
    }

    void queriesShowsDetailsAndReprints()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        QVERIFY(w);
        // The panel of uploaded lines stays hidden until a row is opened, and Button2Click further
        // down hides it again.
        QVERIFY(w->Panel_MingXi->isHidden());
        query(w);
        QCOMPARE(w->m_proxy->rowCount(), 1);
        // The amount is padded, so 45.50 has two blanks before it here, where a three-digit total
        // would have one.
        QVERIFY2(w->Label_HeJi->text().startsWith(QStringLiteral("本次查询共计1 笔单据,总医疗费  45.50元。")),
                 qPrintable(w->Label_HeJi->text()));
        // The column is looked up by field name in the result, and the same number is used on the
        // proxy. The row holds the code 310; the grid shows its dictionary label.
        const int insutype = w->JieGuo().fieldIndex("INSUTYPE");
        QCOMPARE(w->m_proxy->index(0, insutype).data().toString(), QStringLiteral("职工基本医疗保险"));
        // the local filter narrows by name, in code
        w->Edit_JieGuoZhongJianSuo->setText(QStringLiteral("李"));
        // The filter works on the rows already fetched, so the row disappears and comes back with
        // no new query in between.
        QCOMPARE(w->m_proxy->rowCount(), 0);
        w->Edit_JieGuoZhongJianSuo->setText(QStringLiteral("张"));
        QCOMPARE(w->m_proxy->rowCount(), 1);
        // The details, the browser and the reprint below work on the chosen settlement, so a row
        // is selected first.
        w->StringGrid_JieSuanDan->selectRow(0);

        // the uploaded lines, on a double click
        w->StringGrid_JieSuanDanCellDblClick();
        QVERIFY(w->Panel_MingXi->isVisible());
        QCOMPARE(w->m_mingXiModel->rowCount(), 2);
        QVERIFY(w->Label_MingXiTou->text().contains(QStringLiteral("S1")));

        // the platform's fee details in the browser
        bool seen = false;
        // The values are copied out and compared after the dialog has closed. A failing check
        // inside the callback would leave the callback before it reached the close button.
        int rows = 0;
        QString total, id;
        // the browser opens once the platform has answered
        {
            // Must exist before the button is clicked, because the dialog holds up that click
            // until it is closed. The block ends the object's life as soon as the click has
            // returned.
            testsupport::DialogAnswer<TYiBaoJieSuanDanMingXiLiuLanDlg> browser([&](TYiBaoJieSuanDanMingXiLiuLanDlg *dlg) {
                seen = true;
                rows = dlg->m_model->rowCount();
                total = dlg->Edit_medfee_sumamt->text();
                id = dlg->Edit_setl_id->text();
                // Pictures and PDF files are written only when the variable names a folder. They
                // are for looking at; no check depends on them.
                if (!qEnvironmentVariableIsEmpty("STATEMENT_PDF_DIR"))
                    dlg->grab().save(qEnvironmentVariable("STATEMENT_PDF_DIR") + QStringLiteral("/browser.png"));
                dlg->Button_GuanBi->click();
            });
            QTest::mouseClick(w->Button_5204, Qt::LeftButton);
        }
        QVERIFY(seen);
        QCOMPARE(rows, 2);
        QCOMPARE(total, QStringLiteral("45.50"));
        QCOMPARE(id, QStringLiteral("S1"));
        // The request head must name the insured person's area, the 430102 the bill was settled
        // with.
        QCOMPARE(gw->callsOf("5204").value(0).head("insuplc_admdvs"), QStringLiteral("430102"));
        w->Button2Click();
        QVERIFY(w->Panel_MingXi->isHidden());

        // a reprint goes through the print service
        QTest::mouseClick(w->Button_ChongXinDaYin, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        // Counts from the start of the test, so neither the query, the details, the browser nor
        // the reprint may have shown a message.
        QCOMPARE(boxes.count(), 0);
        if (!qEnvironmentVariableIsEmpty("STATEMENT_PDF_DIR")) {
            report::exportPdf(capture.printed.first(),
                              qEnvironmentVariable("STATEMENT_PDF_DIR") + QStringLiteral("/reprint.pdf"));
            w->resize(1366, 720);
            w->grab().save(qEnvironmentVariable("STATEMENT_PDF_DIR") + QStringLiteral("/window.png"));
        }
        // The gateway keeps a list of what it objects to in the requests. Checking it last covers
        // the calls of the settlement in init as well.
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void platformDetailsRefused()
    {
        TMessageBoxRecorder boxes;
        // Replaces the gateway's own answer to 5204 with a refusal; a negative infcode makes the
        // window treat the call as failed and show err_msg after its own wording.
        gw->setHandler("5204", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("结算不存在");
            return a;
        });
        auto *w = openWindow();
        query(w);
        w->Button_5204Click();
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用5204 费用明细查询返回错误，接口返回的错误信息是:\r\n结算不存在"));
    }

    void reversal()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        query(w);
        // Kept from before the first attempt, to show that a refused reversal leaves both the
        // settlement row and the bill exactly as they were.
        const QVariantList standing = settlement(), cashless = bill();
        // the platform refuses (and reverses nothing): nothing changes here
        gw->setHandler("2601", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("系统繁忙");
            return a;
        });
        // Answers the confirmation question in advance, so that the click gets through to the
        // platform call.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("医保端冲正失败!,返回错误信息是:\r\n")), qPrintable(boxes.lastText()));
        QCOMPARE(settlement(), standing);
        QCOMPARE(bill(), cashless);
        // Closing the visit comes after a successful reversal; a refused one must not delete the
        // uploaded fee details, since the settlement still stands on them.
        QVERIFY(gw->callsOf("2205").isEmpty());
        QCOMPARE(gw->standingSettlements(), 1);
        gw->enableSettlement(); // the platform's own 2601 again

        // accepted: the row is reversed and the bill a cash bill, together
        boxes.clear();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        // Exactly two boxes, the question and the success message: closing the visit afterwards
        // must not add one of its own.
        QCOMPARE(boxes.boxes.size(), 2);
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("确认冲正这个结算单吗？")));
        QCOMPARE(boxes.lastText(), QStringLiteral("从医保局冲正结算单成功！对应的收费单第三方支付金额重置为0，全部修改为个人"
                                                  "支付金额。根据需要，你可以撤销对应本机门诊收费单，保持数据和医保局一致"));
        QCOMPARE(gw->standingSettlements(), 0);
        // The reversal names the original call by its message id. Index 1 is the accepted attempt;
        // index 0 was the refused one.
        QCOMPARE(gw->callsOf("2601").value(1).input()->find("data")->find("omsgid")->textForm(),
                 gw->settlements().value(0).msgid);
        // the visit is closed as well: fee details of the bill, then the registration
        QCOMPARE(gw->callsOf("2205").value(0).input()->find("data")->find("chrg_bchno")->textForm(), QStringLiteral("77"));
        QCOMPARE(gw->callsOf("2202").size(), 1);
        // The reversal mark is set, and the cancellation side stays untouched with no id of its
        // own.
        QCOMPARE(settlement(), (QVariantList{true, false, QVariant()}));
        QCOMPARE(bill(), (QVariantList{QVariant(), QStringLiteral("无第三方支付"), "0.00", "45.50"}));
        QCOMPARE(w->m_proxy->rowCount(), 0); // the defaults list standing settlements only

        // a second attempt, on a stale list, is refused before any call
        query(w, true);
        // Counted after the new query, so any difference at the end can only come from the three
        // buttons below.
        const int calls = int(gw->journal().size());
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该单据已经冲正，医保端清空了该单据信息，无需撤销操作!"));
        QTest::mouseClick(w->Button_CheXiaoJieSuanDan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该单据已经冲正，医保端清空了该单据信息，无需撤销操作!"));
        QTest::mouseClick(w->Button_ChongXinDaYin, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该单据已经冲正，无法再次打印!"));
        // An unchanged journal shows that the three refusals were decided from the clinic's own
        // record, before the platform was asked.
        QCOMPARE(int(gw->journal().size()), calls);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void cancellation()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        query(w);
        // the person says No: nothing is sent
        QTest::mouseClick(w->Button_CheXiaoJieSuanDan, Qt::LeftButton);
        // No answer was queued, and the recorder then takes a question as declined.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认撤销这个结算单吗？")));
        QVERIFY(gw->callsOf("2208").isEmpty());

        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CheXiaoJieSuanDan, Qt::LeftButton);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("从医保局撤销结算单成功！")), qPrintable(boxes.lastText()));
        // The first 2208 call on record is the confirmed one, since the declined click sent
        // nothing.
        const auto *data = gw->callsOf("2208").value(0).input()->find("data");
        QCOMPARE(data->find("setl_id")->textForm(), QStringLiteral("S1"));
        QCOMPARE(data->find("exp_content")->textForm(), QStringLiteral("|"));
        // the cancellation's own id, as the platform answered it
        QCOMPARE(settlement(), (QVariantList{false, true, QStringLiteral("CS1")}));
        // The same end state as after a reversal: the fund's share is back with the patient and
        // the link to S1 is gone.
        QCOMPARE(bill(), (QVariantList{QVariant(), QStringLiteral("无第三方支付"), "0.00", "45.50"}));

        // its statement is reprinted by the cancellation's id
        query(w, true);
        QTest::mouseClick(w->Button_ChongXinDaYin, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        // The printed statement belongs to the cancellation, so the request carries CS1 and not
        // S1. The field is spelled setl_Id in this call, unlike setl_id in 2208.
        QCOMPARE(gw->callsOf("100001").value(0).input()->find("data")->find("setl_Id")->textForm(),
                 QStringLiteral("CS1"));
        QTest::mouseClick(w->Button_CheXiaoJieSuanDan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该单据已经撤销，不能多次撤销!"));
        // Still one call, so the second cancellation was stopped before anything was sent.
        QCOMPARE(gw->callsOf("2208").size(), 1);
    }

    // The platform cancels but its answer is lost: the window asks the platform what became of
    // the settlement, records the cancellation and resets the bill, and says it worked.
    void cancellationAnswerLost()
    {
        TMessageBoxRecorder boxes;
        // The fault hits the first 2208 call: the gateway carries out the cancellation and then
        // drops the answer. From the window's side this looks like a failed call, though nothing
        // stands any more at the platform.
        gw->addFault("2208", 1, FakeYiBaoGateway::Fault::DropAfter);
        auto *w = openWindow();
        query(w);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CheXiaoJieSuanDan, Qt::LeftButton);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("从医保局撤销结算单成功！")), qPrintable(boxes.lastText()));
        QCOMPARE(gw->standingSettlements(), 0);
        // One call only: the window must find out what happened instead of sending the
        // cancellation again.
        QCOMPARE(gw->callsOf("2208").size(), 1);
        // The row is marked as cancelled but has no cancellation id, because that id was in the
        // lost answer.
        QCOMPARE(settlement(), (QVariantList{false, true, QVariant()}));
        QCOMPARE(bill(), (QVariantList{QVariant(), QStringLiteral("无第三方支付"), "0.00", "45.50"}));
        // The outcome was settled on the spot, so no row is left in this table.
        QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_BA02_A2207A_2601").value(0, 0).toLongLong(), 0);
    }

    void cancellationRefusedByThePlatform()
    {
        TMessageBoxRecorder boxes;
        gw->setHandler("2208", [](const FakeYiBaoGateway::Call &) {
            FakeYiBaoGateway::Answer a;
            a.infcode = -1;
            a.err_msg = QStringLiteral("已清算不能撤销");
            return a;
        });
        auto *w = openWindow();
        query(w);
        // Taken after the settlement and before the click; the checks at the end compare with
        // these values.
        const QVariantList standing = settlement(), split = bill();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CheXiaoJieSuanDan, Qt::LeftButton);
        // The refusal is the last thing shown, so no success message may follow it.
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用2208撤销门诊结算单返回错误，接口返回的错误信息是:\r\n已清算不能撤销"));
        QCOMPARE(settlement(), standing);
        QCOMPARE(bill(), split);
    }

    void cardOfAnotherPersonIsRefused()
    {
        TMessageBoxRecorder boxes;
        auto *w = openWindow();
        // Set after the window was opened, so the window has to read the setting when the button
        // is pressed. It belongs to the whole process and is switched off again below for the
        // tests that follow.
        TYiBaoJiXianBan::PeiZhi().YBJK_CHONGZHENG_DUKAJIANQUAN = true;
        query(w);
        // Must stay alive over the click, as the card dialog appears during it. The ID number and
        // the name are both different from those on the settlement.
        const auto card = answerCardDialog(boxes, QStringLiteral("430105199901010011"), QStringLiteral("王五"));
        QTest::mouseClick(w->Button_ChongZheng, Qt::LeftButton);
        // Without this, a window that skipped the card dialog altogether could go unnoticed until
        // the message check.
        QVERIFY(card.answered());
        TYiBaoJiXianBan::PeiZhi().YBJK_CHONGZHENG_DUKAJIANQUAN = false;
        QVERIFY2(boxes.lastText().startsWith(
                     QStringLiteral("当前结算单，同刷卡人不是同一个人，不能进行结算单冲正！\r\n\r\n刷卡人证件号:430105199901010011")),
                 qPrintable(boxes.lastText()));
        // The message shows both certificate numbers, the card's and the settlement's, so the
        // operator can see which person the bill belongs to.
        QVERIFY(boxes.lastText().contains(QStringLiteral("结算单证件号:430105198005060012")));
        // The comparison comes before the platform call, so a wrong card sends nothing and leaves
        // S1 standing.
        QVERIFY(gw->callsOf("2601").isEmpty());
        QCOMPARE(settlement().value(0), QVariant(false));
    }
};

QTEST_MAIN(TestYbjkJieSuanDanWindow)
#include "tst_ybjk_jiesuandan_window.moc"
