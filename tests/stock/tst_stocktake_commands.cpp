// The counting window's line commands pressed as the stock keeper does: a generated line
// removed with "剔除品目", a line's trace codes edited by a double-click in the trace dialog,
// and the document saved under the stock-take right; the saved lines and codes read back.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "stock/UKuCunPanDianDengJi.h"
#include "stock/UKuCunPanDianDengJiFrm.h"
#include "stock/UYaoPinZhuiSuMaCaiJiDlg.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Runs one scenario twice, once with the stock-take right and once without. Both runs generate a
// document, remove one line and add a trace code to the other, and they part only at the save. The
// granted run then expects the line and its codes in the tables, while the refused run expects the
// tables untouched and the line still on screen. Each item has a single batch here, because
// selectBatch finds a grid row by the item name.
class TestStocktakeCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT

    qint64 scalar(const QString &sql) { return dbQuery(sql).value(0, 0).toLongLong(); }
    // Trims each value and sorts the list, so a comparison depends neither on padding nor on the
    // order of the rows. Duplicates stay in, so a code stored twice would show.
    QStringList codes(const QString &sql)
    {
        const fb::DataSet ds = dbQuery(sql);
        QStringList out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out << ds.value(r, 0).toString().trimmed();
        out.sort();
        return out;
    }
    // Makes the line of a batch the current row, as a click on it would: the shown row with
    // the line's name (the lines here have one batch each).
    static void selectBatch(TKuCunPanDianDengJiFrm *w, qint64 batch)
    {
        // The document knows lines by batch but the grid may show them in other positions, so the
        // batch is turned into a name and the name is searched for in the cells.
        const int line = w->m_doc.HangOfBatch(batch);
        QVERIFY(line >= 0);
        const QString name = w->m_doc.Hangs().at(line).MC.trimmed();
        QAbstractItemModel *m = w->StringGrid->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString().trimmed() == name) {
                    const QModelIndex at = m->index(r, c);
                    // An item view receives its mouse events on the viewport, and visualRect is
                    // given in the viewport's coordinates. Setting the current index afterwards
                    // settles the row even if the click did not move it.
                    QTest::mouseClick(w->StringGrid->viewport(), Qt::LeftButton, {},
                                      w->StringGrid->visualRect(at).center());
                    w->StringGrid->setCurrentIndex(at);
                    return;
                }
        // Reached only when no cell matched, since a match returns from inside the loops.
        QFAIL(qPrintable(QStringLiteral("no shown row of %1").arg(name)));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    void init()
    {
        openApp();
        // The refused run switches rights control on and takes a right away in this shared object.
        // A new value before each run keeps that from reaching the next one.
        UserSecurityData() = TmyUserSecurityData();
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, DJ_JJ, DJ_SJ, KCSL) VALUES "
                  "(1, '西药', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', 8, 12.5, 10)");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_JJ, DJ_SJ, KCSL) VALUES "
                  "(2, '卫材', '医用棉签', 'YYMQ', '包', 1, 2, 6)");
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING) "
                  "VALUES (50, 1, FUN_NOW(), 7, '普通进货入库')");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ) VALUES (501, 50, 1, '阿莫西林胶囊', '盒', 'A-01', 10, 10, 8, 12.5)");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, "
                  "SHENGYUSHULIANG, JJ, SJ) VALUES (503, 50, 2, '医用棉签', '包', 'M-9', 6, 6, 1, 2)");
        // The two codes batch 501 starts with; the dialog has to list them before a third is
        // scanned.
        for (const char *code : {"A", "B"})
            dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                      "(NEXT VALUE FOR SEQ_KB02, 501, 1, :Z, FALSE)",
                      {{"Z", QString::fromLatin1(code)}});
    }
    void cleanup()
    {
        // Destroys windows still queued for deletion while the application and its database are
        // open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void removeEditAndSaveUnderTheRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void removeEditAndSaveUnderTheRight()
    {
        QFETCH(bool, granted);
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_KuCunPanDianDengJi")->trigger();
        QPointer<TKuCunPanDianDengJiFrm> w =
            qobject_cast<TKuCunPanDianDengJiFrm *>(main.OpenWindow("Action_KuCunPanDianDengJi"));
        QVERIFY(w);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_PiLiangShengCheng, Qt::LeftButton);
        QCOMPARE(w->StringGrid->model()->rowCount(), 2);

        // "剔除品目" asks, and No keeps the line
        selectBatch(w, 503);
        // After the answer No the line is still there and still current, so the second press below
        // needs no new selection.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_TiChuTiaoMu, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认剔除该盘点品目吗?\r\n名称: 医用棉签")));
        QCOMPARE(w->StringGrid->model()->rowCount(), 2);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TiChuTiaoMu, Qt::LeftButton);
        QCOMPARE(w->StringGrid->model()->rowCount(), 1);
        // -1 means that the document no longer has a line for this batch.
        QCOMPARE(w->m_doc.HangOfBatch(503), -1);

        // a double-click on the remaining line opens its codes; one more is scanned
        selectBatch(w, 501);
        {
            // Set up before the double-click, since the function has to work the dialog while it
            // is open. It scans C9 with Enter and confirms with Button2; answered() then proves
            // that the dialog really appeared. The block ends the helper's life before the save.
            testsupport::DialogAnswer<TYaoPinZhuiSuMaCaiJiDlg> dialog([](TYaoPinZhuiSuMaCaiJiDlg *d) {
                QCOMPARE(d->Edit_MC->text(), QStringLiteral("阿莫西林胶囊"));
                QCOMPARE(d->ListBox_ZhuiSuMaLieBiao->count(), 2);
                QTest::keyClicks(d->Edit_SaoMaQu, "C9");
                QTest::keyClick(d->Edit_SaoMaQu, Qt::Key_Return);
                QCOMPARE(d->ListBox_ZhuiSuMaLieBiao->count(), 3);
                QTest::mouseClick(d->Button2, Qt::LeftButton);
            });
            const QModelIndex cell = w->StringGrid->currentIndex();
            QTest::mouseDClick(w->StringGrid->viewport(), Qt::LeftButton, {}, w->StringGrid->visualRect(cell).center());
            QVERIFY(dialog.answered());
        }
        // Shows only that the line holds codes; which ones is checked in the tables after the
        // save.
        QCOMPARE(w->m_doc.Hangs().at(w->m_doc.HangOfBatch(501)).ZHUISUMA_BASE64_After.isEmpty(), false);

        // The right is taken away only now, so opening the window and editing the line work in
        // both runs and the save alone is refused. It takes both settings: control switched on and
        // the right not granted.
        if (!granted) {
            TmyUserSecurityData &usd = UserSecurityData();
            usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
            usd.RightsList[Right::StockTake].SHIFOUSHOUQUAN = false;
        }
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_DanJuCunPan, Qt::LeftButton);
        if (!granted) {
            QVERIFY2(boxes.lastText().contains(UserSecurityData().NoPermitWarning(Right::StockTake)),
                     qPrintable(boxes.texts().join(QLatin1Char('|'))));
            QVERIFY(!w->m_doc.YiCunPan());
            QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_P1"), qint64(0));
            // The scanned C9 exists only in the open document, so the batch keeps its two codes.
            QCOMPARE(codes("SELECT ZHUISUMA FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = 501"), (QStringList{"A", "B"}));
            QCOMPARE(w->StringGrid->model()->rowCount(), 1); // the lines stay for another try
            return;
        }
        QCOMPARE(boxes.lastText(), QStringLiteral("盘点存盘成功，盘点品目账面数量已调整同实物数量一致!"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_P2"), qint64(1));
        // The removed line of batch 503 must not be stored, which leaves 501 as the single line.
        QCOMPARE(scalar("SELECT RUKU_MINGXIJILUSN FROM G_KC_P2"), qint64(501));
        QCOMPARE(codes("SELECT ZHUISUMA FROM G_KC_P3"), (QStringList{"A", "B", "C9"}));
        // The count equals the book, 10 against 10, yet the new code still has to reach the batch:
        // changed codes are booked without any difference in quantity.
        QCOMPARE(codes("SELECT ZHUISUMA FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = 501"), (QStringList{"A", "B", "C9"}));
        QCOMPARE(scalar("SELECT SHENGYUSHULIANG FROM G_KC_R2 WHERE MINGXIJILUSN = 503"), qint64(6)); // not counted
    }
};

QTEST_MAIN(TestStocktakeCommands)
#include "tst_stocktake_commands.moc"
