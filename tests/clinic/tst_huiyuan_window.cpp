// The member list as its user meets it: active members first, sealed patients left out; stop,
// restart and retype with their refusals; the search box; the export of every member.
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "clinic/UHuiYuanXinXiGuanHuFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/USouSuoKuang.h"
#include "data/UMainDataModule.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Runs the member window inside a real main window and compares what the grid shows with what the
// database holds. Before each test init() opens the application and stores four members, of whom 4
// is sealed, 2 is stopped and 1 carries points, and the expected orders and sums depend on exactly
// that state. A test queues the answers to coming message boxes in a recorder, presses a button,
// then reads the last box, the grid and the table. Changes made straight through dm stand for
// other workstations, so the grid shows them only after a reload.
class TestHuiYuanWindow : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    std::unique_ptr<TMainFrm> main;

    // Gives the first column of the first row. No row and NULL both become "<null>", so neither
    // can pass for an empty text. A boolean read by itself arrives as "true", while one joined
    // with || in SQL arrives as "TRUE" or "FALSE", hence the two spellings expected in
    // stopAndRestart().
    QString text(const QString &sql)
    {
        const fb::DataSet ds = dm->Query(sql);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toString().trimmed() : QStringLiteral("<null>");
    }
    // The cast turns a window of any other class into null, which callers can check through their
    // QPointer.
    THuiYuanXinXiGuanHuFrm *openWindow()
    {
        main->Action("Action_HuiYuanXinXiGuanLi")->trigger();
        return qobject_cast<THuiYuanXinXiGuanHuFrm *>(main->OpenWindow("Action_HuiYuanXinXiGuanLi"));
    }
    // Reads the model's data set by field name, not the displayed cells, and keeps the model's row
    // order, so one comparison covers content, order and number of rows.
    static QStringList column(const TFilteredGrid &g, const char *field)
    {
        QStringList out;
        for (int r = 0; r < g.model->rowCount(); ++r)
            out << g.model->dataSet().value(r, QLatin1String(field)).toString().trimmed();
        return out;
    }
    // A failing QVERIFY marks the test as failed but by default returns only from this helper, so
    // the caller's next lines still run.
    static void select(TFilteredGrid &g, qint64 aac001) { QVERIFY(g.locate(QStringLiteral("AAC001"), aac001)); }
    // Without a current row the answer is -1, which is no member's number in these tests.
    static qint64 selected(const TFilteredGrid &g)
    {
        const int row = g.currentRow();
        return row < 0 ? -1 : g.model->dataSet().value(row, QStringLiteral("AAC001")).toLongLong();
    }

private slots:
    void initTestCase()
    {
        RegisterAllModuleWindows();
        // Replaced by an empty function so that a path asking to end the program cannot end the
        // test process.
        TMainFrm::TerminateApplication() = [] {};
        testsupport::signInAsAdministrator();
    }
    void init()
    {
        openApp();
        // The user data is shared by the whole process, so it is emptied here to keep one test's
        // settings out of the next.
        UserSecurityData() = TmyUserSecurityData();
        // the new database holds the types 01 普通会员, 02 银卡会员, 03 金卡会员 in use
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM, LXDH) VALUES (1, '张三', '男', 'ZS', '13800001111')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM) VALUES (2, '李四', '女', 'LS')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM) VALUES (3, '王五', '男', 'WW')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, JSM, ISLOCKED) VALUES (4, '赵六', '男', 'ZL', TRUE)");
        main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        // The sealed member 4 gets a membership as well. His absence from the list therefore comes
        // from the seal and not from having no membership.
        for (qint64 p : {1, 2, 3, 4})
            QVERIFY(dm->HuiYuan_XinDengJiHuoDaKai(UserSecurityData(), p, QStringLiteral("01"), QString()));
        // Both values are above zero so that stopping can be seen to add them: 30 + 5 must give
        // 35, where a plain overwrite would leave 30.
        dm->Execute("UPDATE G_JCXXB_A3 SET DANGQIANJIFEN = 30, SHANGCILEIJIJIFEN = 5 WHERE AAC001 = 1");
        QVERIFY(dm->HuiYuan_GuanBi(UserSecurityData(), 2));
    }
    void cleanup()
    {
        // The order matters: the main window goes first, then objects waiting in deleteLater() are
        // destroyed, and only then is the application they may still use closed.
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void listsActiveMembersFirstWithoutSealed()
    {
        QPointer<THuiYuanXinXiGuanHuFrm> w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("会员信息管护"));
        // Plain number order would be 1, 2, 3. Member 2 is stopped and therefore comes last, and
        // the sealed 4 is missing.
        QCOMPARE(column(w->m_list, "AAC001"), (QStringList{"1", "3", "2"}));
        QCOMPARE(column(w->m_list, "HUIYUANLEIXINGMINGCHENG"), (QStringList{"普通会员", "普通会员", "普通会员"}));
        QCOMPARE(column(w->m_list, "DENGJIRENXINGMING").first(), QStringLiteral("系统管理员"));
        // the state shows as a check box
        const int state = w->m_list.model->dataSet().fieldIndex(QStringLiteral("HUIYUANZHUANGTAI"));
        // Row 2 is the stopped member 2 and row 0 the active member 1, as the order checked above
        // guarantees.
        QCOMPARE(w->m_list.model->index(2, state).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QCOMPARE(w->m_list.model->index(0, state).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }

    void stopAndRestart()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuiYuanXinXiGuanHuFrm> w = openWindow();
        // nothing without a selection
        QTest::mouseClick(w->Button_TingZhi, Qt::LeftButton);
        QCOMPARE(boxes.count(), 0);

        select(w->m_list, 1);
        // Member 1 is already active, so the press is answered with a notice and no confirmation
        // has to be queued.
        QTest::mouseClick(w->Button_KaiQi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该会员信息已开启"));
        // The answer must be queued before the click, because the box is shown and answered while
        // the click is being handled.
        boxes.queueConfirm(TzqkFunPack::mrNo);
        QTest::mouseClick(w->Button_TingZhi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("确认停止该会员信息吗?停止后，本次积分将被清空,滚存到上次积分。\r\n\r\n名称: 张三"));
        QCOMPARE(text("SELECT HUIYUANZHUANGTAI FROM G_JCXXB_A3 WHERE AAC001 = 1"), QStringLiteral("true"));
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TingZhi, Qt::LeftButton);
        // The three columns are joined to check them in one read: stopped, current points 0, and
        // 30 + 5 = 35 carried over to the earlier total.
        QCOMPARE(text("SELECT HUIYUANZHUANGTAI || '/' || DANGQIANJIFEN || '/' || SHANGCILEIJIJIFEN FROM G_JCXXB_A3"
                      " WHERE AAC001 = 1"),
                 QStringLiteral("FALSE/0/35"));
        // Member 1 now belongs to the stopped group, where he stands before 2, and 3 is the only
        // active one left.
        QCOMPARE(column(w->m_list, "AAC001"), (QStringList{"3", "1", "2"}));
        QCOMPARE(selected(w->m_list), 1); // back on the changed member

        const int shown = boxes.count();
        QTest::mouseClick(w->Button_TingZhi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("该会员信息已停止"));
        QCOMPARE(boxes.count(), shown + 1); // no confirmation asked

        // The type is changed behind the window so that the restart can be seen to keep it:
        // afterwards the row must read TRUE/02, not TRUE/01.
        dm->Execute("UPDATE G_JCXXB_A3 SET HUIYUANLEIXINGHAO = '02' WHERE AAC001 = 1");
        w->ShuaXin();
        // Selected again after the reload, since the button acts on the current row.
        select(w->m_list, 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_KaiQi, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("确认启用该会员信息吗?开启后，本次积分将从现在开始重新积累,原来积分滚存到上次积分。"
                                                  "\r\n\r\n名称: 张三"));
        QCOMPARE(text("SELECT HUIYUANZHUANGTAI || '/' || HUIYUANLEIXINGHAO FROM G_JCXXB_A3 WHERE AAC001 = 1"),
                 QStringLiteral("TRUE/02"));
        QCOMPARE(selected(w->m_list), 1);
    }

    void stoppedElsewhereIsReported()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuiYuanXinXiGuanHuFrm> w = openWindow();
        select(w->m_list, 3);
        // The grid is not reloaded, so it still shows 3 as active. The button therefore goes on to
        // ask for confirmation, and the refusal comes only when the change is tried in the
        // database.
        QVERIFY(dm->HuiYuan_GuanBi(UserSecurityData(), 3)); // another workstation
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(w->Button_TingZhi, Qt::LeftButton);
        QCOMPARE(boxes.lastKind(), TMessageBoxKind::Error);
        QVERIFY2(boxes.lastText().startsWith(QStringLiteral("操作失败!")), qPrintable(boxes.lastText()));
        QCOMPARE(selected(w->m_list), 3);
    }

    void retype()
    {
        TMessageBoxRecorder boxes;
        QPointer<THuiYuanXinXiGuanHuFrm> w = openWindow();
        // Member 2 is stopped, so this also shows that a stopped member can be given another type.
        select(w->m_list, 2);
        // Cancel changes nothing
        QTest::mouseClick(w->Button_XiuGaiLeiXing, Qt::LeftButton);
        // No answer was queued, and the recorder then treats the input as cancelled.
        QCOMPARE(boxes.inputs.size(), 1);
        QCOMPARE(boxes.inputs.last().type, eIT_SingleList);
        QCOMPARE(boxes.inputs.last().prompt, QStringLiteral("设置< 李四 >的会员类型"));
        QCOMPARE(boxes.inputs.last().inivalue.asString().split(QLatin1Char('\n'), Qt::SkipEmptyParts),
                 (QStringList{"普通会员", "银卡会员", "金卡会员"})); // only the types in use
        QCOMPARE(text("SELECT HUIYUANLEIXINGHAO FROM G_JCXXB_A3 WHERE AAC001 = 2"), QStringLiteral("01"));

        // The answer is a position counted from 0 in the offered list, so 1 means 银卡会员, stored as
        // 02.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(1));
        QTest::mouseClick(w->Button_XiuGaiLeiXing, Qt::LeftButton);
        QCOMPARE(text("SELECT HUIYUANLEIXINGHAO FROM G_JCXXB_A3 WHERE AAC001 = 2"), QStringLiteral("02"));
        // Row 2 is still member 2, because a new type does not move him out of the stopped group.
        QCOMPARE(column(w->m_list, "HUIYUANLEIXINGMINGCHENG").at(2), QStringLiteral("银卡会员"));
        QCOMPARE(selected(w->m_list), 2);

        // with no type in use nothing is asked and nothing changes
        dm->Execute("UPDATE G_JCXXB_A3C1 SET SHIYONGBIAOZHI = FALSE");
        const int asked = boxes.inputs.size();
        QTest::mouseClick(w->Button_XiuGaiLeiXing, Qt::LeftButton);
        QCOMPARE(boxes.inputs.size(), asked);
        QCOMPARE(boxes.count(), 0);
        QCOMPARE(text("SELECT HUIYUANLEIXINGHAO FROM G_JCXXB_A3 WHERE AAC001 = 2"), QStringLiteral("02"));
    }

    void searchAndExportOfEveryMember()
    {
        QPointer<THuiYuanXinXiGuanHuFrm> w = openWindow();
        QLineEdit *box = w->SouSuoKuang->Edit();
        // The fifteen keys leave the first ten digits of member 1's phone number. An empty list
        // thus proves that the phone is not searched, as these digits would have matched it.
        QTest::keyClicks(box, QStringLiteral("138000011112222"));
        QCOMPARE(box->text(), QStringLiteral("1380000111")); // at most 10 characters
        QCOMPARE(w->m_list.model->rowCount(), 0);            // the phone is not searched
        // The stored code is LS, so the search ignores case.
        box->setText(QStringLiteral("ls"));
        QCOMPARE(column(w->m_list, "AAC003"), QStringList{QStringLiteral("李四")});
        box->setText(QStringLiteral("赵六")); // a sealed member is not found either
        QCOMPARE(w->m_list.model->rowCount(), 0);

        QTest::mouseClick(w->Button_DaoChu, Qt::LeftButton);
        // The box still held a text that matches nobody, yet the export brings back all three
        // unsealed members.
        QCOMPARE(w->m_list.model->rowCount(), 3);
        auto *frame = w->findChild<TFrame_ShuJuDaoChu *>(QStringLiteral("Frame_ShuJuDaoChu1"));
        QVERIFY(frame);
        QCOMPARE(frame->Linker(), w->m_list.view);
    }

    void cappedAt200UntilExported()
    {
        // The recursion yields 10 to 214, which is 205 numbers, and starts at 10 to stay clear of
        // members 1 to 4.
        const QString numbers = QStringLiteral("WITH RECURSIVE N (I) AS (SELECT 10 FROM RDB$DATABASE UNION ALL "
                                               "SELECT I + 1 FROM N WHERE I < 214) ");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) " + numbers + "SELECT I, '会员' || I, '女' FROM N");
        // Memberships are written directly, so the row key and time that the table needs are
        // supplied here, with "m" and the number as a unique key.
        dm->Execute("INSERT INTO G_JCXXB_A3 (R_GUID, R_LASTMODIFYTIME, AAC001, HUIYUANZHUANGTAI, HUIYUANLEIXINGHAO) " +
                    numbers + "SELECT 'm' || I, CURRENT_TIMESTAMP, I, TRUE, '01' FROM N");
        QPointer<THuiYuanXinXiGuanHuFrm> w = openWindow();
        QCOMPARE(w->m_list.model->rowCount(), 200);
        QTest::mouseClick(w->Button_DaoChu, Qt::LeftButton);
        // 205 new members and the three unsealed ones from init() make 208, eight more than the
        // list shows before the export.
        QCOMPARE(w->m_list.model->rowCount(), 208);
    }
};

QTEST_MAIN(TestHuiYuanWindow)
#include "tst_huiyuan_window.moc"
