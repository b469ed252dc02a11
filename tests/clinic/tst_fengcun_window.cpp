// The archive sealing window as its user meets it: sealing through the patient chooser (a
// sealed patient is no longer offered), unsealing, the search, a failed seal reported and the
// refusal without the right.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "clinic/UBingRenDangAnFengCunGuanLiFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "data/PatientSearch.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Every test gets its own database and main window from init, while sign-in and window
// registration are done once. The patient chooser is replaced by a function that records its input
// in the fields below and answers from them.
class TestFengCunWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;
    // The launcher table is static and outlives a test, so the real chooser is kept here and put
    // back in cleanup.
    TDialogLaunchers::Picker savedChooser;
    // what the stubbed chooser was asked and offered, and whom it picks
    QString chooserTitle;
    // Starts as true so that finding false later proves the window asked for the list without
    // sealed patients.
    bool chooserWithSealed = true;
    QStringList offered;
    // The number of the patient to choose. 0 matches nobody, which makes the chooser act as if it
    // was left without a choice. init does not reset it, so a test that uses the chooser sets it
    // itself.
    qint64 pick = 0;
    std::function<void()> beforeReturn;

    // Gives -999 when there is no row or the value is NULL, so neither can be mistaken for a count
    // of 0 or a user number.
    qint64 scalar(const QString &sql)
    {
        const fb::DataSet ds = dm->Query(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    TBingRenDangAnFengCunGuanLiFrm *openWindow()
    {
        // Goes through the menu action as a user would, then asks the main window for what was
        // opened. The cast gives null for a missing or different window, which the callers check.
        main->Action("Action_BingRenDangAnFengCun")->trigger();
        return qobject_cast<TBingRenDangAnFengCunGuanLiFrm *>(main->OpenWindow("Action_BingRenDangAnFengCun"));
    }
    static QStringList column(const TFilteredGrid &g, const char *field)
    {
        QStringList out;
        for (int r = 0; r < g.model->rowCount(); ++r)
            out << g.model->dataSet().value(r, QLatin1String(field)).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        RegisterAllModuleWindows();
        // The hook is made a no-op, so a call to it does not end the test run.
        TMainFrm::TerminateApplication() = [] {};
        testsupport::signInAsAdministrator();
    }
    void init()
    {
        openApp();
        // One test switches on rights control and empties the list of rights in this global;
        // starting from a blank value keeps that out of the next test.
        UserSecurityData() = TmyUserSecurityData();
        // The address has trailing blanks to show that they are trimmed in the confirmation. The
        // second patient has no birth date, address or creation data.
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM, CSRQ, LXDZ_TXDZ, CREATEUSERSN, CREATEDATE) VALUES "
                    "(1, '张三', '男', 'ZS', '1980-05-01', '长沙市  ', 1, '2025-03-04 09:30:00')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM) VALUES (2, '李四', '女', 'LS')");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        savedChooser = TMyDataModule::DialogLaunchers().bingRen;
        offered.clear();
        beforeReturn = {};
        // The title and the flag are read first, because a choice overwrites the same fields val1
        // and val2 with the patient's number and name.
        TMyDataModule::DialogLaunchers().bingRen = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            chooserTitle = ps.val1.asString();
            chooserWithSealed = ps.val2.asBoolean();
            // The rows come from the real search with an empty text, so whether a sealed patient
            // is offered is decided by the database and not by this stub.
            const fb::DataSet rows = PatientSearch(*dm).contains(QString(), chooserWithSealed);
            offered.clear();
            int chosen = -1;
            for (int r = 0; r < rows.rowCount(); ++r) {
                offered << rows.value(r, QStringLiteral("AAC001")).toString();
                if (rows.value(r, QStringLiteral("AAC001")).toLongLong() == pick)
                    chosen = r;
            }
            // The wanted patient is not on the list: the block stays untouched and 0 is returned,
            // as when nothing was chosen.
            if (chosen < 0)
                return 0;
            ps.val1 = TValue(pick);
            ps.val2 = TValue(rows.value(chosen, QStringLiteral("AAC003")).toString().trimmed());
            ps.val3 = rows.tvalue(chosen, QStringLiteral("CSRQ"));
            ps.val5 = TValue(rows.value(chosen, QStringLiteral("LXDZ_TXDZ")).toString().trimmed());
            // Runs after the answer is complete but before the window gets it, the moment at which
            // another user's change would go unnoticed by the window.
            if (beforeReturn)
                beforeReturn();
            return 1;
        };
    }
    void cleanup()
    {
        TMyDataModule::DialogLaunchers().bingRen = savedChooser;
        main.reset();
        // Deletions requested with deleteLater wait for the event loop, which is not running here.
        // They are carried out now, while the database is still open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void sealThenUnseal()
    {
        TMessageBoxRecorder boxes;
        QPointer<TBingRenDangAnFengCunGuanLiFrm> w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("病人档案封存/解封存管理"));
        QCOMPARE(w->m_list.model->rowCount(), 0);

        // No at the confirmation seals nothing
        pick = 1;
        // The answer is queued before the click, since the confirmation is asked while the click
        // is being handled.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_FengCun, Qt::LeftButton);
        QCOMPARE(chooserTitle, QStringLiteral("请先选择一个待封存的病人档案"));
        QCOMPARE(chooserWithSealed, false);
        // The check stops after the age label because the age depends on the day the test runs;
        // the address is checked from the end of the text.
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要封存该人员档案吗?\r\n姓名:张三\r\n年龄:")));
        QVERIFY(boxes.lastText().endsWith(QStringLiteral("\r\n地址:长沙市")));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE ISLOCKED"), 0);

        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_FengCun, Qt::LeftButton);
        // The condition on ISLOCKED makes one query check two things: an unsealed patient would
        // give -999 instead of the user's number.
        QCOMPARE(scalar("SELECT LOCKUSERSN FROM G_JCXXB WHERE AAC001 = 1 AND ISLOCKED"), UserSecurityData().UserSN);
        QCOMPARE(column(w->m_list, "AAC003"), QStringList{QStringLiteral("张三")});
        QCOMPARE(column(w->m_list, "FENGCUNZHE"), QStringList{QStringLiteral("系统管理员")});
        QCOMPARE(column(w->m_list, "JIANDANGZHE"), QStringList{QStringLiteral("系统管理员")});
        // The stored 09:30:00 is shown without its seconds.
        QCOMPARE(w->m_list.model->displayText(0, w->m_list.model->dataSet().fieldIndex(QStringLiteral("CREATEDATE"))),
                 QStringLiteral("2025-03-04 09:30"));
        QVERIFY(!column(w->m_list, "NIANLING").first().isEmpty());

        // the sealed patient is no longer offered
        const int shown = boxes.count();
        // pick is still 1, but patient 1 is now sealed and not in the list, so the stub returns 0
        // and the window must stop without asking.
        QTest::mouseClick(w->Button_FengCun, Qt::LeftButton);
        QCOMPARE(offered, QStringList{QStringLiteral("2")});
        QCOMPARE(boxes.count(), shown); // the chooser was left: nothing asked

        // unsealing: nothing without a selection, then the selected row after Yes
        QTest::mouseClick(w->Button_JieFengCun, Qt::LeftButton);
        QCOMPARE(boxes.count(), shown);
        w->m_list.view->selectRow(0);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_JieFengCun, Qt::LeftButton);
        QVERIFY(boxes.lastText().startsWith(QStringLiteral("确认要解除封存该人员档案吗?\r\n姓名:张三\r\n年龄:")));
        QCOMPARE(w->m_list.model->rowCount(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JCXXB WHERE ISLOCKED"), 0);
        // Only the offered list is of interest now, so nobody is picked and no confirmation needs
        // an answer.
        pick = 0;
        QTest::mouseClick(w->Button_FengCun, Qt::LeftButton);
        QCOMPARE(offered, (QStringList{QStringLiteral("1"), QStringLiteral("2")})); // by name
    }

    void searchOfTheSealedList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name") << QStringLiteral("张") << QStringList{QStringLiteral("张三")};
        // Two things at once: the blanks are trimmed and ls finds the code LS.
        QTest::newRow("search code in lower case") << QStringLiteral(" ls ") << QStringList{QStringLiteral("李四")};
        QTest::newRow("SQL words are cleaned away") << QStringLiteral("select 李")
                                                    << QStringList{QStringLiteral("李四")};
        QTest::newRow("no match") << QStringLiteral("王") << QStringList{};
        QTest::newRow("empty lists all") << QString() << QStringList{QStringLiteral("张三"), QStringLiteral("李四")};
    }
    void searchOfTheSealedList()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        // Both patients are sealed directly in the table, without a sealing user. They must be
        // listed all the same.
        dm->Execute("UPDATE G_JCXXB SET ISLOCKED = TRUE");
        QPointer<TBingRenDangAnFengCunGuanLiFrm> w = openWindow();
        QCOMPARE(w->m_list.model->rowCount(), 2);
        QCOMPARE(w->SouSuoKuang->Edit()->placeholderText(), QStringLiteral("检索封存档案"));
        // setText signals a change only when the text differs. The box starts empty, so without
        // this step the empty case would check the initial list and never run a search.
        w->SouSuoKuang->Edit()->setText(QStringLiteral("x"));
        w->SouSuoKuang->Edit()->setText(text);
        QCOMPARE(column(w->m_list, "AAC003"), names);
    }

    void failedSealIsReported()
    {
        TMessageBoxRecorder boxes;
        QPointer<TBingRenDangAnFengCunGuanLiFrm> w = openWindow();
        pick = 1;
        // another workstation seals the patient while this chooser is open
        beforeReturn = [this] { QVERIFY(dm->RenYuan_FengCunHuoJieFengCunDangAn(1, true, UserSecurityData())); };
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_FengCun, Qt::LeftButton);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("操作失败!")), qPrintable(boxes.lastText()));
        QCOMPARE(w->m_list.model->rowCount(), 1); // the list shows the archive sealed meanwhile
    }

    void refusedWithoutTheRight()
    {
        TMessageBoxRecorder boxes;
        // Rights control is on and the one entry for 11000 is set to not granted. This happens
        // after the main window was built, so the refusal also shows that the rights are looked up
        // when the action is triggered.
        UserSecurityData().XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        UserSecurityData().ClearRightList();
        UserSecurityData().AppendRightItem(11000, {11000, QStringLiteral("封存病人档案"), false});
        main->Action("Action_BingRenDangAnFengCun")->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("你没有执行 < 封存病人档案 > 的授权,请联系管理员获取该操作权限"));
        // The message alone is not enough: the window must not have been opened behind it.
        QVERIFY(!main->OpenWindow("Action_BingRenDangAnFengCun"));
    }
};

QTEST_MAIN(TestFengCunWindow)
#include "tst_fengcun_window.moc"
