// The order window as a doctor meets it: opened from the patient card, three items added by
// search, saved, reopened, printed and previewed through the print-and-charge panel; the
// decoction card and the one-click charge from the same panel; a failed save keeps the window
// and the order; a charged order opens read-only.
#include "app/UMainFrm.h"
#include "clinic/UFrame_YiZhu.h"
#include "clinic/UFrame_YiZhuDaYinJiShouFei.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UJiWangZhenLiao.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "core/UGloMessage.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"

#include <QCheckBox>
#include <QSet>
#include <QHeaderView>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QSpinBox>
#include <QTableView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

// Drives the real main window, workbench, order window and print-and-charge panel with simulated
// clicks and keys, then checks the outcome in widgets, database rows and the text of captured
// PDFs. Around each test, init() opens a new application with patient 1 and catalogue items 11, 12
// and 13, and cleanup() takes it down again. Each test makes its own TMessageBoxRecorder before it
// touches a window; answers to prompts have to be queued there ahead of the click or key that asks
// for them. Windows come either from the workbench button or from TYiZhuShuXieFrm::Open, and the
// order number links window, panel and tables.
class TestYiZhuWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // Lives as long as the test object, not as long as one test, so init() clears it; the print
    // counts checked in a test start from zero only because of that.
    testsupport::PrintCapture capture;

    // Reads the first column of the first row as an integer. No row and NULL both give -999, so a
    // missing row can't be mistaken for a count of 0 and also fails a check such as "> 0".
    qint64 scalar(const QString &sql)
    {
        const fb::DataSet ds = dm->Query(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Takes the last order window found under the main window, or null when there is none. A
    // window that is waiting for its deferred delete is still a child and would still be found.
    TYiZhuShuXieFrm *orderWindow()
    {
        const auto all = main->findChildren<TYiZhuShuXieFrm *>();
        return all.isEmpty() ? nullptr : all.last();
    }
    // Searches, picks the first row with Enter and answers the quantity prompt.
    void addBySearch(TFrame_YiZhuShuXie *f, TMessageBoxRecorder &boxes, const QString &kind, const QString &text,
                     int quantity)
    {
        f->SetKind(kind);
        f->SearchCatalogue(text);
        // A QVERIFY that fails here returns from this helper only; the test is marked failed, but
        // the caller runs on with the line missing.
        QVERIFY(f->FilteredCount() > 0);
        // Queued before the key click because Enter runs the pick and its quantity prompt
        // synchronously; when addBySearch returns, the line is already in the model.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(quantity));
        QTest::keyClick(f->Edit_3MLJianSuo, Qt::Key_Return);
    }

    // For looking at a window: with CLINIC_SHOTS_DIR set and a real screen (xcb), the window
    // fills the screen and the whole screen is saved as <name>.png.
    static void shot(QWidget *w, const QString &name)
    {
        // Without the variable this does nothing, so ordinary runs keep the window sizes the tests
        // set.
        const QString dir = qEnvironmentVariable("CLINIC_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        // The widget may be a frame inside a window, so its top-level window is the one resized
        // and raised.
        QWidget *top = w->window();
        top->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        top->show();
        top->raise();
        // The grab below copies the screen rather than the widget, so the window has to be
        // exposed, and its pending paints processed, before the picture is taken.
        QVERIFY(QTest::qWaitForWindowExposed(top));
        QCoreApplication::processEvents();
        // The directory has to exist already, since saving does not create it; a failed save fails
        // the test.
        QVERIFY(QGuiApplication::primaryScreen()->grabWindow(0).save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    // Qt Test calls this once, before the first init().
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    // Runs before each test and before each data row. The rows go in before the main window is
    // built, and the preview flag is set a second time after it, because the sign-in in between
    // overwrites the first setting.
    void init()
    {
        openApp();
        // This record is global and outlives a test, so it is replaced whole to keep one test's
        // sign-in and settings out of the next.
        UserSecurityData() = TmyUserSecurityData();
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', '1980-05-01')");
        // Search text can meet these rows in two ways: "amx" finds the code AMXLJN with case
        // ignored, while "当" finds the name 当归. The prices 15.5, 0.6 and 30 feed the totals
        // checked later.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL, YPCFYF1) VALUES"
                    " (11, '西药', '阿莫西林胶囊', '0.25g*24', '盒', 15.5, FALSE, 'AMXLJN', 10, 1, '口服 每日三次')");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL) VALUES"
                    " (12, '草药', '当归', '片', 'g', 0.6, FALSE, 'DG', 1000, 10)");
        // Stock is 0 here, yet an order line with quantity 3 is accepted for it: a treatment is
        // not held back by stock.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL) VALUES"
                    " (13, '诊疗', '针灸治疗', '', '次', 30, FALSE, 'ZJZL', 0, 1)");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        // straight to the printer (the sign-in read the workstation's preview setting)
        UserSecurityData().XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
    }
    void cleanup()
    {
        // The order matters: the print module goes first, then the main window with its children,
        // then whatever was queued for deferred deletion. closeApp() comes last so that no window
        // is still being destroyed after the application's data has gone.
        fr.reset();
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // Follows one order through its whole life, so each step rests on the one before. The number
    // sn is read before the window closes and then finds the same order in the tables, the
    // reopened window and the panel; the print counts 1, 2 and 3 are cumulative.
    void writeSaveReopenPrint()
    {
        TMessageBoxRecorder boxes;
        auto *bench = new TMenZhenJiuZhenFrm(main.get(), UserSecurityData(), 1);
        QTest::mouseClick(bench->Button_XinKaiYiZhu, Qt::LeftButton);
        // A QPointer turns null when the window is destroyed, which is what the check after saving
        // relies on.
        QPointer<TYiZhuShuXieFrm> w = orderWindow();
        QVERIFY(w);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("开医嘱--张三(男,")));
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        addBySearch(f, boxes, "单药", "amx", 2);
        addBySearch(f, boxes, "草药", "当", 10);
        addBySearch(f, boxes, "诊疗", "zj", 3);
        QCOMPARE(f->Model().Lines().size(), 3);
        // the same tablet again as single drug is refused with the existing line lit, before
        // any quantity is asked
        f->SetKind("单药");
        f->SearchCatalogue("amx");
        QTest::keyClick(f->Edit_3MLJianSuo, Qt::Key_Return);
        // The three prompts belong to the three items added above; a fourth entry would mean the
        // quantity was asked before the duplicate was noticed.
        QCOMPARE(boxes.inputs.size(), 3);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("医嘱中已经有< 阿莫西林胶囊 >项目,不能重复。你可以修改它或者删除上次录入后再重新录入"));
        QCOMPARE(f->Model().Lines().size(), 3);
        // 2 x 15.50 + 10 x 0.60 + 3 x 30.00 = 31 + 6 + 90 = 127.00.
        QVERIFY(f->Label_JieGuo->text().endsWith(QStringLiteral("合计3项,共127.00元(不计自备)")));
        f->Edit_LinChuangZhenDuan->setText(QStringLiteral("感冒"));
        // The order already has its number before it is stored. It has to be read now, because f
        // is destroyed together with the window.
        const qint64 sn = f->YiZhuJiLuSN();
        QTest::mouseClick(w->Button_SaveAndExit, Qt::LeftButton);
        // The window goes away by a deferred delete, and no event loop runs here to carry it out,
        // so it is delivered by hand. From this point f dangles and must not be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        // One A2 row for each order line, and a single A1 row carrying the diagnosis and the
        // patient.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = %1").arg(sn)), 3);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = %1 AND LINCHUANGZHENDUAN = '感冒'"
                                       " AND BINGRENSN = 1").arg(sn)),
                 1);

        // reopen: the lines are back, then print through the prescription
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        // The final false opens the order for writing; true, used further down, opens it for
        // viewing only.
        QPointer<TYiZhuShuXieFrm> again = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, sn, false);
        QCOMPARE(again->Frame_YiZhuShuXie1->Model().Lines().size(), 3);
        QCOMPARE(again->Frame_YiZhuShuXie1->Edit_LinChuangZhenDuan->text(), QStringLiteral("感冒"));
        QTest::mouseClick(again->Button_DaYinJiShouFei, Qt::LeftButton);
        QVERIFY(again->Frame_YiZhuShuXie1->IsBrowseMode());
        // isHidden() looks at the button's own hide state, whereas isVisible() on the panel also
        // needs each parent up to the window to be shown.
        QVERIFY(again->Button_SaveAndExit->isHidden());
        TFrame_YiZhuDaYinJiShouFei *panel = again->Frame_YiZhuDaYinJiShouFei1;
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->YiZhuJiLuSN(), sn);
        QCOMPARE(panel->Label_LinChuangZhenDuan->text(), QStringLiteral("感冒"));
        shot(again, QStringLiteral("order_window_panel"));
        // drugs, herbs and a treatment: what to print is chosen; "打印处方单" prints, "预览处方"
        // previews, whatever the workstation's preview setting
        QMenu *menu = panel->PopupMenu_ChuFangDaYinXiangMuXuanZe;
        // Both buttons share this menu, and the button clicked decides between printing and
        // previewing. The menu is hidden before the action is triggered so that an open popup
        // doesn't take the next click. An item text that matches no action triggers nothing, which
        // then shows up as a wrong print count.
        auto printChosen = [&](QPushButton *button, const QString &item) {
            QTest::mouseClick(button, Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), 30000);
            menu->hide();
            // The text has to match exactly, including the two spaces in "只打印  草药".
            for (QAction *a : menu->actions())
                if (a->text() == item)
                    a->trigger();
        };
        printChosen(panel->Button_DaYinChuFang, QStringLiteral("只打印  草药"));
        QCOMPARE(capture.printed.size(), 1);
        // Cast to int so that a mismatch prints both values.
        QCOMPARE(int(capture.outputs.last()), int(TfrxReport::Output::Print));
        const QString herbs = testsupport::pdfText(capture.printed.last());
        QVERIFY2(herbs.contains(QStringLiteral("当归")) && !herbs.contains(QStringLiteral("阿莫西林")), qPrintable(herbs));
        printChosen(panel->Button_YuLanChuFang, QStringLiteral("打印所有药品和诊疗(不含检查检验)"));
        QCOMPARE(capture.printed.size(), 2);
        // A preview is captured just like a print; only the recorded output kind tells them apart.
        QCOMPARE(int(capture.outputs.last()), int(TfrxReport::Output::Preview));
        const QString all = testsupport::pdfText(capture.printed.last());
        QVERIFY2(all.contains(QStringLiteral("当归")) && all.contains(QStringLiteral("阿莫西林")), qPrintable(all));
        // the decoction card of the same order
        boxes.queueInput(TzqkFunPack::mrOk, TValue(4));
        // The prompt for the number of bags appears during this click and takes the 4 queued
        // above, which then has to appear on the card as 4袋.
        QTest::mouseClick(panel->Button_JianYaoKa, Qt::LeftButton);
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("输入煎药卡的总药液袋数"));
        QCOMPARE(capture.printed.size(), 3);
        // The value is put straight in front of the file name, so a directory needs its trailing
        // slash, unlike CLINIC_SHOTS_DIR, where the slash is added.
        const QString keep = qEnvironmentVariable("CLINIC_KEEP_PDF");
        const QString card = testsupport::pdfText(capture.printed.last(),
                                                  keep.isEmpty() ? QString() : keep + QStringLiteral("jianyaoka_window.pdf"));
        QVERIFY2(card.contains(QStringLiteral("煎药袋数:4袋")), qPrintable(card));
        QVERIFY2(card.contains(QStringLiteral("张三")), qPrintable(card));
        // a second click hides the panel, a third shows it again
        QTest::mouseClick(again->Button_DaYinJiShouFei, Qt::LeftButton);
        QVERIFY(panel->isHidden());
        QTest::mouseClick(again->Button_DaYinJiShouFei, Qt::LeftButton);
        QVERIFY(panel->isVisible());
        again->close();
    }

    // "打印及收费" on a new order stores it first and the workbench's order list shows it; in a
    // window opened for viewing it stores nothing.
    void printAndChargeStoresANewOrderFirst()
    {
        TMessageBoxRecorder boxes;
        int refreshes = 0;
        // Counts the refresh messages that reach any listener of the default manager, so the test
        // can tell one announcement from none or two.
        const int listener =
            TMessageManager::DefaultManager().SubscribeToMessage<TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message>(
                [&refreshes](QObject *, const TUserWM_MenZhenJiuZhen_ShuaXinYiZhu_Message &) { ++refreshes; });
        // The listener holds a reference to the local counter. A failed check returns early, and
        // without this guard the manager would go on calling into a dead stack frame in later
        // tests.
        const auto unsubscribe = qScopeGuard([listener] { TMessageManager::DefaultManager().Unsubscribe(listener); });
        auto *bench = new TMenZhenJiuZhenFrm(main.get(), UserSecurityData(), 1);
        auto *orders = bench->findChild<TFrame_YiZhu *>();
        QVERIFY(orders);
        QCOMPARE(orders->RowCount(), 0);
        QTest::mouseClick(bench->Button_XinKaiYiZhu, Qt::LeftButton);
        QPointer<TYiZhuShuXieFrm> w = orderWindow();
        QVERIFY(w);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        addBySearch(f, boxes, "单药", "amx", 2);
        const qint64 sn = f->YiZhuJiLuSN();
        // The number exists but nothing is stored yet; this is the baseline that shows the next
        // click is what writes the order.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A1 WHERE YIZHUJILUSN = %1").arg(sn)), 0);
        QTest::mouseClick(w->Button_DaYinJiShouFei, Qt::LeftButton);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_YIZHU_A2 WHERE YIZHUJILUSN = %1").arg(sn)), 1);
        QVERIFY(f->IsBrowseMode());
        // Once stored and handed to the panel, the order can no longer be edited or saved from
        // this window.
        QVERIFY(w->Button_SaveAndExit->isHidden() && w->Button_PushBacklog->isHidden());
        QCOMPARE(w->Frame_YiZhuDaYinJiShouFei1->YiZhuJiLuSN(), sn);
        QCOMPARE(refreshes, 1);
        QCOMPARE(orders->RowCount(), 1);
        // The list not only gains the order but also makes it the current one.
        QCOMPARE(orders->CurrentOrder(), sn);
        w->close();

        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        // Opened for viewing, the same click still shows the panel for this order; the refresh
        // count staying at 1 shows that it did not go through storing.
        QPointer<TYiZhuShuXieFrm> view = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, sn, true);
        QTest::mouseClick(view->Button_DaYinJiShouFei, Qt::LeftButton);
        QVERIFY(view->Frame_YiZhuDaYinJiShouFei1->isVisible());
        QCOMPARE(view->Frame_YiZhuDaYinJiShouFei1->YiZhuJiLuSN(), sn);
        QCOMPARE(refreshes, 1); // nothing stored, nobody told
        // The quantity prompt answered earlier is recorded among the inputs and does not add to
        // this count, so 0 means no message was shown.
        QCOMPARE(boxes.count(), 0);
        view->close();
        bench->close();
    }

    // A minus typed in a dose box is refused at the box, not dropped so that "-5" reads 5.
    void negativeDoseIsRefused()
    {
        TMessageBoxRecorder boxes;
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        // An order number of -1 starts a new order instead of loading one.
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, -1, false);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        addBySearch(f, boxes, "单药", "amx", 2);
        const qint64 id = f->Model().Lines().first().MINGXIJILUSN;
        // Each order line has a row widget named MingXi_ plus the line's own number, which is how
        // a test gets from the model to the widget.
        QWidget *row = f->findChild<QWidget *>(QStringLiteral("MingXi_%1").arg(id));
        QVERIFY(row);
        // Relies on the dose box being the spin box that findChild meets first in the row; placing
        // another one ahead of it would change what is tested.
        auto *dose = row->findChild<QSpinBox *>();
        QVERIFY(dose);
        dose->setFocus();
        // With the whole text selected, an accepted key would replace the 2, so this is the case
        // where the old dose is most easily lost.
        dose->selectAll();
        QTest::keyClick(dose, Qt::Key_Minus);
        QCOMPARE(boxes.lastBalloon(), TFrame_YiZhuShuXie::kYongLiangBuNengWeiFu);
        QCOMPARE(dose->value(), 2); // what was there stays
        // Widget and model are both checked, because a refused key must not reach the order behind
        // the box either.
        QCOMPARE(f->Model().Lines().first().YONGLIANG, 2);
        w->close();
    }

    // Both ways of storing a new order, save-and-exit and print-and-charge, have to stop when
    // storing fails and leave the line on screen and editable. The failure is produced through
    // real data, with the order's own number placed in the archive table.
    void failedSaveKeepsTheWindowAndTheOrder()
    {
        TMessageBoxRecorder boxes;
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, -1, false);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        addBySearch(f, boxes, "单药", "amx", 2);
        // the order's number was archived meanwhile: the save is refused
        dm->Execute(QStringLiteral("INSERT INTO G_YIZHU_A1T2 (YIZHUJILUSN, BINGRENSN, R_GUID, R_LASTMODIFYTIME)"
                                   " VALUES (%1, 1, 'x', CURRENT_TIMESTAMP)")
                        .arg(f->YiZhuJiLuSN()));
        QTest::mouseClick(w->Button_SaveAndExit, Qt::LeftButton);
        // Delivered here too, so that a window which had wrongly scheduled its own deletion would
        // really be gone and the check on w would catch it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("操作失败!")));
        QCOMPARE(f->Model().Lines().size(), 1);
        // print-and-charge never goes on with an order that was not stored
        QTest::mouseClick(w->Button_DaYinJiShouFei, Qt::LeftButton);
        // Still editable and with the panel hidden: a failed store must leave the window as it was
        // before the click.
        QVERIFY(!f->IsBrowseMode());
        QVERIFY(w->Frame_YiZhuDaYinJiShouFei1->isHidden());
        w->close();
    }

    // The order is charged where it was written: the one-click charge of the panel writes the
    // bill and marks the order charged.
    void chargeFromTheOrderWindow()
    {
        TMessageBoxRecorder boxes;
        // Order 78 is stored but not charged: the flag is FALSE and the bill number is -1. Its
        // only line is 2 x 15.50, so 31.00 is due.
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, LINCHUANGZHENDUAN,"
                    " SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (78, 1, 1, CURRENT_TIMESTAMP, '咳嗽', FALSE, -1, FALSE, 'g', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                    " FENZUDADANHAO, ZUNEIPAIXUHAO, SHIFOUZIBEI, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (78, 780, 11, '阿莫西林胶囊', '0.25g*24', '盒', '单药', 2, 1, 1, 5, 1, FALSE, 15.5, 15.5, 'g',"
                    " CURRENT_TIMESTAMP)");
        // Runs only when pictures are wanted. The workbench is closed again before the charge,
        // which uses a window of its own.
        if (!qEnvironmentVariableIsEmpty("CLINIC_SHOTS_DIR")) { // the same panel on the workbench
            auto *bench = new TMenZhenJiuZhenFrm(main.get(), UserSecurityData(), 1);
            auto *orders = bench->findChild<TFrame_YiZhu *>();
            QVERIFY(orders);
            orders->DaYinJiShouFei(true);
            shot(bench, QStringLiteral("workbench_panel"));
            bench->close();
        }
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, 78, false);
        QTest::mouseClick(w->Button_DaYinJiShouFei, Qt::LeftButton);
        TFrame_YiZhuDaYinJiShouFei *panel = w->Frame_YiZhuDaYinJiShouFei1;
        QVERIFY(panel->isVisible());
        auto *charge = panel->findChild<QPushButton *>(QStringLiteral("Button_ShouFeiBuChuKu"));
        QVERIFY(charge && charge->isEnabled());
        // The answers are used in the order the charge asks: entry 0 of the payment methods, then
        // the amount 20, then the confirmation.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(0)); // 现金
        boxes.queueInput(TzqkFunPack::mrOk, TValue(Decimal::of("20")));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(charge, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The query also demands the charged flag, so an order that got a bill number without
        // being marked gives no row, hence -999, and fails the next check.
        const qint64 bill = scalar("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 78 AND SHOUFEIBIAOZHI");
        QVERIFY(bill > 0);
        const fb::DataSet head = dm->Query(QStringLiteral("SELECT SHOUFEIFANGSHI, YAOPINCAILIAOCHUKU, FUKUAN_A2, XJ_A2K2,"
                                                          " XJ_A2K3, BINGRENSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = %1")
                                               .arg(bill));
        QCOMPARE(head.rowCount(), 1);
        // Trimmed so that blanks stored after the text don't matter.
        QCOMPARE(head.value(0, 0).toString().trimmed(), QStringLiteral("医嘱收费"));
        QCOMPARE(head.value(0, 1).toString().trimmed(), QStringLiteral("仅收费不出库"));
        QCOMPARE(head.value(0, 2).toString().trimmed(), QStringLiteral("现金"));
        // 2 x 15.50 = 31.00 is the bill's amount, while the 20.00 typed at the prompt is kept in a
        // column of its own. Both are compared as Decimal, which avoids binary rounding.
        QCOMPARE(head.tvalue(0, "XJ_A2K2").asDecimal(), Decimal::of("31.00"));
        QCOMPARE(head.tvalue(0, "XJ_A2K3").asDecimal(), Decimal::of("20.00"));
        QCOMPARE(head.value(0, 5).toLongLong(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = %1").arg(bill)), 1);
        // charged once: a second click is refused
        QTest::mouseClick(charge, Qt::LeftButton);
        // Nothing was queued for this second click, since the refusal is expected in place of the
        // payment prompts.
        QCOMPARE(boxes.lastText(), QStringLiteral("这个医嘱已收费,或正推送待办,现在不能收费"));
        w->close();
    }

    // The window is asked to open for writing, yet the charged flag on the stored order turns it
    // to browse mode. The line must still be loaded, so read-only does not mean empty.
    void chargedOrderOpensReadOnly()
    {
        TMessageBoxRecorder boxes;
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, SHOUFEIBIAOZHI, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (77, 1, 1, TRUE, 'g', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                    " FENZUDADANHAO, ZUNEIPAIXUHAO, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (77, 700, 11, '阿莫西林胶囊', '单药', 1, 1, 1, 5, 1, 15.5, 15.5, 'g', CURRENT_TIMESTAMP)");
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, 77, false);
        QVERIFY(w->Frame_YiZhuShuXie1->IsBrowseMode());
        QCOMPARE(w->Frame_YiZhuShuXie1->Model().Lines().size(), 1);
        QVERIFY(w->Button_SaveAndExit->isHidden());
        QVERIFY(!w->Frame_YiZhuShuXie1->Layout_Title->isEnabled());
        w->close();
    }

    // A workbench with patient number -1 has no patient. The click handler is called directly, so
    // the outcome doesn't depend on the state of the button; it has to show the message and create
    // no order window.
    void newOrderNeedsAPatientAndTheRight()
    {
        TMessageBoxRecorder boxes;
        auto *bench = new TMenZhenJiuZhenFrm(main.get(), UserSecurityData(), -1);
        bench->XinKaiYiZhuClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("请先选择或登记一个病人"));
        QVERIFY(!orderWindow());
        bench->close();
    }

    // The search narrows by the checked sub-category boxes and keeps a header's order while
    // the doctor goes on typing.
    void subCategoryBoxesAndHeaderSort()
    {
        TMessageBoxRecorder boxes;
        // These rows go in before the order window opens, because its sub-category boxes and
        // results are checked right after opening. Item 11 ends up in category 5 and item 14 in
        // category 6.
        dm->Execute("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (5, '抗生素')");
        dm->Execute("INSERT INTO G_3MLB (LBSN, LBMC) VALUES (6, '解热镇痛')");
        dm->Execute("UPDATE G_3MMX SET LBSN = 5 WHERE MLSN = 11");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL, LBSN) VALUES"
                    " (14, '西药', '布洛芬片', '0.1g*20', '盒', 8, FALSE, 'BLFP', 5, 1, 6)");
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, -1, false);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        const QList<QCheckBox *> lb = f->XiaoLeiBieBoxes();
        QCOMPARE(lb.size(), 2);
        QCOMPARE(lb.at(0)->text(), QStringLiteral("抗生素"));
        f->SetKind("单药");
        // An empty search lists everything of the chosen kind: the two 西药 items, without the herb
        // and the treatment.
        f->SearchCatalogue("");
        QCOMPARE(f->FilteredCount(), 2);
        // Turns the displayed rows into catalogue numbers in display order. ResultItem gives an
        // index into the snapshot, not the catalogue number itself.
        auto shown = [f] {
            QList<qint64> sn;
            for (int r = 0; r < f->FilteredCount(); ++r)
                sn << f->Snapshot().at(f->ResultItem(r)).MLSN;
            return sn;
        };
        // The second box is 解热镇痛, so only item 14 remains; ticking it also opens the result list
        // without any typing.
        lb.at(1)->setChecked(true);
        QVERIFY(f->IsCataloguePopupShown());
        QCOMPARE(shown(), QList<qint64>({14}));
        // Several ticked boxes add up: category 5 or 6 brings both items back.
        lb.at(0)->setChecked(true);
        QCOMPARE(f->FilteredCount(), 2);
        // Clears both ticks; with no box ticked the search is not narrowed at all.
        f->CornerButton_QuXiaoXiaoLeiShaiXuanClick();
        QVERIFY(!lb.at(0)->isChecked() && !lb.at(1)->isChecked());
        QCOMPARE(shown(), QList<qint64>({14, 11})); // name order: 布 before 阿 in code points
        // 售价: up on the first click, down on the second, and it stays so while typing
        QHeaderView *h = f->StringGrid_3MLJianSuo->horizontalHeader();
        // The prices are 8 for item 14 and 15.5 for item 11, so ascending order looks the same as
        // the name order above. Only the second click, giving 11 before 14, shows that the price
        // really decides.
        emit h->sectionClicked(7);
        QCOMPARE(shown(), QList<qint64>({14, 11}));
        emit h->sectionClicked(7);
        QCOMPARE(shown(), QList<qint64>({11, 14}));
        // L occurs in both codes, AMXLJN and BLFP, so the search keeps both rows and the check is
        // about their order alone.
        QTest::keyClicks(f->Edit_3MLJianSuo, QStringLiteral("L"));
        QCOMPARE(shown(), QList<qint64>({11, 14}));
        // Enter takes the row shown first
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        QTest::keyClick(f->Edit_3MLJianSuo, Qt::Key_Return);
        QCOMPARE(f->Model().Lines().size(), 1);
        // Item 11 leads only under the descending price sort; by name it would have been 14, so
        // Enter follows the rows as displayed.
        QCOMPARE(f->Model().Lines().first().MLSN, qint64(11));
        w->close();
    }

    // An item of user 999 is offered because it is marked as shared. Double-clicking it adds its
    // line with no quantity answer queued, and calling the menu handler a second time hides the
    // callout.
    void commonItemsCallout()
    {
        TMessageBoxRecorder boxes;
        dm->Execute("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYAO, YIZHUFENLEI,"
                    " MINGCHENG, DALEI, YONGFA, R_GUID, R_LASTMODIFYTIME) VALUES (900, 999, TRUE, FALSE, '单药',"
                    " '阿莫西林胶囊', '抗感染', '口服', 'g', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW, YONGLIANG,"
                    " ZUNEIPAIXUHAO, R_GUID, R_LASTMODIFYTIME) VALUES (900, 901, 11, '阿莫西林胶囊', '0.25g*24',"
                    " '盒', 2, 1, 'g', CURRENT_TIMESTAMP)");
        // another doctor's private item is not offered
        dm->Execute("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYAO, MINGCHENG,"
                    " R_GUID, R_LASTMODIFYTIME) VALUES (902, 999, FALSE, FALSE, '私有', 'g', CURRENT_TIMESTAMP)");
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, -1, false);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        f->MenuItem_ChangYongYiZhuClick();
        QVERIFY(f->CalloutRectangle_ChangYongYiZhu->isVisible());
        QAbstractItemModel *m = f->StringGrid_ChangYongYiZhu->model();
        QCOMPARE(m->rowCount(), 1);
        const int col = m->columnCount() - 1; // NEIRONG
        // The text is put together from the stored item: name, quantity 2 with its unit, then the
        // usage in brackets.
        QCOMPARE(m->data(m->index(0, col)).toString(), QStringLiteral("阿莫西林胶囊[2盒]-- (口服)"));
        emit f->StringGrid_ChangYongYiZhu->doubleClicked(m->index(0, col));
        QCOMPARE(f->Model().Lines().size(), 1);
        QCOMPARE(f->Model().Lines().first().MLSN, qint64(11));
        f->MenuItem_ChangYongYiZhuClick();
        QVERIFY(f->CalloutRectangle_ChangYongYiZhu->isHidden());
        w->close();
    }

    // The recipe's callout does not lie over the dose boxes of the herbs it has just added, with
    // lines already in the order and without, at the size of a small screen.
    void recipeCalloutLeavesTheNewDosesFree_data()
    {
        // Four herbs are few enough that the callout must be shown; sixteen make a long list, and
        // the last case puts two other lines ahead of ten herbs.
        QTest::addColumn<int>("herbs");
        QTest::addColumn<bool>("linesBefore");
        QTest::newRow("short recipe") << 4 << false;
        QTest::newRow("long recipe") << 16 << false;
        QTest::newRow("after other lines") << 10 << true;
    }
    // Applies a stored recipe, picks out the lines it added by comparing line numbers before and
    // after, and checks that no visible part of their dose boxes lies under the callout. All
    // rectangles are compared in the coordinates of the order frame f.
    void recipeCalloutLeavesTheNewDosesFree()
    {
        QFETCH(int, herbs);
        QFETCH(bool, linesBefore);
        TMessageBoxRecorder boxes;
        dm->Execute("INSERT INTO G_GERENDINGZHI_A2_B1 (LIUSHUISN, USERSN, GONGXIANG, SHIFOUZHONGYAO, YIZHUFENLEI,"
                    " MINGCHENG, DALEI, YONGFA, SHIYONGZHENDUAN, ZHUYISHIXIANG, R_GUID, R_LASTMODIFYTIME) VALUES"
                    " (950, 1, TRUE, TRUE, '草药', '四物汤', '补益', '水煎服 日一剂', '血虚', '孕妇慎用', 'g',"
                    " CURRENT_TIMESTAMP)");
        for (int i = 0; i < herbs; ++i) {
            // Numbers from 100 up keep clear of items 11 to 13 from init(). With four herbs they
            // run from 100 to 103, named 草药1 to 草药4, and the order within the recipe counts from
            // 1.
            const qint64 mlsn = 100 + i;
            const QString name = QStringLiteral("草药%1").arg(i + 1);
            dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, ISLOCKED, JSM, KCSL, MRYL) VALUES"
                        " (:M, '草药', :MC, '片', 'g', 0.5, FALSE, 'CY', 1000, 10)",
                        {{"M", mlsn}, {"MC", name}});
            dm->Execute("INSERT INTO G_GERENDINGZHI_A2_B2 (LIUSHUISN, MINGXIJILUSN, MLSN, MC, GG, DW, YONGLIANG,"
                        " ZUNEIPAIXUHAO, R_GUID, R_LASTMODIFYTIME) VALUES (950, :ID, :M, :MC, '片', 'g', 10, :N, 'g',"
                        " CURRENT_TIMESTAMP)",
                        {{"ID", 9500 + i}, {"M", mlsn}, {"MC", name}, {"N", i + 1}});
        }
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, -1, false);
        QVERIFY(w);
        TFrame_YiZhuShuXie *f = w->Frame_YiZhuShuXie1;
        QWidget *top = w->window();
        top->resize(1366, 768);
        top->show();
        // Positions mean something only once the window is shown and laid out at this size, so the
        // wait comes before any measuring.
        QVERIFY(QTest::qWaitForWindowExposed(top));
        if (linesBefore) {
            addBySearch(f, boxes, QStringLiteral("西药"), QStringLiteral("AMXL"), 1);
            addBySearch(f, boxes, QStringLiteral("草药"), QStringLiteral("DG"), 10);
        }
        QSet<qint64> before;
        for (const TYiZhuHang &l : f->Model().Lines())
            before << l.MINGXIJILUSN;

        // The lines are added first and the callout is asked for afterwards, since its place
        // depends on where the new rows are.
        f->ApplyYanFangOrChangYongYiZhu(950);
        f->ShowYanFangInfo(950);
        // Every herb must arrive as a line of its own: with 2 lines before and 10 herbs, 12 are
        // expected.
        QCOMPARE(f->Model().Lines().size(), before.size() + herbs);
        QCOMPARE(f->Edit_YanFangXinXi_MIngCheng->text(), QStringLiteral("四物汤"));

        QFrame *callout = f->CalloutRectangle_YanFangXinXi;
        // A hidden callout counts as an empty rectangle, which intersects nothing. Not showing it
        // is therefore an accepted answer when room is short, except in the short recipe case
        // checked at the end.
        const QRect calloutAt = callout->isVisible() ? callout->geometry() : QRect();
        const QRect view(f->VertScrollBox1->viewport()->mapTo(f, QPoint(0, 0)), f->VertScrollBox1->viewport()->size());
        int seen = 0;
        for (const TYiZhuHang &l : f->Model().Lines()) {
            if (before.contains(l.MINGXIJILUSN))
                continue;
            auto *row = f->findChild<QWidget *>(QStringLiteral("MingXi_%1").arg(l.MINGXIJILUSN));
            QVERIFY2(row, qPrintable(l.MC));
            auto *dose = row->findChild<QSpinBox *>();
            QVERIFY(dose);
            // Clipped to the scroll area's viewport, so a half-visible box is tested by its
            // visible part and one scrolled away comes out empty.
            const QRect doseAt = QRect(dose->mapTo(f, QPoint(0, 0)), dose->size()) & view;
            if (doseAt.isEmpty())
                continue; // scrolled out of sight
            ++seen;
            QVERIFY2(!calloutAt.intersects(doseAt),
                     qPrintable(QStringLiteral("%1: callout %2,%3 %4x%5 over dose %6,%7")
                                    .arg(l.MC)
                                    .arg(calloutAt.x())
                                    .arg(calloutAt.y())
                                    .arg(calloutAt.width())
                                    .arg(calloutAt.height())
                                    .arg(doseAt.x())
                                    .arg(doseAt.y())));
        }
        // Without this the loop could pass by skipping every line as out of sight.
        QVERIFY(seen > 0);
        // a short recipe leaves room: the callout is shown, inside the frame
        if (herbs <= 4) {
            QVERIFY(callout->isVisible());
            QVERIFY(f->rect().contains(callout->geometry()));
        }
        // Comes after the measuring because it resizes the window. The tag "short recipe" gives
        // yizhu_yanfang_short_recipe.
        shot(f, QStringLiteral("yizhu_yanfang_%1").arg(QString::fromLatin1(QTest::currentDataTag())).replace(QLatin1Char(' '), QLatin1Char('_')));
        w->close();
    }

    // Gives patient 1 one earlier visit log and one earlier order with a single line, then opens
    // the history panel from a new, empty order.
    void pastOrdersAndLogs()
    {
        TMessageBoxRecorder boxes;
        dm->Execute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, ZHUSHU, MENZHENZHENDUAN,"
                    " SHIFOUZHONGYI, R_GUID, R_LASTMODIFYTIME) VALUES (50, 1, '2026-03-01 09:00', 1, '咳嗽三天',"
                    " '上呼吸道感染', FALSE, 'g', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, YIZHUSHIJIAN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (60, 1, 1, '2026-03-01 09:10', 'g', CURRENT_TIMESTAMP)");
        dm->Execute("INSERT INTO G_YIZHU_A2 (YIZHUJILUSN, MINGXIJILUSN, MLSN, MC, FENLEI, YONGLIANG, PINDU, TIANSHU,"
                    " FENZUDADANHAO, ZUNEIPAIXUHAO, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (60, 600, 11, '阿莫西林胶囊', '单药', 1, 1, 1, 5, 1, 15.5, 15.5, 'g', CURRENT_TIMESTAMP)");
        TPatientData pd = dm->RenYuan_DuQuDangAn(1, UserSecurityData());
        QPointer<TYiZhuShuXieFrm> w = TYiZhuShuXieFrm::Open(main.get(), UserSecurityData(), pd, -1, false);
        QTest::mouseClick(w->Button_JiWangZhenLiao, Qt::LeftButton);
        TJiWangZhenLiaoPanel *p = w->Panel_JiWang;
        QVERIFY(p->isVisible());
        QCOMPARE(p->Tabs_JiWang->tabText(1), QStringLiteral("查既往门诊日志"));
        QCOMPARE(p->Grid_PastOrders->model()->rowCount(), 1);
        // No row was clicked, so the panel has to select the past order by itself for its line to
        // be listed; the log text below is filled in the same way.
        QCOMPARE(p->Grid_PastOrderLines->model()->rowCount(), 1);
        QCOMPARE(p->Grid_PastLogs->model()->rowCount(), 1);
        QVERIFY(p->Memo_PastLog->toPlainText().contains(QStringLiteral("咳嗽三天")));
        QVERIFY(p->Memo_PastLog->toPlainText().contains(QStringLiteral("上呼吸道感染")));
        w->close();
    }

private:
    // Created last in init() and released first in cleanup(), so it doesn't outlive the main
    // window.
    std::unique_ptr<TFRDataModule> fr;
};

// Supplies main() with an application object; the .moc include after it is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestYiZhuWindow)
#include "tst_yizhu_window.moc"
