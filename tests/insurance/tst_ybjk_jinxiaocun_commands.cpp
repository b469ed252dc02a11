// The inventory upload window's commands pressed against the stand-in platform: the window under
// the right to upload inventory, the initial stock reported and withdrawn, receipts reported
// thirty at a time, other receipts and the latest count withdrawn from their tabs; what reached
// the platform and the local records checked after each.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "insurance/UYiBaoJinXiaoCunShuJuShangChuanFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using L = TYiBaoJinXiaoCun::LieBiao;

class TestYbjkJinXiaoCunCommands : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    qint64 count(const QString &sql)
    {
        // An empty result gives -1, so a missing row cannot pass for a count of 0. Just the first
        // cell is read, which also lets a test fetch a plain column such as MLSN through it.
        const fb::DataSet ds = dbQuery(sql);
        return ds.rowCount() ? ds.value(0, 0).toLongLong() : -1;
    }
    TYiBaoJinXiaoCunShuJuShangChuanFrm *open()
    {
        // The same action name is used twice: first to trigger the action, then to look up the
        // window it opened. The cast gives null for a missing window or one of another class, so
        // callers verify the result before using it.
        main->Action("Action_YiBaoJinXiaoCunShuJuShangChang")->trigger();
        return qobject_cast<TYiBaoJinXiaoCunShuJuShangChuanFrm *>(main->OpenWindow("Action_YiBaoJinXiaoCunShuJuShangChang"));
    }
    static void click(QWidget *w, const char *name)
    {
        // A missing button fails the test, but QVERIFY2 returns from this helper and not from the
        // calling test, whose next lines may still run and add failures of their own.
        auto *b = w->findChild<QPushButton *>(QString::fromLatin1(name));
        QVERIFY2(b, name);
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static void setUploadRight(bool granted)
    {
        TmyUserSecurityData &usd = UserSecurityData();
        // This flag is set whether the right is granted or not, so the two cases differ in
        // SHIFOUSHOUQUAN alone.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        // r is a local copy. Changing it has no effect on the list until it is inserted again
        // under the same key.
        auto r = usd.RightsList.value(Right::InsuranceInventoryUpload);
        r.QUANXIANSN = Right::InsuranceInventoryUpload;
        r.SHIFOUSHOUQUAN = granted;
        usd.RightsList.insert(Right::InsuranceInventoryUpload, r);
    }
    void item(int mlsn, const QString &mc, bool stockReported)
    {
        // With stockReported false the item waits on the initial stock tab. The receipt and count
        // tests pass true, because those tabs are used for items whose initial stock has already
        // been reported.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, SCDWDZ, YBJKBM, YBJK_KUCUN_SHIFOUSHANGCHUAN) "
                  "VALUES (:M, '西药', :MC, '盒', '某药厂', 'XA', :K)",
                  {{"M", mlsn}, {"MC", mc}, {"K", stockReported}});
        // The national code is built from the item number, so 1003 becomes T1003. It differs from
        // the 'XA' in G_3MMX on purpose: the code found in the report then tells which of the two
        // tables it came from.
        dbExecute("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (:M, :F, TRUE)",
                  {{"M", mlsn}, {"F", QStringLiteral("T%1").arg(mlsn)}});
    }
    void receipt(int n, int mlsn, const QString &mc, const QString &kind)
    {
        // One receipt has one line, and both carry the number n, so a test can address the line by
        // the receipt's number. Supplier 1 is the row inserted by init. The kind decides later
        // whether the line is reported as a purchase or as another receipt.
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                  "VALUES (:N, TIMESTAMP '2026-03-02 09:00:00', 1, :K)",
                  {{"N", n}, {"K", kind}});
        // YBJK_KUCUN_SHIFOUSHANGCHUAN is not given a value here, so the line starts as not yet
        // reported.
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, JJ) "
                  "VALUES (:N, :N, :M, :MC, '盒', 6, 3.5)",
                  {{"N", n}, {"M", mlsn}, {"MC", mc}});
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        // The gateway is opened first because gw is used on the next line, and keeping is switched
        // on before the main window can lead to any report.
        openGatewayWindows();
        gw->keepInventory();
        showMainWindow();
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (1, '长沙医药公司')");
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    // The window (and with it every upload and withdrawal it offers) needs the upload right;
    // refused, nothing is opened and nothing sent.
    void openedUnderTheUploadRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void openedUnderTheUploadRight()
    {
        QFETCH(bool, granted);
        // The recorder is created before the action is triggered, so that the refusal raised while
        // opening is caught.
        TMessageBoxRecorder boxes;
        setUploadRight(granted);
        main->Action("Action_YiBaoJinXiaoCunShuJuShangChang")->trigger();
        // The windows are counted among the main window's children instead of calling open(), so
        // the refused case can show that none was created, and the granted case that there is
        // exactly one.
        QCOMPARE(main->findChildren<TYiBaoJinXiaoCunShuJuShangChuanFrm *>().size(), granted ? 1 : 0);
        if (!granted)
            QCOMPARE(boxes.lastText(), UserSecurityData().NoPermitWarning(Right::InsuranceInventoryUpload));
        // This holds for both rows: even when the right is granted, opening the window sends
        // nothing by itself.
        QVERIFY(gw->journal().isEmpty());
    }

    // "初始库存上传医保", then "提已上传数据" and "从医保撤回" of the initial stock.
    void initialStockReportedAndWithdrawn()
    {
        item(1003, QStringLiteral("维生素C片"), false);
        receipt(1003, 1003, QStringLiteral("维生素C片"), QStringLiteral("普通进货入库"));
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        w->PageControl1->setCurrentIndex(0);
        QCOMPARE(w->visibleRows(L::ChuShi_1), 1);
        // The answer has to be queued before the click, since the question is raised and answered
        // while the click is being handled. Answering no first shows that the question really
        // stops the upload; the same press with yes then goes through.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        click(w, "Button_ChuShi_1_ShangChuan");
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("[ 维生素C片 ]这个药品，在上传医保库存起始日期")));
        QCOMPARE(gw->journal().size(), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_ChuShi_1_ShangChuan");
        QCOMPARE(gw->activeInventory("3501").size(), 1);
        QCOMPARE(gw->activeInventory("3501").first().info.find("med_list_codg")->textForm(), QStringLiteral("T1003"));
        // The local record must be marked as initial stock and as not withdrawn. Together with the
        // item's own flag, checked next, this is what takes the item off the waiting list.
        QCOMPARE(count("SELECT COUNT(*) FROM G_BA01_K3501 WHERE MLSN = 1003 AND SHIFOUCHUSHIKUCUN AND NOT SHIFOUCHEHUI"), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_3MMX WHERE MLSN = 1003 AND YBJK_KUCUN_SHIFOUSHANGCHUAN"), 1);
        QCOMPARE(w->visibleRows(L::ChuShi_1), 0);

        // The list of reported stock is filled by this button, so it has to be pressed before
        // there is a row to withdraw.
        click(w, "Button_ChuShi_YiShangChuan_TiShuJu");
        QCOMPARE(w->visibleRows(L::ChuShi_2), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_ChuShi_2_CheHui");
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要撤回 [维生素C片] 的初始库存上传医保吗?")));
        // Without a message number the call covers every kind of report, so nothing of another
        // kind may be left behind either.
        QCOMPARE(gw->activeInventory().size(), 0);
        // Withdrawal marks the local record and does not delete it: the row for 1003 is still
        // found, now with SHIFOUCHEHUI set.
        QCOMPARE(count("SELECT COUNT(*) FROM G_BA01_K3501 WHERE MLSN = 1003 AND SHIFOUCHEHUI"), 1);
        // the item waits again where it can be reported anew
        QCOMPARE(w->visibleRows(L::ChuShi_1), 1);
        QCOMPARE(w->visibleRows(L::ChuShi_2), 0);
        QVERIFY(gw->violations().isEmpty());
    }

    // "批量上传(30条)" of the receipts: every waiting line goes, the purchase with its stock
    // change; the transfer is then withdrawn from the tab of other receipts, the purchase stays.
    void receiptBatchAndOtherReceiptWithdrawn()
    {
        item(1001, QStringLiteral("阿莫西林胶囊"), true);
        item(1002, QStringLiteral("甘草片"), true);
        // One purchase and one transfer, so that a single batch goes through both ways of
        // reporting a receipt.
        receipt(1001, 1001, QStringLiteral("阿莫西林胶囊"), QStringLiteral("普通进货入库"));
        receipt(1002, 1002, QStringLiteral("甘草片"), QStringLiteral("调拨入库"));
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        w->PageControl1->setCurrentIndex(1);
        click(w, "Button_RUKUMINGX_ChaXun");
        QCOMPARE(w->visibleRows(L::RuKuMingXi), 2);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_RuKuMingXi_PiLiangShangChuan");
        QVERIFY(boxes.texts().value(0).startsWith(QStringLiteral("确认要将该品目的本次入库明细数据批量上传30条到医保吗?")));
        // A count of 1 also proves that a successful batch shows no closing message.
        QCOMPARE(boxes.count(), 1); // the question only
        // The purchase 1001 gives a 3503 and a 3502, the transfer 1002 a 3502 alone. That makes
        // one 3503 and two 3502, three reports from two lines.
        QCOMPARE(gw->activeInventory("3503").size(), 1);
        QCOMPARE(gw->activeInventory("3502").size(), 2);
        // Here count() reads an item number, not a count: the purchase record must belong to 1001.
        // With no record it would return -1.
        QCOMPARE(count("SELECT MLSN FROM G_BA01_K3503"), 1001);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_R2 WHERE YBJK_KUCUN_SHIFOUSHANGCHUAN"), 2);
        QCOMPARE(w->visibleRows(L::RuKuMingXi), 0);

        w->PageControl1->setCurrentIndex(2);
        click(w, "Button_RUKU_QiTa_3502_TiQu");
        // Two 3502 reports are active, yet one row is listed: the stock change that went with the
        // purchase does not belong on this tab.
        QCOMPARE(w->visibleRows(L::RUKU_QiTa_3502), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_RUKU_QiTa_3502_CheHui");
        QCOMPARE(w->visibleRows(L::RUKU_QiTa_3502), 0);
        // Of the two 3502 reports the transfer's is gone. The one left belongs to the purchase,
        // whose 3503 must also be untouched.
        QCOMPARE(gw->activeInventory("3502").size(), 1);
        QCOMPARE(gw->activeInventory("3503").size(), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_R2 WHERE MINGXIJILUSN = 1002 AND YBJK_KUCUN_SHIFOUSHANGCHUAN"), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_KC_R2 WHERE MINGXIJILUSN = 1001 AND YBJK_KUCUN_SHIFOUSHANGCHUAN"), 1);
        QVERIFY(gw->violations().isEmpty());
    }

    // The latest count, once reported, is found by "提已上传数据" and withdrawn.
    void countWithdrawnFromItsTab()
    {
        item(1001, QStringLiteral("阿莫西林胶囊"), true);
        receipt(1001, 1001, QStringLiteral("阿莫西林胶囊"), QStringLiteral("普通进货入库"));
        dbExecute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, PANDIANSHIJIAN) VALUES (5, CURRENT_TIMESTAMP)");
        dbExecute("INSERT INTO G_KC_P2 (MINGXIJILUSN, PANDIANDANJUHAO, MLSN, MC, DW, SL_SHIJI) VALUES (51, 5, 1001, "
                  "'阿莫西林胶囊', '盒', 4)");
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        // No tab is selected first because the window opens on the stock-count tab. Extraction
        // must come before the upload, which refuses to work on an empty list.
        click(w, "Button_PanCun_3501_T1_TiQuXInXi");
        // No answer is queued, as reporting a count asks no question. The withdrawal further down
        // does ask one.
        click(w, "Button_PanCun_3501_T1_ShangChuan");
        QCOMPARE(gw->activeInventory("3501").size(), 1);
        click(w, "Button_PanCun_3501_T2_TiQu");
        QCOMPARE(w->visibleRows(L::PanCun_3501_T2), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_PanCun_3501_T2_CheHui");
        QCOMPARE(w->visibleRows(L::PanCun_3501_T2), 0);
        QCOMPARE(gw->activeInventory().size(), 0);
        QCOMPARE(count("SELECT COUNT(*) FROM G_BA01_K3501 WHERE PANDIAN_MINGXIJILUSN = 51 AND SHIFOUCHEHUI"), 1);
        // withdrawn, the count can be reported again
        click(w, "Button_PanCun_3501_T1_TiQuXInXi");
        QCOMPARE(w->visibleRows(L::PanCun_3501_T1), 1);
        QVERIFY(gw->violations().isEmpty());
    }
};

// QTEST_MAIN sets up the application object that widgets need. The moc include after it is
// required because a class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestYbjkJinXiaoCunCommands)
#include "tst_ybjk_jinxiaocun_commands.moc"
