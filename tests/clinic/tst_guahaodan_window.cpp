// The ticket desk as its user meets it: the three lists, refund (and a cancelled refund),
// giving an accepted ticket back, and a ticket accepted elsewhere meanwhile.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "clinic/UGuaHaoDanGuanHuFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PrintCapture.h"
#include "data/UMainDataModule_Records_Clinical.h"

#include <QDateEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Each test starts with tickets 101 and 102 waiting for department 1, then moves them through the
// window's lists by refund, acceptance or giving back. Waiting tickets are read from G_GUAHAO_A1,
// and accepted or refunded ones from G_GUAHAO_A2. A list changes on screen when it is queried or
// when the window itself acts on a ticket, which is why a change made through dm can leave it out
// of date.
class TestGuaHaoDanWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // A second identity next to the signed-in user, used to accept tickets directly through dm as
    // if from another desk.
    TmyUserSecurityData doctor;

    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Books a ticket for department 1 in the morning period at level B. A failed QVERIFY here
    // leaves only this helper: the test is marked as failed, but its caller runs on.
    void book(qint64 djh, qint64 patient)
    {
        _TGuaHaoDanDengJiRec r;
        r.YUYUESHIJIAN = dm->DBExecProc_GetDBServerDateTime();
        r.YUYUEKESHISN = 1;
        r.BINGRENSN = patient;
        r.JIUZHENYOUXIANJIBIE = QStringLiteral("B");
        r.JIUZHENSHIJIANDUAN = QStringLiteral("上午");
        QVERIFY(dm->GuaHaoDan_DengJi(djh, UserSecurityData(), r));
    }
    TGuaHaoDanGuanHuFrm *openWindow()
    {
        main->Action("Action_GuaHaoDanGuanHu")->trigger();
        return qobject_cast<TGuaHaoDanGuanHuFrm *>(main->OpenWindow("Action_GuaHaoDanGuanHu"));
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (2, '李四', '女')");
        // The prefix N is the first part of the ticket label, so it is set before anything is
        // booked.
        dm->Execute("UPDATE G_AE02_A1 SET GUAHAODANQIANZHUI = 'N' WHERE DEPTSN = 1");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        doctor.UserSN = 1;
        doctor.UserDeptSN = 1; // the tickets are booked for department 1
        doctor.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        // The order matters: 101 gets queue number 1 and 102 gets number 2, and the tests rely on
        // both.
        book(101, 1);
        book(102, 2);
    }
    // The windows go first, including those waiting for deleteLater, and the fixture they work on
    // is closed last.
    void cleanup()
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void refundAndItsCancel()
    {
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoDanGuanHuFrm> w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->m_weijiezhen.model->rowCount(), 0); // nothing loaded before a query
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_weijiezhen.model->rowCount(), 2);
        QCOMPARE(w->m_weijiezhen.text(0, "DANJUHAO"), QStringLiteral("102")); // newest first
        // The label is made of the department prefix N, the period 上午, the level B and the queue
        // number 2.
        QCOMPARE(w->m_weijiezhen.text(0, "BH"), QStringLiteral("N上午B2"));
        w->m_weijiezhen.view->selectRow(0);
        // the note prompt cancelled: nothing is refunded
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // The refund asks twice, first for a confirmation and then for a note. Cancelling the
        // second question must stop the refund although the first was answered with yes.
        boxes.queueInput(TzqkFunPack::mrCancel);
        QTest::mouseClick(w->Button_TuiHao, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2"), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // The spaces around the note are there on purpose: the refunded list must show it trimmed,
        // as 病人离开.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("  病人离开  ")));
        QTest::mouseClick(w->Button_TuiHao, Qt::LeftButton);
        QCOMPARE(w->m_weijiezhen.model->rowCount(), 1);
        w->ShowTab(2);
        QTest::mouseClick(w->Button_TuiHaoChaXun, Qt::LeftButton);
        QCOMPARE(w->m_yituihao.model->rowCount(), 1);
        QCOMPARE(w->m_yituihao.text(0, "TUIHAOBEIZHUXINXI"), QStringLiteral("病人离开"));
        QCOMPARE(w->m_yituihao.text(0, "TUIHAOZHEXINGMING").isEmpty(), false);
    }

    // The list is loaded first and ticket 102 is accepted afterwards, so the window still shows a
    // ticket that is no longer waiting. The refund must fail with a request to query again.
    void acceptedElsewhereMeanwhile()
    {
        TMessageBoxRecorder boxes;
        QPointer<TGuaHaoDanGuanHuFrm> w = openWindow();
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(102, doctor)); // another workstation
        w->m_weijiezhen.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // An empty note confirmed with OK is not a cancel, so the refund goes ahead and reaches
        // the database.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QString()));
        QTest::mouseClick(w->Button_TuiHao, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("退挂号单失败,重新查询再操作!"));
        // Counts only refunded rows, because the acceptance itself may have put ticket 102 in this
        // table.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_GUAHAO_A2 WHERE SHIFOUTUIHAO"), 0);
    }

    // Follows ticket 101 through acceptance, a reprint and the way back, checking that its label
    // and print count survive both moves.
    void acceptedGivenBackKeepsLabelAndPrints()
    {
        TMessageBoxRecorder boxes;
        // Counted while the ticket is still waiting. The 1 goes along with the acceptance, the
        // reprint makes it 2, and the 2 must come back with the ticket.
        QVERIFY(dm->GuaHaoDan_ZengJiaDaYinCiShu(101, UserSecurityData(), Right::TicketManagement));
        QVERIFY(dm->GuaHaoDan_QueRenJieZhen(101, doctor));
        QPointer<TGuaHaoDanGuanHuFrm> w = openWindow();
        w->ShowTab(1);
        // a range ending yesterday does not hold today's acceptance; today's whole day does
        const QDate today = w->DateEdit_JieZhen1->date();
        w->DateEdit_JieZhen1->setDate(today.addDays(-3));
        w->DateEdit_JieZhen2->setDate(today.addDays(-1));
        QTest::mouseClick(w->Button_JieZhenChaXun, Qt::LeftButton);
        QCOMPARE(w->m_yijiezhen.model->rowCount(), 0);
        // The start stays three days back and only the end moves to today, so the row that now
        // appears is due to the end date alone.
        w->DateEdit_JieZhen2->setDate(today);
        QTest::mouseClick(w->Button_JieZhenChaXun, Qt::LeftButton);
        QCOMPARE(w->m_yijiezhen.model->rowCount(), 1);
        QCOMPARE(w->m_yijiezhen.text(0, "JIEZHENYISHENGXINGMING").isEmpty(), false);
        w->m_yijiezhen.view->selectRow(0);
        // the patient asks for the accepted ticket again: it prints and is counted
        TFRDataModule reports; // the program makes it at start
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        testsupport::PrintCapture capture;
        QTest::mouseClick(w->Button_JieZhenChongDa, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(scalar("SELECT DAYINCISHU FROM G_GUAHAO_A2 WHERE DANJUHAO = 101"), 2);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_HuiTui, Qt::LeftButton);
        QCOMPARE(w->m_yijiezhen.model->rowCount(), 0);
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        QCOMPARE(w->m_weijiezhen.model->rowCount(), 2);
        // The newest ticket is listed first, so 101 is in row 1. It has its old number 1 again and
        // did not go to the end of the queue.
        QCOMPARE(w->m_weijiezhen.text(1, "BH"), QStringLiteral("N上午B1"));
        QCOMPARE(w->m_weijiezhen.text(1, "DAYINCISHU"), QStringLiteral("2"));
        QCOMPARE(scalar("SELECT HUITUIZHESN FROM G_GUAHAO_A1 WHERE DANJUHAO = 101"), UserSecurityData().UserSN);
        // a new ticket of the same queue does not take a number already given
        book(103, 1);
        // Three tickets need three different numbers. If 103 had been given 1 or 2 again, the
        // distinct count would be 2.
        QCOMPARE(scalar("SELECT COUNT(DISTINCT JIUZHENSHUNXUHAO) FROM G_GUAHAO_A1"), 3);
    }
};

// Supplies main with a QApplication for the widgets; the moc include below belongs to the Q_OBJECT
// class in this source file.
QTEST_MAIN(TestGuaHaoDanWindow)
#include "tst_guahaodan_window.moc"
