// The cashier's window as its user meets it: a counter bill priced from the catalogue and
// saved with its stock issue, the refusals of the amounts and of a shortage (nothing saved,
// the short line marked), and a bill taken whole from a doctor's order.
#include "app/UMainFrm.h"
#include "billing/UHuaJiaShouFeiFrm.h"
#include "billing/UTiaoMaSaoMiaoFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/XDisplay.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

class TestHuaJiaShouFeiWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dbQuery(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    void addItem(qint64 mlsn, const QString &name, const QString &lb, const char *price, qint64 stock)
    {
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, GG, DW, DJ_SJ, DJ_JJ, KCSL, MRYL, ISLOCKED) "
                  "VALUES (:M, :LB, :MC, :JSM, '10mg', '盒', :SJ, 1, 0, 1, FALSE)",
                  {{"M", mlsn}, {"LB", lb}, {"MC", name}, {"JSM", name}, {"SJ", QVariant::fromValue(Decimal::of(price))}});
        if (stock > 0) {
            dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, "
                      "SJ, YOUXIAORIQI) VALUES (:ID, 1, :M, :MC, '盒', :Q, :Q, 1, :SJ, '2030-01-01')",
                      {{"ID", mlsn * 10}, {"M", mlsn}, {"MC", name}, {"Q", stock},
                       {"SJ", QVariant::fromValue(Decimal::of(price))}});
            dbExecute("UPDATE G_3MMX SET KCSL = :Q WHERE MLSN = :M", {{"Q", stock}, {"M", mlsn}});
        }
    }
    // The counter in front, where the keyboard reaches it.
    static bool shownActive(QWidget *w)
    {
        QWidget *top = w->window();
        top->show();
        top->activateWindow();
        return QTest::qWaitForWindowActive(top);
    }
    THuaJiaShouFeiFrm *openWindow()
    {
        main->Action("Action_HuaJiaShouFei")->trigger();
        return qobject_cast<THuaJiaShouFeiFrm *>(main->OpenWindow("Action_HuaJiaShouFei"));
    }
    // "打单" > "自动化中药调剂传输"; the order number the transfer window was asked for, or 0.
    static qint64 sendToHerbalMachine(THuaJiaShouFeiFrm *w)
    {
        auto &open = dbLaunchers().ziDongHuaZhongYaoTiaoJi;
        const auto installed = open;
        qint64 asked = 0;
        open = [&asked](QWidget *, const TmyUserSecurityData *, qint64 order) { asked = order; };
        for (QAction *a : w->PopupMenu_DaYin->actions())
            if (a->text() == QStringLiteral("自动化中药调剂传输"))
                a->trigger();
        open = installed;
        return asked;
    }
    void addLine(THuaJiaShouFeiFrm *w, TMessageBoxRecorder &boxes, const QString &search, int quantity)
    {
        w->SouSuo(search);
        QVERIFY2(w->StringGrid_3MLJianSuo->model()->rowCount() >= 1, qPrintable(boxes.texts().join("|")));
        boxes.queueInput(TzqkFunPack::mrOk, TValue(quantity));
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        dbExecute("UPDATE G_AE01_A1 SET ISDOCTORROLE = TRUE WHERE USERSN = 1");
        dbExecute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (11, '张三', '女')");
        addItem(10, QStringLiteral("阿莫西林胶囊"), QStringLiteral("西药"), "1.333", 5);
        addItem(20, QStringLiteral("换药"), QStringLiteral("诊疗"), "10", 0);
    }
    void cleanup()
    {
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void counterBillIsSavedWithItsIssue()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("划价收费"));
        w->Edit_XM->setText(QStringLiteral("路人"));
        addLine(w, boxes, QStringLiteral("阿莫"), 3);
        addLine(w, boxes, QStringLiteral("换药"), 1);
        QCOMPARE(w->Draft().size(), 2);
        QCOMPARE(w->Edit_JinE_ZongJinE->text(), QStringLiteral("14.00")); // 3 x 1.333 = 3.999, then 10
        QCOMPARE(w->Edit_JinE_GeRenShiFu->text(), QStringLiteral("14.00"));
        // nothing goes to the herbal machine before the bill is stored
        QCOMPARE(sendToHerbalMachine(w), 0);
        QCOMPARE(boxes.lastText(), QStringLiteral("单据未存盘,不能传输数据到中药调剂系统!"));

        // a paid amount above the payable is refused at its field and nothing is saved
        w->Edit_JinE_GeRenShiFu->setText(QStringLiteral("20"));
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("个人实际支付额应大于0,小于个人应付额,没有足额支付则产生欠费!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), 0);

        // 10.00 paid: the rest is arrears
        w->Edit_JinE_GeRenShiFu->setText(QStringLiteral("10"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QVERIFY(boxes.texts().contains(QStringLiteral(
            "存盘后不允许修改,确认要存盘吗?\r\n收费项目共 2 项\r\n合计共  14.00 元\r\n\r\n其中个人应支付  14.00 元\r\n"
            "其中个人欠费   4.00 元\r\n\r\n本单药材是否出库: 同步出库")));
        const qint64 djh = w->CurrentBillNumber();
        QVERIFY(djh > 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), 2);
        QCOMPARE(scalar("SELECT BINGRENSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), -1);
        QCOMPARE(scalar("SELECT YISHENGSN FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = :H", {{"H", djh}}), 1);
        QCOMPARE(dbQuery("SELECT XJ_A2K2 - XJ_A2K3 AS Q FROM G_AE23_A1").tvalue(0, "Q").asDecimal(), Decimal::of("4.00"));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 2);
        QCOMPARE(scalar("SELECT SHOUFEIDANJUHAO FROM G_KC_C1"), djh);
        // a counter bill has no prescription for the machine
        QCOMPARE(sendToHerbalMachine(w), 0);
        QCOMPARE(boxes.lastText(), QStringLiteral("只有医嘱收费才能传输中药调剂系统,机动划价不支持传输!"));

        // the saved bill is frozen
        boxes.clear();
        w->SouSuo(QStringLiteral("换药"));
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个单据已存盘，不允许修改"));
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("这个单据已存盘了,不能重复存盘"));
        w->close(); // a saved bill closes without asking
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
    }

    // Stock that another desk moved while the counter stood open shows when the cashier comes
    // back to the search box.
    void listShowsTheStockOfNow()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        auto stockShown = [&] {
            QAbstractItemModel *m = w->StringGrid_3MLJianSuo->model();
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->headerData(c, Qt::Horizontal).toString() == QStringLiteral("库存量"))
                    return m->index(0, c).data().toString();
            return QStringLiteral("no stock column");
        };
        w->SouSuo(QStringLiteral("阿莫"));
        QCOMPARE(stockShown(), QStringLiteral("5"));
        dbExecute("UPDATE G_3MMX SET KCSL = 1 WHERE MLSN = 10"); // dispensed at the pharmacy
        QFocusEvent away(QEvent::FocusOut), back(QEvent::FocusIn);
        QApplication::sendEvent(w->Edit_3MLJianSuo, &away);
        QApplication::sendEvent(w->Edit_3MLJianSuo, &back);
        w->SouSuo(QStringLiteral("阿莫"));
        QCOMPARE(stockShown(), QStringLiteral("1"));
        // a price of three decimals shows whole in its column
        addItem(30, QStringLiteral("维生素C片"), QStringLiteral("西药"), "12.5", 9);
        QFocusEvent again(QEvent::FocusIn);
        QApplication::sendEvent(w->Edit_3MLJianSuo, &again);
        w->SouSuo(QStringLiteral("维生素"));
        QTableView *grid = w->StringGrid_3MLJianSuo;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("售价")) {
                const QString shown = grid->model()->index(0, c).data().toString();
                QCOMPARE(shown, QStringLiteral("12.500"));
                QVERIFY2(grid->columnWidth(c) >= grid->fontMetrics().horizontalAdvance(shown) + 8,
                         qPrintable(QString::number(grid->columnWidth(c))));
            }
    }

    // The catalogue list under the search box closes when an item is taken, when the box loses
    // focus, and when the bill is saved from the box, so it never lies over the lines.
    void catalogueListClosesWhenDone()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        QVERIFY(shownActive(w));
        QFrame *list = w->Popup_3ML;
        QVERIFY(list);
        w->Edit_XM->setText(QStringLiteral("路人"));

        // taken with Enter
        w->Edit_3MLJianSuo->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w->Edit_3MLJianSuo->hasFocus(), 10000);
        addLine(w, boxes, QStringLiteral("阿莫"), 1);
        QVERIFY(!list->isVisible());
        QCOMPARE(w->Draft().size(), 1);

        // taken with a double-click in the list
        w->SouSuo(QStringLiteral("换药"));
        QVERIFY(list->isVisible());
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        w->StringGrid_3MLJianSuo->selectRow(0);
        emit w->StringGrid_3MLJianSuo->doubleClicked(w->StringGrid_3MLJianSuo->model()->index(0, 2));
        QCOMPARE(w->Draft().size(), 2);
        QVERIFY(!list->isVisible());

        // the box loses focus to another field
        w->Edit_3MLJianSuo->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w->Edit_3MLJianSuo->hasFocus(), 10000);
        w->SouSuo(QStringLiteral("阿莫"));
        QVERIFY(list->isVisible());
        w->Edit_XM->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), 10000);

        // saved while the box still has focus (the save reached by its key): closed through the
        // confirmation and after "操作成功!"
        w->Edit_3MLJianSuo->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w->Edit_3MLJianSuo->hasFocus(), 10000);
        w->SouSuo(QStringLiteral("阿莫"));
        QVERIFY(list->isVisible());
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->Button_Save->click();
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QVERIFY(!list->isVisible());
        QVERIFY(w->CurrentBillNumber() > 0);
    }

    // The cashier works with the keyboard, on the X display: Enter takes the item, Enter answers
    // the quantity box, and the release of that second Enter, which lands in the search box
    // once the box has closed, leaves the list closed over the lines; a new Enter opens it.
    void enterThatAnswersTheQuantityLeavesTheListClosed()
    {
        if (!testsupport::onXDisplay())
            return;
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        QVERIFY(shownActive(w));
        w->Edit_XM->setText(QStringLiteral("路人"));
        w->Edit_3MLJianSuo->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(w->Edit_3MLJianSuo->hasFocus(), 10000);
        QInputMethodEvent typed; // as the input method commits it
        typed.setCommitString(QStringLiteral("阿莫"));
        QApplication::sendEvent(w->Edit_3MLJianSuo, &typed);
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QVERIFY(w->Popup_3ML->isVisible());
        boxes.queueInput(TzqkFunPack::mrOk, TValue(2));
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QCOMPARE(w->Draft().size(), 1);
        QVERIFY(!w->Popup_3ML->isVisible());
        // the quantity box took the press; its release comes to the search box
        QTest::keyRelease(w->Edit_3MLJianSuo, Qt::Key_Return);
        QApplication::processEvents();
        QVERIFY(!w->Popup_3ML->isVisible());
        QTest::keyClick(w->Edit_3MLJianSuo, Qt::Key_Return);
        QVERIFY(w->Popup_3ML->isVisible());
    }

    // "扫描" hands the lines to the scan list; on OK its list replaces them, each with a new id.
    void scanListReplacesTheLines()
    {
        TMessageBoxRecorder boxes;
        dbExecute("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (10, '6901', 2)");
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        QVERIFY(w);
        addLine(w, boxes, QStringLiteral("阿莫"), 1);
        QCOMPARE(w->Draft().size(), 1);
        const qint64 oldId = w->Draft().Lines().first().MINGXIJILUSN;
        bool sawDialog = false;
        testsupport::DialogAnswer<TTiaoMaSaoMiaoFrm> scanner([&sawDialog](TTiaoMaSaoMiaoFrm *dlg) {
            sawDialog = true;
            dlg->Edit_TiaoMaLuRu->setText(QStringLiteral("6901"));
            QTest::keyClick(dlg->Edit_TiaoMaLuRu, Qt::Key_Return);
            dlg->Button_QueRen->click();
        });
        QTest::mouseClick(w->Button_SaoMiao, Qt::LeftButton);
        QVERIFY(sawDialog);
        QCOMPARE(w->Draft().size(), 1);
        QCOMPARE(w->Draft().Lines().first().SL, 3); // one typed, two from the barcode
        QVERIFY(w->Draft().Lines().first().MINGXIJILUSN != oldId);
        QCOMPARE(w->Edit_JinE_ZongJinE->text(), QStringLiteral("4.00")); // 3 x 1.333
        boxes.queueConfirm(TzqkFunPack::mrYes); // leave the unsaved bill
        QVERIFY(w->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shortageSavesNothingAndMarksTheLine()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        addLine(w, boxes, QStringLiteral("换药"), 1);
        addLine(w, boxes, QStringLiteral("阿莫"), 7);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("存盘失败,返回的错误信息:\r\n有项目库存不足,无法出库,存盘失败"));
        QCOMPARE(w->CurrentBillNumber(), qint64(-1));
        QCOMPARE(w->Draft().Lines()[1].RE_CHUKUSHIBAIYUANYIN, QStringLiteral("库存少 2 < 盒 >"));
        QVERIFY(w->Draft().Lines()[0].RE_CHUKUSHIBAIYUANYIN.isEmpty());
        QCOMPARE(w->StringGrid_MingXiNeiRong->model()->index(1, 10).data().toString(), QStringLiteral("库存少 2 < 盒 >"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1"), 0);
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 5);
        // the cashier lowers the quantity and saves again
        w->StringGrid_MingXiNeiRong->selectRow(1);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(5));
        w->TiaoZhengShuLiang();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 0);
        // closing an unsaved bill asks first
        w->JiDongShouFeiClick();
        addLine(w, boxes, QStringLiteral("换药"), 1);
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QVERIFY(!w->close());
        QCOMPARE(boxes.lastText(), QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?"));
    }

    void orderIsChargedWhole()
    {
        dbExecute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, LINCHUANGZHENDUAN, ICDBIANMA, "
                  "SHOUFEIBIAOZHI, SHOUFEIDANJUHAO, SHIFOUDAIBAN, YIZHUSHIJIAN, R_GUID, R_LASTMODIFYTIME) VALUES (500, 11, 1, "
                  "' 感冒 ', 'J00', FALSE, -1, FALSE, CURRENT_TIMESTAMP, 'g', CURRENT_TIMESTAMP)");
        const char *line = "INSERT INTO G_YIZHU_A2 (MINGXIJILUSN, YIZHUJILUSN, MLSN, MC, GG, DW, FENLEI, YONGLIANG, PINDU, "
                           "TIANSHU, ZUNEIPAIXUHAO, SHIFOUZIBEI, DANJIA_K1, DANJIA_K2, R_GUID, R_LASTMODIFYTIME) VALUES (:ID, 500, "
                           ":M, 'x', '', '盒', :F, :YL, 1, :TS, :ID, FALSE, :P, :P, 'g', CURRENT_TIMESTAMP)";
        dbExecute(line, {{"ID", 1}, {"M", 10}, {"F", QStringLiteral("单药")}, {"YL", 1}, {"TS", 2},
                         {"P", QVariant::fromValue(Decimal::of("1.2"))}}); // the order's own price stays
        dbExecute(line, {{"ID", 2}, {"M", 20}, {"F", QStringLiteral("诊疗")}, {"YL", 1}, {"TS", 1},
                         {"P", QVariant::fromValue(Decimal::of("10"))}});
        dbLaunchers().yiZhu = [](QWidget *, const TmyUserSecurityData *, qint64, TzqkParam &ps, bool) {
            ps.val1 = TValue(qint64(500));
            ps.val2 = TValue(qint64(1));
            ps.val3 = TValue(qint64(11));
            return 1;
        };
        TMessageBoxRecorder boxes;
        QPointer<THuaJiaShouFeiFrm> w = openWindow();
        w->YiZhuShouFeiClick();
        QVERIFY(w->IsOrderMode());
        QCOMPARE(w->Draft().size(), 2);
        QCOMPARE(w->Edit_XM->text(), QStringLiteral("张三"));
        QCOMPARE(w->ComboBox_XB->currentText(), QStringLiteral("女"));
        QCOMPARE(w->Edit_MenZhenZhenDuan->text(), QStringLiteral("感冒"));
        QCOMPARE(w->Edit_JinE_ZongJinE->text(), QStringLiteral("12.40"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Save, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        const qint64 djh = w->CurrentBillNumber();
        QCOMPARE(scalar("SELECT SHOUFEIDANJUHAO FROM G_YIZHU_A1 WHERE YIZHUJILUSN = 500 AND SHOUFEIBIAOZHI"), djh);
        QCOMPARE(dbQuery("SELECT SHOUFEIFANGSHI, ICDBIANMA FROM G_AE23_A1").value(0, 0).toString(),
                 QStringLiteral("医嘱收费"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1 WHERE CHUKUDANLEIXING = '医嘱划价出库'"), 1);
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 3);
        // the stored order bill goes to the herbal machine with its order
        boxes.clear();
        QCOMPARE(sendToHerbalMachine(w), 500);
        QCOMPARE(boxes.count(), 0);
        // an order line is never removed
        w->JiDongShouFeiClick();
        QVERIFY(!w->IsOrderMode());
        QCOMPARE(w->Draft().size(), 0);
    }
};

QTEST_MAIN(TestHuaJiaShouFeiWindow)
#include "tst_huajiashoufei_window.moc"
