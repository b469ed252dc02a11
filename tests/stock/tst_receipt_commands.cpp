// The receipt detail window's commands pressed from its "入库单管护" menu: a batch's trace codes
// captured again in the trace dialog under the right to correct receipts, and a past receipt
// printed again, read back from the printed PDF.
#include "core/UMessageBoxRecorder.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "printing/UFRDataModule.h"
#include "stock/UWuPinRuKuMingXiChaXunFrm.h"
#include "stock/UYaoPinZhuiSuMaCaiJiDlg.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/DialogAnswer.h"
#include "tests/support/PdfText.h"
#include "tests/support/PrintCapture.h"

#include <QDateTimeEdit>
#include <QListWidget>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

namespace {
// Triggers the menu item with exactly this text. A disabled item would silently ignore trigger(),
// so it is reported as a failure, as is a missing one. The menu is hidden first so that it is not
// still open when the action brings up a dialog.
void choose(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text) {
            QVERIFY2(a->isEnabled(), qPrintable(text));
            menu->hide();
            a->trigger();
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no menu item \"%1\"").arg(text)));
}
} // namespace

// Each test prepares its rows, opens the window through window(), selects a batch by its number
// and runs a menu command with guanHu(). The outcome is read from the database through codes(),
// from the recorded messages or from the captured prints.
class TestReceiptCommands : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    // The trace codes of batch 5001 joined by commas. The inner query sorts them, so the result
    // can be compared with a fixed text such as "A,B7".
    QString codes()
    {
        return dbQuery("SELECT LIST(ZHUISUMA, ',') FROM (SELECT ZHUISUMA FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = 5001 "
                       "ORDER BY ZHUISUMA)")
            .value(0, 0)
            .toString()
            .trimmed();
    }
    // Returns the window with its query already run over a range starting thirty days back. Rows a
    // test adds itself must therefore be inserted before this call. The unique_ptr owns the
    // window, hence no deletion on close.
    std::unique_ptr<TWuPinRuKuMingXiChaXunFrm> window()
    {
        auto w = std::make_unique<TWuPinRuKuMingXiChaXunFrm>(nullptr, usd);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->DateEdit1->setDate(dbNow().date().addDays(-30));
        QTest::mouseClick(w->Button_ChaXun, Qt::LeftButton);
        return w;
    }
    static void guanHu(TWuPinRuKuMingXiChaXunFrm *w, const QString &item)
    {
        // The answer must be set up before the click: the menu can hold up the click until it
        // closes, and nothing after it would run in the meantime.
        testsupport::DialogAnswer<QMenu> menu([&](QMenu *m) { choose(m, item); });
        QTest::mouseClick(w->Button_GuanHu, Qt::LeftButton);
        QVERIFY(menu.wait());
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator(); // the dialogs the window opens
    }
    void init()
    {
        openApp();
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        usd = TmyUserSecurityData();
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        usd.XiTongGuiZeCanShuRec.GLO_TS_CHEXIAORUKUDAN = 2; // days a receipt may be corrected
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINYULAN = false;
        usd.XiTongGuiZeCanShuRec.LOCAL_DAYIN_SHIFOUXIANSHIDAYINJIXUANZE = false;
        // The stock of 10 agrees with the one batch below, received with 10 and with 10 remaining.
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, KCSL) VALUES (1, '西药', '阿莫西林', 'AMXL', '盒', 10)");
        dbExecute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, "
                  "DENGJISHIJIAN) VALUES (900, 1, FUN_NOW(), 7, '普通进货入库', FUN_NOW())");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, "
                  "JJ, SJ, CHANPINPIHAO) VALUES (5001, 900, 1, '阿莫西林', '0.25g', '盒', 10, 10, 8, 12, 'P1')");
        // Batch 5001 starts with the single code A, the state the recapture test begins from.
        dbExecute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, SHIFOUSHIYONG) VALUES "
                  "(1, 5001, 1, 'A', FALSE)");
    }
    void cleanup()
    {
        // The print module goes before the application and database it was opened with.
        fr.reset();
        closeApp();
    }

    void recaptureUnderTheCorrectionRight_data()
    {
        QTest::addColumn<bool>("granted");
        QTest::newRow("granted") << true;
        QTest::newRow("refused") << false;
    }
    void recaptureUnderTheCorrectionRight()
    {
        QFETCH(bool, granted);
        TMessageBoxRecorder boxes;
        // init() leaves rights control off, and the appended right would then make no difference;
        // it is switched on for this test only.
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.AppendRightItem(Right::ReceiptCorrection, {Right::ReceiptCorrection, QStringLiteral("进货入库单纠错"), granted});
        auto w = window();
        QVERIFY(w->m_list.locate("MINGXIJILUSN", QVariant(qint64(5001))));
        // When the right is refused the dialog must not appear, so its absence alone may not fail
        // the test; answered() is compared with `granted` further down.
        testsupport::DialogAnswer<TYaoPinZhuiSuMaCaiJiDlg> dialog(
            [](TYaoPinZhuiSuMaCaiJiDlg *d) {
                // The dialog opens with the code already held by the batch. B7 is then typed and
                // ended with Return, as a scanner would do, and Button2 accepts the list.
                QCOMPARE(d->ListBox_ZhuiSuMaLieBiao->count(), 1);
                QTest::keyClicks(d->Edit_SaoMaQu, "B7");
                QTest::keyClick(d->Edit_SaoMaQu, Qt::Key_Return);
                QTest::mouseClick(d->Button2, Qt::LeftButton);
            },
            testsupport::DialogExpected::Maybe);
        guanHu(w.get(), QStringLiteral("重新采集该批次进货的追溯码(已出库追溯码不变)"));
        QVERIFY2(dialog.answered() == granted, qPrintable(boxes.texts().join(QLatin1Char('|'))));
        if (!granted) {
            QCOMPARE(boxes.lastText(), usd.NoPermitWarning(Right::ReceiptCorrection));
            // The refusal leaves the stored codes as they were.
            QCOMPARE(codes(), QStringLiteral("A"));
            return;
        }
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // The new code is added and the old one kept.
        QCOMPARE(codes(), QStringLiteral("A,B7"));
    }

    // "重新打印进货入库单" prints the receipt of the selected batch.
    void reprintAPastReceipt()
    {
        TMessageBoxRecorder boxes;
        // This receipt is dated three days back, beyond the two days allowed for corrections, yet
        // its reprint must still be available. It lies within the thirty days that window() asks
        // for.
        dbExecute("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, RUKUDANLEIXING, "
                  "DENGJISHIJIAN) VALUES (901, 1, DATEADD(-3 DAY TO FUN_NOW()), 7, '普通进货入库', FUN_NOW())");
        dbExecute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, KCSL) VALUES (2, '西药', '甘草片', 'GCP', '瓶', 5)");
        dbExecute("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, SHENGYUSHULIANG, "
                  "JJ, SJ, CHANPINPIHAO) VALUES (5002, 901, 2, '甘草片', '100片', '瓶', 5, 5, 3, 6, 'G1')");
        auto w = window();
        // Selecting batch 5002 decides which receipt is printed: document 901, not 900.
        QVERIFY(w->m_list.locate("MINGXIJILUSN", QVariant(qint64(5002))));
        guanHu(w.get(), QStringLiteral("重新打印进货入库单"));
        QCOMPARE(capture.printed.size(), 1);
        const QString text = testsupport::pdfText(capture.printed.last());
        QVERIFY2(text.contains(QStringLiteral("甘草片")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("湘药医药公司")), qPrintable(text));
        // The item of the other receipt must not appear, although both receipts are in the list
        // and share the supplier.
        QVERIFY2(!text.contains(QStringLiteral("阿莫西林")), qPrintable(text));
        // the designer of the receipt's template opens from the same menu, printing nothing
        guanHu(w.get(), QStringLiteral("设计我的入库单打印样式模板"));
        // The designer was opened once and the print count is still the one from the reprint.
        // Neither command showed a message.
        QCOMPARE(capture.designed, 1);
        QCOMPARE(capture.printed.size(), 1);
        QCOMPARE(boxes.count(), 0);
    }
};

QTEST_MAIN(TestReceiptCommands)
#include "tst_receipt_commands.moc"
