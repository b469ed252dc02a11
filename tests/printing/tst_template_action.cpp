// The main window's action "打印样式模板管护" opens the template management window, once,
// and only for an operator holding its right.
#include "tests/support/AdminSignIn.h"
#include "app/ULoginFrm.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "printing/UFrame_PRN.h"
#include "tests/support/AppFixture.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// QObject has to stay the first base class, as moc requires. The fixture opens the application
// before each test and closes it after.
class TestTemplateAction : public QObject, protected testsupport::AppFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
    }
    void init()
    {
        openApp();
        // Starts each test from a default operator record, because refusedWithoutTheRight()
        // changes the rights in this shared object.
        UserSecurityData() = TmyUserSecurityData();
    }
    void cleanup()
    {
        closeApp();
    }

    void actionOpensTheWindowOnce()
    {
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        QAction *action = main.Action("Action_DaYinMuBanGuanLi");
        QVERIFY(action && action->isEnabled());
        action->trigger();
        // A QPointer becomes null when its window is destroyed, which the end of this test relies
        // on.
        QPointer<TDaYinMuBanGuanLiFrm> w = qobject_cast<TDaYinMuBanGuanLiFrm *>(main.OpenWindow("Action_DaYinMuBanGuanLi"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("打印样式模板管护"));
        // it works on the signed-in database: the built-in template of the first category
        QCOMPARE(w->ComboBox_FenLei->currentText(), QStringLiteral("门诊收费单"));
        QCOMPARE(w->StringGrid_NeiRong->rowCount(), 1);
        QCOMPARE(w->StringGrid_NeiRong->item(0, 3)->text(), QStringLiteral("内置门诊收费单"));
        action->trigger();
        QCOMPARE(main.OpenWindow("Action_DaYinMuBanGuanLi"), w.data());
        QCOMPARE(boxes.count(), 0);
        w->close();
        // Closing only schedules the deletion. No event loop is running here, so the pending
        // deletion is delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!main.OpenWindow("Action_DaYinMuBanGuanLi"));
    }

    // The rights are changed after the main window is built, so the refusal has to come from a
    // check made when the action is triggered. With the control switched on, the entry's last
    // value decides: false brings the message and no window.
    void refusedWithoutTheRight()
    {
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        UserSecurityData().XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = true;
        UserSecurityData().ClearRightList();
        UserSecurityData().AppendRightItem(10040, {10040, QStringLiteral("打印样式模板管护"), false});
        main.Action("Action_DaYinMuBanGuanLi")->trigger();
        QCOMPARE(boxes.lastText(), QStringLiteral("你没有执行 < 打印样式模板管护 > 的授权,请联系管理员获取该操作权限"));
        QVERIFY(!main.OpenWindow("Action_DaYinMuBanGuanLi"));
        // granted, it opens
        UserSecurityData().ClearRightList();
        // The list was cleared first so that this entry replaces the refused one instead of
        // standing beside it.
        UserSecurityData().AppendRightItem(10040, {10040, QStringLiteral("打印样式模板管护"), true});
        main.Action("Action_DaYinMuBanGuanLi")->trigger();
        QVERIFY(qobject_cast<TDaYinMuBanGuanLiFrm *>(main.OpenWindow("Action_DaYinMuBanGuanLi")));
    }

    // The program's start-up registers the print frames, so the windows' prints reach them.
    void startUpRegistersThePrintFrames_data()
    {
        QTest::addColumn<QString>("category");
        for (const char *c : {"挂号单", "门诊登记日志", "门诊日志登记表", "医学证明文书", "通用图片打印"})
            QTest::newRow(c) << QString::fromUtf8(c);
    }
    // This class doesn't register any frames itself, so a null frame here means that the start-up
    // run in initTestCase() left the category out.
    void startUpRegistersThePrintFrames()
    {
        QFETCH(QString, category);
        std::unique_ptr<TFrame_PRN> frame(TFrame_PRN::GouZaoDaYinDuiXiang(nullptr, category));
        QVERIFY(frame);
    }
};

QTEST_MAIN(TestTemplateAction)
#include "tst_template_action.moc"
