// The inventory upload window against the stand-in gateway: opened from its action on its last
// tab, the receipt tab's refusal on an empty list, a receipt line found with the local filter,
// reported with its purchase mode and withdrawn, issue lines reported one and thirty at a time
// and withdrawn from their tabs, and the stock-count tab's refusals.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "insurance/UYiBaoJinXiaoCunShuJuShangChuanFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/GatewayFixture.h"
#include "tests/support/FakeYiBaoGateway.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using testsupport::FakeYiBaoGateway;
using L = TYiBaoJinXiaoCun::LieBiao;

class TestYbjkJinXiaoCunWindow : public QObject, protected testsupport::GatewayWindowFixture {
    Q_OBJECT

    QVariant one(const QString &sql)
    {
        // Without a row the result is an invalid QVariant, which toInt() turns into 0. That cannot
        // be mistaken for an item number such as 1002.
        const fb::DataSet ds = dbQuery(sql);
        return ds.rowCount() ? ds.value(0, 0) : QVariant();
    }
    TYiBaoJinXiaoCunShuJuShangChuanFrm *open()
    {
        main->Action("Action_YiBaoJinXiaoCunShuJuShangChang")->trigger();
        return qobject_cast<TYiBaoJinXiaoCunShuJuShangChuanFrm *>(main->OpenWindow("Action_YiBaoJinXiaoCunShuJuShangChang"));
    }
    // The button is used without a check, so the name must be that of an existing button. click()
    // triggers it directly, without mouse events, so it does not matter which tab is in front.
    void click(QWidget *w, const char *name) { w->findChild<QPushButton *>(QString::fromLatin1(name))->click(); }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openGatewayWindows();
        gw->keepInventory();
        showMainWindow();
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (1, '长沙医药公司')");
        // One number serves as item, receipt and receipt line at once, so 1002 identifies 甘草片 in
        // all three tables. Both items count as having their initial stock reported, which the
        // count tab asks for.
        for (const auto &[mlsn, mc] : QList<QPair<int, QString>>{{1001, QStringLiteral("阿莫西林胶囊")}, {1002, QStringLiteral("甘草片")}}) {
            dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, SCDWDZ, YBJKBM, YBJK_KUCUN_SHIFOUSHANGCHUAN) "
                      "VALUES (:M, '西药', :MC, '盒', '某药厂', 'XA', TRUE)",
                      {{"M", mlsn}, {"MC", mc}});
            dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                      "VALUES (:M, TIMESTAMP '2026-03-02 09:00:00', 1, '普通进货入库')",
                      {{"M", mlsn}});
            dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, JJ) "
                      "VALUES (:M, :M, :M, :MC, '盒', 6, 3.5)",
                      {{"M", mlsn}, {"MC", mc}});
        }
    }
    void cleanup()
    {
        closeGatewayWindows();
    }

    void receiptReportedAndWithdrawn()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("本机构-进销存数据上传医保"));
        QCOMPARE(w->PageControl1->count(), 6);
        // With six tabs the last index is 5. The count tests below rely on this and press their
        // buttons without choosing a tab.
        QCOMPARE(w->PageControl1->currentIndex(), 5);
        QCOMPARE(w->PageControl1->tabText(5), QStringLiteral("当前库存(盘存)上传"));
        QCOMPARE(w->ComboBox_prod_purc_type->currentText(), QStringLiteral("线下采购"));
        // 1899-12-30 is day zero of the TDateTime calendar, the form in which an unset date
        // appears here.
        QCOMPARE(w->Edit_KuCun_QiShiRiQi->text(), QStringLiteral("1899-12-30"));

        // nothing loaded yet
        w->PageControl1->setCurrentIndex(1);
        // Pressed before any query, the button must refuse by itself, and the empty journal shows
        // that it did so without contacting the platform.
        click(w, "Button_RuKuMingXi_DanTiaoShangChuan");
        QCOMPARE(boxes.lastText(), QStringLiteral("没有等待上传的入库数据,请先查询本机入库明细!"));
        QCOMPARE(gw->journal().size(), 0);

        click(w, "Button_RUKUMINGX_ChaXun");
        QCOMPARE(w->visibleRows(L::RuKuMingXi), 2);
        // Setting the filter text takes effect at once, with no new query: two rows become one,
        // because just 甘草片 contains 甘草.
        w->lie(L::RuKuMingXi).filter->setText(QStringLiteral("甘草"));
        QCOMPARE(w->visibleRows(L::RuKuMingXi), 1);
        // The third entry, index 2, is chosen so that the value sent differs from the default. It
        // is expected in the memo below as "3", not as the index.
        w->ComboBox_prod_purc_type->setCurrentIndex(2);
        // Declined first, so the empty journal proves that nothing goes out before the question is
        // answered with yes.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        click(w, "Button_RuKuMingXi_DanTiaoShangChuan");
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要将该品目的本次入库明细数据上传医保吗?\r\n入库时间:2026-03-02 09:00")));
        QVERIFY(boxes.lastText().contains(QStringLiteral("名称:甘草片")));
        QCOMPARE(gw->journal().size(), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_RuKuMingXi_DanTiaoShangChuan");
        // One receipt line produces two active reports, as a purchase is sent together with its
        // stock change. The first of them carries the purchase mode in its memo.
        QCOMPARE(gw->activeInventory().size(), 2);
        QCOMPARE(gw->activeInventory().first().info.find("memo")->textForm(), QStringLiteral("{\"prod_purc_type\":\"3\"}"));
        // Item 1002 is the filtered row. Had the command worked on the unfiltered list, 1001 could
        // have been reported instead.
        QCOMPARE(one("SELECT MLSN FROM G_BA01_K3503").toInt(), 1002);
        // the list was re-read: the reported line is gone, the filter cleared
        QCOMPARE(w->visibleRows(L::RuKuMingXi), 1);

        // withdrawn from its tab
        w->PageControl1->setCurrentIndex(2);
        // The report exists on the platform, but this tab's list has not been loaded yet, so the
        // withdrawal is refused for lack of a row.
        click(w, "Button_RUKU_3503_CheHui");
        QCOMPARE(boxes.lastText(), QStringLiteral("没有已经上传医保的供货商进货入库数据，请重新提取!"));
        click(w, "Button_RUKU_3503_TiQu");
        QCOMPARE(w->visibleRows(L::RUKU_3503), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_RUKU_3503_CheHui");
        // The last text is the closing notice and not the question, so this withdrawal does
        // announce its success, unlike that of a sale.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("供货商进货上传医保数据已经撤回。")));
        QCOMPARE(w->visibleRows(L::RUKU_3503), 0);
        // Two reports were active and one press removed both: withdrawing the purchase also takes
        // back its stock change.
        QCOMPARE(gw->activeInventory().size(), 0);
        QVERIFY(gw->violations().isEmpty());
    }

    void issuesReportedAndWithdrawn()
    {
        // a sale of the first item, a transfer out of the second, both from their receipts
        for (const auto &[n, kind] : QList<QPair<int, QString>>{{1001, QStringLiteral("前台划价销售")},
                                                                {1002, QStringLiteral("调拨出库")}}) {
            dbExecute("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING, XM) "
                      "VALUES (:N, TIMESTAMP '2026-03-05 10:00:00', :K, '李四')",
                      {{"N", n}, {"K", kind}});
            // The issue line copies item, name and unit from the receipt line with the same number
            // and points back to it through RUKU_MINGXIJILUSN. That link leads to the supplier,
            // which the confirmation text is expected to name.
            dbExecute("INSERT INTO G_KC_C2 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, DW, SL, SJ, RUKU_MINGXIJILUSN) "
                      "SELECT :N, :N, MLSN, MC, DW, 2, 5.5, MINGXIJILUSN FROM G_KC_R2 WHERE MINGXIJILUSN = :N",
                      {{"N", n}});
        }
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        w->PageControl1->setCurrentIndex(3);
        QCOMPARE(w->PageControl1->tabText(3), QStringLiteral("上传出库数据"));
        click(w, "Button_ChuKuMingXi_DanGeShangChuan");
        QCOMPARE(boxes.lastText(), QStringLiteral("没有等待上传的出库数据,请先查询本机出库明细!"));
        click(w, "Button_CHUKUMINGX_ChaXun");
        QCOMPARE(w->visibleRows(L::ChuKuMingXi), 2);
        w->lie(L::ChuKuMingXi).filter->setText(QStringLiteral("阿莫西林"));
        QCOMPARE(w->visibleRows(L::ChuKuMingXi), 1);
        boxes.queueConfirm(TzqkFunPack::mrNo);
        click(w, "Button_ChuKuMingXi_DanGeShangChuan");
        // The whole text is compared, since it joins several sources: time from the issue,
        // quantity 2 and unit from its line, maker from the item and supplier by way of the
        // receipt.
        QCOMPARE(boxes.lastText(), QStringLiteral("确认要将该品目的本次出库明细数据上传医保吗?\r\n出库时间:2026-03-05 10:00"
                                                  "\r\n名称:阿莫西林胶囊\r\n数量:2   (盒)\r\n厂家:某药厂\r\n供货商:长沙医药公司"));
        QCOMPARE(gw->journal().size(), 0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // The number is taken after the earlier boxes and right before the click, so the
        // difference counts this click's boxes alone.
        const int shown = boxes.count();
        click(w, "Button_ChuKuMingXi_DanGeShangChuan");
        QCOMPARE(boxes.count(), shown + 1); // the question only
        // the sale and its companion went; the other line still waits
        QCOMPARE(gw->callsOf("3505").size(), 1);
        QCOMPARE(gw->activeInventory("3505").size(), 1);
        // The sale gives one 3505 and one 3502. A single 3505 call in the journal also rules out a
        // repeated attempt.
        QCOMPARE(gw->activeInventory("3502").size(), 1);
        // The remaining row is 甘草片, which the filter text 阿莫西林 would hide. Seeing it means the
        // filter was cleared when the list was read again.
        QCOMPARE(w->visibleRows(L::ChuKuMingXi), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_ChuKuMingXi_PiLiangShangChuan");
        QCOMPARE(boxes.lastText(), QStringLiteral("确认要将该品目的本次出库明细数据批量上传30条到医保吗?"));
        QCOMPARE(w->visibleRows(L::ChuKuMingXi), 0);
        // The transfer adds a 3502 of its own, giving two, and no second 3505.
        QCOMPARE(gw->activeInventory("3502").size(), 2);

        // withdrawn from their tabs
        w->PageControl1->setCurrentIndex(4);
        // No return to a supplier was reported in this test, so this list has nothing to withdraw
        // and the refusal is expected.
        click(w, "Button_ChuKu_3504_CheHui");
        QCOMPARE(boxes.lastText(), QStringLiteral("没有已经上传医保的供货商退货出库数据，请重新提取!"));
        // The button's object name carries 3503, but the list it fills is ChuKu_3505, the sales.
        click(w, "Button_ChuKu_3503_TiQu");
        QCOMPARE(w->visibleRows(L::ChuKu_3505), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        const int before = boxes.count();
        click(w, "Button_ChuKu_3505_CheHui");
        QCOMPARE(boxes.count(), before + 1); // the question; success says nothing
        QCOMPARE(w->visibleRows(L::ChuKu_3505), 0);
        click(w, "Button_ChuKu_QiTa_3502_TiQu");
        // Just the transfer is listed. The stock change belonging to the sale was taken back
        // together with the sale.
        QCOMPARE(w->visibleRows(L::ChuKu_QiTa_3502), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        click(w, "Button_ChuKu_QiTa_3502_CheHui");
        // The last text is still the question, so no message followed the successful withdrawal.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要撤回 [甘草片] 出库上传医保吗?")));
        QCOMPARE(w->visibleRows(L::ChuKu_QiTa_3502), 0);
        QCOMPARE(gw->activeInventory().size(), 0);
        // The flag returns to NULL, the state the lines were inserted with, and not to FALSE; both
        // lines must be back there.
        QCOMPARE(one("SELECT COUNT(*) FROM G_KC_C2 WHERE YBJK_KUCUN_SHIFOUSHANGCHUAN IS NULL").toInt(), 2);
        QVERIFY(gw->violations().isEmpty());
    }

    void countTabRefusals()
    {
        TMessageBoxRecorder boxes;
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        // The refusals are met in the order in which the data is completed: nothing extracted, no
        // count sheet, a sheet without lines, and finally a sheet with a line that can be
        // reported.
        click(w, "Button_PanCun_3501_T1_ShangChuan");
        QCOMPARE(boxes.lastText(), QStringLiteral("请先提取当前库存信息,必须要品目初始库存已经上传医保，才能提取!"));
        click(w, "Button_PanCun_3501_T1_TiQuXInXi");
        QCOMPARE(boxes.lastText(), QStringLiteral("最近没有盘点数据,无法提取!"));
        // A sheet header alone already changes the answer: a sheet is now found, but it yields no
        // lines, which has its own message.
        dbExecute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, PANDIANSHIJIAN) VALUES (5, CURRENT_TIMESTAMP)");
        click(w, "Button_PanCun_3501_T1_TiQuXInXi");
        QCOMPARE(boxes.lastText(), QStringLiteral("没有提取到盘点数据,可能最近盘点单据已经上传医保,或者初始库存尚未上传医保!"));
        dbExecute("INSERT INTO G_KC_P2 (MINGXIJILUSN, PANDIANDANJUHAO, MLSN, MC, DW, SL_SHIJI) VALUES (51, 5, 1001, "
                  "'阿莫西林胶囊', '盒', 4)");
        // From here on nothing may be said. The number of boxes must stay the same through both
        // the extraction and the upload.
        const int shown = boxes.count();
        click(w, "Button_PanCun_3501_T1_TiQuXInXi");
        QCOMPARE(boxes.count(), shown);
        QCOMPARE(w->visibleRows(L::PanCun_3501_T1), 1);
        click(w, "Button_PanCun_3501_T1_ShangChuan");
        QCOMPARE(boxes.count(), shown);
        // Once reported, the line leaves the list, so a second press cannot send it again.
        QCOMPARE(w->visibleRows(L::PanCun_3501_T1), 0);
        QCOMPARE(gw->activeInventory("3501").size(), 1);
    }

    // A count line accepted while its local record failed: the next click settles it first
    // (records it) instead of reporting it again.
    void countInterruptedIsSettledByTheNextClick()
    {
        TMessageBoxRecorder boxes;
        dbExecute("INSERT INTO G_KC_P1 (PANDIANDANJUHAO, PANDIANSHIJIAN) VALUES (5, CURRENT_TIMESTAMP)");
        dbExecute("INSERT INTO G_KC_P2 (MINGXIJILUSN, PANDIANDANJUHAO, MLSN, MC, DW, SL_SHIJI) VALUES (51, 5, 1001, "
                  "'阿莫西林胶囊', '盒', 4)");
        dbExecute("CREATE EXCEPTION EX_TEST_K3501 'log unavailable'");
        // The trigger makes each insert into G_BA01_K3501 fail, so the platform accepts the report
        // and the local record is refused. The exception must be created first, because the
        // trigger names it.
        dbExecute("CREATE TRIGGER TEST_K3501_FAIL FOR G_BA01_K3501 BEFORE INSERT AS BEGIN EXCEPTION EX_TEST_K3501; END");
        QPointer<TYiBaoJinXiaoCunShuJuShangChuanFrm> w = open();
        QVERIFY(w);
        click(w, "Button_PanCun_3501_T1_TiQuXInXi");
        click(w, "Button_PanCun_3501_T1_ShangChuan");
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("连接医保操作成功,本地写入记录表发生错误")));
        // Nothing was recorded locally although the platform holds the report. This is the state
        // the next click has to deal with.
        QCOMPARE(one("SELECT COUNT(*) FROM G_BA01_K3501").toInt(), 0);
        // The trigger has to go before the second click, or settling the line would fail in the
        // same way.
        dbExecute("DROP TRIGGER TEST_K3501_FAIL");
        click(w, "Button_PanCun_3501_T1_ShangChuan");
        QCOMPARE(boxes.lastText(), QStringLiteral("当前药品盘存库存信息已经上传医保，不能重复上传盘存信息!"));
        QCOMPARE(one("SELECT COUNT(*) FROM G_BA01_K3501 WHERE PANDIAN_MINGXIJILUSN = 51").toInt(), 1);
        // Two clicks, one 3501 call: the second click wrote the missing record without sending the
        // count again.
        QCOMPARE(gw->callsOf("3501").size(), 1);
        QCOMPARE(w->visibleRows(L::PanCun_3501_T1), 0);
    }
};

QTEST_MAIN(TestYbjkJinXiaoCunWindow)
#include "tst_ybjk_jinxiaocun_window.moc"
