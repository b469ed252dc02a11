// The dispensing window as the pharmacist meets it: a bill charged without issue is loaded, codes
// are scanned (a code captured at receipt jumps to its item's line; a treatment line, a code
// scanned twice and more codes than the quantity are refused), a code is removed, and the bill
// is dispensed once, with its codes.
#include "app/UMainFrm.h"
#include "billing/UShouFeiDanSaoMaFaYaoFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Seeds one unissued bill directly in the database, then works the dispensing window through its
// own controls: codes are typed into the scan box, buttons are clicked, and message boxes are
// answered from a queue. Results are read both from the window's widgets and from the stock and
// issue tables, so a correct screen with wrong records would still fail. One test opens the window
// through the main window and goes through to a completed issue; the other builds it directly on
// the bill and stops at a shortage. Both start from the same data, which init writes anew after
// opening the application.
class TestDispenseWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    // Gives -999 for no row or NULL, so a missing item cannot be mistaken for one with zero stock.
    qint64 scalar(const QString &sql)
    {
        const fb::DataSet ds = dbQuery(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Adds an item and, if stock is given, a single batch holding all of it. The batch number is
    // the item number times ten, so item 11 has batch 110, which the captured code in init refers
    // to. Zero stock, used for the treatment, creates no batch.
    void addItem(qint64 mlsn, const QString &name, const QString &lb, qint64 stock)
    {
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_SJ, KCSL, SCDWDZ) "
                  "VALUES (:M, :LB, :MC, '10mg', '盒', 2, 0, '湖南长沙')",
                  {{"M", mlsn}, {"LB", lb}, {"MC", name}});
        if (stock > 0) {
            dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, "
                      "JJ, SJ) VALUES (:ID, 1, :M, :MC, '盒', :Q, :Q, 1, 2)",
                      {{"ID", mlsn * 10}, {"M", mlsn}, {"MC", name}, {"Q", stock}});
            // Keeps the item's own figure equal to its batch at the start; the shortage test later
            // makes the two differ on purpose.
            dbExecute("UPDATE G_3MMX SET KCSL = :Q WHERE MLSN = :M", {{"Q", stock}, {"M", mlsn}});
        }
    }
    // Types into whatever the box already holds. A refused code stays there, so a test must clear
    // the box before the next scan or the two codes would run together.
    void scan(TShouFeiDanSaoMaFaYaoFrm *w, const QString &code)
    {
        // a scanner types fast and ends with Enter
        QTest::keyClicks(w->Edit_SaoMaQu, code);
        QTest::keyClick(w->Edit_SaoMaQu, Qt::Key_Return);
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        // The user data is shared, so it is reset before the main window is built from it and
        // nothing carries over from the test before.
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        addItem(10, QStringLiteral("阿莫西林胶囊"), QStringLiteral("西药"), 10);
        addItem(11, QStringLiteral("板蓝根颗粒"), QStringLiteral("成药"), 5);
        addItem(20, QStringLiteral("换药"), QStringLiteral("诊疗"), 0);
        // Ties BLG-1 to item 11 through batch 110. This row is what lets a scan find the right
        // line without the user selecting it.
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (1, 110, 11, 'BLG-1')");
        // The header amount of 12.5 differs from the lines, which add up to 10, so the amount
        // shown in the window can be traced to the header.
        dbExecute("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIDANPICIHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, "
                  "BINGRENSN, XM, XJ_A2K2, YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI) VALUES (7001, 7000, 1, "
                  "'2026-12-01 09:30:00', 11, '张三', 12.5, '仅收费不出库', '机动收费')");
        const char *line = "INSERT INTO G_AE23_A2 (SHOUFEIDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2) "
                           "VALUES (7001, :ID, :M, :MC, '10mg', :DW, :SL, 2, 2)";
        // Line numbers 1, 2, 3 carry items 10, 20, 11. The tests rely on this order: grid row 0 is
        // the first drug, row 1 the treatment and row 2 the drug with the captured code.
        dbExecute(line, {{"ID", 1}, {"M", 10}, {"MC", QStringLiteral("阿莫西林胶囊")}, {"DW", QStringLiteral("盒")}, {"SL", 3}});
        dbExecute(line, {{"ID", 2}, {"M", 20}, {"MC", QStringLiteral("换药")}, {"DW", QStringLiteral("次")}, {"SL", 1}});
        dbExecute(line, {{"ID", 3}, {"M", 11}, {"MC", QStringLiteral("板蓝根颗粒")}, {"DW", QStringLiteral("盒")}, {"SL", 1}});
    }
    void cleanup()
    {
        // Windows go first, then objects waiting for deleteLater are destroyed by sending those
        // events explicitly, since no event loop is running here to do it. Only then is the
        // application closed, so no window outlives it.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void scanAndDispense()
    {
        TMessageBoxRecorder boxes;
        main->Action("Action_ShouFeiDanSaoMaChuKu")->trigger();
        // OpenWindow is asked for the window under the same action name, and the cast gives null
        // if it is of another type. QPointer turns null if the window is deleted, so a stale
        // pointer is not used.
        QPointer<TShouFeiDanSaoMaFaYaoFrm> w =
            qobject_cast<TShouFeiDanSaoMaFaYaoFrm *>(main->OpenWindow("Action_ShouFeiDanSaoMaChuKu"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("收费单扫追溯码发药出库"));
        QCOMPARE(w->Edit_DanJuMingXi_ShouFeiDanJuHao->text(), QStringLiteral("-1"));

        // nothing loaded: scanning and dispensing do nothing
        scan(w, "X");
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);

        // a bill already issued is refused
        w->XuanZeShouFeiDan = [] { return qint64(7999); };
        // The callback stands in for the bill picker. No bill 7999 exists, so this covers the
        // missing half of the message; the already issued half comes at the end, when 7001 is
        // loaded again.
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("你选择的收费单不存在,或这个收费单已经出库"));
        QCOMPARE(w->m_CurrentShouFeiDanJuHao, qint64(-1));

        w->XuanZeShouFeiDan = [] { return qint64(7001); };
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(w->m_CurrentShouFeiDanJuHao, qint64(7001));
        QCOMPARE(w->Edit_DanJuMingXi_XM->text(), QStringLiteral("张三"));
        // Comes from the bill header, not from the lines, whose sum would show 10.00.
        QCOMPARE(w->Edit_DanJuMingXi_GeRenYingFu->text(), QStringLiteral("12.50"));
        QCOMPARE(w->Edit_DanJuMingXi_ShouFeiShiJian->text(), QStringLiteral("2026-12-01 09:30"));
        QCOMPARE(w->StringGrid_DanJuMingXi->rowCount(), 3);
        // Quantity times price for the first line: 3 x 2 = 6.00.
        QCOMPARE(w->StringGrid_DanJuMingXi->item(0, 7)->text(), QStringLiteral("6.00"));
        // Focus can only be checked when the window is active, which some test platforms do not
        // grant, so an inactive window passes too.
        QVERIFY(w->Edit_SaoMaQu->hasFocus() || !w->isActiveWindow());

        scan(w, "A-1");
        scan(w, "A-2");
        QCOMPARE(w->Edit_ZHUISUMA_SL->text(), QStringLiteral("2"));
        // isVisibleTo checks the label relative to the window, so the result does not depend on
        // the window itself being on screen.
        QVERIFY(w->Label_ZhuiSuMa_WeiCaiJiTiShi->isVisibleTo(w));
        // The newest code is listed first, which is why row 0 means the last scan here and in the
        // removal below.
        QCOMPARE(w->ListBox_ZhuiSuMaLieBiao->item(0)->text(), QStringLiteral("A-2  双击删除"));
        // the same code twice is refused, the scan box keeps it
        scan(w, "A-1");
        QCOMPARE(boxes.lastText(), QStringLiteral("追溯码 A-1 已经扫描在品目 阿莫西林胶囊 上,一个追溯码只能出库一次!"));
        QCOMPARE(w->Edit_SaoMaQu->text(), QStringLiteral("A-1"));
        w->Edit_SaoMaQu->clear();
        // The third code still fits the quantity of 3; the fourth is the one refused.
        scan(w, "A-3");
        scan(w, "A-4");
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("当前品目 阿莫西林胶囊 收费数量 3 (盒),已有追溯码 3 个,追溯码个数不能超过计费数量!"));
        w->Edit_SaoMaQu->clear();
        // removing a code asks first
        w->ListBox_ZhuiSuMaLieBiao->setCurrentRow(0);
        // The answer must be waiting before the handler is called, because the question is asked
        // inside it. Removing A-3 leaves A-1 and A-2, the two codes counted after dispensing.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w->ListBox_ZhuiSuMaLieBiaoDblClick();
        QCOMPARE(boxes.lastText(), QStringLiteral("确认删除品目 阿莫西林胶囊 的追溯码 A-3 吗?"));
        QCOMPARE(w->Edit_ZHUISUMA_SL->text(), QStringLiteral("2"));

        // the treatment line takes no code
        w->StringGrid_DanJuMingXi->setCurrentCell(1, 1);
        // Nothing captured at receipt matches T-1, so it is tried on the current row, which is the
        // treatment.
        scan(w, "T-1");
        QCOMPARE(boxes.lastText(), QStringLiteral("当前项目 <换药> 是 [诊疗] 大类别,不属于药品、卫材类等支持进销存的品目,不能扫追溯码!"));
        // a code captured at receipt moves to its item's line, from wherever the pharmacist is
        w->StringGrid_DanJuMingXi->setCurrentCell(0, 1);
        w->Edit_SaoMaQu->clear();
        // The cursor was put on row 0 beforehand, so ending on row 2 can only come from looking up
        // the code.
        scan(w, "BLG-1");
        QCOMPARE(w->StringGrid_DanJuMingXi->currentRow(), 2);
        QVERIFY(!w->Label_ZhuiSuMa_WeiCaiJiTiShi->isVisibleTo(w));
        QCOMPARE(w->StringGrid_DanJuMingXi->item(2, 3)->text(), QStringLiteral("1"));
        // Sets the flag for row 2, which is later expected on the stored BLG-1 record.
        w->StringGrid_DanJuMingXiCellDblClick();
        QVERIFY(w->CheckBox_ChaiLing->isChecked());

        // dispensed once: stock, document linked to the bill, codes with their bill lines
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->m_CurrentShouFeiDanJuHao, qint64(-1));
        QCOMPARE(w->StringGrid_DanJuMingXi->rowCount(), 0);
        QCOMPARE(w->Edit_DanJuMingXi_ShouFeiDanJuHao->text(), QStringLiteral("7001"));
        // Stock falls by the billed quantity, not by the number of codes: 10 - 3 = 7 with only two
        // codes scanned. Item 11 goes from 5 to 4.
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), qint64(7));
        QCOMPARE(scalar("SELECT KCSL FROM G_3MMX WHERE MLSN = 11"), qint64(4));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1 WHERE SHOUFEIDANJUHAO = 7001 AND CHUKUDANLEIXING = '前台划价销售'"),
                 qint64(1));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C3 WHERE SHOUFEI_DANJUHAO = 7001 AND SHOUFEI_MINGXIJILUSN = 1"),
                 qint64(2));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C3 WHERE ZHUISUMA = 'BLG-1' AND SHIFOUCHAILING "
                        "AND SHOUFEI_MINGXIJILUSN = 3"),
                 qint64(1));
        // The bill's own state changes with the issue, and this is what makes the reload below
        // fail, as the callback still returns 7001.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1 WHERE YAOPINCAILIAOCHUKU = '同步出库'"), qint64(1));

        // loading it again is refused
        QTest::mouseClick(w->Button1, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("你选择的收费单不存在,或这个收费单已经出库"));
        w->close();
    }

    // Unscanned lines are confirmed first; a shortage is shown and marked on its line, and the
    // bill stays loaded with its codes.
    void shortageKeepsTheBill()
    {
        TMessageBoxRecorder boxes;
        // Lowers only the batch to 1 and leaves KCSL at 10. The reported shortage of 3 - 1 = 2
        // therefore shows that availability is judged by what the batches hold.
        dbExecute("UPDATE G_KC_R2 SET SHENGYUSHULIANG = 1 WHERE MLSN = 10");
        // The bill number goes to the constructor, so the bill is loaded without the picker or a
        // click.
        TShouFeiDanSaoMaFaYaoFrm w(nullptr, 7001, UserSecurityData());
        QCOMPARE(w.m_CurrentShouFeiDanJuHao, qint64(7001));
        // Gives row 2 its code and leaves row 0 without one, so the question that follows has to
        // name the first drug.
        scan(&w, "BLG-1");
        // Answering no must stop before any stock document is written. The second attempt answers
        // yes and so gets as far as the stock check.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("这张收费单以下药材项目未扫追溯码,确认继续发药出库吗?")));
        QVERIFY(boxes.lastText().contains(QStringLiteral("西药----阿莫西林胶囊  3  (盒) 湖南长沙")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1"), qint64(0));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY(boxes.lastText().contains(QStringLiteral("收费项目 阿莫西林胶囊 单位:盒 规格10mg 库存不足!库存少 2 < 盒 >")));
        // The shortage is also written in the grid on the row it concerns, so it can still be seen
        // once the message is closed.
        QCOMPARE(w.StringGrid_DanJuMingXi->item(0, 11)->text(), QStringLiteral("库存少 2 < 盒 >"));
        QCOMPARE(w.m_CurrentShouFeiDanJuHao, qint64(7001));
        QCOMPARE(w.StringGrid_DanJuMingXi->item(2, 3)->text(), QStringLiteral("1"));
        // Item 11 had enough stock, yet no document exists: one short line stops the whole issue,
        // and the bill keeps its unissued state for another attempt.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_C1"), qint64(0));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_AE23_A1 WHERE YAOPINCAILIAOCHUKU = '仅收费不出库'"), qint64(1));
    }
};

QTEST_MAIN(TestDispenseWindow)
#include "tst_dispense_window.moc"
