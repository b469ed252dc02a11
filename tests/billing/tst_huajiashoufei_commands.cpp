// The counter's commands as the cashier presses them, each with its right granted and withheld:
// the price commands, the split between an outside payer and the patient, the patient and
// diagnosis choosers and the printed bill; every case saves the bill and reads back what the
// database holds.
#include "app/UMainFrm.h"
#include "billing/UHuaJiaShouFeiFrm.h"
#include "clinic/UBingRenXuanZeDlg.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "insurance/UYiBaoXuanZeDlg.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"

#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// The restoring commands pass with either of these two rights. When both are withheld, the refusal
// shown is the one for kAdjust.
const int kAdjust = Right::ChargeAdjustPrice; // 10613
const int kMember = Right::ChargeMemberPrice; // 10614
} // namespace

// Drives the charging window through its own controls and checks the result in the database. A
// case grants rights, opens the window, fills the bill with addLine and saves it with save, whose
// bill number is the key that storedPrices, headAmount and headText read back by. Rights live in
// the global UserSecurityData, which init resets, so grant has to follow init, and each case calls
// it before opening the window. QtTest runs init and cleanup around each data row, so rows share
// no bills and no stock changes.
class TestHuaJiaShouFeiCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    // The signed-in cashier under rights control with the charging right and `granted`.
    void grant(const QList<int> &granted)
    {
        // A reference to the global security data, so what is set here is what the program itself
        // reads.
        TmyUserSecurityData &usd = UserSecurityData();
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.ClearRightList();
        // Every right of the catalogue is entered, the withheld ones with a false flag instead of
        // being left out. Charging is true whatever is passed, so grant({}) still gives a cashier
        // who can open the window and save.
        for (const TQuanXianMuLuXiang &r : QuanXianMuLu())
            usd.AppendRightItem(r.QUANXIANSN, {r.QUANXIANSN, r.QUANXIANMINGCHENG,
                                               r.QUANXIANSN == Right::Charging || granted.contains(r.QUANXIANSN)});
    }
    THuaJiaShouFeiFrm *openWindow()
    {
        // The action opens the window as the menu would, and OpenWindow then fetches it by the
        // same action name. The cast gives null for a window of another type, which the callers
        // check before they use it.
        main->Action("Action_HuaJiaShouFei")->trigger();
        return qobject_cast<THuaJiaShouFeiFrm *>(main->OpenWindow("Action_HuaJiaShouFei"));
    }
    // Finds a button by its exact tooltip among all descendants of the window. Returns null when
    // there is none, so callers test the result before clicking.
    static QToolButton *toolButton(QWidget *w, const QString &tip)
    {
        for (QToolButton *b : w->findChildren<QToolButton *>())
            if (b->toolTip() == tip)
                return b;
        return nullptr;
    }
    // Matches the start of the caption, because a caption may carry more text after the command.
    // The first match wins, so the text passed must be long enough to tell the buttons apart.
    static QPushButton *button(QWidget *w, const QString &text)
    {
        for (QPushButton *b : w->findChildren<QPushButton *>())
            if (b->text().startsWith(text))
                return b;
        return nullptr;
    }
    // "…" beside the name: the patient chooser, answered with the patient found by name.
    static void choosePatient(THuaJiaShouFeiFrm *w, const QString &name)
    {
        QToolButton *pick = toolButton(w, QStringLiteral("从病人资料库选择人员"));
        QVERIFY(pick);
        // The answer has to be in place before the click: answered() is checked as soon as click()
        // returns, so the chooser must be dealt with while the click is still running.
        testsupport::DialogAnswer<TBingRenXuanZeDlg> chooser([&name](TBingRenXuanZeDlg *dlg) {
            QLineEdit *edit = dlg->SearchBox()->Edit();
            QInputMethodEvent typed;
            // The name goes in as the commit of an input method, since simulated key clicks carry
            // single Latin characters and cannot type Chinese.
            typed.setCommitString(name);
            QApplication::sendEvent(edit, &typed);
            // Return takes a patient from the list, so it must wait until the search has narrowed
            // the list to one row. The result may arrive late, hence the polling for up to 30
            // seconds.
            QTRY_COMPARE_WITH_TIMEOUT(dlg->Rows().rowCount(), 1, 30000);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        pick->click();
        QVERIFY(chooser.answered());
    }
    static void addLine(THuaJiaShouFeiFrm *w, TMessageBoxRecorder &boxes, const QString &search, int quantity)
    {
        w->SouSuo(search);
        // Exactly one hit is required, so that Return below can take no other item than the one
        // meant.
        QCOMPARE(w->StringGrid_3MLJianSuo->model()->rowCount(), 1);
        // The quantity is queued before the key press, because the box that asks for it comes up
        // while Return is being handled.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(quantity));
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
    }
    // Saved with "存盘"; the bill's number, or -1 when the save did not report success.
    static qint64 save(THuaJiaShouFeiFrm *w, TMessageBoxRecorder &boxes)
    {
        // The answer to the save confirmation must be waiting before the button is clicked.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        return boxes.lastText() == QStringLiteral("操作成功!") ? w->CurrentBillNumber() : -1;
    }
    // The executed prices of the stored lines, in catalogue order.
    QString storedPrices(qint64 bill)
    {
        // Sorting by MLSN puts item 10 before item 20 whatever order the lines were stored in.
        // Prices are written with three decimals and joined by a blank, for example "9.000
        // 20.000", which is the form the data rows expect.
        const fb::DataSet ds =
            dbQuery("SELECT DJ_K2 FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = :H ORDER BY MLSN", {{"H", bill}});
        QStringList p;
        for (int r = 0; r < ds.rowCount(); ++r)
            p << ds.tvalue(r, "DJ_K2").asDecimal().toString(3);
        return p.join(QLatin1Char(' '));
    }
    // The column name is put into the SQL text because a name cannot be a bound parameter; the
    // bill number is bound. A missing bill gives -999, which no case expects, so the comparison
    // fails instead of passing on a zero.
    Decimal headAmount(qint64 bill, const char *column)
    {
        const fb::DataSet ds = dbQuery(QStringLiteral("SELECT %1 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H")
                                           .arg(QString::fromLatin1(column)),
                                       {{"H", bill}});
        return ds.rowCount() ? ds.tvalue(0, column).asDecimal() : Decimal::of("-999");
    }
    // Text counterpart of headAmount. The value is trimmed, so blanks around a stored text do not
    // show here, and a missing bill reads as "<no bill>" to keep it apart from an empty column.
    QString headText(qint64 bill, const char *column)
    {
        const fb::DataSet ds = dbQuery(QStringLiteral("SELECT %1 FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H")
                                           .arg(QString::fromLatin1(column)),
                                       {{"H", bill}});
        return ds.rowCount() ? ds.value(0, 0).toString().trimmed() : QStringLiteral("<no bill>");
    }
    // One press of a price command, through its control in the window.
    static void press(THuaJiaShouFeiFrm *w, TMessageBoxRecorder &boxes, const QString &command, const QString &typed)
    {
        if (command == QStringLiteral("单个折扣")) {
            // The single-line commands work on the selected line, and row 0 is the first line
            // added.
            w->StringGrid_MingXiNeiRong->selectRow(0);
            QTest::keyClick(w->TrackBar_DanGeZheKouBiLi, Qt::Key_PageDown); // 100 % -> 90 %
        } else if (command == QStringLiteral("批量折扣")) {
            // Qt gives no key input to a disabled widget, so the rows without the right take this
            // same path and simply leave the prices as they were.
            QTest::keyClick(w->TrackBar_PiLiangKouBiLi, Qt::Key_PageDown);
        } else {
            // An answer is queued only when the row has one. The text must be a valid number,
            // because the parse result is dereferenced unchecked.
            if (!typed.isEmpty())
                boxes.queueInput(TzqkFunPack::mrOk, TValue(*Decimal::parse(typed)));
            // The data rows use a short name for the whole-bill command, while its button has a
            // longer caption. The other commands are named as their buttons begin.
            const QString caption = command == QStringLiteral("输入整单金额") ? QStringLiteral("直接输入优惠后的整单金额") : command;
            QPushButton *b = button(w, caption);
            QVERIFY2(b, qPrintable(caption));
            w->StringGrid_MingXiNeiRong->selectRow(0);
            QTest::mouseClick(b, Qt::LeftButton);
        }
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // Replaces the global data as a whole, so rights granted in the previous row do not reach
        // this one.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        // These two print switches are set after the reset above, which would wipe them.
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        fr = std::make_unique<TFRDataModule>();
        // printingTheBill counts the captured prints from zero.
        capture.clear();
        dbExecute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE WHERE USERSN = 1");
        // Number 11 ties this person to the membership below, to the clinic log added by the
        // chooser case and to the BINGRENSN expected on the saved bills.
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM, ISLOCKED) VALUES (11, '张三', '女', 'ZS', FALSE)");
        // a member charged 80 % of the list price
        dbExecute("INSERT INTO G_JCXXB_A3C1 (HUIYUANLEIXINGHAO, HUIYUANLEIXINGMINGCHENG, SHOUFEIBILI, SHIYONGBIAOZHI) "
                  "VALUES ('88', '金卡会员', 80, TRUE)");
        // Membership type '88' leads to the 80 % above: 10.00 becomes 8.000 and 20.00 becomes
        // 16.000 in the member price rows.
        dbExecute("INSERT INTO G_JCXXB_A3 (AAC001, HUIYUANZHUANGTAI, HUIYUANLEIXINGHAO) VALUES (11, TRUE, '88')");
        // The stock of 50 here is matched by the remaining 50 of the stock record inserted next;
        // change both together. The refused split expects to find 50 untouched.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                  "VALUES (10, '西药', '阿莫西林胶囊', 'AMXL', '10mg', '盒', 10, 1, 50, 1, FALSE)");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, "
                  "SJ, YOUXIAORIQI) VALUES (100, 1, 10, '阿莫西林胶囊', '盒', 50, 50, 1, 10, '2030-01-01')");
        // This item has stock 0 and no stock record, yet the cases charge it and expect the save
        // to succeed: a '诊疗' item is not held to stock.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                  "VALUES (20, '诊疗', '换药', 'HY', '', '次', 20, 0, 0, 1, FALSE)");
    }
    void cleanup()
    {
        // Both objects go first, then the deletions Qt has postponed are carried out, and only
        // then is the application closed. Otherwise windows released with deleteLater could
        // outlive what closeApp takes down.
        fr.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // Each price command on a member's bill of 阿莫西林胶囊 10.00 (the first line, the one
    // selected for single-line commands) and 换药 20.00; `before` prepares prices for the
    // restoring commands with what the rights allow. What the bill stores is what was shown.
    void priceCommandsReachTheBill_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("granted");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("prices");    // stored DJ_K2 of both lines
        QTest::addColumn<int>("refusedRight"); // the right whose refusal shows, 0 for none
        const QList<int> adjust{kAdjust}, member{kMember}, none{};
        QTest::newRow("单个折扣, 10613") << "单个折扣" << adjust << "" << "" << "9.000 20.000" << 0;
        // The member price right does not stand in for the adjusting right: the slider stays
        // disabled and no refusal is shown.
        QTest::newRow("单个折扣, without (slider disabled)") << "单个折扣" << member << "" << "" << "10.000 20.000" << 0;
        QTest::newRow("批量折扣, 10613") << "批量折扣" << adjust << "" << "" << "9.000 18.000" << 0;
        QTest::newRow("批量折扣, without (slider disabled)") << "批量折扣" << none << "" << "" << "10.000 20.000" << 0;
        // The preparing discount leaves 9.000 and 18.000. Only the selected first line goes back,
        // so the second keeps 18.000.
        QTest::newRow("单个恢复原价, 10613") << "单个恢复原价" << adjust << "批量折扣" << "" << "10.000 18.000" << 0;
        QTest::newRow("单个恢复原价, 10614") << "单个恢复原价" << member << "执行会员价" << "" << "10.000 16.000" << 0;
        QTest::newRow("单个恢复原价, without") << "单个恢复原价" << none << "" << "" << "10.000 20.000" << kAdjust;
        QTest::newRow("全部恢复原价, 10613") << "全部恢复原价" << adjust << "批量折扣" << "" << "10.000 20.000" << 0;
        QTest::newRow("全部恢复原价, 10614") << "全部恢复原价" << member << "执行会员价" << "" << "10.000 20.000" << 0;
        QTest::newRow("全部恢复原价, without") << "全部恢复原价" << none << "" << "" << "10.000 20.000" << kAdjust;
        QTest::newRow("输入执行价, 10613") << "输入执行价" << adjust << "" << "7.5" << "7.500 20.000" << 0;
        // Nothing is typed because the refusal must come before the price is asked for.
        QTest::newRow("输入执行价, 10614 only") << "输入执行价" << member << "" << "" << "10.000 20.000" << kAdjust;
        QTest::newRow("执行会员价, 10614") << "执行会员价" << member << "" << "" << "8.000 16.000" << 0;
        QTest::newRow("执行会员价, 10613 only") << "执行会员价" << adjust << "" << "" << "10.000 20.000" << kMember;
        // 15 for a bill of 30.00 is a factor of 0.5, applied to each line: 10 becomes 5.000 and 20
        // becomes 10.000.
        QTest::newRow("输入整单金额, 10613") << "输入整单金额" << adjust << "" << "15" << "5.000 10.000" << 0;
        // The 15 is queued but never asked for, as the disabled button opens no box.
        QTest::newRow("输入整单金额, without (button disabled)") << "输入整单金额" << member << "" << "15" << "10.000 20.000" << 0;
    }
    void priceCommandsReachTheBill()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, granted);
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, prices);
        QFETCH(int, refusedRight);
        grant(granted);
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        choosePatient(w, QStringLiteral("张三"));
        QCOMPARE(w->Edit_XM->text(), QStringLiteral("张三"));
        addLine(w, boxes, QStringLiteral("阿莫"), 1);
        addLine(w, boxes, QStringLiteral("换药"), 1);
        QCOMPARE(w->Draft().size(), 2);
        // Nothing is typed for the preparing command, so it has to be one that asks for no value.
        if (!before.isEmpty())
            press(w, boxes, before, QString());
        // Forgets the quantity boxes of addLine and anything the preparation showed, so the counts
        // below belong to the tested command alone.
        boxes.clear();
        press(w, boxes, command, typed);
        const bool mayType = granted.contains(kAdjust);
        if (refusedRight) {
            QCOMPARE(boxes.lastText(), UserSecurityData().NoPermitWarning(refusedRight));
            QVERIFY(boxes.inputs.isEmpty()); // refused before anything is asked
        } else {
            QCOMPARE(boxes.count(), 0);
            // One input box is expected only if the row types a value and the right lets the
            // button work.
            QCOMPARE(boxes.inputs.size(), typed.isEmpty() || !mayType ? 0 : 1);
        }
        // The bill is saved after a refusal too, which shows that the refused command left the
        // stored prices alone.
        const qint64 bill = save(w, boxes);
        QVERIFY2(bill > 0, qPrintable(boxes.lastText()));
        QCOMPARE(storedPrices(bill), prices);
        // the list-price total stays whatever was charged; the patient owes the charged total
        const QStringList p = prices.split(QLatin1Char(' '));
        // For "9.000 18.000" the charged total is 27.00. With no outside payer it is both payable
        // and paid, while the list total stays 30.00.
        const Decimal charged = *Decimal::parse(p[0]) + *Decimal::parse(p[1]);
        QCOMPARE(headAmount(bill, "XJ_A2K2"), charged.rounded(2));
        QCOMPARE(headAmount(bill, "XJ_A2K1"), Decimal::of("30.00"));
        QCOMPARE(headAmount(bill, "XJ_A2K3"), charged.rounded(2));
        QCOMPARE(dbQuery("SELECT BINGRENSN FROM G_AE23_A1").value(0, 0).toLongLong(), 11);
    }

    // The outside payer's kind and the personal share typed decide who owes what: the saved
    // bill's outside, personal payable and paid amounts.
    void outsidePayerSplit_data()
    {
        QTest::addColumn<QString>("payer");
        QTest::addColumn<QString>("personal"); // typed into "其中个人应付额", empty for none
        QTest::addColumn<QString>("outside");  // XJ_A1K2 stored, or "refused"
        QTest::addColumn<QString>("payable");  // XJ_A2K2
        QTest::addColumn<QString>("paid");     // XJ_A2K3
        // The bill of every row comes to 30.00. An empty share leaves the field untouched, which
        // is not the same as typing 0.
        QTest::newRow("no outside payer") << "无第三方支付" << "" << "0.00" << "30.00" << "30.00";
        QTest::newRow("no outside payer: the share snaps back") << "无第三方支付" << "12" << "0.00" << "30.00" << "30.00";
        // The outside payer owes what the typed share leaves over: 30.00 - 12.00 = 18.00.
        QTest::newRow("insurance pays the rest") << "城镇职工基本医疗保险" << "12" << "18.00" << "12.00" << "12.00";
        QTest::newRow("a share in cents") << "商业保险" << "12.35" << "17.65" << "12.35" << "12.35";
        QTest::newRow("the patient pays nothing") << "医疗救助" << "0" << "30.00" << "0.00" << "0.00";
        // Choosing a payer moves no money by itself; the whole 30.00 stays with the patient until
        // a share is typed.
        QTest::newRow("a payer chosen, no share typed") << "医疗救助" << "" << "0.00" << "30.00" << "30.00";
        QTest::newRow("a share above the total") << "商业保险" << "40" << "refused" << "" << "";
    }
    void outsidePayerSplit()
    {
        QFETCH(QString, payer);
        QFETCH(QString, personal);
        QFETCH(QString, outside);
        QFETCH(QString, payable);
        QFETCH(QString, paid);
        // Splitting the bill needs neither of the price rights.
        grant({});
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        w->Edit_XM->setText(QStringLiteral("路人"));
        addLine(w, boxes, QStringLiteral("阿莫"), 1);
        addLine(w, boxes, QStringLiteral("换药"), 1);
        QComboBox *kind = w->ComboBox_JinE_SanFangLeiXing;
        // findText gives -1 for an unknown payer and the box would then show nothing, which the
        // next comparison catches.
        kind->setCurrentIndex(kind->findText(payer));
        QCOMPARE(kind->currentText(), payer);
        if (!personal.isEmpty()) {
            QLineEdit *e = w->Edit_JinE_GeRenYingFu;
            e->setFocus();
            e->selectAll();
            // The keys arrive one by one over the selected old amount, so the window sees each
            // step. Typing 40 passes through 4, which fits and gives 30.00 - 4 = 26.00 outside;
            // the following 40 does not fit and leaves that 26.00 standing.
            QTest::keyClicks(e, personal);
        }
        if (outside == QLatin1String("refused")) {
            // the outside share keeps what the last share that fitted gave (40 > 30 glows)
            QCOMPARE(w->Edit_JinE_SanFangYingFu->text(), QStringLiteral("26.00"));
            // A yes is queued so that an unanswered confirmation cannot be what stops the save;
            // the refusal must come from the shares.
            boxes.queueConfirm(TzqkFunPack::mrYes);
            QTest::mouseClick(w->Button_Save, Qt::LeftButton);
            QCOMPARE(boxes.lastBalloon(), ChargeRefusal::SharesDoNotAddUp);
            // A refused save must leave no trace: no bill number in the window, no stored bill and
            // the stock still at 50.
            QCOMPARE(w->CurrentBillNumber(), qint64(-1));
            QCOMPARE(dbQuery("SELECT COUNT(*) FROM G_AE23_A1").value(0, 0).toLongLong(), 0);
            QCOMPARE(dbQuery("SELECT KCSL FROM G_3MMX WHERE MLSN = 10").value(0, 0).toLongLong(), 50);
            boxes.queueConfirm(TzqkFunPack::mrYes);
            w->close();
            // Ends here because a refused row has no payable or paid amounts to parse.
            return;
        }
        const qint64 bill = save(w, boxes);
        QVERIFY2(bill > 0, qPrintable(boxes.texts().join(QLatin1Char('|')) + boxes.lastBalloon()));
        QCOMPARE(headText(bill, "FUKUAN_A1"), payer);
        QCOMPARE(headAmount(bill, "XJ_A1K2"), *Decimal::parse(outside));
        QCOMPARE(headAmount(bill, "XJ_A2K2"), *Decimal::parse(payable));
        QCOMPARE(headAmount(bill, "XJ_A2K3"), *Decimal::parse(paid));
        // the list-price shares add up to the list total
        QCOMPARE(headAmount(bill, "XJ_A1K1") + headAmount(bill, "XJ_A2K1"), Decimal::of("30.00"));
    }

    // The patient chooser brings the person, her diagnosis of today and her member price; the
    // diagnosis chooser replaces the diagnosis, and cancelled it leaves none; the bill stores
    // what the choosers brought.
    void patientAndDiagnosisChoosers_data()
    {
        QTest::addColumn<bool>("pickDiagnosis");
        QTest::addColumn<bool>("cancelDiagnosis");
        QTest::addColumn<QString>("diagnosis");
        QTest::addColumn<QString>("icd");
        QTest::newRow("today's log") << false << false << "咳嗽" << "R05";
        QTest::newRow("chosen diagnosis") << true << false << "急性鼻咽炎[感冒]" << "J00";
        // Today's log has already filled the diagnosis, so the empty texts show that cancelling
        // clears both the diagnosis and its code.
        QTest::newRow("chooser cancelled") << true << true << "" << "";
    }
    void patientAndDiagnosisChoosers()
    {
        QFETCH(bool, pickDiagnosis);
        QFETCH(bool, cancelDiagnosis);
        QFETCH(QString, diagnosis);
        QFETCH(QString, icd);
        grant({kMember});
        // The record carries the current time to count as today's, and must exist before the
        // patient is chosen. The blanks around 咳嗽 are there on purpose: the window has to show the
        // text without them.
        dbExecute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, MENZHENZHENDUAN, "
                  "ICDBIANMA, SHIFOUZHONGYI) VALUES (50, 11, CURRENT_TIMESTAMP, 1, ' 咳嗽 ', 'R05', FALSE)");
        dbExecute("INSERT INTO G_BA01_B1307 (MINGXIJILUSN, MED_LIST_CODG, F011, F012) "
                  "VALUES (1, 'D1', 'J00', '急性鼻咽炎[感冒]')");
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        choosePatient(w, QStringLiteral("张三"));
        QCOMPARE(w->Edit_XM->text(), QStringLiteral("张三"));
        QCOMPARE(w->ComboBox_XB->currentText(), QStringLiteral("女"));
        QCOMPARE(w->Edit_MenZhenZhenDuan->text(), QStringLiteral("咳嗽"));
        QVERIFY(w->Button_HuiYuanJia->text().contains(QStringLiteral("80.00 %")));
        if (pickDiagnosis) {
            QToolButton *icdButton = toolButton(w, QStringLiteral("从疾病ICD编码库选择疾病诊断"));
            QVERIFY(icdButton);
            testsupport::DialogAnswer<TYiBaoJiBingXuanZeDlg> chooser([cancelDiagnosis](TYiBaoJiBingXuanZeDlg *dlg) {
                if (cancelDiagnosis) {
                    dlg->Button_Cancel->click();
                    return;
                }
                dlg->Edit_Query->setText(QStringLiteral("J00"));
                QTest::mouseClick(dlg->Button_ChaXun, Qt::LeftButton);
                // DoSelectOK takes from the result list, so the query must have left just the J00
                // entry.
                QCOMPARE(dlg->rowCount(), 1);
                dlg->DoSelectOK();
            });
            icdButton->click();
            QVERIFY(chooser.answered());
            QCOMPARE(w->Edit_MenZhenZhenDuan->text(), diagnosis);
        }
        addLine(w, boxes, QStringLiteral("阿莫"), 2);
        // The member price brings the line from 10.00 to 8.00, so two boxes come to the 16.00
        // checked at the end.
        QTest::mouseClick(button(w, QStringLiteral("执行会员价")), Qt::LeftButton);
        const qint64 bill = save(w, boxes);
        QVERIFY2(bill > 0, qPrintable(boxes.lastText()));
        QCOMPARE(headText(bill, "BINGRENSN"), QStringLiteral("11"));
        QCOMPARE(headText(bill, "XM"), QStringLiteral("张三"));
        QCOMPARE(headText(bill, "XB"), QStringLiteral("女"));
        QCOMPARE(headText(bill, "MENZHENZHENDUAN"), diagnosis);
        QCOMPARE(headText(bill, "ICDBIANMA"), icd);
        QCOMPARE(headAmount(bill, "XJ_A2K2"), Decimal::of("16.00")); // 2 x 10.00 at 80 %
    }

    // "打单" > "使用格式模板打印": refused before the bill is stored, then the stored bill's
    // lines and person on the printed page.
    void printingTheBill()
    {
        grant({});
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        w->Edit_XM->setText(QStringLiteral("李四"));
        // Three boxes at 10.00 give the 30.00 looked for on the printed page.
        addLine(w, boxes, QStringLiteral("阿莫"), 3);
        auto printFromMenu = [&] {
            testsupport::DialogAnswer<QMenu> menu([](QMenu *m) {
                QAction *print = nullptr;
                for (QAction *a : m->actions())
                    if (a->text() == QStringLiteral("使用格式模板打印"))
                        print = a;
                QVERIFY(print);
                QVERIFY(print->isEnabled());
                // The menu is closed before the action runs, as it is when a user picks an entry,
                // so the message box or the printing does not start under an open popup.
                m->hide();
                print->trigger();
            });
            QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
            // Waits for the menu to be answered, since it may not have been dealt with yet when
            // the click returns.
            QVERIFY(menu.wait());
        };
        printFromMenu();
        QCOMPARE(boxes.lastText(), QStringLiteral("单据未存盘不能打印!"));
        // The refused press must not have printed; the count of 1 further down then belongs to the
        // stored bill alone.
        QCOMPARE(capture.printed.size(), 0);
        const qint64 bill = save(w, boxes);
        QVERIFY(bill > 0);
        printFromMenu();
        QCOMPARE(capture.printed.size(), 1);
        const QString text = testsupport::pdfText(capture.printed.first());
        QVERIFY2(text.contains(QStringLiteral("李四")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("阿莫西林胶囊")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("30.00")), qPrintable(text));
    }
};

QTEST_MAIN(TestHuaJiaShouFeiCommands)
#include "tst_huajiashoufei_commands.moc"
