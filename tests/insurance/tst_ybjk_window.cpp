// The insurance windows as their users meet them, against the stand-in gateway: the sign-in
// window and the call-log window opened from their actions, and the card-read dialog by each
// way of identifying a person.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "insurance/UYiBaoDuKaJianQuanDlg.h"
#include "insurance/UYiBaoJieKouDiaoYongRiZhiChaXunFrm.h"
#include "insurance/UYiBaoQianDaoQianTuiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/FakeDuKaQi.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// Works the insurance windows by clicks and typed text, then reads back their fields, the
// database, the settings and the gateway's record of calls. The sign-in and call-log windows are
// opened through the main window's actions by open(), while most card-read tests build the dialog
// on the stack. A TMessageBoxRecorder takes the place of message boxes and input prompts, so an
// answer must be queued before the click that asks for it. init() gives each test a new gateway
// and main window and resets the static library and dictionary state.
class TestYbjkWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    template <class W> W *open(const char *action)
    {
        // Goes through the action as a user would, then looks the window up under the same name.
        // The cast gives null if a window of another class is found, so callers check the result
        // before using it.
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }
    // The time is cut to minutes to match what the sign-in window displays.
    QPair<QString, QString> storedSignIn()
    {
        const fb::DataSet ds = dm->Query("SELECT YBJK_LAST_SIGN_NO, YBJK_LAST_SIGN_TIME FROM G_AC01_A2");
        return {ds.isNull(0, 0) ? QString() : ds.value(0, 0).toString(),
                ds.isNull(0, 1) ? QString() : ds.value(0, 1).toDateTime().toString("yyyy-MM-dd HH:mm")};
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        // This entry is what turns the sex code 1 into the text 男 in the card-read dialog. The
        // cache is emptied after the insert, so the first lookup finds it.
        dm->Execute("INSERT INTO G_BA01_B1901 (MINGXIJILUSN, F_TYPE, F_VALUE, F_LABEL, F_SORT, F_VALI_FLAG) "
                    "VALUES (1, 'GEND', '1', '男', 1, '1')");
        THuNanYB::XieZaiDongTaiKu();
        TYiBaoJiXianBan::QingKongYiBaoZiDian();
        showMainWindow();
    }
    void cleanup()
    {
        // Runs after a failed test as well, so a library loaded in one test is not still in use in
        // the next.
        THuNanYB::XieZaiDongTaiKu();
        closeGatewayWindows();
    }

    void signInWindow()
    {
        TMessageBoxRecorder boxes;
        gw->presetSignIn(*dm, QString());
        // A QPointer becomes null when its window is destroyed, which the end of this test relies
        // on.
        QPointer<TYiBaoQianDaoQianTuiFrm> w = open<TYiBaoQianDaoQianTuiFrm>("Action_YiBaoQianDaoQianTui");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("医保签到签退"));
        QCOMPARE(w->Edit_YBJK_JingBanRenBianHao->text(), QStringLiteral("OP001"));
        QCOMPARE(w->Edit_YBJK_JingBanRenXingMing->text(), QStringLiteral("张经办"));
        QCOMPARE(w->Edit_9001_Sign_No->text(), QStringLiteral("未签到"));
        QCOMPARE(w->Edit_9001_Sign_Time->text(), QStringLiteral("未签到"));
        QTest::mouseClick(w->Button_9001_SignIn, Qt::LeftButton);
        // A successful sign-in is silent. The changed fields are the sole sign of it.
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(w->Edit_9001_Sign_No->text(), gw->currentSignNo());
        QCOMPARE(w->Edit_9001_Sign_Time->text(), storedSignIn().second);
        // a sign-in is sent even when one exists for today
        QTest::mouseClick(w->Button_9001_SignIn, Qt::LeftButton);
        QCOMPARE(gw->callsOf("9001").size(), 2);
        QCOMPARE(w->Edit_9001_Sign_No->text(), gw->currentSignNo());
        // sign-out asks first; No changes nothing
        QTest::mouseClick(w->Button_9001_SignOut, Qt::LeftButton);
        // No answer was queued for this click, and the recorder's own reply does not count as
        // consent: no 9002 goes out.
        QCOMPARE(boxes.lastText(), TYiBaoQianDaoQianTuiFrm::QianTuiQueRenWenBen());
        QVERIFY(boxes.lastText().contains(QStringLiteral("\r\n\r\n确认签退吗？\r\n\r\n\r\n签退后")));
        QVERIFY(gw->callsOf("9002").isEmpty());
        // Has to be queued before the click, because the question is asked and answered while the
        // click is being handled.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_9001_SignOut, Qt::LeftButton);
        QCOMPARE(gw->callsOf("9002").size(), 1);
        QCOMPARE(w->Edit_9001_Sign_No->text(), QStringLiteral("未签到"));
        QCOMPARE(storedSignIn(), qMakePair(QString(), QString()));
        // a refused sign-in says why and leaves the display
        gw->addFault("9001", 3, FakeYiBaoGateway::Fault::InfcodeMinusOne);
        QTest::mouseClick(w->Button_9001_SignIn, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用9001签到返回错误，接口返回的错误信息是:\r\n模拟的医保平台错误"));
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QCOMPARE(w->Edit_9001_Sign_No->text(), QStringLiteral("未签到"));
        QTest::mouseClick(w->Button_Close, Qt::LeftButton);
        // The closed window is deleted later, from the event loop, which does not run inside a
        // test function. Sending the pending deletions by hand makes w null in time for the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void callLogWindow()
    {
        dm->YBJK_JiLuRiZhi("1101", "M-1", "{\"infno\":\"1101\"}", "{\"infcode\":0}");
        dm->YBJK_JiLuRiZhi("9102", "M-2", "{\"infno\":\"9102\"}", "OK");
        dm->YBJK_JiLuRiZhi("1101", "M-3", "{\"infno\":\"1101\",\"n\":3}", "【HIS】连接医保接口进行操作时发生错误");
        dm->YBJK_JiLuRiZhi("1201", "M-OLD", "{}", "{}");
        // Moves one of the four calls back by a day, which leaves three for today.
        dm->Execute("UPDATE G_BA01_JIEKOUDIAOYONGRIZHI SET DIAOYONGSHIJIAN = DATEADD(-1 DAY TO DIAOYONGSHIJIAN) "
                    "WHERE MSGID = 'M-OLD'");
        QPointer<TYiBaoJieKouDiaoYongRiZhiChaXunFrm> w =
            open<TYiBaoJieKouDiaoYongRiZhiChaXunFrm>("Action_YiBaoJieKouDiaoYongRiZhiChaXun");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("本机构-医保接口交易调用日志查询"));
        QCOMPARE(w->m_grid.model->rowCount(), 0); // nothing before the operator asks
        // Both dates start on the same day, so the first search covers today alone and leaves out
        // M-OLD.
        const QDate today = w->DateEdit_Dt1->date();
        QCOMPARE(w->DateEdit_Dt2->date(), today);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_grid.model->rowCount(), 3);
        QCOMPARE(w->m_grid.text(0, "MSGID"), QStringLiteral("M-3")); // newest first
        // The first row is current after a search without a click, so the text boxes already show
        // the newest call, M-3.
        QCOMPARE(w->Memo_CHUCAN->toPlainText(), QStringLiteral("【HIS】连接医保接口进行操作时发生错误"));
        // exact, trimmed transaction number
        w->Edit_INFNO->setText(" 1101 ");
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        // M-1 and M-3 are the two calls of 1101. The spaces typed around the number do not matter.
        QCOMPARE(w->m_grid.model->rowCount(), 2);
        // 110 is the beginning of 1101 and would find two rows if fragments were accepted.
        w->Edit_INFNO->setText("110");
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_grid.model->rowCount(), 0);
        // With no row left, the text of the previously shown call must go as well.
        QVERIFY(w->Memo_RUCAN->toPlainText().isEmpty());
        w->Edit_INFNO->clear();
        w->Edit_MSGID->setText("M-2");
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_grid.model->rowCount(), 1);
        // Moving the selection is what fills the two text boxes from the chosen row.
        w->m_grid.view->selectRow(0);
        QCOMPARE(w->Memo_RUCAN->toPlainText(), QStringLiteral("{\"infno\":\"9102\"}"));
        QCOMPARE(w->Memo_CHUCAN->toPlainText(), QStringLiteral("OK"));
        // whole days: yesterday alone holds the older call
        w->Edit_MSGID->clear();
        w->DateEdit_Dt1->setDate(today.addDays(-1));
        // The older call has a time of day on that date. It is found because the end date counts
        // up to the end of its day and not from midnight.
        w->DateEdit_Dt2->setDate(today.addDays(-1));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_grid.model->rowCount(), 1);
        QCOMPARE(w->m_grid.text(0, "INFNO"), QStringLiteral("1201"));
    }

    void noCardWayShowsThePerson()
    {
        TMessageBoxRecorder boxes;
        TYiBaoDuKaJianQuanDlg dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("医保刷卡鉴权"));
        QVERIFY(!dlg.CheckBox_ZiDongQueRen->isChecked());
        // nothing read yet: "确定" refuses and the dialog stays
        QTest::mouseClick(dlg.Button_QueDing, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("还没有任何刷卡鉴权,请选择一个方式刷卡鉴权!"));
        // The value 0 is also QDialog::Rejected, so this shows that the dialog was not accepted.
        QCOMPARE(dlg.result(), 0);
        // The spaces around both values are there to be trimmed. The fields below and the request
        // hold them without.
        boxes.queueInputQuery(TzqkFunPack::mrOk, {" 430105198005060012 ", QStringLiteral(" 张三 ")});
        // Choosing the way of reading starts the reading at once; no further button is needed.
        QTest::mouseClick(dlg.RadioButton_WuKaJiuYi, Qt::LeftButton);
        QCOMPARE(boxes.queries.last().caption, QStringLiteral("输入身份证号和姓名"));
        QCOMPARE(boxes.queries.last().values, QStringList({QStringLiteral("身份证号"), QStringLiteral("人员姓名")}));
        // The one message is the earlier refusal. Input prompts are recorded under queries and do
        // not add to this count.
        QCOMPARE(boxes.count(), 1); // no new message
        QCOMPARE(dlg.Edit_psn_name->text(), QStringLiteral("张三"));
        QCOMPARE(dlg.Edit_certno->text(), QStringLiteral("430105198005060012"));
        QCOMPARE(dlg.Edit_psn_no->text(), gw->defaultPerson().psn_no);
        QCOMPARE(dlg.Edit_gend->text(), QStringLiteral("男"));
        QCOMPARE(dlg.Edit_age->text(), QStringLiteral("46.5"));
        // enrolments in status 2 then 1: the status-1 one is chosen
        QCOMPARE(dlg.Edit_insuplc_admdvs->text(), QStringLiteral("430102"));
        QCOMPARE(dlg.Edit_balc->text(), QStringLiteral("1523.75"));
        QCOMPARE(dlg.Edit_emp_name->text(), QStringLiteral("长沙市芙蓉区卫生院"));
        QCOMPARE(dlg.rec_gerenxinxi.insuplc_admdvs, QStringLiteral("430102"));
        // The no-card way is recorded as 02, while the social security card gives 03 in
        // cardWaysThroughTheReader().
        QCOMPARE(dlg.rec_gerenxinxi.mdtrt_cert_type, QStringLiteral("02"));
        const FakeYiBaoGateway::Call call = gw->callsOf("1101").last(); // a copy: the list is a temporary
        // A typed identity says nothing about the insured area, so the request leaves it empty.
        // The 430102 in the record comes from the enrolment chosen out of the answer.
        QCOMPARE(call.head("insuplc_admdvs"), QString());
        QCOMPARE(call.input()->find("data")->find("mdtrt_cert_no")->textForm(), QStringLiteral("430105198005060012"));
        QTest::mouseClick(dlg.Button_QueDing, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY2(gw->violations().isEmpty(), qPrintable(gw->violations().join('\n')));
    }

    void enrolmentByStatus_data()
    {
        QTest::addColumn<QStringList>("statuses");
        // The expected value is an index into the list, with -1 for no usable enrolment. Status
        // ranks in the order 1, 2, 4, 0, and other values are passed over.
        QTest::addColumn<int>("chosen");
        QTest::newRow("1 wins over 2") << QStringList{"2", "1"} << 1;
        // Index 1 and not 2: among equals the first in the list is taken.
        QTest::newRow("2 over 4") << QStringList{"4", "2", "2"} << 1;
        QTest::newRow("4 over 0") << QStringList{"0", "4"} << 1;
        // Status 3 stands first but is not usable, so the choice falls on index 1.
        QTest::newRow("0 alone") << QStringList{"3", "0"} << 1;
        QTest::newRow("none fits") << QStringList{"3", "9"} << -1;
        QTest::newRow("no enrolment") << QStringList{} << -1;
    }
    void enrolmentByStatus()
    {
        QFETCH(QStringList, statuses);
        QFETCH(int, chosen);
        QList<_Rec_1101Out_insuinfo_listitem> list;
        for (const QString &s : statuses) {
            _Rec_1101Out_insuinfo_listitem i;
            // The status alone is filled in, so nothing else in the item can sway the choice.
            i.psn_insu_stas = s;
            list.append(i);
        }
        QCOMPARE(TYiBaoDuKaJianQuanDlg::XuanZeCanBaoXinXi(list), chosen);
    }

    void unknownPersonKeepsTheReadIdentity()
    {
        TMessageBoxRecorder boxes;
        TYiBaoDuKaJianQuanDlg dlg;
        // the prompts confirmed unchanged: the platform does not know that person
        boxes.queueInputQuery(TzqkFunPack::mrOk, {QStringLiteral("身份证号"), QStringLiteral("人员姓名")});
        QTest::mouseClick(dlg.RadioButton_WuKaJiuYi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("【医保接口】调用1101提取人员基础信息返回错误，接口返回的错误信息是:\r\n未查询到人员参保信息"));
        // The enquiry failed after the identity was taken: the display stays blank, while the
        // record keeps what was typed.
        QVERIFY(dlg.Edit_psn_name->text().isEmpty());
        QCOMPARE(dlg.rec_gerenxinxi.certNo, QStringLiteral("身份证号"));
        // a cancelled input changes nothing and leaves nothing read
        boxes.queueInputQuery(TzqkFunPack::mrCancel);
        QTest::mouseClick(dlg.RadioButton_WuKaJiuYi, Qt::LeftButton);
        // The cancelled attempt also drops the identity left by the failed one, so nothing remains
        // that could be confirmed. The count of 1101 calls stays at one because no request was
        // sent for it.
        QVERIFY(dlg.rec_gerenxinxi.mdtrt_cert_type.isEmpty());
        QCOMPARE(gw->callsOf("1101").size(), 1);
    }

    void automaticConfirmationIsRemembered()
    {
        TMessageBoxRecorder boxes;
        // Written before the dialog is built, so that its check box starts out ticked.
        ini->WriteParamEntryInteger(TYiBaoDuKaJianQuanDlg::ZiDongQueRenPeiZhi, 1);
        {
            TYiBaoDuKaJianQuanDlg dlg;
            QVERIFY(dlg.CheckBox_ZiDongQueRen->isChecked());
            boxes.queueInputQuery(TzqkFunPack::mrOk, {"430105198005060012", QStringLiteral("张三")});
            QTest::mouseClick(dlg.RadioButton_WuKaJiuYi, Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Accepted)); // closed by itself after the person was shown
            QCOMPARE(dlg.Edit_psn_no->text(), gw->defaultPerson().psn_no);
            // Unticked after the dialog has accepted itself. The inner block then destroys the
            // dialog, and the setting must read 0 from there on.
            dlg.CheckBox_ZiDongQueRen->setChecked(false);
        }
        QCOMPARE(ini->ReadParamEntryInteger(TYiBaoDuKaJianQuanDlg::ZiDongQueRenPeiZhi).asInteger(), 0);
        // A second dialog shows that the choice is taken from the stored setting and not from the
        // first object.
        TYiBaoDuKaJianQuanDlg again;
        QVERIFY(!again.CheckBox_ZiDongQueRen->isChecked());
        QCOMPARE(boxes.count(), 0);
    }

    void cardWaysThroughTheReader()
    {
        TMessageBoxRecorder boxes;
        testsupport::FakeDuKaQi reader;
        // The fields are separated by bars. The first, 430103, is the area sent in the request
        // head, and the second is the identity number.
        reader.duKaDaAn = QStringLiteral("430103|430105198005060012|C0001234|SN778|张三|1|2|3|4|5|6");
        ini->WriteParamEntryString(50013, "libreader.so");
        TYiBaoDuKaJianQuanDlg dlg;
        QTest::mouseClick(dlg.RadioButton_SheBaoKa, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(dlg.rec_gerenxinxi.mdtrt_cert_type, QStringLiteral("03"));
        QCOMPARE(dlg.Edit_psn_name->text(), QStringLiteral("张三"));
        // the card's area goes in the request; the chosen enrolment's comes back
        QCOMPARE(gw->callsOf("1101").last().head("insuplc_admdvs"), QStringLiteral("430103"));
        QCOMPARE(dlg.rec_gerenxinxi.insuplc_admdvs, QStringLiteral("430102"));
        // an ID-card answer one field short: the read fails and nothing stays
        reader.sfzDaAn = QStringLiteral("430105199001010023^李四^2^01^19900101^长沙^公安^2010");
        QTest::mouseClick(dlg.RadioButton_ShenFenZheng, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("读取身份证失败\r\n读身份证失败,返回结果是:\r\n")));
        // The failed read also wipes the person from the social security card before it, so that
        // person cannot be confirmed by mistake.
        QVERIFY(dlg.rec_gerenxinxi.mdtrt_cert_type.isEmpty());
        QVERIFY(dlg.Edit_psn_name->text().isEmpty());
        // Two ways of reading were used, yet the reader was initialised once: the second read
        // reuses the library that is already set up.
        QCOMPARE(reader.initCiShu, 1);
    }

    void noReaderOnThisWorkstation()
    {
        TMessageBoxRecorder boxes;
        testsupport::FakeDuKaQi reader;
        reader.kaYongDe = false;
        THuNanYB::SheZhiDengLuYongHu(QStringLiteral("管理员"), QString(), QStringLiteral("1"));
        TYiBaoDuKaJianQuanDlg dlg;
        QTest::mouseClick(dlg.RadioButton_SheBaoKa, Qt::LeftButton);
        // The beginning alone is compared, because what follows the last word depends on the
        // workstation.
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("初始化DLL读卡库失败\r\n读卡器不可用\r\n加载 ")),
                 qPrintable(boxes.lastText()));
        QTest::mouseClick(dlg.RadioButton_ShenFenZheng, Qt::LeftButton);
        QVERIFY(boxes.lastText().contains(QStringLiteral("读卡器不可用")));
        // The electronic credential reports a failure of its own, naming the library it needs,
        // where the other two ways report the card reader.
        QTest::mouseClick(dlg.RadioButton_YiBaoDianZiPiengZheng, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("读取医保电子凭证失败\r\n读卡器不可用\r\n在本软件所在文件夹加载国家医保电子凭证动态库 "
                                                  "NationECCode.dll  失败!"));
        QVERIFY(dlg.rec_gerenxinxi.mdtrt_cert_type.isEmpty());
        // All three failed reads stop before the enquiry, so the platform sees no request without
        // an identity.
        QVERIFY(gw->callsOf("1101").isEmpty());
        // the no-card way still works
        boxes.queueInputQuery(TzqkFunPack::mrOk, {"430105198005060012", QStringLiteral("张三")});
        QTest::mouseClick(dlg.RadioButton_WuKaJiuYi, Qt::LeftButton);
        QCOMPARE(dlg.Edit_psn_no->text(), gw->defaultPerson().psn_no);
    }

    void interfaceShowsTheDialog()
    {
        TMessageBoxRecorder boxes;
        boxes.queueInputQuery(TzqkFunPack::mrOk, {"430105198005060012", QStringLiteral("张三")});
        // Set up before the call, since JieKou_DuKaJianQuan() does not return until the dialog it
        // shows is closed. The function given here works the dialog in the meantime.
        testsupport::DialogAnswer<TYiBaoDuKaJianQuanDlg> card([](TYiBaoDuKaJianQuanDlg *dlg) {
            dlg->RadioButton_WuKaJiuYi->click(); // a shown radio button is hit on its text only
            QTest::mouseClick(dlg->Button_QueDing, Qt::LeftButton);
        });
        THuNanYB yb;
        _Rec_DuKaXinXi rec;
        QString error;
        QVERIFY(yb.JieKou_DuKaJianQuan(QDateTime(), &rec, error));
        // The record arrives through the pointer with both the typed identity and the area of the
        // chosen enrolment.
        QCOMPARE(rec.certNo, QStringLiteral("430105198005060012"));
        QCOMPARE(rec.insuplc_admdvs, QStringLiteral("430102"));
    }
};

QTEST_MAIN(TestYbjkWindow)
#include "tst_ybjk_window.moc"
