// The income and expense journal as its user meets it (book, refusals at the fields, list by
// finance date with its total, void once and only one's own), and the income and expense summary
// on a fixture of a day's money: counter payments, a bill paid from the prepayment account and
// later corrected to cash, deposits, repayments, journal entries, receipts and issues.
#include "app/UMainFrm.h"
#include "billing/UCaiWuShouZhiLiuShuiDengZhangFrm.h"
#include "billing/UShouRuZhiChuHuiZongFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "widgets/URiQiFanWei.h"
#include "tests/data/tst_dm_charging_support.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"
#include "data/UMainDataModule_Records_Charging.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace chargingtest;
using Zhang = TCaiWuShouZhiChaXun::Zhang;

// Drives the journal window and the summary window through the main window's actions, against a
// fresh database for each test. The journal test works the real buttons and fields, while a
// message box recorder answers the confirmations and keeps the texts and balloons for checking.
// The summary test writes its money through the data module and plain inserts, then opens the
// window and compares each block's total. Both rely on init having signed in and read the server's
// date, since the windows open on that day.
class TestCaiWuWindows : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // The database server's date, read again for each test. The windows' default range is compared
    // with it, and finance dates are set relative to it.
    QDate today;

    // Triggers the menu action, then looks up the window opened under the same action name. The
    // cast gives null when there is no such window or it is not a W, so callers check the result
    // before using it.
    template <class W>
    W *openWindow(const char *action)
    {
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(action));
    }
    QString sumText(const char *sql) { return decimalOf(*dm, QString::fromUtf8(sql)).toString(2); }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        // Clears whatever an earlier test left in the shared user record before the main window is
        // built on it; the check below then shows that building the window signs the user in.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        today = TRiQiFanWei::serverToday();
    }
    void cleanup()
    {
        main.reset();
        // Windows waiting for deleteLater are normally deleted only when control is back in the
        // event loop. Their deletion is forced here, so that none of them outlives the database
        // that closeApp takes away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void journalBookListAndVoid()
    {
        TMessageBoxRecorder boxes;
        // A QPointer turns null if the main window destroys the form, where a plain pointer would
        // dangle.
        QPointer<TCaiWuShouZhiLiuShuiDengZhangFrm> w =
            openWindow<TCaiWuShouZhiLiuShuiDengZhangFrm>("Action_CaiWuShouZhiLiuShuiDengZhang");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("财务收支流水登账管护"));
        auto &y = w->YeMian[0];
        QCOMPARE(y.ComboBox_YouXiao->currentText(), QStringLiteral("是"));
        QCOMPARE(y.cha.DateEdit_Dt1->date(), today);

        // voiding before a query points at the query button
        QTest::mouseClick(y.Button_ZuoFei, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("需要作废一条收入流水，请先查询到这条数据，然后选中该流水数据，再作废。一条流水数据只能作废一次"));

        QTest::mouseClick(y.Button_DengZhang, Qt::LeftButton);
        QVERIFY(!y.Panel_DengZhang->isHidden());
        QCOMPARE(y.Edit_JinE->text(), QStringLiteral("0.0"));
        // Zero, nothing typed and an amount below one cent get the same refusal. The balloons are
        // cleared on each round, so that the text compared comes from this click and not from the
        // one before.
        for (const char *bad : {"0.0", "", "0.004"}) {
            boxes.balloons.clear();
            y.Edit_JinE->setText(QString::fromLatin1(bad));
            QTest::mouseClick(y.Button_QueRen, Qt::LeftButton);
            QCOMPARE(boxes.lastBalloon(), QStringLiteral("收入金额录入错误"));
        }
        y.Edit_JinE->setText(QStringLiteral("120.5"));
        // The amount is now good, so the check moves on to the subject, which is still missing.
        // The count after it shows that none of the refused attempts wrote a row.
        QTest::mouseClick(y.Button_QueRen, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("必须录入收入科目名称"));
        QCOMPARE(intOf(*dm, "SELECT COUNT(*) FROM G_AE30"), 0);

        // a subject typed freely is stored as typed, trimmed
        y.ComboBox_XiangMu->setEditText(QStringLiteral("  房屋转租收入 "));
        y.Edit_BeiZhu->setText(QStringLiteral(" 三月 "));
        // The answer has to be queued before the click, because the confirmation is asked and
        // answered inside it.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(y.Button_QueRen, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The confirmation came before the success message, so lastText no longer holds it and the
        // whole list of texts is searched. It shows the trimmed subject and the amount brought to
        // two decimals, 120.5 as 120.50.
        QVERIFY(boxes.texts().join('|').contains(QStringLiteral("收入科目名称: 房屋转租收入\r\n收入金额:   120.50\r\n备注信息: 三月")));
        QCOMPARE(dm->Query("SELECT MINGCHENG FROM G_AE30").value(0, 0).toString(), QStringLiteral("房屋转租收入"));
        QVERIFY(!y.Panel_DengZhang->isHidden()); // open for the next entry
        QCOMPARE(y.Edit_JinE->text(), QStringLiteral("0.0"));

        // booked today with a finance date outside the range: not listed
        QVERIFY(dm->CaiWuShouZhi_ShouRuDengZhang(UserSecurityData(), D("30"), QDateTime(today.addDays(-10), QTime(9, 0)),
                                                 QStringLiteral("其他收入"), {}) > 0);
        // a colleague's entry
        dm->Execute("INSERT INTO G_AE01_A1 (USERSN, USERNAME) VALUES (77, '李会计')");
        // A copy of the signed-in user with another number, enough to make the entry belong to
        // someone else.
        TmyUserSecurityData colleague = UserSecurityData();
        colleague.UserSN = 77;
        QVERIFY(dm->CaiWuShouZhi_ShouRuDengZhang(colleague, D("9.99"), QDateTime(today, QTime(8, 0)),
                                                 QStringLiteral("供货商退款"), {}) > 0);
        QTest::mouseClick(y.cha.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(y.cha.Grid.model->rowCount(), 2);
        // 120.50 + 9.99 = 130.49; the 30 with the finance date ten days back is in neither the
        // count nor the sum.
        QCOMPARE(y.cha.Label_ZongJi->text(), QStringLiteral("共查询到 2 笔收入流水登账,合计收入金额   130.49 元"));
        // the subject filter is a bound pattern
        y.ComboBox_MingCheng->setEditText(QStringLiteral("转租"));
        QTest::mouseClick(y.cha.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(y.cha.Grid.model->rowCount(), 1);
        // Taken as a wildcard, the percent sign would match both entries. No rows means it is
        // looked for as a plain character.
        y.ComboBox_MingCheng->setEditText(QStringLiteral("%"));
        QTest::mouseClick(y.cha.Button_ChaXun, Qt::LeftButton);
        QCOMPARE(y.cha.Grid.model->rowCount(), 0);
        y.ComboBox_MingCheng->setEditText(QString());

        // the colleague's entry is not ours to void
        QTest::mouseClick(y.cha.Button_ChaXun, Qt::LeftButton);
        // Voiding acts on the selected row, so the entry is located in the grid first. The refusal
        // names its owner, which is why the colleague was given a user row above.
        QVERIFY(y.cha.Grid.locate(QStringLiteral("MINGCHENG"), QStringLiteral("供货商退款")));
        QTest::mouseClick(y.Button_ZuoFei, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该笔收入流水是 李会计 登账，只能是他才能作废该笔流水"));
        // our own: once
        QVERIFY(y.cha.Grid.locate(QStringLiteral("MINGCHENG"), QStringLiteral("房屋转租收入")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(y.Button_ZuoFei, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // No query button was pressed since the void: the list refreshed itself, still under the
        // filter for valid entries, and the colleague's entry is the one left.
        QCOMPARE(y.cha.Grid.model->rowCount(), 1); // only valid entries listed
        y.ComboBox_YouXiao->setCurrentIndex(0);     // (全部)
        QTest::mouseClick(y.cha.Button_ChaXun, Qt::LeftButton);
        // With the validity filter off, the voided 120.50 is listed again and also counted in the
        // total, so the sum is back at 130.49.
        QCOMPARE(y.cha.Label_ZongJi->text(), QStringLiteral("共查询到 2 笔收入流水登账,合计收入金额   130.49 元"));
        QVERIFY(y.cha.Grid.locate(QStringLiteral("MINGCHENG"), QStringLiteral("房屋转租收入")));
        // The yes is queued again so that an unanswered question cannot be what stops the second
        // void; the entry stays voided and the user is told of the failure.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(y.Button_ZuoFei, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作失败!"));

        // the expense journal says so in its own words
        auto &z = w->YeMian[1];
        w->Tabs->setCurrentIndex(1);
        QTest::mouseClick(z.Button_DengZhang, Qt::LeftButton);
        QCOMPARE(z.ComboBox_XiangMu->itemText(0), QString()); // the expense box starts empty
        QTest::mouseClick(z.Button_QueRen, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("支出金额录入错误"));
        z.Edit_JinE->setText(QStringLiteral("3000"));
        z.ComboBox_XiangMu->setCurrentText(QStringLiteral("房租"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(z.Button_QueRen, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(sumText("SELECT SUM(JINE) FROM G_AE31 WHERE MINGCHENG = '房租'"), QStringLiteral("3000.00"));
        w->close();
    }

    // One day's money. Counted: cash at the counter 80 (the bill paid from the account and the
    // one corrected away from "预付费抵扣" add nothing), deposits 200 (the voided one not),
    // repayments 15 (the one from the account not), cost of goods sold 30 (a transfer not).
    void summaryFigures()
    {
        const qint64 u = UserSecurityData().UserSN;
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (11, '张三', '男')");
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(u), 11));
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(u), 11, D("200.00"), QStringLiteral("微信"), {}));
        // This deposit exists to be voided. It is the latest detail row at that point, so the
        // highest MINGXIJILUHAO picks it and leaves the 200 alone.
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(u), 11, D("70.00"), QStringLiteral("现金"), {}));
        QVERIFY(dm->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(testsupport::signedIn(u), 11, intOf(*dm, "SELECT MAX(MINGXIJILUHAO) FROM G_AE22_A2")));
        // Pays a bill from the prepayment account in the order needed: the amount is first taken
        // from the account, and the number returned by that step is then handed to the bill as its
        // last argument. Bills paid at the counter pass -1 there.
        auto prepaid = [&](qint64 djh, const char *amount) {
            const qint64 k = dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(u), 11, D(amount), QStringLiteral("前台收费抵扣"), {}, false);
            QVERIFY(k > 0);
            _TShouFeiDanJuTempRec h = billHeader(djh, 11, D(amount), D(amount));
            h.FUKUAN_A2 = QStringLiteral("预付费抵扣");
            QVERIFY(dm->ShouFeiDan_XieShouFeiDan(h, {}, -1, -1, k));
        };
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(7001, 11, D("80.00"), D("80.00")), {}, -1, -1, -1));
        prepaid(7002, "50.00");
        // This bill's method is changed to cash below, yet it must stay out of the counter money.
        // Going by the method alone, the block would show 80 + 20 = 100.00.
        prepaid(7003, "20.00");
        // a correction of the method after the bill was paid from the account
        dm->Execute("UPDATE G_AE23_A1 SET FUKUAN_A2 = '现金' WHERE SHOUFEIDANJUHAO = 7003");
        // A bill of 40 with nothing paid, so that there is a debt to repay. The first repayment of
        // 15 leaves 25 owing, which is the debt passed to the second; that one takes its 5 from
        // the account and must not raise the repayments to 20.
        QVERIFY(dm->ShouFeiDan_XieShouFeiDan(billHeader(7004, 11, D("40.00"), D("0.00")), {}, -1, -1, -1));
        QVERIFY(dm->ShouFeiDan_GeRenQianFeiHuiKuan(UserSecurityData(), 11, 7004, D("40.00"), D("15.00"), QStringLiteral("现金")));
        QVERIFY(dm->ShouFeiDan_GeRenQianFeiHuiKuan(UserSecurityData(), 11, 7004, D("25.00"), D("5.00"),
                                                   QStringLiteral("预付费抵扣")));
        const QDateTime now = dm->DBExecProc_GetDBServerDateTime();
        QVERIFY(dm->CaiWuShouZhi_ShouRuDengZhang(UserSecurityData(), D("100"), now, QStringLiteral("上级拨付收入"), {}) > 0);
        // Booked and voided at once; if voided entries were counted, the income journal would show
        // 1099.00 instead of 100.00.
        const qint64 voided = dm->CaiWuShouZhi_ShouRuDengZhang(UserSecurityData(), D("999"), now, QStringLiteral("其他收入"), {});
        QVERIFY(dm->CaiWuShouZhi_ShouRuZuoFei(UserSecurityData(), voided));
        QVERIFY(dm->CaiWuShouZhi_ZhiChuDengZhang(UserSecurityData(), D("30"), now, QStringLiteral("房租"), {}) > 0);
        const fb::Params t{{"T", now}};
        dm->Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, RUKUDANLEIXING) VALUES (1, :T, '普通进货入库')", t);
        dm->Execute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, RUKUDANLEIXING) VALUES (2, :T, '调拨入库')", t);
        // 5 x 4.0025 = 20.0125, shown as 20.01. The transfer below would add 100 if it were taken
        // for a purchase.
        dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, RUKUSHULIANG, SHENGYUSHULIANG, JJ) VALUES "
                    "(11, 1, 1, 5, 5, 4.0025)");
        dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, RUKUSHULIANG, SHENGYUSHULIANG, JJ) VALUES "
                    "(12, 2, 1, 100, 100, 1)");
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (1, :T, '前台划价销售')", t);
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (2, :T, '调拨出库')", t);
        // A sale at the counter costing 3 x 10 = 30. The next detail belongs to a transfer, and
        // its 50 x 10 = 500 must not count; the issue for an order adds 1 x 5, which makes 35.00.
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, JJ) VALUES (21, 1, 1, 3, 10)");
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, JJ) VALUES (22, 2, 1, 50, 10)");
        dm->Execute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (3, :T, '医嘱划价出库')", t);
        dm->Execute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, SL, JJ) VALUES (23, 3, 1, 1, 5)");

        // Opened after the rows are written, and the figures are read after the summary button is
        // pressed.
        QPointer<TShouRuZhiChuHuiZongFrm> w = openWindow<TShouRuZhiChuHuiZongFrm>("Action_ShouRuZhiChuHuiZong");
        QVERIFY(w);
        QCOMPARE(w->DateEdit_Dt1->date(), today);
        QTest::mouseClick(w->Button_HuiZong, Qt::LeftButton);
        using K = TShouRuZhiChuHuiZong::Kuai;
        const QList<QPair<K, QString>> expected{{K::MenZhenShouFei, "80.00"}, {K::YuFuFei, "200.00"},
                                                {K::QianFeiHuiKuan, "15.00"}, {K::ShouRuLiuShui, "100.00"},
                                                {K::ZhiChuLiuShui, "30.00"},  {K::GouRuYaoCai, "20.01"},
                                                {K::ShouChuChengBen, "35.00"}};
        for (const auto &e : expected)
            QCOMPARE(w->Label_HeJi[e.first]->text(), QStringLiteral("合计: ") + e.second);
        // 80 + 200 + 15 - 35 = 260. The journal's 100 and 30 and the purchases of 20.01 have
        // blocks of their own but no part in this figure.
        QCOMPARE(w->Label_MaoLiRun->text(), QStringLiteral("毛利润=收费收入 + 预付费收入 + 欠费回款收入 - 售出药材成本 = 260.00"));
        // the cash group holds the bill paid in cash only
        const fb::DataSet &counter = w->Grid[K::MenZhenShouFei].model->dataSet();
        QCOMPARE(counter.rowCount(), 1);
        QCOMPARE(counter.value(0, QStringLiteral("MINGCHENG")).toString(), QStringLiteral("现金"));
        // the cost of goods sold: a row for each of the two kinds of sale, by name
        const fb::DataSet &cost = w->Grid[K::ShouChuChengBen].model->dataSet();
        QCOMPARE(cost.rowCount(), 2);
        QCOMPARE(cost.value(0, QStringLiteral("MINGCHENG")).toString(), QStringLiteral("前台划价销售"));
        QCOMPARE(cost.value(1, QStringLiteral("JINE")).value<Decimal>().toString(2), QStringLiteral("5.00"));

        // another day has nothing
        w->DateEdit_Dt1->setDate(today.addDays(-3));
        w->DateEdit_Dt2->setDate(today.addDays(-2));
        QTest::mouseClick(w->Button_HuiZong, Qt::LeftButton);
        QCOMPARE(w->Label_MaoLiRun->text(), QStringLiteral("毛利润=收费收入 + 预付费收入 + 欠费回款收入 - 售出药材成本 = 0.00"));
        QCOMPARE(w->Grid[K::ShouChuChengBen].model->rowCount(), 0);
        w->close();
    }
};

QTEST_MAIN(TestCaiWuWindows)
#include "tst_caiwu_window.moc"
