// The order window's own commands and those of its print-and-charge panel, pressed as the
// doctor and the cashier press them, each with its right granted and withheld: the three
// order-sheet buttons, every refusal of the one-click charge, its cancellation and extra issue
// (each refusal leaves the order, the bill and the stock as they were), "推送待办" and "取消".
#include "app/UMainFrm.h"
#include "billing/UYiZhuShouFei.h"
#include "clinic/UFrame_YiZhuDaYinJiShouFei.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/UYiZhuDanDaYinFrm.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"
#include "tests/support/SignedIn.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

// Drives the order window through real mouse clicks and then reads the database to see what each
// command did. A test usually fills staff through grant, opens the window with staff and patient
// 1, queues the answers for the dialogs in a TMessageBoxRecorder, clicks a button and compares the
// last message with the tables. Answers must be queued before the click that uses them. The tests
// share one starting point from init: patient 1, a stock of 10 boxes and the uncharged order 78
// worth 31.00. The window works with staff rather than with the shared user data, so rights are
// granted there.
class TestYiZhuCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;
    // the operator the order window works for; it outlives every window a test opens
    TmyUserSecurityData staff;

    // Reads the first cell of the first row as a number. No row and a NULL both give -999, which
    // no count can be, so "nothing found" is never mistaken for a real 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        // The result is held by value, so the cell is read from this copy after the query has
        // finished. rowCount is tested first because isNull(0, 0) needs a row to look at.
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Under rights control with exactly `granted`; a charge may be cancelled for three days.
    void grant(const QList<int> &granted)
    {
        // Assigns a fresh copy of the shared user data, so rights and settings changed here stay
        // in staff. It also carries over the two print settings that init switched off, which is
        // why init has to set them before a test calls grant.
        staff = UserSecurityData();
        staff.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // The limit the "old" row of chargeCommands runs into: a bill moved back 10 days is past
        // 3, and the expected refusal quotes this same number.
        staff.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAOSHOUFEIDAN = 3;
        // Whatever rights the copied user data held must go first, or a row that withholds a right
        // could still find it among the copied ones.
        staff.ClearRightList();
        // Each right in the catalogue gets an entry with its number and name, and the last field
        // says whether it is held. With {10610} granted, the entry for 10611 is present but false,
        // so a withheld right is an explicit refusal rather than a missing entry.
        for (const TQuanXianMuLuXiang &r : QuanXianMuLu())
            staff.AppendRightItem(r.QUANXIANSN, {r.QUANXIANSN, r.QUANXIANMINGCHENG, granted.contains(r.QUANXIANSN)});
    }
    // Reads the file of patient 1, the row init inserts, afresh at each call. It passes the shared
    // user data, not staff, so the rights a test withholds play no part in loading the patient.
    TPatientData patient() { return dm->RenYuan_DuQuDangAn(1, UserSecurityData()); }
    // Order 78, viewed, with its print-and-charge panel open.
    TFrame_YiZhuDaYinJiShouFei *openPanel(QPointer<TYiZhuShuXieFrm> &w)
    {
        // The last argument opens order 78 for viewing, while the backlog and cancel tests pass
        // false to write. The window goes into the caller's QPointer even when the panel check
        // below fails.
        w = TYiZhuShuXieFrm::Open(main.get(), staff, patient(), 78, true);
        if (!w)
            return nullptr;
        // The panel is opened by its button, as a user would do it, not by calling the frame
        // directly.
        QTest::mouseClick(w->Button_DaYinJiShouFei, Qt::LeftButton);
        TFrame_YiZhuDaYinJiShouFei *panel = w->Frame_YiZhuDaYinJiShouFei1;
        // A hidden panel, or one bound to another order, comes back as nullptr. The caller's
        // QVERIFY(panel) then stops the test before any command is pressed on the wrong order.
        return panel->isVisible() && panel->YiZhuJiLuSN() == 78 ? panel : nullptr;
    }
    // The order charged on a bill of its own, by an operator with every right, stock not issued.
    void chargeOrder()
    {
        // This recorder lives only for the setup charge, so its boxes and answers do not mix with
        // those of the recorder the test creates later. The operator comes from signedIn(1), so
        // the charge works whatever rights the row under test holds.
        TMessageBoxRecorder boxes;
        boxes.queueInput(TzqkFunPack::mrOk, TValue(0)); // 现金
        // The full total is paid: 2 boxes at 15.50 make 31.00. The answers are queued in the order
        // they are asked for, first the method, then the amount, then the confirmation.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("31")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        YiZhuShouFei::YiJianShouFei(nullptr, testsupport::signedIn(1), patient(), 78, false);
        // A failed QCOMPARE in a helper returns from the helper, not from the test slot that
        // called it. The failure is still recorded against the running test.
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
    }
    // Gives the bill number of order 78 while it is charged. An uncharged order matches no row and
    // gives -999, so comparing this value before and after a refusal works for both states.
    qint64 billOfOrder()
    {
        return scalar("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 78 AND SHOUFEIBIAOZHI");
    }
    void addBySearch(TFrame_YiZhuShuXie *f, TMessageBoxRecorder &boxes, const QString &text, int quantity)
    {
        // The kind is set before the search, so the search runs with that kind chosen. The check
        // on FilteredCount makes sure Return has a hit to take.
        f->SetKind(QStringLiteral("单药"));
        f->SearchCatalogue(text);
        QVERIFY(f->FilteredCount() > 0);
        // Return in the search box adds the hit and asks for its quantity, so the answer has to be
        // waiting before the key is sent.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(quantity));
        QTest::keyClick(f->Edit_3MLJianSuo, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        // The database has to be open before the first dm call. The shared user data is reset
        // next, so settings changed by an earlier test do not reach this one.
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        // Stock is held in two places: KCSL in the catalogue row and SHENGYUSHULIANG in the
        // receipt row inserted next. Both start at 10 and have to agree, which is why the "short"
        // setup lowers both.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL) VALUES"
                    " (11, '西药', '阿莫西林胶囊', '0.25g*24', '盒', 15.5, FALSE, 'AMXLJN', 10, 1)");
        dm->Execute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, "
                    "SJ, YOUXIAORIQI) VALUES (110, 1, 11, '阿莫西林胶囊', '盒', 10, 10, 5, 15.5, '2030-01-01')");
        // The treatment costs 30 and has KCSL 0, with no receipt row. The sheet and cancel tests
        // use it as a second line beside the drug.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL) VALUES"
                    " (13, '诊疗', '针灸治疗', '', '次', 30, FALSE, 'ZJZL', 0, 1)");
        // order 78: two boxes of 阿莫西林胶囊 at 15.50, 31.00 in all
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, LINCHUANGZHENDUAN,"
                    " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (78, 1, 1, CURRENT_TIMESTAMP, '咳嗽', FALSE, -1, FALSE, 'g', CURRENT_TIMESTAMP)");
        // The single line behind the amounts in the charge tests: quantity 2 at 15.5 gives 31.00.
        // Issuing it takes the stock from 10 to 8, the value expected in the rows that issue.
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                    " FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (78, 780, 11, '阿莫西林胶囊', '0.25g*24', '盒', '单药', 2, 1, 1, 5, 1, FALSE, 15.5, 15.5, 'g',"
                    " CURRENT_TIMESTAMP)");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        // Stops here if the main window came up without a signed-in user, since the tests open
        // their order windows from it.
        QVERIFY(main->IsSignedIn());
        // Both settings are switched off in the shared user data before a test calls grant, so the
        // copy in staff has them too. The sheet tests then find their output in capture right
        // after the click on "打印".
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        fr = std::make_unique<TFRDataModule>();
        // capture is a member and outlives a single test, so output left by the previous one is
        // dropped before the sizes are compared.
        capture.clear();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init: the report module first, then the main window.
        // Windows waiting for deferred deletion are destroyed next, while the database is still
        // open, and closeApp comes last.
        fr.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // "打印治疗单", "打印输液单", "打印检查申请单": with the right the sheet's print dialog opens on
    // the order and prints it; without it the refusal names the right and no dialog opens.
    void orderSheetButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("right");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("granted");
        // Each entry yields two rows that differ only in the last column. The initialisers follow
        // the member order, so both texts after the button come before the right: button, dialog
        // class, row tag, right.
        const struct {
            const char *button, *dialog, *tag;
            int right;
        } sheets[] = {{"Button_DaYinZhiLiaoDan", "TZhiLiaoDanDaYinFrm", "治疗单", Right::TreatmentSheetPrint},
                      {"Button_DaYinShuYeDan", "TShuYeDanDaYinFrm", "输液单", Right::InfusionSheetPrint},
                      {"Button_DaYinJianChaDan", "TJianChaJianYanShenQingDanDaYinFrm", "检查申请单",
                       Right::ExaminationSheetPrint}};
        for (const auto &s : sheets) {
            QTest::addRow("%s, granted", s.tag) << s.button << s.right << s.dialog << true;
            QTest::addRow("%s, refused", s.tag) << s.button << s.right << s.dialog << false;
        }
    }
    void orderSheetButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, right);
        QFETCH(QString, dialog);
        QFETCH(bool, granted);
        // a treatment and an infusion group, so that each sheet has a line of its own
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                    " FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (78, 781, 13, '针灸治疗', '', '次', '诊疗', 1, 1, 1, 6, 1, FALSE, 30, 30, 'g', CURRENT_TIMESTAMP)");
        // The refused row holds no right at all, and openPanel must still succeed. Viewing the
        // order and opening its panel therefore need none of these rights, and the refusal can
        // come only from the sheet button.
        grant(granted ? QList<int>{right} : QList<int>{});
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w;
        TFrame_YiZhuDaYinJiShouFei *panel = openPanel(w);
        QVERIFY(panel);
        auto *press = panel->findChild<QPushButton *>(button);
        QVERIFY(press);
        QString opened;
        qint64 onOrder = -1;
        // The handler has to exist before the click, because the dialog appears while the click is
        // being handled. It copies the class name and the order number out of the dialog, which
        // need not exist any more when they are compared.
        testsupport::DialogAnswer<TYiZhuDanDaYinFrm> answer(
            [&](TYiZhuDanDaYinFrm *dlg) {
                opened = QString::fromLatin1(dlg->metaObject()->className());
                onOrder = dlg->CurrentOrder();
                // The print button is found by its caption, so the same handler serves all three
                // dialog classes. reject then ends the dialog, so that the click on the panel can
                // return.
                for (QPushButton *b : dlg->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("打印"))
                        b->click();
                dlg->reject();
            },
            granted ? testsupport::DialogExpected::Shown : testsupport::DialogExpected::Maybe);
        QTest::mouseClick(press, Qt::LeftButton);
        if (!granted) {
            QVERIFY(!answer.answered());
            // The expected text is built from staff, the same object the window asked, so it names
            // the right exactly as the window does. With no dialog answered and nothing captured,
            // the refusal came before any printing.
            QCOMPARE(boxes.lastText(), staff.NoPermitWarning(right));
            QCOMPARE(capture.printed.size(), 0);
            w->close();
            return;
        }
        QVERIFY(answer.answered());
        // The class name tells the three sheets apart, and the order number shows that the dialog
        // was opened on the panel's order. One captured print means the button did not print
        // twice.
        QCOMPARE(opened, dialog);
        QCOMPARE(onOrder, qint64(78));
        QCOMPARE(capture.printed.size(), 1);
        // The captured output is a PDF. Its text has to contain the patient's name, so an empty
        // page would not pass.
        const QString text = testsupport::pdfText(capture.printed.first());
        QVERIFY2(text.contains(QStringLiteral("张三")), qPrintable(text));
        w->close();
    }

    // The charge, cancel and extra-issue buttons of the panel on order 78, in the state `setup`
    // leaves it: every refusal shows its text and leaves the order's charge, the bills and the
    // stock as they were; with the right the command goes through.
    void chargeCommands_data()
    {
        // A row reads from left to right as state, rights held, button, answers given, text
        // expected and the result afterwards. -1 and "" mean that no answer of that kind is
        // queued.
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("method");  // the payment method chosen, -1 when not asked
        QTest::addColumn<QString>("typed"); // the paid amount or the remark typed, empty when not asked
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("chargedAfter");
        QTest::addColumn<int>("stockAfter");
        // The cancel rows that lack their right hold Charging instead, and the refused extra issue
        // holds ChargeCancel. This shows that one right does not stand in for the other.
        const QList<int> charge{Right::Charging}, cancel{Right::ChargeCancel}, none{};
        const QString notNow = QStringLiteral("这个医嘱已收费,或正推送待办,现在不能收费");
        // The four blanks before 31.00 are part of the expected text and must stay, because the
        // message is compared from its first character.
        const QString badPaid = QStringLiteral("输入个人实缴费错误,只能大于等于0，且不超过总金额    31.00元");
        // A prefix on purpose. The comparison uses startsWith, so the prepayment row can expect
        // this line alone and leave open the reason that follows it.
        const QString failed = QStringLiteral("存盘失败,返回的错误信息:\r\n");
        // "right 10610" is shorthand that the test replaces with the full no-permission text. The
        // stock column stays at 10, the value from init.
        QTest::newRow("charge, no right") << "" << none << "Button_ShouFeiChuKu" << -1 << "" << "right 10610" << false << 10;
        QTest::newRow("charge, already charged") << "charged" << charge << "Button_ShouFeiBuChuKu" << -1 << "" << notNow
                                                 << true << 10;
        QTest::newRow("charge, pushed to the backlog") << "pushed" << charge << "Button_ShouFeiChuKu" << -1 << "" << notNow
                                                       << false << 10;
        QTest::newRow("charge, all self-supplied")
            << "selfsupplied" << charge << "Button_ShouFeiChuKu" << 0 << ""
            << "这个医嘱没有需要收费的项目,可能全部是自备项目" << false << 10;
        // One cent above the total of 31.00. With the -1 row below it brackets the accepted range
        // from both ends, and the row that pays 20 shows that a part payment inside it goes
        // through.
        QTest::newRow("charge, paid above the total") << "" << charge << "Button_ShouFeiChuKu" << 0 << "31.01" << badPaid
                                                      << false << 10;
        QTest::newRow("charge, paid below zero") << "" << charge << "Button_ShouFeiChuKu" << 0 << "-1" << badPaid << false
                                                 << 10;
        // One box is left and two are needed, so nothing may be issued: the stock stays at 1
        // rather than dropping to 0 or below.
        QTest::newRow("charge, stock short") << "short" << charge << "Button_ShouFeiChuKu" << 0 << "31"
                                             << failed + QStringLiteral("有项目库存不足,无法出库,存盘失败") << false << 1;
        QTest::newRow("charge, prepayment without an account")
            << "" << charge << "Button_ShouFeiChuKu" << 5 << "" << failed << false << 10;
        // Pays 20 of the 31.00 and issues the goods in the same step, so the stock ends at 10 - 2
        // = 8.
        QTest::newRow("charge with issue, granted") << "" << charge << "Button_ShouFeiChuKu" << 0 << "20" << "操作成功!"
                                                    << true << 8;
        QTest::newRow("cancel, no right") << "charged" << charge << "Button_CheXiaoShouFei" << -1 << "" << "right 10611"
                                          << true << 10;
        // The setup moves the charge time back 10 days, and grant allows 3. The right itself is
        // held, so the age of the bill is the only thing in the way.
        QTest::newRow("cancel, past the day limit") << "old" << cancel << "Button_CheXiaoShouFei" << -1 << ""
                                                    << "收费单已经超过 3 天,不允许撤销处理" << true << 10;
        QTest::newRow("cancel, insured bill")
            << "insured" << cancel << "Button_CheXiaoShouFei" << -1 << ""
            << "该单据有医保结算，不能撤销该收费单。如果需要撤销，必须先撤销对应的医保结算单,才能撤销该收费单" << true << 10;
        // a settlement withdrawn or reversed at the insurance no longer holds the bill
        QTest::newRow("cancel, settlement withdrawn") << "withdrawn" << cancel << "Button_CheXiaoShouFei" << -1 << "退费"
                                                      << "操作成功!" << false << 10;
        QTest::newRow("cancel, settlement reversed") << "reversed" << cancel << "Button_CheXiaoShouFei" << -1 << "退费"
                                                     << "操作成功!" << false << 10;
        QTest::newRow("cancel, granted") << "charged" << cancel << "Button_CheXiaoShouFei" << -1 << "退费" << "操作成功!"
                                         << false << 10;
        QTest::newRow("extra issue, no right") << "charged" << cancel << "Button_BuChuKu" << -1 << "" << "right 10610"
                                               << true << 10;
        // The setup charged without issuing, so the stock is still 10 and the bill has no issue
        // yet. The extra issue takes the two boxes out, 10 - 2 = 8, and the order stays charged.
        QTest::newRow("extra issue, granted") << "charged" << charge << "Button_BuChuKu" << -1 << "" << "操作成功!" << true
                                              << 8;
    }
    void chargeCommands()
    {
        QFETCH(QString, setup);
        QFETCH(QList<int>, granted);
        QFETCH(QString, button);
        QFETCH(int, method);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, chargedAfter);
        QFETCH(int, stockAfter);
        // These three setups share the same charged bill with a settlement attached. They differ
        // only in the two flags written with it below.
        const bool settled = setup == QLatin1String("insured") || setup == QLatin1String("withdrawn") ||
                             setup == QLatin1String("reversed");
        if (setup == QLatin1String("charged") || setup == QLatin1String("old") || settled)
            chargeOrder();
        // Read after the setup charge, so it is the bill that the cancel and extra issue work on.
        // For setups that do not charge it is -999.
        const qint64 bill = billOfOrder();
        if (setup == QLatin1String("old"))
            dm->Execute("UPDATE G_AE23_A1 SET SHOUFEISHIJIAN = DATEADD(-10 DAY TO CURRENT_TIMESTAMP)");
        // "insured" leaves both flags false and so holds the bill. "withdrawn" sets the first and
        // "reversed" the second, and either one alone is enough to let the cancellation through.
        if (settled)
            dm->Execute("INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, SETL_ID, SHIFOUCHEXIAO, CHONGZHENG_SHIFOUCHONGZHENG,"
                        " R_GUID, R_LASTMODIFYTIME) VALUES (:H, 'S1', :CX, :CZ, 'g', CURRENT_TIMESTAMP)",
                        {{"H", bill}, {"CX", setup == QLatin1String("withdrawn")}, {"CZ", setup == QLatin1String("reversed")}});
        if (setup == QLatin1String("pushed"))
            dm->Execute("UPDATE G_YIZHU_A1 SET SHIFOUDAIBAN = TRUE WHERE YIZHUJILUSN = 78");
        if (setup == QLatin1String("selfsupplied"))
            dm->Execute("UPDATE G_YIZHU_A2 SET SHIFOUZIBEI = TRUE WHERE YIZHUJILUSN = 78");
        // Both records of the stock go down to 1 together, so the charge sees a real shortage
        // whichever of the two it reads.
        if (setup == QLatin1String("short")) {
            dm->Execute("UPDATE G_3MMX SET KCSL = 1 WHERE MLSN = 11");
            dm->Execute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 1 WHERE MLSN = 11");
        }
        // Counted after the setup, so a bill made by chargeOrder is already included and only what
        // the click adds or removes shows up as a difference.
        const qint64 billsBefore = scalar("SELECT COUNT(*) FROM G_AE23_A1");
        const qint64 issuesBefore = scalar("SELECT COUNT(*) FROM G_KC_C1");
        grant(granted);
        // "right " is six characters long, so mid(6) leaves the number: "right 10611" becomes the
        // refusal text for 10611. This has to follow grant, since the text is asked from staff.
        if (message.startsWith(QLatin1String("right ")))
            message = staff.NoPermitWarning(message.mid(6).toInt());

        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w;
        TFrame_YiZhuDaYinJiShouFei *panel = openPanel(w);
        QVERIFY(panel);
        auto *press = panel->findChild<QPushButton *>(button);
        // The button must be enabled even in the rows without the right, since the refusal is
        // expected as a message after the click.
        QVERIFY(press && press->isEnabled());
        // Answers are used in the order they are queued, so the method has to go in before the
        // amount. For the cancel button the typed text is a remark and goes in as it stands, while
        // for a charge it is parsed into a Decimal.
        if (method >= 0)
            boxes.queueInput(TzqkFunPack::mrOk, TValue(method));
        if (!typed.isEmpty())
            boxes.queueInput(TzqkFunPack::mrOk, button == QLatin1String("Button_CheXiaoShouFei")
                                                    ? TValue(typed)
                                                    : TValue(*Decimal::parse(typed)));
        // Two yes answers are queued, so a command that asks up to twice is not stopped by a
        // missing confirmation.
        boxes.queueConfirms({TzqkFunPack::mrYes, TzqkFunPack::mrYes});
        QTest::mouseClick(press, Qt::LeftButton);
        QVERIFY2(boxes.lastText().startsWith(message), qPrintable(boxes.lastText()));
        if (setup == QLatin1String("short"))
            // the shortage list follows the refusal's own line, one line per short item
            QVERIFY2(boxes.lastText().contains(QStringLiteral("存盘失败\r\n\r\n[西药]  阿莫西林胶囊(0.25g*24)    2  盒    ")),
                     qPrintable(boxes.lastText()));
        // a refusal is shown before anything it would have asked next
        if (message.startsWith(QStringLiteral("你没有执行")) || message == QStringLiteral("这个医嘱已收费,或正推送待办,现在不能收费"))
            QVERIFY(boxes.inputs.isEmpty());

        // Whether the row expects success is read from its message, and this decides which of the
        // checks below apply. The charge state and the stock are checked either way.
        const bool success = message == QStringLiteral("操作成功!");
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 78 AND SHOUFEIBIAOZHI") == 1, chargedAfter);
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 11"), qint64(stockAfter));
        if (!success) { // nothing charged, revoked or issued
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), billsBefore);
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1"), issuesBefore);
            // For an uncharged order both sides are -999. For a charged one the bill number must
            // be the same as before the click.
            QCOMPARE(billOfOrder(), bill);
        } else if (button == QLatin1String("Button_ShouFeiChuKu")) {
            // The charge made a new bill, so its number has to be read again; the value taken
            // before the click is -999 here.
            const qint64 charged = billOfOrder();
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = :H", {{"H", charged}}), 1);
            const fb::DataSet head = dm->Query("SELECT XJ_A2K2, XJ_A2K3, YAOPINCAILIAOCHUKU FROM G_AE23_A1 "
                                               "WHERE SHOUFEIDANJUHAO = :H",
                                               {{"H", charged}});
            // XJ_A2K2 holds the total of 31.00 and XJ_A2K3 the 20.00 really paid, so a part
            // payment does not change the total. The issue mark is trimmed, so padding blanks do
            // not matter.
            QCOMPARE(head.tvalue(0, "XJ_A2K2").asDecimal(), Decimal::of("31.00"));
            QCOMPARE(head.tvalue(0, "XJ_A2K3").asDecimal(), Decimal::of("20.00"));
            QCOMPARE(head.value(0, 2).toString().trimmed(), QStringLiteral("同步出库"));
        } else if (button == QLatin1String("Button_CheXiaoShouFei")) {
            // The bill is looked up by the number saved before the click, because the order no
            // longer points to it. A cancelled bill leaves this table altogether.
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H", {{"H", bill}}), 0);
        } else {
            // The extra issue must hang on the existing bill, so its number from before the click
            // is the one to search with.
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = :H", {{"H", bill}}), 1);
        }
        w->close();
    }

    // "推送待办" stores the order flagged for the backlog with one backlog item, and closes the
    // window; pushed again after reopening it keeps one item; without the writing right nothing is
    // stored and the window stays with the order.
    void pushToBacklog_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void pushToBacklog()
    {
        QFETCH(bool, granted);
        grant(granted ? QList<int>{Right::OrderWriting} : QList<int>{});
        TMessageBoxRecorder boxes;
        // -1 opens a new order for writing. The refused row gets this far as well, so opening the
        // window and adding lines do not need the right; storing does.
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), staff, patient(), -1, false);
        QVERIFY(w);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        // "amx" finds the drug through its code AMXLJN, so the search does not depend on case.
        addBySearch(f, boxes, QStringLiteral("amx"), 3);
        QCOMPARE(f->Model().Lines().size(), 1);
        // Read before the click, because a successful push closes the window and the frame goes
        // with it. The number already exists before anything is stored.
        const qint64 sn = f->YiZhuJiLuSN();
        QTest::mouseClick(w->Button_PushBacklog, Qt::LeftButton);
        // A closed window is deleted later through the event queue. Delivering that event here
        // makes w null if the window was closed and leaves it set if it stayed open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = %1 AND SHIFOUDAIBAN").arg(sn);
        // A backlog item is tied to its order by the order number together with its type, so both
        // are part of the search.
        const QString items =
            QStringLiteral("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE LEIXING = '门诊医嘱' AND GUANLIANDANJUHAO = %1").arg(sn);
        if (!granted) {
            // w has survived the delivered deletions, so the window is still open, and f, which
            // belongs to it, can still be used.
            QVERIFY(w);
            // Looks for the refusal inside the message, which may have other text around it.
            QVERIFY2(boxes.lastText().contains(staff.NoPermitWarning(Right::OrderWriting)), qPrintable(boxes.lastText()));
            QCOMPARE(f->Model().Lines().size(), 1);
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = %1").arg(sn)), 0);
            QCOMPARE(scalar(items), 0);
            w->close();
            return;
        }
        QVERIFY(!w);
        QCOMPARE(scalar(stored), 1);
        // The quantity typed was 3, so the sum shows that the order line was stored along with the
        // header.
        QCOMPARE(scalar(QStringLiteral("SELECT SUM(YONGLIANG) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = %1").arg(sn)), 3);
        QCOMPARE(scalar(items), 1);
        // reopened from the backlog and pushed again: still one item
        QPointer<TYiZhuShuXieFrm> again = TYiZhuShuXieFrm::Open(main.get(), staff, patient(), sn, false);
        // Opening a stored order that already waits in the backlog must still offer the push
        // button. The second push updates the order and must not add a second item.
        QVERIFY(again && again->Button_PushBacklog->isVisible());
        QTest::mouseClick(again->Button_PushBacklog, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!again);
        QCOMPARE(scalar(stored), 1);
        QCOMPARE(scalar(items), 1);
    }

    // "取消" closes without asking and stores nothing: neither a new order nor a change to a
    // stored one.
    void cancelStoresNothing_data()
    {
        QTest::addColumn<qint64>("order");
        QTest::newRow("new order") << qint64(-1);
        QTest::newRow("stored order") << qint64(78);
    }
    void cancelStoresNothing()
    {
        QFETCH(qint64, order);
        // The right to write is granted, so the empty tables at the end come from cancelling and
        // not from a refusal.
        grant({Right::OrderWriting});
        TMessageBoxRecorder boxes;
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), staff, patient(), order, false);
        QVERIFY(w);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        // 0 for the new order and 1 for order 78, so the check after adding a line works for both
        // rows.
        const int linesBefore = int(f->Model().Lines().size());
        f->SetKind(QStringLiteral("诊疗"));
        // "zj" finds the treatment through its code ZJZL. The line and the changed diagnosis leave
        // unsaved changes in both the lines and the header.
        f->SearchCatalogue(QStringLiteral("zj"));
        QVERIFY(f->FilteredCount() > 0);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        QTest::keyClick(f->Edit_3MLJianSuo, Qt::Key_Return);
        QCOMPARE(int(f->Model().Lines().size()), linesBefore + 1);
        f->Edit_LinChuangZhenDuan->setText(QStringLiteral("头痛"));
        // For a new order this is the number it would have been stored under, and for the stored
        // one it is 78. It has to be read while the window still exists.
        const qint64 sn = f->YiZhuJiLuSN();
        // Drops what adding the line recorded, so the count below covers only what the click on
        // "取消" shows.
        boxes.clear();
        QTest::mouseClick(w->Button_Cancel, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QCOMPARE(boxes.count(), 0);
        // Order 78 still has its one line from init and not the added treatment, while the new
        // order has none.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = %1").arg(sn)),
                 qint64(order > 0 ? 1 : 0));
        // No header carries the typed diagnosis: the new order was not stored, and order 78 keeps
        // "咳嗽".
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = %1 AND LINCHUANGZHENDUAN = '头痛'")
                            .arg(sn)),
                 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1"), 0);
    }
};

// Provides main with an application object and runs the slots above. The class is declared in this
// source file, so its moc output has to be included after it for the build to link.
QTEST_MAIN(TestYiZhuCommands)
#include "tst_yizhu_commands.moc"
