// The backlog window as a doctor meets it: opened from the main window, the items addressed to
// him filtered by type, details on double click, deletion with its confirmation, and taking up
// an order item in the order window.
#include "app/UBacklogProcessDlg.h"
#include "app/UMainFrm.h"
#include "clinic/UFrame_MenZhenRiZhi_ShuXie.h"
#include "clinic/UFrame_YiZhuShuXie.h"
#include "clinic/UMenZhenRiZhiShuXieFrm.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// The tests count rows of whole tables and expect fixed grid positions, so they depend on init
// starting from a database without other backlog items.
class TestBacklog : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    // Returns the first column of the first row as a number. No row or a NULL gives -999, which
    // cannot be mistaken for a COUNT of 0.
    qint64 scalar(const QString &sql)
    {
        const fb::DataSet ds = dm->Query(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Triggers the menu action as a user would, then asks the main window for the window by the
    // same action name. The result is null if that is not the backlog window, so callers check it
    // or hold it in a QPointer.
    TBacklogProcessDlg *openWindow()
    {
        main->Action("Action_ChuLiDaiBan")->trigger();
        return qobject_cast<TBacklogProcessDlg *>(main->OpenWindow("Action_ChuLiDaiBan"));
    }

private slots:
    void initTestCase() { testsupport::startProgramAsAdministrator(); }
    // Runs before each test and before each data row. In DaiBan_TuiSong the first argument is the
    // number of the linked document, the third the recipient, and the last the detail text shown
    // in the memo.
    void init()
    {
        openApp();
        // The user data outlives a single test, so it is reset before the main window is built
        // from it.
        UserSecurityData() = TmyUserSecurityData();
        // two items for the administrator (1), one for another doctor (9)
        QVERIFY(dm->DaiBan_TuiSong(7001, 9, 1, QStringLiteral("西医门诊日志"), QStringLiteral("张三 复诊日志"),
                                   QStringLiteral("主诉:头痛三天")));
        QVERIFY(dm->DaiBan_TuiSong(7002, 9, 1, QStringLiteral("门诊医嘱"), QStringLiteral("李四 处方"), QString()));
        QVERIFY(dm->DaiBan_TuiSong(7003, 1, 9, QStringLiteral("门诊医嘱"), QStringLiteral("别人的待办"), QString()));
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
    }
    void cleanup()
    {
        // The main window goes first, while the database it works with is still open. Objects
        // given to deleteLater would otherwise wait for an event loop, so they are flushed before
        // closeApp.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    // Of the three items only 7001 and 7002 are addressed to the administrator, so the first query
    // gives 2 rows and the one limited to a type gives 1. Item 7003 must not appear.
    void listsOwnItemsByType()
    {
        TMessageBoxRecorder boxes;
        QPointer<TBacklogProcessDlg> w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("待办事项处理"));
        QTest::mouseClick(w->Button_Query, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 2);
        // Row 0 is 7002, the item pushed second, which leaves 7001 in row 1; deleteAsksAndRemoves
        // selects by that position.
        QCOMPARE(w->m_list.model->dataSet().value(0, QStringLiteral("LEIXING")).toString(), QStringLiteral("门诊医嘱"));
        // another type empties the list until it is queried again
        w->ComboBox_DaiBanLeiXing->setCurrentText(QStringLiteral("西医门诊日志"));
        QCOMPARE(w->m_list.model->rowCount(), 0);
        QTest::mouseClick(w->Button_Query, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 1);
        // details on double click, hidden again on a second one
        w->m_list.view->selectRow(0);
        // The slot is called directly and works on the row selected just before, so no cell
        // position has to be computed for a mouse event.
        w->StringGrid_BacklogCellDblClick();
        QVERIFY(!w->Rectangle_ChuLiDaiBan->isHidden());
        QVERIFY(w->Label_Detail->text().contains(QStringLiteral("张三 复诊日志")));
        QCOMPARE(w->Memo_MingXi->toPlainText(), QStringLiteral("主诉:头痛三天"));
        QVERIFY(w->Button_Reply->isEnabled());
        w->StringGrid_BacklogCellDblClick();
        QVERIFY(w->Rectangle_ChuLiDaiBan->isHidden());
        QCOMPARE(boxes.count(), 0);
    }

    // Presses delete twice, answering no and then yes, to show that only the confirmed press
    // changes the tables.
    void deleteAsksAndRemoves()
    {
        TMessageBoxRecorder boxes;
        // the log the item waits on stays, released for its writer
        dm->Execute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, SHUXIEZHESN, ZHUSHU, SHIFOUZHONGYI,"
                    " SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME) VALUES (7001, 1, '2026-03-01 09:00', 1, '头痛三天',"
                    " FALSE, TRUE, 'g', CURRENT_TIMESTAMP)");
        QPointer<TBacklogProcessDlg> w = openWindow();
        QTest::mouseClick(w->Button_Query, Qt::LeftButton);
        // Row 1 is the log item 7001, as the unfiltered query puts 7002 first.
        w->m_list.view->selectRow(1);
        w->StringGrid_BacklogCellDblClick(); // the buttons are in the details
        // The answer has to be queued before the click, because the question is asked while the
        // click is being handled.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_Delete, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认删除该待办吗?")));
        QVERIFY(boxes.lastText().contains(QStringLiteral("待办类型:西医门诊日志  推送者:")));
        // the question says what happens: the item is archived, the document kept and released
        QVERIFY(boxes.lastText().contains(QStringLiteral("删除后该待办撤销并存档,对应的单据保留并解除待办状态")));
        QVERIFY(!boxes.lastText().contains(QStringLiteral("一并删除")));
        // After the no, all three items are still there, including the one addressed to doctor 9.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1"), 3);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Delete, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 1);
        // The yes moves the item: it leaves G_DAIBAN_A1, appears in G_DAIBAN_A2 marked as deleted,
        // and the log row survives with its SHIFOUDAIBAN flag cleared.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = 7001"), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A2 WHERE GUANLIANDANJUHAO = 7001 AND SHIFOUSHANCHU"), 1);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_MR_A1 WHERE MENZHENJILUSN = 7001 AND NOT SHIFOUDAIBAN"), 1);
    }

    // Replying to an order item must open the linked order for editing and take the item off the
    // list. The order row uses number 7002 to match the item from init, and its BINGRENSN 2 points
    // to the patient inserted with AAC001 2.
    void replyReopensTheOrder()
    {
        TMessageBoxRecorder boxes;
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (2, '李四', '女')");
        dm->Execute("INSERT INTO G_YIZHU_A1 (YIZHUJILUSN, BINGRENSN, YIZHUZHESN, SHIFOUDAIBAN, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (7002, 2, 1, TRUE, 'g', CURRENT_TIMESTAMP)");
        QPointer<TBacklogProcessDlg> w = openWindow();
        w->ComboBox_DaiBanLeiXing->setCurrentText(QStringLiteral("门诊医嘱"));
        QTest::mouseClick(w->Button_Query, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 1);
        w->m_list.view->selectRow(0);
        w->StringGrid_BacklogCellDblClick();
        QVERIFY(w->Button_Reply->isEnabled());
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Reply, Qt::LeftButton);
        QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("确认处理该待办吗?")), qPrintable(boxes.texts().join("/")));
        // One box in total means that the confirmation was not followed by an error message.
        QCOMPARE(boxes.count(), 1);
        // Order windows are searched among the children of the main window; exactly one may have
        // been opened.
        const auto opened = main->findChildren<TYiZhuShuXieFrm *>();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->Frame_YiZhuShuXie1->YiZhuJiLuSN(), 7002);
        QVERIFY(!opened.first()->Frame_YiZhuShuXie1->IsBrowseMode());
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = 7002"), 0);
        opened.first()->close();
    }

    // `state` decides how the test prepares the patient and the log, and an empty `refusal` means
    // that the log must open. A sealed patient and a missing log share one message, while a signed
    // log has its own.
    void replyReopensTheLog_data()
    {
        QTest::addColumn<QString>("leixing");
        QTest::addColumn<bool>("zhongyi");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("Western log") << "西医门诊日志" << false << "open" << "";
        QTest::newRow("Chinese log") << "中医门诊日志" << true << "open" << "";
        QTest::newRow("signed meanwhile") << "西医门诊日志" << false << "signed" << "该门诊日志已经审签,不能修改";
        QTest::newRow("patient sealed") << "西医门诊日志" << false << "sealed"
                                        << "处理失败,可能关联的业务单据已被处理或锁定!";
        QTest::newRow("log gone") << "西医门诊日志" << false << "gone" << "处理失败,可能关联的业务单据已被处理或锁定!";
    }
    // Replies to a single log item and follows one of two outcomes: the log opens and the item
    // disappears, or the expected message is shown, no window opens and the item stays.
    void replyReopensTheLog()
    {
        QFETCH(QString, leixing);
        QFETCH(bool, zhongyi);
        QFETCH(QString, state);
        QFETCH(QString, refusal);
        TMessageBoxRecorder boxes;
        // Drops the items from init, so the row counts below, 1 before the reply and 0 after a
        // successful one, concern item 7101 alone.
        dm->Execute("DELETE FROM G_DAIBAN_A1");
        QVERIFY(dm->DaiBan_TuiSong(7101, 1, 1, leixing, QStringLiteral("王五 日志"), QString()));
        // ISLOCKED is true only in the "sealed" case; the other cases get an unlocked patient.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, ISLOCKED) VALUES (3, '王五', '男', :L)",
                    {{"L", state == QLatin1String("sealed")}});
        // In the "gone" case the item points to a log that does not exist. Otherwise SHENQIANZHESN
        // is 1 for "signed" and NULL for the rest, which is what separates a signed log from an
        // open one.
        if (state != QLatin1String("gone"))
            dm->Execute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, SHUXIEZHESN, SHIFOUZHONGYI, SHIFOUDAIBAN, ZHUSHU,"
                        " SHENQIANZHESN, R_GUID, R_LASTMODIFYTIME)"
                        " VALUES (7101, 3, 1, :Z, TRUE, '腰痛', :S, 'g', CURRENT_TIMESTAMP)",
                        {{"Z", zhongyi}, {"S", state == QLatin1String("signed") ? QVariant(qint64(1)) : QVariant()}});
        QPointer<TBacklogProcessDlg> w = openWindow();
        QTest::mouseClick(w->Button_Query, Qt::LeftButton);
        QCOMPARE(w->m_list.model->rowCount(), 1);
        w->m_list.view->selectRow(0);
        w->StringGrid_BacklogCellDblClick();
        QVERIFY(w->Button_Reply->isEnabled());
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_Reply, Qt::LeftButton);
        const auto opened = main->findChildren<TMenZhenRiZhiShuXieFrm *>();
        if (!refusal.isEmpty()) {
            // The confirmation comes first, so the refusal is the last text recorded.
            QCOMPARE(boxes.lastText(), refusal);
            QVERIFY(opened.isEmpty());
            // the item stays to be dealt with
            QCOMPARE(w->m_list.model->rowCount(), 1);
            return;
        }
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first()->MenZhenJiLuSN(), 7101);
        // The type flag and the complaint must come back as stored in the row above, which shows
        // that the existing log was loaded and not a blank one.
        QCOMPARE(opened.first()->Frame()->ShiFouZhongYi(), zhongyi);
        QCOMPARE(opened.first()->Frame()->BiaoDan().zhuSu, QStringLiteral("腰痛"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_DAIBAN_A1 WHERE GUANLIANDANJUHAO = 7101"), 0);
        QCOMPARE(w->m_list.model->rowCount(), 0);
        // Deleting a child also removes it from its parent, so main.reset() in cleanup does not
        // delete it again.
        delete opened.first();
    }
};

QTEST_MAIN(TestBacklog)
#include "tst_backlog.moc"
