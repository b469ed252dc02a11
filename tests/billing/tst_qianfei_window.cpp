// The arrears window as the cashier meets it: the list of bills in arrears with its total, a
// repayment refused outside 0 < amount <= arrears, a part repayment in cash, one from the
// prepayment account (refused while the balance is too low, the account untouched), a write-off
// that fails when the arrears changed meanwhile and then takes the whole rest, the rights, and the
// repayment list with its average repayment period.
#include "app/UMainFrm.h"
#include "billing/UGeRenQianFeiGuanLiFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "tests/data/tst_dm_charging_support.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "widgets/URiQiFanWei.h"
#include "tests/support/SignedIn.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace chargingtest;
using Ye = TGeRenQianFeiChaXun::Ye;

// Each test works on a fresh database with three bills, opened by the fixture, which also supplies
// dm. The tests press the window's real buttons with queued answers and then check both the window
// and the tables. QObject has to stay the first base, as moc requires.
class TestQianFeiWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // The server's date rather than the local one, since the window's date filters are compared
    // with it.
    QDate today;

    // Writes a bill without detail lines; its arrears are the payable amount less the paid one, so
    // 100.00 and 60.00 leave 40.00. A patient of -1 means a bill without one.
    void addBill(qint64 djh, qint64 patient, const char *payable, const char *paid)
    {
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(djh, patient, D(payable), D(paid)), {}, -1, -1, -1));
    }
    // Sets only the start date and presses the query button; the end date stays as the window has
    // it. The enum value is also the page's index: arrears 0, repayments 1, write-offs 2.
    static void query(TGeRenQianFeiGuanLiFrm &w, Ye ye, const QDate &from)
    {
        TChaXunYe &p = w.YeMian[int(ye)];
        p.DateEdit_Dt1->setDate(from);
        p.Button_ChaXun->click();
    }
    // Moves to the bill's row on the arrears page, where the repay and write-off buttons take
    // their bill from. The list must have been queried before and must hold the bill.
    static void select(TGeRenQianFeiGuanLiFrm &w, qint64 djh)
    {
        QVERIFY(w.YeMian[0].Grid.locate(QStringLiteral("SHOUFEIDANJUHAO"), djh));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        // The user data is global and outlives each test, so it is reset before the main window
        // signs in and fills it.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        today = TRiQiFanWei::serverToday();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (11, '张三', '男')");
        // The three bills owe 40.00, 30.00 and nothing, so the arrears list starts with two rows
        // and 70.00.
        addBill(6001, 11, "100.00", "60.00");
        addBill(6002, -1, "50.00", "20.00");
        addBill(6003, 11, "10.00", "10.00"); // paid in full
    }
    void cleanup()
    {
        main.reset();
        // No event loop runs between tests, so objects released with deleteLater would linger.
        // They are destroyed here, while the database is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void opensFromItsAction()
    {
        QString seen;
        // Set up before the action is triggered; the callback notes the title and closes the
        // window.
        testsupport::DialogAnswer<TGeRenQianFeiGuanLiFrm> window([&seen](TGeRenQianFeiGuanLiFrm *d) {
            seen = d->windowTitle();
            d->Button_TuiChu->click();
        });
        main->Action("Action_GeRenQianFeiGuanLi")->trigger();
        QCOMPARE(seen, QStringLiteral("个人欠费管护"));
    }

    void repayAndWriteOff()
    {
        TMessageBoxRecorder boxes;
        TGeRenQianFeiGuanLiFrm w(nullptr, UserSecurityData());
        TChaXunYe &p = w.YeMian[0];
        QCOMPARE(p.DateEdit_Dt1->date(), today);
        p.Button_ChaXun->click();
        // Bill 6003 is paid in full and must not be listed.
        QCOMPARE(p.Grid.model->rowCount(), 2);
        QCOMPARE(p.Label_ZongJi->text(), QStringLiteral("共 2 张单据合计欠费    70.00 元"));
        QVERIFY(w.YeMian[0].Grid.locate(QStringLiteral("RENYUANID"), QStringLiteral("--"))); // 6002 has no patient

        // out of range: nothing written
        select(w, 6001);
        // One cent too much, nothing at all, and a positive amount below one cent.
        for (const char *bad : {"40.01", "0", "0.004"}) {
            // Only the amount is queued: the refusal has to come before the payment method is
            // asked for.
            boxes.queueInput(TzqkFunPack::mrOk, TValue(D(bad)));
            w.Button_HuiKuan->click();
            QCOMPARE(boxes.lastText(), QStringLiteral("输入回款金额错误，必须大于0，但不能高于欠费金额"));
        }
        QCOMPARE(boxes.inputs.first().prompt, QStringLiteral("输入回款金额,当前欠费    40.00元"));
        QCOMPARE(intOf(*dm, "SELECT COUNT(*) FROM G_AE23_GR_HK"), 0);

        // 15.00 in cash leaves 25.00
        boxes.queueInput(TzqkFunPack::mrOk, TValue(D("15.00")));
        // The second answer is the index of the payment method in the list offered.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(0)); // 现金
        w.Button_HuiKuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(arrearsOf(*dm, 6001), D("25.00"));
        // 25.00 and 30.00 remain. The total is right without a new query, so the window reads the
        // list again after a repayment.
        QCOMPARE(p.Label_ZongJi->text(), QStringLiteral("共 2 张单据合计欠费    55.00 元"));

        // from the prepayment account: too little balance fails and leaves the account alone
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        // Puts 10.00 into the account, less than the 25.00 still owed.
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("10.00"), QStringLiteral("现金"), {}));
        select(w, 6001);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(D("25.00")));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(5)); // 预付费抵扣
        w.Button_HuiKuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("回款登记失败,原欠费保持不变,请重试!"));
        QCOMPARE(arrearsOf(*dm, 6001), D("25.00"));
        QCOMPARE(balanceOf(*dm, 11), D("10.00"));
        // The failed attempt must leave no deduction record either, so the repayment and the
        // deduction stand or fall together.
        QCOMPARE(intOf(*dm, "SELECT COUNT(*) FROM G_AE22_A3"), 0);
        // enough balance: the rest is paid from the account and the bill leaves the list
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, D("90.00"), QStringLiteral("现金"), {}));
        // Bill 6001 is still selected after the failure, so no new selection is needed.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(D("25.00")));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(5));
        w.Button_HuiKuan->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // 10.00 + 90.00 - 25.00 = 75.00.
        QCOMPARE(balanceOf(*dm, 11), D("75.00"));
        // The deduction must point to the very repayment it paid for, through that repayment's
        // record number.
        QCOMPARE(intOf(*dm, "SELECT COUNT(*) FROM G_AE22_A3 K JOIN G_AE23_GR_HK H ON H.MINGXIJILUSN = K.GUANLIANDANJUHAO "
                            "WHERE K.KOUFEIFANGSHI = '欠费回款抵扣' AND H.FUKUAN_A2 = '预付费抵扣'"),
                 1);
        QCOMPARE(p.Grid.model->rowCount(), 1);

        // a write-off fails when the arrears changed on another workstation after the list was read
        select(w, 6002);
        // Pays 10.00 past the window: the database now has 20.00 in arrears while the list still
        // shows 30.00.
        QVERIFY(dm->ShouFeiDan_GeRenQianFeiHuiKuan(UserSecurityData(), -1, 6002, D("30.00"), D("10.00"),
                                                   QStringLiteral("微信")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w.Button_HeXiao->click();
        // The question still names the old 30.00; the write-off is refused because that no longer
        // agrees with the database.
        QVERIFY(boxes.texts().join('|').contains(QStringLiteral("核销欠费金额:   30.00")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));
        QCOMPARE(intOf(*dm, "SELECT COUNT(*) FROM G_AE23_GR_HX"), 0);
        // after a new query the whole rest is written off
        p.Button_ChaXun->click();
        select(w, 6002);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w.Button_HeXiao->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // 30.00 less the 10.00 paid meanwhile.
        QCOMPARE(decimalOf(*dm, "SELECT A2K4 FROM G_AE23_GR_HX WHERE SHOUFEIDANJUHAO = 6002"), D("20.00"));
        QCOMPARE(p.Grid.model->rowCount(), 0);
        QCOMPARE(p.Label_ZongJi->text(), QStringLiteral("共 0 张单据合计欠费     0.00 元"));

        // the repayment list: remaining arrears of the bill now, and whole days from the charge
        const QDateTime charged(today.addDays(-3), QTime(8, 0));
        dm->Execute("UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = :T", {{"T", charged}});
        // 36 hours are one and a half days, and the average must count only the whole one. The
        // repayments fall on the day before yesterday, inside the range queried below.
        dm->Execute("UPDATE G_AE23_GR_HK SET HUIKUANSHIJIAN = :T", {{"T", charged.addSecs(36 * 3600)}});
        query(w, Ye::HuiKuan, today.addDays(-5));
        TChaXunYe &hk = w.YeMian[1];
        // 15.00 and 25.00 for bill 6001 and 10.00 for bill 6002, 50.00 in all.
        QCOMPARE(hk.Grid.model->rowCount(), 3);
        QCOMPARE(hk.Label_ZongJi->text(), QStringLiteral("共 3 笔 合计回款    50.00 元, 平均回款周期1 天"));
        // Holds for whichever bill comes first: 6001 is repaid and the rest of 6002 is written
        // off.
        QCOMPARE(hk.ShuJu().tvalue(0, QStringLiteral("SHENGYUQIANFEI")).asDecimal(), D("0.00"));
        // The patient filter takes effect with the next query. It drops the repayment of 6002,
        // which has no patient, and leaves 40.00.
        w.BingRen[1]->SheZhi(11, QStringLiteral("张三"));
        hk.Button_ChaXun->click();
        QCOMPARE(hk.Label_ZongJi->text(), QStringLiteral("共 2 笔 合计回款    40.00 元, 平均回款周期1 天"));
        query(w, Ye::HeXiao, today.addDays(-5));
        QCOMPARE(w.YeMian[2].Label_ZongJi->text(), QStringLiteral("共 1 笔 合计核销    20.00 元"));
    }

    void rightsAreTestedPerCommand()
    {
        TMessageBoxRecorder boxes;
        // A copy, so the restricted rights do not reach the global user data.
        TmyUserSecurityData cashier = UserSecurityData();
        cashier.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        cashier.ClearRightList();
        // The user may write off but not repay, which is right 10650. Holding one must not open
        // the other.
        cashier.AppendRightItem(10660, {10660, QStringLiteral("个人欠费核销"), true});
        TGeRenQianFeiGuanLiFrm w(nullptr, cashier);
        w.YeMian[0].Button_ChaXun->click();
        select(w, 6001);
        w.Button_HuiKuan->click();
        QCOMPARE(boxes.lastText(), cashier.NoPermitWarning(10650));
        // The refusal comes before the amount is asked for.
        QCOMPARE(boxes.inputs.size(), 0);
        QCOMPARE(arrearsOf(*dm, 6001), D("40.00"));
    }

    void totalsOnAFixture_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<qint64>("patient");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("sum");
        // The sums rest on the bills from init, which runs again for every row. A patient of -1
        // means no filter.
        QTest::newRow("arrears, all") << 0 << qint64(-1) << qint64(2) << "70.00";
        QTest::newRow("arrears of one patient") << 0 << qint64(11) << qint64(1) << "40.00";
        QTest::newRow("no repayment yet") << 1 << qint64(-1) << qint64(0) << "0";
    }
    void totalsOnAFixture()
    {
        QFETCH(int, page);
        QFETCH(qint64, patient);
        QFETCH(qint64, count);
        QFETCH(QString, sum);
        TGeRenQianFeiChaXun::GuoLv g;
        g.from = today;
        g.to = today;
        g.bingrensn = patient;
        const TGeRenQianFeiChaXun q(*dm);
        // The count and sum come from one query and the rows from another; both get the same
        // filter and must agree.
        const TGeRenQianFeiChaXun::HeJi h = q.ZongJi(Ye(page), g);
        QCOMPARE(h.shu, count);
        QCOMPARE(h.jine, *Decimal::parse(sum));
        QCOMPARE(q.LieBiao(Ye(page), g).rowCount(), int(count));
        // every value is bound: the statement holds no number of the filters
        const TChaXunYuJu yj = TGeRenQianFeiChaXun::YuJu(Ye(page), g);
        // The row for patient 11 gives this its force: the number would show up in the text if it
        // were not bound.
        QVERIFY(!yj.WenBen().contains(QStringLiteral("11")));
    }
};

QTEST_MAIN(TestQianFeiWindow)
#include "tst_qianfei_window.moc"
