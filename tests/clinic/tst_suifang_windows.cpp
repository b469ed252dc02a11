// The two follow-up windows as staff meet them: booking (the patient first, the note from a
// recent visit, the duplicate question), taking a booking back, the due list's window of days,
// recording an execution and undoing it.
#include "app/UMainFrm.h"
#include "clinic/UMenZhenSuiFangYuYueFrm.h"
#include "clinic/UMenZhenSuiFangZhiXingFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Launchers.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

// Drives the booking and execution windows inside a real main window and checks both what staff
// read and what the tables hold. Each test gets a fresh database, two patients and a new sign-in
// from init(), while the program start and the replaced patient picker last for the whole run. A
// test sets m_chosen to decide whom the picker returns, and queues the answer to a question before
// the click that raises it. Bookings that are just a starting point go straight through the data
// module, before the window loads its list.
class TestSuiFangWindows : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // The picker found at the start, put back at the end because the launcher set is shared by the
    // whole program.
    TDialogLaunchers::Picker m_savedPicker;
    // The patient the replaced picker hands out; a negative value makes it answer as cancelled.
    qint64 m_chosen = -1;
    // The database server's date, not this machine's, since the rows are dated with the server's
    // clock.
    QDate today;

    // First cell of the result as a number. No row and a null both give -999, so neither can pass
    // for a count of 0 or for a day difference the tests expect.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    // Opens a window through its menu action, then looks it up under the same action name. The
    // result is null when no window is open under that name or it is of another class.
    template <class W>
    W *open(const char *action)
    {
        main->Action(action)->trigger();
        return qobject_cast<W *>(main->OpenWindow(QLatin1String(action)));
    }
    // Adds a visit the given number of days back; the number is negated for DATEADD, so 3 means
    // three days ago by the server's clock.
    void log(qint64 id, qint64 patient, int daysAgo, const QString &complaint)
    {
        dm->Execute("INSERT INTO G_MR_A1 (MENZHENJILUSN, BINGRENSN, MENZHENSHIJIAN, ZHUSHU, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (:ID, :BR, DATEADD(DAY, :N, FUN_NOW()), :ZS, 'g', FUN_NOW())",
                    {{"ID", id}, {"BR", patient}, {"N", -daysAgo}, {"ZS", complaint}});
    }
    // Books directly, past the window and its questions, and returns the booking number that the
    // tests later use to find the row.
    qint64 book(qint64 patient, const QDate &day)
    {
        return dm->MenZhenSuiFang_YuYueDengJi(UserSecurityData(), patient, 1, day, QStringLiteral("电话随访"),
                                              QString(), QString());
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
        m_savedPicker = TMyDataModule::DialogLaunchers().bingRen;
        // Stands in for the patient chooser so that no dialog opens: 1 with the number in val1 for
        // a choice, 2 for cancel.
        TMyDataModule::DialogLaunchers().bingRen = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            if (m_chosen < 0 || ps.val2.asBoolean()) // sealed archives are never asked for here
                return 2;
            ps.val1 = TValue(m_chosen);
            return 1;
        };
    }
    void cleanupTestCase()
    {
        TMyDataModule::DialogLaunchers().bingRen = m_savedPicker;
    }
    void init()
    {
        openApp();
        // Clears the user block left by the test before, so the sign-in checked below has to fill
        // it anew.
        UserSecurityData() = TmyUserSecurityData();
        // Patient 1 has a phone number and a search code, patient 2 neither; the tests look for
        // both values.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, LXDH, JSM) VALUES (1, '张三', '男', '13800000000', 'ZS')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (2, '李四', '女')");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        today = dm->DBExecProc_GetDBServerDateTime().date();
        m_chosen = -1;
    }
    void cleanup()
    {
        // The order matters: the main window goes first, then the objects waiting for deferred
        // deletion, and the database is closed last, when no window is left that could still use
        // it.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void bookingAndItsDuplicate()
    {
        TMessageBoxRecorder boxes;
        log(900, 1, 1, QStringLiteral("头痛三天"));
        log(901, 2, 3, QStringLiteral("咳嗽"));
        QPointer<TMenZhenSuiFangYuYueFrm> w = open<TMenZhenSuiFangYuYueFrm>("Action_MenZhenSuiFangYuYue");
        QVERIFY(w);
        QCOMPARE(w->DateEdit_YuYueRiQi->date(), today);
        // Without a patient the window answers with a balloon and raises no message box, hence the
        // count of 0.
        QTest::mouseClick(w->Button_YuYueDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("请先选择一个随访人员"));
        QCOMPARE(boxes.count(), 0);

        // a patient seen yesterday: his complaint is the note; the way starts empty
        m_chosen = 1;
        QTest::mouseClick(w->Button_XuanZeRenYuan, Qt::LeftButton);
        QCOMPARE(w->Edit_XingMing->text(), QStringLiteral("张三"));
        QCOMPARE(w->Edit_DianHua->text(), QStringLiteral("13800000000"));
        QCOMPARE(w->Edit_BeiZhu->text(), QStringLiteral("头痛三天"));
        QVERIFY(w->ComboBox_FangShi->currentText().isEmpty());
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_YuYueDengJi, Qt::LeftButton);
        // The question is the first text and the success message the last. The line for the way
        // ends empty because none was chosen, which does not prevent the booking.
        QCOMPARE(boxes.texts().first(), QStringLiteral("确认这个预约吗?\r\n姓名:张三\r\n预约时间:%1\r\n随访方式:")
                                            .arg(today.toString(Qt::ISODate)));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->m_list.model->rowCount(), 1);
        QCOMPARE(w->m_list.text(w->m_list.currentRow(), "YUYUEBEIZHU"), QStringLiteral("头痛三天"));
        QCOMPARE(dm->Query("SELECT SUIFANGFANGSHI_K1 FROM G_SF_A1").value(0, 0).toString(), QString());

        // the same day again asks the duplicate question; No books nothing
        boxes.clear();
        // The form still holds the same patient and day. No Yes is queued this time, and the count
        // stays at 1.
        QTest::mouseClick(w->Button_YuYueDengJi, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("这个人同一天已经有随访预约了!")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_SF_A1"), 1);

        // a follow-up already carried out for that day counts too
        const qint64 sn = scalar("SELECT SUIFANGJILUHAO FROM G_SF_A1");
        // Carries the booking out behind the window's back, so the duplicate check has to look at
        // finished follow-ups as well as open bookings.
        QVERIFY(dm->MenZhenSuiFang_YuYueZhiXing(UserSecurityData(), sn, 1, 1, today, QString(), QString()));
        boxes.clear();
        QTest::mouseClick(w->Button_YuYueDengJi, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("这个人同一天已经有随访预约了!")));
        // another day is no duplicate
        w->DateEdit_YuYueRiQi->setDate(today.addDays(1));
        boxes.clear();
        QTest::mouseClick(w->Button_YuYueDengJi, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认这个预约吗?")));

        // a patient last seen three days ago gets no note
        m_chosen = 2;
        // The box still held the first patient's complaint, so this also shows that choosing
        // another patient clears the old note.
        QTest::mouseClick(w->Button_XuanZeRenYuan, Qt::LeftButton);
        QVERIFY(w->Edit_BeiZhu->text().isEmpty());
    }

    void takingABookingBack()
    {
        TMessageBoxRecorder boxes;
        const qint64 a = book(1, today), b = book(2, today);
        QPointer<TMenZhenSuiFangYuYueFrm> w = open<TMenZhenSuiFangYuYueFrm>("Action_MenZhenSuiFangYuYue");
        QCOMPARE(w->m_list.model->rowCount(), 2);
        // Both bookings are for the same day, so the later one on top shows that the booking order
        // decides.
        QCOMPARE(w->m_list.text(0, "SUIFANGJILUHAO"), QString::number(b)); // newest first
        // The filter works on the proxy: one row is visible while the model underneath keeps both.
        QTest::keyClicks(w->m_list.filter, "zs"); // the search code, any case
        QCOMPARE(w->m_list.proxy->rowCount(), 1);
        QVERIFY(w->m_list.locate(QStringLiteral("SUIFANGJILUHAO"), a));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TiChuYuYue, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_SF_A1"), 1);
        // Taking a booking back empties the filter and reloads the list, so the remaining patient
        // shows up again.
        QVERIFY(w->m_list.filter->text().isEmpty());
        QCOMPARE(w->m_list.model->rowCount(), 1);

        // carried out elsewhere meanwhile
        QVERIFY(dm->MenZhenSuiFang_YuYueZhiXing(UserSecurityData(), b, 1, 1, today, QString(), QString()));
        // The list was loaded before that execution and still shows the booking. The removal must
        // notice the change in the database and report it, even after a Yes.
        w->m_list.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TiChuYuYue, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("删除随访预约失败,可能这个预约已被处理!"));
    }

    void dueWindow_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("n");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // The window reaches n days to either side of today, both ends included: 10 May with 3
        // gives 7 to 13 May.
        QTest::newRow("3 days on 10 May") << QDateTime(QDate(2026, 5, 10), QTime(9, 0)) << 3 << QDate(2026, 5, 7)
                                          << QDate(2026, 5, 13);
        // One minute before midnight the day still counts as the 28th, and as 2026 is no leap year
        // the next day is 1 March.
        QTest::newRow("1 day over a month end") << QDateTime(QDate(2026, 2, 28), QTime(23, 59)) << 1
                                                << QDate(2026, 2, 27) << QDate(2026, 3, 1);
    }
    void dueWindow()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, n);
        QDate from, to;
        TMenZhenSuiFangChaXun::DaiSuiFangFanWei(now, n, from, to);
        QTEST(from, "from");
        QTEST(to, "to");
    }

    void executionAndItsUndo()
    {
        TMessageBoxRecorder boxes;
        // Three days ahead and three days back are the two edges of the default window, and both
        // must be listed; four days ahead lies just beyond it.
        const qint64 due = book(1, today.addDays(3));
        book(2, today.addDays(-3));
        book(2, today.addDays(4)); // outside the window
        QPointer<TMenZhenSuiFangZhiXingFrm> w = open<TMenZhenSuiFangZhiXingFrm>("Action_MenZhenSuiFangZhiXing");
        QVERIFY(w);
        QVERIFY(w->ComboBox_YiSheng->count() >= 1);
        QCOMPARE(w->DateEdit_ZhiXingRiQi->date(), today);
        // The list is not filled on opening. Recording before it has been fetched is refused with
        // a balloon.
        QTest::mouseClick(w->Button_ZhiXingDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("当前预约列表没有数据,请先显示预约数据"));

        QCOMPARE(w->NumberBox_TianShu->value(), 3);
        QTest::mouseClick(w->Button_TiYuYueBiao, Qt::LeftButton);
        QCOMPARE(w->m_daisuifang.model->rowCount(), 2);
        QCOMPARE(w->m_daisuifang.text(0, "AAC003"), QStringLiteral("李四")); // by planned day

        // no doctor chosen is said at the chooser
        const int doctor = w->ComboBox_YiSheng->currentIndex();
        w->ComboBox_YiSheng->setCurrentIndex(-1);
        QVERIFY(w->m_daisuifang.locate(QStringLiteral("SUIFANGJILUHAO"), due));
        QTest::mouseClick(w->Button_ZhiXingDengJi, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("请先选择随访医生"));
        QCOMPARE(boxes.count(), 0);
        w->ComboBox_YiSheng->setCurrentIndex(doctor);

        // The blanks around the text must be gone in the stored result, which is read back below.
        w->ComboBox_JieGuo->setCurrentText(QStringLiteral(" 病情稳定 "));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_ZhiXingDengJi, Qt::LeftButton);
        // The way shown here was not entered in this window; it comes from the booking made by
        // book().
        QCOMPARE(boxes.texts().first(),
                 QStringLiteral("确认这个预约已随访并接待吗?\r\n姓名:张三\r\n随访时间:%1\r\n实际随访方式:电话随访\r\n随访医生:%2")
                     .arg(today.toString(Qt::ISODate), w->ComboBox_YiSheng->currentText()));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->m_daisuifang.model->rowCount(), 1);
        const fb::DataSet done = dm->Query("SELECT SUIFANGCHULIJIEGUO, SUIFANGZHESN, USERSN_K2, SUIFANGRIQI FROM G_SF_A2");
        QCOMPARE(done.value(0, 0).toString(), QStringLiteral("病情稳定"));
        // Two people are stored: the doctor picked in the box and, in the next column, the
        // signed-in user who recorded the follow-up.
        QCOMPARE(done.value(0, 1).toLongLong(), w->ComboBox_YiSheng->currentData().toLongLong());
        QCOMPARE(done.value(0, 2).toLongLong(), qint64(UserSecurityData().UserSN));
        QCOMPARE(done.value(0, 3).toDate(), today);

        // the done list, and the undo puts it back into the due list of its planned day
        w->ShowTab(1);
        QTest::mouseClick(w->Button_TiZhiXingBiao, Qt::LeftButton);
        QCOMPARE(w->m_yisuifang.model->rowCount(), 1);
        w->m_yisuifang.view->selectRow(0);
        boxes.clear();
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_CheXiaoZhiXing, Qt::LeftButton);
        QVERIFY(boxes.texts().first().startsWith(QStringLiteral("确认撤销随访接待，回退到预约状态吗?\r\n姓名:张三\r\n")));
        QCOMPARE(boxes.lastText(), QStringLiteral("操作成功!"));
        QCOMPARE(w->m_yisuifang.model->rowCount(), 0);
        // The due list is fetched again by its button, after which the undone booking stands
        // beside the other one.
        QTest::mouseClick(w->Button_TiYuYueBiao, Qt::LeftButton);
        QCOMPARE(w->m_daisuifang.model->rowCount(), 2);
        // The undo must keep the planned day, three days ahead, and not replace it by the day of
        // the execution. A missing booking would give -999.
        QCOMPARE(scalar("SELECT YUYUERIQI - CURRENT_DATE FROM G_SF_A1 WHERE SUIFANGJILUHAO = :S", {{"S", due}}), 3);
    }
};

QTEST_MAIN(TestSuiFangWindows)
#include "tst_suifang_windows.moc"
