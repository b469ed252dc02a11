// Health monitoring as the workbench shows it: what an entry refuses and stores, deleting
// under the own/other rights, and the chart handed to the chart window.
#include "clinic/UFrame_JianKangJianCe.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Runs the monitoring frame on its own, without a main window, for patient 1. Each test attaches a
// new frame to the shared user data, fills its controls, presses a button and checks the message
// boxes, the table and the frame's list. Measurements can also be stored behind the frame's back
// with measure(), which is how the tests tell a real reload from a list left as it was. The chart
// window is replaced by a function that notes its arguments in chart, and init() clears these
// notes.
class TestJianKangJianCeFrame : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TmyUserSecurityData usd;
    // Keeps copies of what the launcher was given, because its lists arrive by reference and
    // pointer. The flag two records whether a second list was passed at all, which an empty s2
    // alone would not tell.
    struct Chart {
        int calls = 0;
        QString kind, title;
        TShuJuKeShiHuaList s1, s2;
        bool two = false;
    } chart;

    // No row and NULL both give -999, which cannot be confused with a count of 0.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    std::unique_ptr<TFrame_JianKangJianCe> frame()
    {
        auto f = std::make_unique<TFrame_JianKangJianCe>();
        // The frame sees later changes to usd, which deleteUnderTheRights() relies on. Attaching
        // does not load the list yet.
        f->AttachToData(usd, dm->RenYuan_DuQuDangAn(1, usd));
        return f;
    }
    void chooseItem(TFrame_JianKangJianCe *f, const QString &item)
    {
        // Setting the text in code does not count as a user's choice, for which alone QComboBox
        // emits activated, so the change handler is called by hand.
        f->ComboBox_JianCeXiangMu->setCurrentText(item);
        f->ComboBox_JianCeXiangMuChange();
    }
    void measure(qint64 id, const QString &item, const QDateTime &when, const char *v1, const char *v2, qint64 by)
    {
        // A separate user is built here so that the number in "by" is stored as the one who
        // measured, whatever usd holds at that moment.
        TmyUserSecurityData u;
        u.UserSN = by;
        u.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // a measurement made elsewhere
        QVERIFY(dm->JianKangJianCe_ZengJia(u, id, 1, item, QString(), Decimal::of(v1), Decimal::of(v2), when));
    }

private slots:
    void initTestCase()
    {
        // The launcher is static and is set once for all tests. It writes into this test object,
        // which outlives every frame that can call it.
        TMyDataModule::SetShuJuKeShiHuaLauncher([this](const TmyUserSecurityData *, const QString &kind,
                                                       const QString &title, const QString &,
                                                       const TShuJuKeShiHuaList &s1, const TShuJuKeShiHuaList *s2) {
            ++chart.calls;
            chart.kind = kind;
            chart.title = title;
            chart.s1 = s1;
            // The pointer is null for an item with a single value, and it must be tested before it
            // is read.
            chart.two = s2 != nullptr;
            chart.s2 = s2 ? *s2 : TShuJuKeShiHuaList();
        });
    }
    void init()
    {
        openApp();
        usd = TmyUserSecurityData();
        usd.UserSN = 1;
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false; // rights only where a case checks them
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (1, '张三', '男')");
        chart = Chart();
    }
    void cleanup()
    {
        closeApp();
    }

    void entry_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("v1");
        QTest::addColumn<QString>("v2");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("stored1");
        QTest::addColumn<QString>("stored2");
        QTest::newRow("blood pressure") << "血压" << "135" << "85" << true << "135" << "85";
        QTest::newRow("temperature, second hidden") << "体温" << "36.5" << "" << true << "36.5" << "0";
        QTest::newRow("empty first refused") << "体温" << "" << "" << false << "" << "";
        QTest::newRow("comma refused") << "体温" << "36,5" << "" << false << "" << "";
        QTest::newRow("text refused") << "血糖" << "高" << "" << false << "" << "";
        // The second value is one blank, which counts as missing. Blood pressure needs both
        // values, whereas temperature is stored with 0 for the second.
        QTest::newRow("blood pressure without second") << "血压" << "135" << " " << false << "" << "";
    }
    void entry()
    {
        QFETCH(QString, item);
        QFETCH(QString, v1);
        QFETCH(QString, v2);
        QFETCH(bool, stored);
        TMessageBoxRecorder boxes;
        auto f = frame();
        chooseItem(f.get(), item);
        // isVisibleTo() asks whether the box would show if the frame did. The frame is not shown
        // here, so isVisible() would be false for every item.
        QCOMPARE(f->Edit_JieGuo2->isVisibleTo(f.get()), item == QStringLiteral("血压"));
        f->Edit_JieGuo1->setText(v1);
        f->Edit_JieGuo2->setText(v2);
        f->ComboEdit_JianCeBeiZhu->setCurrentText(QStringLiteral(" 空腹 "));
        // Queued for the refused rows too. There the last box must still be the input error and
        // the table must stay empty.
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(f->Button_LuRu, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A2"), stored ? 1 : 0);
        if (!stored) {
            QCOMPARE(boxes.lastText(), QStringLiteral("结果值输入错误"));
            return;
        }
        QFETCH(QString, stored1);
        QFETCH(QString, stored2);
        const fb::DataSet r = dm->Query("SELECT JIEGUO1, JIEGUO2, JIANCEBEIZHU, JIANCEXIANGMU, CAOZUOYUANSN FROM G_JCXXB_A2");
        QCOMPARE(r.value(0, 0).value<Decimal>(), Decimal::parse(stored1).value());
        // For temperature the second box is hidden and empty, and 0 is stored in its place.
        QCOMPARE(r.value(0, 1).value<Decimal>(), Decimal::parse(stored2).value());
        // The note was entered with a blank on each side, which storing removes.
        QCOMPARE(r.value(0, 2).toString(), QStringLiteral("空腹"));
        QCOMPARE(r.value(0, 3).toString(), item);
        QCOMPARE(f->m_list.model->rowCount(), 1);
        QCOMPARE(f->m_list.currentRow(), 0); // the new row is selected
        // The first value is cleared after a successful entry, ready for the next one.
        QVERIFY(f->Edit_JieGuo1->text().isEmpty());
    }

    void entryCancelledAndRefreshOnlyOnce()
    {
        TMessageBoxRecorder boxes;
        auto f = frame();
        QVERIFY(!f->IsListLoaded());
        f->Edit_JieGuo1->setText(QStringLiteral("37"));
        QTest::mouseClick(f->Button_LuRu, Qt::LeftButton); // No at the confirmation
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A2"), 0);
        // The press loaded the list although the entry was cancelled, so from here on the refresh
        // button has nothing to do.
        QVERIFY(f->IsListLoaded());
        measure(50, QStringLiteral("体温"), QDateTime::currentDateTime(), "37", "0", 1);
        QTest::mouseClick(f->Button_ShuaXin, Qt::LeftButton); // already loaded: nothing
        // One row is in the table by now, so 0 proves that the list was not read again.
        QCOMPARE(f->m_list.model->rowCount(), 0);
        chooseItem(f.get(), QStringLiteral("体温")); // changing the item reloads
        QCOMPARE(f->m_list.model->rowCount(), 1);
    }

    void deleteUnderTheRights()
    {
        TMessageBoxRecorder boxes;
        // Measured by user 2 while usd is user 1, so the right to delete other people's
        // measurements (10990) decides, and holding 10980 for one's own does not help.
        measure(60, QStringLiteral("体温"), QDateTime(QDate(2026, 3, 1), QTime(8, 30)), "36.8", "0", 2);
        usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        usd.RightsList.insert(10980, {10980, QStringLiteral("删除自己的监测"), true});
        usd.RightsList.insert(10990, {10990, QStringLiteral("删除他人的监测"), false});
        auto f = frame();
        QTest::mouseClick(f->Button_ShuaXin, Qt::LeftButton);
        f->m_list.view->selectRow(0);
        QTest::mouseClick(f->Button_ShanChu, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), usd.NoPermitWarning(10990));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A2"), 1);
        // Granted while the frame is open, and the very next press already follows it.
        usd.RightsList[10990].SHIFOUSHOUQUAN = true;
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(f->Button_ShanChu, Qt::LeftButton);
        // Both values have two decimals and are aligned to the right: four blanks before 36.80 and
        // five before 0.00 make nine characters each.
        QCOMPARE(boxes.lastText(), QStringLiteral("确认删除该监测结果吗?\r\n\r\n监测项目: 体温\r\n\r\n结果值 1 :    36.80"
                                                  "\r\n结果值 2 :     0.00\r\n监测时间: 2026-03-01 08:30"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB_A2"), 0);
        QCOMPARE(f->m_list.model->rowCount(), 0);
    }

    void chartOfTheOldestHundred()
    {
        TMessageBoxRecorder boxes;
        auto f = frame();
        f->ComboBox_HuiTuXiangMu->setCurrentText(QStringLiteral("体温"));
        QTest::mouseClick(f->Button_ShuJuKeShiHua, Qt::LeftButton);
        // With no measurement to draw, a notice appears and the launcher is not called.
        QCOMPARE(boxes.lastText(), QStringLiteral("需要先生成查询数据,才能将数据可视化呈现!"));
        QCOMPARE(chart.calls, 0);

        // One day after the start of the chosen period, so that this series lies inside it.
        const QDateTime start(f->DateEdit_Dt1->date().addDays(1), QTime(7, 0));
        // Measurements 0 to 99 read 36.5 and 100 to 104 read 39, one per hour. If the newest
        // hundred were kept, the last value would be 39.
        for (int i = 0; i < 105; ++i)
            measure(1000 + i, QStringLiteral("体温"), start.addSecs(3600 * i), i < 100 ? "36.5" : "39", "0", 1);
        // Lies a day before the period with a value of 40. If it were included it would come
        // first, and the check on the first label would fail.
        measure(2000, QStringLiteral("体温"), QDateTime(f->DateEdit_Dt1->date().addDays(-1), QTime(7, 0)), "40", "0", 1);
        QTest::mouseClick(f->Button_ShuJuKeShiHua, Qt::LeftButton);
        QCOMPARE(chart.calls, 1);
        QCOMPARE(chart.kind, QStringLiteral("折线图"));
        QCOMPARE(chart.title, QStringLiteral("体温"));
        QVERIFY(!chart.two);
        QCOMPARE(chart.s1.size(), 100);
        QCOMPARE(chart.s1.first().MiaoSu, start.toString(QStringLiteral("MM-dd HH:mm")));
        QCOMPARE(chart.s1.last().ShuJuZhi, 36.5); // the newest five are past the cap

        measure(3000, QStringLiteral("血压"), start, "135", "85", 1);
        f->ComboBox_HuiTuXiangMu->setCurrentText(QStringLiteral("血压"));
        QTest::mouseClick(f->Button_ShuJuKeShiHua, Qt::LeftButton);
        // Blood pressure gives two lists, with 135 in the first and 85 in the second.
        QVERIFY(chart.two);
        QCOMPARE(chart.s1.size(), 1);
        QCOMPARE(chart.s1.first().ShuJuZhi, 135.0);
        QCOMPARE(chart.s2.first().ShuJuZhi, 85.0);
    }
};

QTEST_MAIN(TestJianKangJianCeFrame)
#include "tst_jiankangjiance_frame.moc"
