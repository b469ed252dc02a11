// Drug maintenance: the checks of one inspected drug as a table, the register window from its
// action (refusals at their fields, save, print to PDF, locked after saving), and the query
// window listing the records and removing one only under its right, into the archive.
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "printing/UFRDataModule.h"
#include "printing/report/ReportOutput.h"
#include "stock/UPinMuJianSuo.h"
#include "stock/UYaoPinYangHuDengJi.h"
#include "stock/UYaoPinYangHuDengJiChaXunFrm.h"
#include "stock/UYaoPinYangHuDengJiFrm.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "tests/support/PrintCapture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// QObject has to stay the first base, as moc requires. The fixture base supplies dm, the database
// access that the tests and helpers share.
class TestDrugMaintenance : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TFRDataModule> fr;
    // Receives the printed documents so that a test can inspect them. Qt Test uses one object for
    // all tests, hence the clear in init.
    testsupport::PrintCapture capture;

    // Does not check for an empty result, so it suits COUNT queries, which return one row even
    // when nothing matches.
    qint64 scalar(const QString &sql) { return dm->Query(sql).value(0, 0).toLongLong(); }
    // Picks a drug the way a user would: type a code, filter, take the hit. The code must leave
    // exactly one row, or XuanDing could take another drug. Lower-case codes work, as "yds" finds
    // YDS.
    void choose(TYaoPinYangHuDengJiFrm *w, const QString &code)
    {
        w->JianSuo->Edit->setText(code);
        w->JianSuo->ShaiXuan(code);
        QCOMPARE(w->JianSuo->HangShu(), 1);
        w->JianSuo->XuanDing();
    }
    // Sets the texts directly, bypassing key input, so values the boxes might not accept from the
    // keyboard can still reach the checks. Boxes not named here keep their content.
    void fill(TYaoPinYangHuDengJiFrm *w, const QString &wendu, const QString &shidu, const QString &jielun)
    {
        w->ComboEdit_CunFangWeiZhi->setCurrentText(QStringLiteral("冷藏柜"));
        w->Edit_WenDu->setText(wendu);
        w->Edit_ShiDu->setText(shidu);
        w->ComboEdit_YangHuJieLun->setCurrentText(jielun);
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // Created after the database is open and released before it closes in cleanup; keep the
        // two in opposite order.
        fr = std::make_unique<TFRDataModule>();
        capture.clear();
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW, GG, JX, SCDWDZ) VALUES "
                    "(1, '西药', '胰岛素注射液', 'YDS', '支', '3ml', '注射剂', '江苏')");
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW) VALUES (2, '草药', '当归', 'DG', '克')");
        // Category 卫材 is there to be left out: registerSavePrint expects the drug search not to
        // offer it.
        dm->Execute("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, JSM, DW) VALUES (3, '卫材', '医用棉签', 'YYMQ', '包')");
    }
    void cleanup()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fr.reset();
        closeApp();
    }

    void checks_data()
    {
        // The column type must match exactly, which is why the rows write qint64(1) rather than a
        // plain 1.
        QTest::addColumn<qint64>("mlsn");
        QTest::addColumn<QString>("wendu");
        QTest::addColumn<QString>("shidu");
        QTest::addColumn<QString>("jielun");
        QTest::addColumn<QString>("field"); // empty: accepted
        QTest::addColumn<QString>("text");
        QTest::newRow("accepted") << qint64(1) << "20.5" << "55" << "正常" << "" << "";
        QTest::newRow("cold store below zero") << qint64(1) << "-18" << "40" << "正常" << "" << "";
        // Both limits belong to the range: -30 to 30 degrees and 0 to 100 percent. The rows
        // further down step just outside, with 30.1, -30.5, 100.1 and -1.
        QTest::newRow("-30 and 0 accepted") << qint64(1) << "-30" << "0" << "正常" << "" << "";
        QTest::newRow("30 and 100 accepted") << qint64(1) << "30" << "100" << "正常" << "" << "";
        QTest::newRow("no drug chosen") << qint64(-1) << "20" << "50" << "正常" << "JianSuo"
                                        << TYaoPinYangHuDan::QingXuanYaoPinWenBen;
        // Drug 2 is a duplicate because checks() puts it on the document before trying the row.
        QTest::newRow("drug already on the document") << qint64(2) << "20" << "50" << "正常" << "MC"
                                                      << TYaoPinYangHuDan::ChongFuWenBen;
        QTest::newRow("30.1 degrees") << qint64(1) << "30.1" << "50" << "正常" << "WENDU"
                                      << TYaoPinYangHuDan::WenDuWenBen;
        QTest::newRow("-30.5 degrees") << qint64(1) << "-30.5" << "50" << "正常" << "WENDU"
                                       << TYaoPinYangHuDan::WenDuWenBen;
        // An empty box read as 0 would lie within the range and be recorded as a real measurement,
        // so it needs a refusal and a message of its own. The same goes for humidity, where 0 is
        // the lower limit.
        QTest::newRow("temperature empty, not 0") << qint64(1) << " " << "50" << "正常" << "WENDU"
                                                  << TYaoPinYangHuDan::WenDuKongWenBen;
        // Made up of characters a number may contain, yet not a number; it gets the same message
        // as an empty box.
        QTest::newRow("temperature unreadable") << qint64(1) << "2-0" << "50" << "正常" << "WENDU"
                                                << TYaoPinYangHuDan::WenDuKongWenBen;
        QTest::newRow("humidity 100.1") << qint64(1) << "20" << "100.1" << "正常" << "SHIDU"
                                        << TYaoPinYangHuDan::ShiDuWenBen;
        QTest::newRow("humidity below 0") << qint64(1) << "20" << "-1" << "正常" << "SHIDU"
                                          << TYaoPinYangHuDan::ShiDuWenBen;
        QTest::newRow("humidity empty, not 0") << qint64(1) << "20" << "" << "正常" << "SHIDU"
                                               << TYaoPinYangHuDan::ShiDuKongWenBen;
        QTest::newRow("conclusion blank") << qint64(1) << "20" << "50" << "  " << "YANGHUJIELUN"
                                          << TYaoPinYangHuDan::JieLunWenBen;
    }
    void checks()
    {
        QFETCH(qint64, mlsn);
        QFETCH(QString, wendu);
        QFETCH(QString, shidu);
        QFETCH(QString, jielun);
        QFETCH(QString, field);
        QFETCH(QString, text);
        TYaoPinYangHuDan doc;
        qint64 next = 100;
        // The second argument supplies record numbers on demand. This first line takes 100, so the
        // line under test gets 101 if it is accepted.
        QVERIFY(doc.TianJia({2, "当归", "", "克", "", "", "", "", "正常", "20", "50"}, [&] { return next++; })
                    .ziDuan.isEmpty());
        // The name is passed with blanks around it to show that the stored line holds it trimmed.
        const TYaoPinYangHuDan::JieGuo r =
            doc.TianJia({mlsn, " 胰岛素 ", "", "支", "", "", "", "", jielun, wendu, shidu}, [&] { return next++; });
        QCOMPARE(r.ziDuan, field);
        QCOMPARE(r.wenBen, text);
        // A refused line leaves the document as it was, with just the first drug on it.
        QCOMPARE(doc.Hangs().size(), field.isEmpty() ? 2 : 1);
        if (field.isEmpty()) {
            // Parsing is dereferenced unchecked, which holds because accepted rows carry readable
            // numbers.
            QCOMPARE(doc.Hangs().last().WENDU, *Decimal::parse(wendu));
            QCOMPARE(doc.Hangs().last().MC, QStringLiteral("胰岛素"));
            // 101 also shows that one line draws exactly one number; a second call would have
            // moved the counter further.
            QCOMPARE(doc.Hangs().last().MINGXIJILUHAO, qint64(101));
        }
    }

    void registerSavePrint()
    {
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        main.Action("Action_YaoPinYangHuDengJi")->trigger();
        // OpenWindow hands back the window for the action so the test can reach it. The cast gives
        // null for any other type, and QPointer turns null by itself if the window is destroyed.
        QPointer<TYaoPinYangHuDengJiFrm> w =
            qobject_cast<TYaoPinYangHuDengJiFrm *>(main.OpenWindow("Action_YaoPinYangHuDengJi"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("药品养护登记"));
        // With every box still empty, the missing drug is the first thing reported.
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TYaoPinYangHuDan::QingXuanYaoPinWenBen);
        // consumables are not offered
        w->JianSuo->Edit->setText("yymq");
        w->JianSuo->ShaiXuan("yymq");
        QCOMPARE(w->JianSuo->HangShu(), 0);

        choose(w, "yds");
        QCOMPARE(w->Edit_MC->text(), QStringLiteral("胰岛素注射液"));
        QCOMPARE(w->Edit_JX->text(), QStringLiteral("注射剂"));
        fill(w, "", "45", "正常");
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TYaoPinYangHuDan::WenDuKongWenBen);
        QVERIFY(w->m_doc.Hangs().isEmpty());
        // the temperature box takes a minus sign
        w->Edit_WenDu->clear();
        // Real key presses go through the box's input handling, which setText would bypass.
        QTest::keyClicks(w->Edit_WenDu, "-5.5");
        QCOMPARE(w->Edit_WenDu->text(), QStringLiteral("-5.5"));
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(w->Grid->rowCount(), 1);
        QCOMPARE(w->Grid->item(0, 4)->text(), QStringLiteral("-5.5"));
        // The conclusion is emptied after each added line so that it has to be given anew for the
        // next drug, while the storage place stays.
        QVERIFY(w->ComboEdit_YangHuJieLun->currentText().isEmpty());
        QCOMPARE(w->ComboEdit_CunFangWeiZhi->currentText(), QStringLiteral("冷藏柜")); // kept for the next drug

        choose(w, "yds");
        // The readings are valid, so the refusal can only come from the drug being on the document
        // already.
        fill(w, "4", "45", "正常");
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TYaoPinYangHuDan::ChongFuWenBen);
        // Enter moves on to the next box, also out of a combo box
        QApplication::setActiveWindow(w);
        w->Edit_WenDu->setFocus();
        QTest::keyClick(w->Edit_WenDu, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->Edit_ShiDu);
        w->ComboEdit_WaiGuanQingKuang->setFocus();
        // An editable combo box takes its typing in an inner line edit, so the key is sent there,
        // where it would arrive in use.
        QTest::keyClick(w->ComboEdit_WaiGuanQingKuang->lineEdit(), Qt::Key_Return);
        QVERIFY(w->ComboEdit_BaoZhuangQingKuang->hasFocus());

        choose(w, "dg");
        fill(w, "22", "60", "");
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TYaoPinYangHuDan::JieLunWenBen);
        fill(w, "22", "60", "轻微受潮");
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(w->Grid->rowCount(), 2);

        // closing unsaved asks
        boxes.queueConfirm(TzqkFunPack::mrNo);
        // Answering no must keep the window open with its two lines, as the rest of the test goes
        // on using it.
        QVERIFY(!w->close());
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CunPan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QVERIFY(w->m_doc.YiCunPan());
        // Read after saving, to find the header that belongs to this document.
        const qint64 djh = w->m_doc.DanJuHao();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM G_KCYH_A1 WHERE YANGHUDANJUHAO = %1 AND CAOZUOYUANSN = 1")
                            .arg(djh)),
                 qint64(1));
        // All values of the line are checked in one row, including the minus sign typed earlier.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KCYH_A2 WHERE MLSN = 1 AND WENDU = -5.5 AND SHIDU = 45 "
                        "AND CUNFANGWEIZHI = '冷藏柜' AND YANGHUJIELUN = '正常'"),
                 qint64(1));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KCYH_A2 WHERE MLSN = 2 AND YANGHUJIELUN = '轻微受潮'"), qint64(1));

        // saved: locked, printable
        choose(w, "dg");
        // This drug is already on the document, yet the message expected is the one about the
        // saved document: the lock is checked before the duplicate.
        QTest::mouseClick(w->Button_Append, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), TYaoPinYangHuDan::YiCunPanWenBen);
        QTest::mouseClick(w->Button_ShanChu, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("当前单据已存盘,不能剔除"));
        QTest::mouseClick(w->Button_DaYin, Qt::LeftButton);
        QCOMPARE(capture.printed.size(), 1);
        QVERIFY(capture.printed.first().describe().contains(QStringLiteral("胰岛素注射液")));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("yanghu.pdf");
        report::exportPdf(capture.printed.first(), pdf);
        // A size above 1000 bytes tells a written PDF from a missing or empty file, for which the
        // size is 0.
        QVERIFY(QFileInfo(pdf).size() > 1000);
        const int before = boxes.count();
        QVERIFY(w->close());
        // Once saved, the window closes without asking, so the number of recorded boxes must not
        // grow.
        QCOMPARE(boxes.count(), before);
    }

    // The query lists the records; removing one needs right 10390 and leaves it in the archive,
    // the header going with its last record.
    void queryAndRemove()
    {
        TMainFrm main(UserSecurityData()); // the administrator signs in
        const TmyUserSecurityData &admin = UserSecurityData();
        _YaoPinYangHuMingXiRec a{7101, "胰岛素注射液", "3ml", "支", "冷藏柜", "正常", "正常", "正常", "正常",
                                 Decimal::of("4"), Decimal::of("45"), 1};
        // Both records go under document 900 and differ in record number and drug, so the header
        // has two lines to lose one after the other.
        _YaoPinYangHuMingXiRec b = a;
        b.MINGXIJILUHAO = 7102;
        b.MLSN = 2;
        b.MC = QStringLiteral("当归");
        QVERIFY(dm->YaoPinYangHu_DengJi(admin, 900, {a, b}));

        TMessageBoxRecorder boxes;
        TmyUserSecurityData reader; // may query, may not remove
        reader.UserSN = 1;
        // Grants 10380 but not 10390, which is enough to list the records and not enough to remove
        // one.
        reader.AppendRightItem(10380, {10380, QStringLiteral("药品养护登记"), true});
        TYaoPinYangHuDengJiChaXunFrm w(nullptr, reader);
        QCOMPARE(w.windowTitle(), QStringLiteral("药品养护查询"));
        w.Button_ChaXunClick();
        QCOMPARE(w.m_list.view->model()->rowCount(), 2);
        w.m_list.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        w.MenuItem_DanGeCheXiaoYangHuShuJuClick();
        // The confirmation was answered with yes, so it is the missing right that stops the
        // removal; the count below proves both records are still there.
        QVERIFY(boxes.lastText().contains(reader.NoPermitWarning(10390)));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KCYH_A2"), qint64(2));

        TYaoPinYangHuDengJiChaXunFrm keeper(nullptr, admin);
        keeper.Button_ChaXunClick();
        // Takes row 0 each time, because the list shrinks after a removal: from two rows to one,
        // then to none.
        for (int i = 0; i < 2; ++i) {
            keeper.m_list.view->selectRow(0);
            boxes.queueConfirm(TzqkFunPack::mrYes);
            keeper.MenuItem_DanGeCheXiaoYangHuShuJuClick();
            // The question is still the last text recorded, so no refusal or error followed it.
            QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认撤销这条养护记录吗?")));
        }
        QCOMPARE(keeper.m_list.view->model()->rowCount(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KCYH_A1"), qint64(0));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KCYH_A2T2 WHERE YANGHUDANJUHAO = 900"), qint64(2));
        // Two removals leave a single archived header, since it moves once, together with the last
        // record.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_KCYH_A1T2 WHERE YANGHUDANJUHAO = 900"), qint64(1));
    }
};

// Supplies main with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TestDrugMaintenance)
#include "tst_drug_maintenance.moc"
