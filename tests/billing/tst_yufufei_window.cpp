// The prepayment window as the cashier meets it: an account opened once per patient, money paid
// in and refunded, a manual deduction that may overdraw, the refusals of the amounts, the lock,
// and voids that only the recording operator makes, once. The account's totals always equal its
// valid rows.
#include "app/UMainFrm.h"
#include "billing/UGeRenYuFuFeiGuanLiFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/SignedIn.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

// Clicks the window's own buttons and then compares what it shows with what the tables hold.
// Before each test, init opens the application, signs in by building the main form and inserts
// patients 11 and 12; cleanup takes this down again. Message boxes go to a recorder, so a test
// queues its answer before the click and reads the texts afterwards. Where a test needs rows that
// the window did not make itself, it writes them through the data module, either before the window
// is built or followed by a refresh.
class TestYuFuFeiWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    // Returns -999 for no row or a NULL, so a missing account cannot pass for a count or flag of
    // 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Reads no row and NULL alike as zero, which lets an account total that is still NULL match
    // the COALESCE sum of an empty table. It also means a patient without an account compares
    // equal to a patient without entries.
    Decimal money(const QString &sql)
    {
        const fb::DataSet ds = dm->Query(sql);
        return ds.isEmpty() || ds.isNull(0, 0) ? Decimal() : TValue::fromVariant(ds.value(0, 0)).asDecimal();
    }
    // The account's totals are the sums of its valid rows.
    void verifyTotals(qint64 patient)
    {
        // Pay-ins and deductions are summed apart, each against its own total, so an error in one
        // cannot be hidden by the other in the balance. After 100, -50 and a deduction of 80 the
        // two totals must be 50 and 80.
        const QString p = QString::number(patient);
        QCOMPARE(money("SELECT XJ_K1 FROM G_AE22_A1 WHERE BINGRENSN = " + p),
                 money("SELECT COALESCE(SUM(JINE_K1), 0) FROM G_AE22_A2 WHERE NOT ZUOFEIBIAOZHI AND BINGRENSN = " + p));
        QCOMPARE(money("SELECT XJ_K2 FROM G_AE22_A1 WHERE BINGRENSN = " + p),
                 money("SELECT COALESCE(SUM(JINE_K2), 0) FROM G_AE22_A3 WHERE NOT ZUOFEIBIAOZHI AND BINGRENSN = " + p));
    }
    // Puts a ready answer in place of the patient chooser: result 1 means a person was taken, val1
    // carries the number and val2 the name. The lambda copies both values, since it is called long
    // after this function has returned.
    static void pick(TGeRenYuFuFeiGuanLiFrm &w, qint64 patient, const QString &name)
    {
        w.XuanBingRen = [patient, name](TzqkParam &ps) {
            ps.val1 = patient;
            ps.val2 = name;
            return 1;
        };
    }
    static void selectFirst(TFilteredGrid &g) { g.view->selectRow(0); }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        // The user data is shared by the whole program, so it is emptied first; otherwise the
        // sign-in of the previous test would still stand when the main form is built.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC002, AAC003, XB, CSRQ, JSM) VALUES "
                    "(11, '430102199001011234', '张三', '男', '1990-01-01', 'ZS')");
        // This name contains the two SQL wildcards, and the row has no birth date or id number.
        // The searches in lockAndSearch count on both.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM) VALUES (12, '李四_%', '女', 'LS')");
    }
    void cleanup()
    {
        main.reset();
        // No event loop runs between tests, so objects waiting on deleteLater are destroyed by
        // hand here, while the application opened in init is still there for them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void opensFromItsAction()
    {
        QString seen;
        // The answerer has to exist before the action is triggered, because it is what closes the
        // window again. If the window never opens, seen stays empty and the comparison below
        // fails.
        testsupport::DialogAnswer<TGeRenYuFuFeiGuanLiFrm> window([&seen](TGeRenYuFuFeiGuanLiFrm *d) {
            seen = d->windowTitle();
            d->Button_TuiChu->click();
        });
        main->Action("Action_GeRenYuFuFeiGuanLi")->trigger();
        QCOMPARE(seen, QStringLiteral("个人预付费管护"));
    }

    void openDepositDeductAndVoid()
    {
        TMessageBoxRecorder boxes;
        TGeRenYuFuFeiGuanLiFrm w(nullptr, UserSecurityData());
        QCOMPARE(w.ZhangHuBiao.model->rowCount(), 0);

        // open: asked first, then listed and current
        pick(w, 11, QStringLiteral("张三"));
        // The answer must be queued ahead of the click, as the click runs the whole handler,
        // question included, before it returns.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_KaiHu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("确认要为以下人员建立门诊个人预付费账户吗?\r\n\r\n人员姓名: 张三 "));
        QCOMPARE(scalar("SELECT USERSN FROM G_AE22_A1 WHERE BINGRENSN = 11"), UserSecurityData().UserSN);
        QCOMPARE(w.Edit_XM->text(), QStringLiteral("张三"));
        QVERIFY(!w.Edit_NianLing->text().isEmpty());
        // never twice
        QTest::mouseClick(w.Button_KaiHu, Qt::LeftButton);
        // The chooser still answers with patient 11, so this second click meets the account just
        // made. The count below proves that no second row was written.
        QCOMPARE(boxes.lastText(), QStringLiteral("张三 已经有预付费账户,不能重复建立账户!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE22_A1"), 1);

        // amounts that are nothing in cents are refused at the field
        for (const char *bad : {"0", "", "0.004", "-"}) {
            // Cleared in each round, so that the balloon read below belongs to this amount and not
            // to the one before. 0.004 is 0.00 at two decimals, and a lone minus sign holds no
            // digits.
            boxes.balloons.clear();
            w.Edit_YuFuJinE->setText(QString::fromLatin1(bad));
            QTest::mouseClick(w.Button_JiaoRu, Qt::LeftButton);
            QCOMPARE(boxes.lastBalloon(), QStringLiteral("缴纳的金额不能为0。大于零表示预缴费，小于零表示退还预付费"));
        }
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE22_A2"), 0);

        // pay in 100, refund 50
        w.ComboBox_FuKuanFangShi->setCurrentText(QStringLiteral("微信"));
        w.Edit_YuFuJinE->setText(QStringLiteral("100"));
        w.Edit_YuFuBeiZhu->setText(QStringLiteral(" 预存 "));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_JiaoRu, Qt::LeftButton);
        // The question is looked up among all the texts because the success message follows it and
        // is by then the last one.
        QVERIFY(boxes.texts().contains(QStringLiteral(
            "确认要为当前人员账户缴入资金吗?\r\n\r\n人员姓名: 张三 \r\n\r\n缴费方式: 微信\r\n\r\n缴费金额:   100.00")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The emptied field guards against booking twice: another click would meet the refusal of
        // an empty amount tested above.
        QVERIFY(w.Edit_YuFuJinE->text().isEmpty());
        QCOMPARE(w.Edit_YuE->text(), QStringLiteral("100.00"));
        // The note was typed with a space on either side and must be stored without them.
        QCOMPARE(dm->Query("SELECT JIAOFEIBEIZHU FROM G_AE22_A2").value(0, 0).toString(), QStringLiteral("预存"));
        // A refund uses the same button with a negative amount and becomes a row of its own: 100 -
        // 50 leaves 50.00, with two rows listed.
        w.Edit_YuFuJinE->setText(QStringLiteral("-50"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_JiaoRu, Qt::LeftButton);
        QCOMPARE(w.Edit_YuE->text(), QStringLiteral("50.00"));
        QCOMPARE(w.JiaoFeiBiao.model->rowCount(), 2);

        // a manual deduction may overdraw; nothing in cents is refused
        QTest::mouseClick(w.Button_BanLiKouKuan, Qt::LeftButton);
        // The two mode buttons exclude each other, so checking one must release the other.
        QVERIFY(w.Button_BanLiKouKuan->isChecked() && !w.Button_BanLiYuFu->isChecked());
        for (const char *bad : {"0", "", "0.001"}) {
            boxes.balloons.clear();
            w.Edit_KouKuanJinE->setText(QString::fromLatin1(bad));
            QTest::mouseClick(w.Button_KouKuan, Qt::LeftButton);
            QCOMPARE(boxes.lastBalloon(), QStringLiteral("扣费的金额必须大于0"));
        }
        w.Edit_KouKuanJinE->setText(QStringLiteral("80"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_KouKuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // 50 - 80 = -30.00: the balance may fall below zero here and the deduction is still
        // booked.
        QCOMPARE(w.Edit_YuE->text(), QStringLiteral("-30.00"));
        QCOMPARE(dm->Query("SELECT KOUFEIFANGSHI FROM G_AE22_A3").value(0, 0).toString(), QStringLiteral("手工扣款"));
        verifyTotals(11);

        // a deduction made by charging is not voided here
        QVERIFY(dm->YuFuKuanZhangHu_KouYuFuFei(UserSecurityData(), 11, Decimal::of("5"),
                                               QStringLiteral("前台收费抵扣"), {}, true) > 0);
        // The deduction of 5 went straight through the data module, so the window does not list it
        // until it is refreshed. The balance is now -35.
        w.ShuaXinZhangHu();
        selectFirst(w.KouKuanBiao); // newest first
        QTest::mouseClick(w.Button_ZuoFeiKouKuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("只能作废手工扣款,其他方式的扣款在对应业务撤销时自动作废扣款数据"));

        // the manual deduction is voided by its maker, once
        w.KouKuanBiao.view->selectRow(1);
        // Row 1 is the manual deduction of 80, pushed down by the newer charge of 5 in row 0.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_ZuoFeiKouKuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The voided 80 no longer counts, the charge of 5 still does: 50 - 5 = 45.00.
        QCOMPARE(w.Edit_YuE->text(), QStringLiteral("45.00"));
        // A voided row stays in the list at its place, so row 1 can be selected again. With the
        // recorder emptied first, a count of 0 shows that neither a question nor a refusal came
        // up.
        boxes.clear();
        w.KouKuanBiao.view->selectRow(1);
        QTest::mouseClick(w.Button_ZuoFeiKouKuan, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0); // already void: nothing happens
        verifyTotals(11);

        // the refund is voided by its maker
        QTest::mouseClick(w.Button_BanLiYuFu, Qt::LeftButton);
        // Row 0 is the refund, entered after the 100.
        selectFirst(w.JiaoFeiBiao);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_ZuoFeiJiaoFei, Qt::LeftButton);
        // The texts are joined because just a part of the question is looked for; contains on the
        // list itself would need the whole text.
        QVERIFY(boxes.texts().join('|').contains(QStringLiteral("缴费金额:   -50.00")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Voiding a negative pay-in raises the balance: 100 - 5 = 95.00.
        QCOMPARE(w.Edit_YuE->text(), QStringLiteral("95.00"));
        verifyTotals(11);
    }

    void colleaguesEntriesAreNotTheirsToVoid()
    {
        TMessageBoxRecorder boxes;
        // Account, pay-in and deduction are all recorded by user 1, before the window is built, so
        // its first load already shows them.
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(dm->YuFuKuanZhangHu_YuFuFeiJiaoKuan(testsupport::signedIn(1), 11, Decimal::of("20"), QStringLiteral("现金"), {}));
        QVERIFY(dm->YuFuKuanZhangHu_KouYuFuFei(testsupport::signedIn(1), 11, Decimal::of("5"), QStringLiteral("手工扣款"), {}, true) > 0);
        TmyUserSecurityData colleague = UserSecurityData();
        // Just the user number differs from the signed-in operator. The refusals below therefore
        // rest on who made the entry, not on other user data.
        colleague.UserSN = 2;
        TGeRenYuFuFeiGuanLiFrm w(nullptr, colleague);
        const QString admin = dm->Query("SELECT USERNAME FROM G_AE01_A1 WHERE USERSN = 1").value(0, 0).toString().trimmed();
        selectFirst(w.JiaoFeiBiao);
        QTest::mouseClick(w.Button_ZuoFeiJiaoFei, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该笔缴费是 %1 录入，只能是他才能作废该笔缴费记录").arg(admin));
        selectFirst(w.KouKuanBiao);
        QTest::mouseClick(w.Button_ZuoFeiKouKuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该笔扣费是 %1 录入，只能是他才能作废该笔扣费记录").arg(admin));
        // The message alone would not prove that nothing was written, so the void marks are
        // counted as well.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE22_A2 WHERE ZUOFEIBIAOZHI"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE22_A3 WHERE ZUOFEIBIAOZHI"), 0);
    }

    void lockAndSearch()
    {
        TMessageBoxRecorder boxes;
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 11));
        QVERIFY(dm->YuFuKuanZhangHu_KaiHu(testsupport::signedIn(1), 12));
        TGeRenYuFuFeiGuanLiFrm w(nullptr, UserSecurityData());
        QCOMPARE(w.ZhangHuBiao.model->rowCount(), 2);
        // the search is a bound pattern: % and _ are plain characters
        w.Edit_JianSuo->setText(QStringLiteral("_%"));
        // Setting the text is enough to start the search. Taken as wildcards, _% would match any
        // name of at least one character and give two rows instead of one.
        QCOMPARE(w.ZhangHuBiao.model->rowCount(), 1);
        QCOMPARE(w.Edit_XM->text(), QStringLiteral("李四_%"));
        w.Edit_JianSuo->setText(QStringLiteral("zs"));
        // The stored code is ZS, so lower case must find it too.
        QCOMPARE(w.ZhangHuBiao.model->rowCount(), 1);
        QCOMPARE(w.Edit_XM->text(), QStringLiteral("张三"));
        w.Edit_JianSuo->setText(QStringLiteral("' OR 1=1 --"));
        QCOMPARE(w.ZhangHuBiao.model->rowCount(), 0);
        w.Edit_JianSuo->setText(QStringLiteral("1990"));
        // 1990 occurs in the birth date and id number of patient 11 and nowhere in patient 12.
        // This search also leaves patient 11 as the current account, which the lock steps below
        // need.
        QCOMPARE(w.ZhangHuBiao.model->rowCount(), 1);

        // Yes locks, No unlocks
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_SuoDing, Qt::LeftButton);
        QVERIFY(dm->Query("SELECT ISLOCKED FROM G_AE22_A1 WHERE BINGRENSN = 11").value(0, 0).toBool());
        w.Edit_YuFuJinE->setText(QStringLiteral("10"));
        // No confirmation is queued: the lock must turn the valid amount of 10 away, and the row
        // counts below show that nothing was booked.
        QTest::mouseClick(w.Button_JiaoRu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个预付费账户已被锁定,不能操作!"));
        w.Edit_KouKuanJinE->setText(QStringLiteral("10"));
        QTest::mouseClick(w.Button_KouKuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个预付费账户已被锁定,不能操作!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE22_A2"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE22_A3"), 0);
        // The same button serves both ways; the answer decides, not the present state of the lock.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w.Button_SuoDing, Qt::LeftButton);
        QVERIFY(!dm->Query("SELECT ISLOCKED FROM G_AE22_A1 WHERE BINGRENSN = 11").value(0, 0).toBool());
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestYuFuFeiWindow)
#include "tst_yufufei_window.moc"
