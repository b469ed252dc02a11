// The family record as the workbench shows it: creating a family (and its number clash),
// adding a member who belongs to another family, removing the current patient himself, the
// age column, and a member opened in the workbench by double-click.
#include "app/UMainFrm.h"
#include "clinic/UFrame_JiaTingDangAn.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Launchers.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Checks the family frame by itself for one patient at a time, and at the end inside the full
// workbench. The patient chooser that the add button opens is replaced by a function answering
// with m_chosen, so a test sets that number before pressing the button. Prompts and confirmations
// are answered from the recorder's queue, and an unanswered prompt counts as cancelled. The
// results are read both from the frame's list and from the family tables, as a member is recorded
// in his own record and in the family.
class TestJiaTingDangAnFrame : public QObject, protected testsupport::AppFixture {
    Q_OBJECT
    TDialogLaunchers::Picker m_savedPicker;
    qint64 m_chosen = -1; // what the patient chooser answers (-1: cancelled)
    // Starts as true, so the check for false can pass only after the chooser was really called
    // with it.
    bool m_offeredSealed = true;

    // No row and NULL both give -999, so a missing family number cannot pass for a count or a real
    // number.
    qint64 scalar(const QString &sql, const fb::Params &p = {})
    {
        const fb::DataSet ds = dm->Query(sql, p);
        return ds.rowCount() && !ds.isNull(0, 0) ? ds.value(0, 0).toLongLong() : -999;
    }
    std::unique_ptr<TFrame_JiaTingDangAn> frameFor(qint64 aac001)
    {
        auto f = std::make_unique<TFrame_JiaTingDangAn>();
        f->AttachToData(UserSecurityData(), dm->RenYuan_DuQuDangAn(aac001, UserSecurityData()));
        // Attaching alone is not relied on to fill the list, so it is refreshed before the frame
        // is handed out.
        f->ShuaXinXianShi();
        return f;
    }

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
        // The launcher is shared by the whole process. The original is kept and put back in
        // cleanupTestCase().
        m_savedPicker = TMyDataModule::DialogLaunchers().bingRen;
        // Answers as the real dialog would: 1 with the chosen number in val1, or 2 for a cancelled
        // choice, which leaves val1 untouched.
        TMyDataModule::DialogLaunchers().bingRen = [this](QWidget *, const TmyUserSecurityData *, TzqkParam &ps) {
            m_offeredSealed = ps.val2.asBoolean();
            if (m_chosen < 0)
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
        UserSecurityData() = TmyUserSecurityData();
        // The line above emptied the user data, and the calls below need a user number to act for.
        UserSecurityData().UserSN = 1;
        // The birth date is the server's own date. A date from the local clock could differ around
        // midnight and spoil the expected age of 0岁.
        const QString today = dm->DBExecProc_GetDBServerDateTime().date().toString(Qt::ISODate);
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB, CSRQ) VALUES (1, '张三', '男', :D)", {{"D", today}});
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (2, '李四', '女')");
        dm->Execute("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (3, '王五', '男')");
        m_chosen = -1;
    }
    void cleanup()
    {
        // Objects waiting in deleteLater() must be gone before the application is closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        closeApp();
    }

    void createFamilyAndTheNumberClash()
    {
        TMessageBoxRecorder boxes;
        auto f = frameFor(2);
        QCOMPARE(f->m_list.model->rowCount(), 0);
        // Entered with blanks around it and later found as JT01, so the number is trimmed before
        // it is stored.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("  JT01 ")));
        QTest::mouseClick(f->CornerButton_ChuangJian, Qt::LeftButton);
        // Creating a family also makes the current patient its first member.
        QCOMPARE(f->m_list.model->rowCount(), 1);
        QCOMPARE(f->m_list.text(0, "AAC003"), QStringLiteral("李四"));
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JT_A1 WHERE JIATINGBIANHAO = 'JT01'"), 1);
        // a second family for him is refused at the button
        QTest::mouseClick(f->CornerButton_ChuangJian, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("当前人员已加入了家庭档案,不能重复创建"));

        // the same number for someone else names a member of the family that has it
        auto g = frameFor(3);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("JT01")));
        QTest::mouseClick(g->CornerButton_ChuangJian, Qt::LeftButton);
        QCOMPARE(boxes.lastText(), QStringLiteral("输入的家庭编号 JT01 和系统已有重复，不能创建。其成员姓名 李四 "));
        // Still one family: the clash was refused before anything was stored.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JT_A1"), 1);
        // a number of a family left without members is still taken
        dm->Execute("INSERT INTO G_JT_A1 (JIATINGSN, JIATINGBIANHAO, R_GUID, R_LASTMODIFYTIME)"
                    " VALUES (77, 'EMPTY', 'g', CURRENT_TIMESTAMP)");
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QStringLiteral("EMPTY")));
        QTest::mouseClick(g->CornerButton_ChuangJian, Qt::LeftButton);
        // The family has no member to name, so only the two blanks around the empty name remain.
        QCOMPARE(boxes.lastText(), QStringLiteral("输入的家庭编号 EMPTY 和系统已有重复，不能创建。其成员姓名  "));
        // an empty number is allowed; a cancelled prompt creates nothing
        QTest::mouseClick(g->CornerButton_ChuangJian, Qt::LeftButton);
        // The two are JT01 and EMPTY. The cancelled prompt added none.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JT_A1"), 2);
        // An empty text confirmed with OK is a different answer from a cancelled prompt and does
        // create a family.
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QString()));
        QTest::mouseClick(g->CornerButton_ChuangJian, Qt::LeftButton);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JT_A1"), 3);
        QCOMPARE(g->m_list.text(0, "AAC003"), QStringLiteral("王五"));
    }

    void addMoveAndRemoveMembers()
    {
        TMessageBoxRecorder boxes;
        // Patient 3 is the only member of this family, so its member count must fall from 1 to 0
        // when he moves. Its number is empty, and the second empty number used below does not
        // clash with it.
        const qint64 other = dm->JiaTingDangAn_ChuangJian(UserSecurityData(), QString(), 3);
        auto f = frameFor(1);
        // adding before there is a family is refused at the create button
        QTest::mouseClick(f->CornerButton_JiaChengYuan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("当前人员还没有家庭档案,请先创建家庭档案，再增加成员"));
        // The balloon points at the create button and not at the one pressed, showing the user
        // what to do first.
        QCOMPARE(boxes.balloons.last().control.data(), f->CornerButton_ChuangJian);
        QTest::mouseClick(f->CornerButton_ShanChengYuan, Qt::LeftButton);
        QCOMPARE(boxes.lastBalloon(), QStringLiteral("当前人员还没有家庭档案和成员,无法删除人员"));

        boxes.queueInput(TzqkFunPack::mrOk, TValue(QString()));
        QTest::mouseClick(f->CornerButton_ChuangJian, Qt::LeftButton);
        QCOMPARE(f->m_list.text(0, "NIANLING"), QStringLiteral("0岁")); // born today
        // 王五 of another family moves into this one
        m_chosen = 3;
        QTest::mouseClick(f->CornerButton_JiaChengYuan, Qt::LeftButton);
        QCOMPARE(f->m_list.model->rowCount(), 2);
        QVERIFY(!m_offeredSealed);
        // The new family's number is taken from the patient's own record, because the button does
        // not hand it back.
        const qint64 mine = scalar("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = 1");
        QCOMPARE(scalar("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = 3"), mine);
        // The old membership row has to go as well, or patient 3 would count in two families.
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JT_A2 WHERE JIATINGSN = :F", {{"F", other}}), 0);

        // removing the current patient himself empties the list; creating is allowed again
        f->m_list.locate(QStringLiteral("BINGRENSN"), 1);
        boxes.queueConfirm(TzqkFunPack::mrYes);
        QTest::mouseClick(f->CornerButton_ShanChengYuan, Qt::LeftButton);
        QCOMPARE(boxes.lastText(),
                 QStringLiteral("确认把该成员从家庭档案删除吗,删除后该人员将不属于任何家庭档案\r\n\r\n人员姓名:张三"));
        // The frame shows the family of patient 1. Once he has left there is none to show,
        // although the family lives on with patient 3, as the next check confirms.
        QCOMPARE(f->m_list.model->rowCount(), 0);
        QCOMPARE(scalar("SELECT COUNT(*) FROM G_JT_A2 WHERE JIATINGSN = :F", {{"F", mine}}), 1);
        boxes.queueInput(TzqkFunPack::mrOk, TValue(QString()));
        QTest::mouseClick(f->CornerButton_ChuangJian, Qt::LeftButton);
        // The new family starts with patient 1 alone, and 3 stays in the old one.
        QCOMPARE(f->m_list.model->rowCount(), 1);
    }

    void memberOpensInTheWorkbench()
    {
        TMessageBoxRecorder boxes;
        dm->JiaTingDangAn_ChuangJian(UserSecurityData(), QString(), 1);
        // With true the call adds patient 2 to the family, whose number is read from the record of
        // patient 1.
        dm->JiaTingDangAn_XiuGaiChengYuan(UserSecurityData(), true, scalar("SELECT JIATINGSN FROM G_JCXXB WHERE AAC001 = 1"), 2);
        // The family is complete before the main window is built, so the workbench finds both
        // members.
        auto main = std::make_unique<TMainFrm>(UserSecurityData());
        QVERIFY(main->IsSignedIn());
        main->Action("Action_MenZhenJiuZhen")->trigger();
        QPointer<TMenZhenJiuZhenFrm> w = main->findChildren<TMenZhenJiuZhenFrm *>().last();
        QVERIFY(w->m_laobingren.locate(QStringLiteral("AAC001"), 1));
        // Patient 1 must be open before the family button is pressed, since the frame shows the
        // open patient's family.
        w->OpenLaoBingRenRow(w->m_laobingren.currentRow());
        QTest::mouseClick(w->Button_JiaTingDang, Qt::LeftButton);
        TFrame_JiaTingDangAn *f = w->Frame_JiaTingDangAn;
        QCOMPARE(f->m_list.model->rowCount(), 2);
        QVERIFY(f->m_list.locate(QStringLiteral("BINGRENSN"), 2));
        // The signal is sent directly, which spares the test from working out where the row lies
        // on screen. The index is the one locate() has just selected.
        emit f->m_list.view->doubleClicked(f->m_list.view->currentIndex());
        QCOMPARE(w->CurrentPatient().aac001.asInt64(), 2);
        // Opening the member also closes the callout that held the list.
        QVERIFY(!w->CalloutRectangle_JiaTingDangAn->isVisible());
        main.reset();
    }
};

QTEST_MAIN(TestJiaTingDangAnFrame)
#include "tst_jiatingdangan_frame.moc"
