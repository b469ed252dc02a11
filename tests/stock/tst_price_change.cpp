// The sale-price change: the document's rules (an item once, a changed price, 0 allowed, no
// change after saving), the window's save guarded on the prices read, its print to PDF, and
// the query that lists this window's documents together with those of goods receipts.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "stock/UPinMuJianSuo.h"
#include "stock/UWuPinJiaGeTiaoZhengChaXunFrm.h"
#include "stock/UWuPinShouJiaTiaoZheng.h"
#include "stock/UWuPinShouJiaTiaoZhengFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/SignedIn.h"
#include "tests/support/PrintCapture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// The rules are first checked on TWuPinShouJiaTiaoZheng alone, then through the window by clicks
// and typed text. What was really stored is read back from the database with price() and scalar(),
// not from the window. Messages are collected by a TMessageBoxRecorder, which also supplies the
// answers to questions, and printed documents by `capture`, so no test waits for a user.
class TestPriceChange : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // Created after openApp() and released before closeApp(), so it never outlives the database it
    // was opened with.
    std::unique_ptr<TFRDataModule> fr;
    testsupport::PrintCapture capture;

    Decimal price(qint64 mlsn)
    {
        return dm->Query("SELECT DJ_SJ FROM G_3MMX WHERE MLSN = :M", {{"M", mlsn}}).tvalue(0, "DJ_SJ").asDecimal();
    }
    // Reads the first column of the first row as a whole number; used here for COUNT queries.
    qint64 scalar(const QString &sql)
    {
        return dm->Query(sql).value(0, 0).toLongLong();
    }
    // Chooses the item whose search code is `code` in the window's item search.
    void choose(TWuPinShouJiaTiaoZhengFrm *w, const QString &code)
    {
        w->JianSuo->Edit->setText(code);
        w->JianSuo->ShaiXuan(code);
        // The code must match exactly one item, otherwise the wrong one could be chosen. A failed
        // QCOMPARE leaves only this helper; the calling test carries on, already marked as failed.
        QCOMPARE(w->JianSuo->HangShu(), 1);
        w->JianSuo->XuanDing();
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        fr = std::make_unique<TFRDataModule>();
        usd = testsupport::withEveryRight();
        usd.UserSN = 1;
        capture.clear();
        // The search codes are stored in capitals while the tests type them in small letters, so
        // the search has to ignore case.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, DJ_SJ) VALUES "
                    "(1, '西药', '阿莫西林胶囊', 'AMXL', '盒', '0.25g*24粒', 12.5)");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, DJ_SJ) VALUES (2, '诊疗', '针灸', 'ZJ', '次', 30)");
    }
    void cleanup()
    {
        // Windows closed during a test may still be waiting for their deferred deletion. It is
        // carried out now, while the print module and the database connection still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    // The current price is 12.5 in every row. An empty field and text mean the price is accepted;
    // otherwise they name the input at fault and the message shown.
    void documentRules_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::newRow("new price") << "13.8" << "" << "";
        QTest::newRow("0 is a price") << "0" << "" << "";
        QTest::newRow("unchanged") << "12.5" << "JIAGE" << "你选择的调价品目 新的价格 和 原来价格 是一致的,请确认输入";
        // Prices are compared by value, not as text: 12.500 is the same price as 12.5.
        QTest::newRow("unchanged, other decimals") << "12.500" << "JIAGE"
                                                   << "你选择的调价品目 新的价格 和 原来价格 是一致的,请确认输入";
        // A comma is not taken as a decimal point, so the text is no price and gets the same
        // message as a negative one.
        QTest::newRow("unreadable") << "12,5" << "JIAGE" << "请先检索一个品目,再录入调整后价格";
        QTest::newRow("negative") << "-1" << "JIAGE" << "请先检索一个品目,再录入调整后价格";
    }
    void documentRules()
    {
        QFETCH(QString, typed);
        QFETCH(QString, field);
        QFETCH(QString, text);
        TWuPinShouJiaTiaoZheng doc;
        Decimal xin;
        const auto r = doc.JiaoYan(1, QStringLiteral("阿莫西林胶囊"), Decimal::of("12.5"), typed, xin);
        QCOMPARE(r.ziDuan, field);
        QCOMPARE(r.wenBen, text);
    }

    void documentRefusesTwiceAndLocksAfterSaving()
    {
        TWuPinShouJiaTiaoZheng doc;
        TWuPinShouJiaTiaoZheng::Hang h;
        h.MLSN = 1;
        h.MC = QStringLiteral("阿莫西林胶囊");
        h.DJ1 = Decimal::of("12.5");
        h.DJ2 = Decimal::of("13");
        doc.TianJia(h);
        Decimal xin;
        // 14 differs from both the old price 12.5 and the 13 already entered, so the repeated item
        // is the only ground for refusal. The blanks around the name do not reach the message.
        QCOMPARE(doc.JiaoYan(1, QStringLiteral(" 阿莫西林胶囊 "), Decimal::of("12.5"), "14", xin).wenBen,
                 QStringLiteral("你选择的调价品目 < 阿莫西林胶囊 > 本批已经有了,不能重复录入.如需要修改,可以剔除重新录入"));
        // Giving the document a number marks it as saved; from here on it refuses every change.
        doc.SetDanJuHao(77);
        // Item 2 with a changed price would be accepted in an open document, which shows that the
        // lock is checked as well as the line itself.
        QCOMPARE(doc.JiaoYan(2, QStringLiteral("针灸"), Decimal::of("30"), "31", xin).wenBen,
                 TWuPinShouJiaTiaoZheng::YiCunPanWenBen);
        // Removing a line is refused too, and the line stays.
        QCOMPARE(doc.TiChu(0).ziDuan, QStringLiteral("BUTTON"));
        QCOMPARE(doc.Hangs().size(), 1);
    }

    // From the action: two lines (one to 0), saved, locked, printed to PDF; the query lists them.
    void windowSavesLocksAndPrints()
    {
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_WuPinShouJiaTiaoZheng")->trigger();
        // A QPointer turns null if the window is deleted, for example after it closes, and so
        // never dangles.
        QPointer<TWuPinShouJiaTiaoZhengFrm> w =
            qobject_cast<TWuPinShouJiaTiaoZhengFrm *>(main.OpenWindow("Action_WuPinShouJiaTiaoZheng"));
        QVERIFY(w);
        // Nothing has been chosen yet, so there is no item to add a line for.
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("请先检索一个品目,再录入调整后价格"));
        choose(w, QStringLiteral("amxl"));
        // The proposal is shown with three decimals; adding it as it stands is refused below
        // because its value is still 12.5.
        QCOMPARE(w->Edit_XinJia->text(), QStringLiteral("12.500")); // the current price proposed
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("你选择的调价品目 新的价格 和 原来价格 是一致的,请确认输入"));
        w->Edit_XinJia->setText(QStringLiteral("13.8"));
        w->Edit_HangBeiZhu->setText(QStringLiteral(" 厂家调价 "));
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        choose(w, QStringLiteral("zj"));
        w->Edit_XinJia->setText(QStringLiteral("0"));
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QCOMPARE(w->Grid->rowCount(), 2);

        // printing before saving is refused
        w->DaYinDangQian();
        QCOMPARE(boxes.lastText(), QStringLiteral("这个调价单尚未存盘，不能打印"));

        w->Edit_DanJuBeiZhu->setText(QStringLiteral("三月调价"));
        // The answer has to be queued before the click, since the question is asked while the
        // click is being handled.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        // Saving writes the new prices to the items themselves: 12.5 becomes 13.8 and 30 becomes
        // 0.
        QCOMPARE(price(1), Decimal::of("13.8"));
        QCOMPARE(price(2), Decimal::fromInt(0));
        QVERIFY(w->m_doc.YiCunPan());
        QVERIFY(!w->Edit_DanJuBeiZhu->isEnabled());

        // locked: no line added or removed, no second save
        choose(w, QStringLiteral("zj"));
        // 5 differs from the 0 just saved, so only the lock can refuse this line.
        w->Edit_XinJia->setText(QStringLiteral("5"));
        QTest::mouseClick(w->Button_DengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinShouJiaTiaoZheng::YiCunPanWenBen);
        w->Grid->selectRow(0);
        QTest::mouseClick(w->Button_TiChu, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TWuPinShouJiaTiaoZheng::YiCunPanWenBen);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        // Saving again leaves the single document header from the first save.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_T1"), 1);

        // printed: the document to PDF
        w->DaYinDangQian();
        // Exactly one print in all: the refused attempt before saving produced none.
        QCOMPARE(capture.printed.size(), 1);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("tiaojia.pdf");
        report::exportPdf(capture.printed.first(), pdf);
        // A rough lower bound that tells a real PDF from an empty or missing file.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        QVERIFY(capture.printed.first().describe().contains(QStringLiteral("三月调价")));

        // a saved document closes without a question
        const int before = boxes.count();
        w->close();
        QCOMPARE(boxes.count(), before);

        // the query lists its lines with those a goods receipt wrote
        _PinMuShouJiaTiaoZhengRec byReceipt;
        // A second document with one line, written directly through the data module as a goods
        // receipt would do it. Its old price is the 13.8 the window has just saved.
        byReceipt.MINGXIJILUSN = 9001;
        byReceipt.MLSN = 1;
        byReceipt.MC = QStringLiteral("阿莫西林胶囊");
        byReceipt.DJ1 = Decimal::of("13.8");
        byReceipt.DJ2 = Decimal::of("14");
        QVERIFY(dm->WuPinShouJiaTiaoZheng_DengJi(usd, 9000, QStringLiteral("物品入库同步调价"), {byReceipt}));
        TWuPinJiaGeTiaoZhengChaXunFrm q(nullptr, UserSecurityData());
        QTest::mouseClick(q.Button_ChaXun, Qt::LeftButton);
        // Two lines from the window and one from the receipt's document.
        QCOMPARE(q.m_list.model->rowCount(), 3);
    }

    // Another workstation changed a price after it was read here: the save fails, nothing of the
    // document is stored and it can be saved again once corrected.
    void saveGuardedOnThePriceRead()
    {
        TMessageBoxRecorder boxes;
        TWuPinShouJiaTiaoZhengFrm w(nullptr, UserSecurityData());
        choose(&w, QStringLiteral("amxl"));
        w.Edit_XinJia->setText(QStringLiteral("15"));
        QTest::mouseClick(w.Button_DengJi, Qt::LeftButton);
        // The line in the window still says 12.5 to 15, but the item now costs 14. The old price
        // no longer matches, so saving must fail instead of overwriting the other change.
        dm->Execute("UPDATE G_3MMX SET DJ_SJ = 14 WHERE MLSN = 1"); // elsewhere
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w.Button_CunPan, Qt::LeftButton);
        QVERIFY2(boxes.lastText().contains(QStringLiteral("售价已被其他工作站修改")), qPrintable(boxes.lastText()));
        // The other workstation's 14 stays, and no header is left behind from the failed save.
        QCOMPARE(price(1), Decimal::of("14"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KC_T1"), 0);
        // The document has not been locked by the failure, so its lines can still be changed.
        QVERIFY(!w.m_doc.YiCunPan());
        // closing the unsaved document with lines asks; No keeps it open
        w.show();
        boxes.queueConfirm(TzqkFunPack::mrNo);
        // close() returns false when the window rejects its close event, which is what answering
        // No leads to.
        QVERIFY(!w.close());
        QCOMPARE(boxes.lastText(), QStringLiteral("有资料尚未存盘,直接退出将丢失未存盘数据,确认退出吗?"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        // Needed before the close that succeeds: the window is on the stack, and Qt must not
        // delete it. The refused close above deletes nothing.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w.close());
    }
};

QTEST_MAIN(TestPriceChange)
#include "tst_price_change.moc"
