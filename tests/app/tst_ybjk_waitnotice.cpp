// The notice of a running insurance gateway call: it appears after its delay with the
// transaction, the windows keep being served meanwhile, and it goes away with the answer.
#include "app/UYiBaoDengDaiTiShi.h"
#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "tests/support/FakeYiBaoGateway.h"
#include "tests/support/TestDatabase.h"

#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::FakeYiBaoGateway;

// Runs one gateway call slower than the notice's delay and one against a far longer delay, and
// checks the notice in each case. A fake gateway supplies the answers, and a timer looks at the
// notice while the test is still waiting inside the call. The notice, the data module and the
// settings are reached through global pointers to locals of the test, so they are set before the
// calls and cleared at the end.
class TestYbjkWaitNotice : public QObject {
    Q_OBJECT

private slots:
    void noticeFollowsTheCall()
    {
        testsupport::TestDatabase db;
        TMyDataModule dm;
        dm.Connect(db.params());
        SetMyDataModule(&dm);
        QTemporaryDir dir;
        TIniCfgDataModule ini(nullptr, dir.path(), dir.path());
        IniCfgDataModule = &ini;
        FakeYiBaoGateway gw;
        gw.configure(dm, ini);
        gw.setScenario([](const FakeYiBaoGateway::Call &) { return FakeYiBaoGateway::Answer(); });
        // The answer is held for 600 against a notice delay of 100, so the 50 ms probe has several
        // ticks in which to find the notice.
        gw.addFault("5101", 1, FakeYiBaoGateway::Fault::Delay, QString(), 600);

        TYiBaoDengDaiTiShiChuangKou notice(100);
        THuNanYB::SheZhiDengDaiTiShi(&notice);
        THuNanYB yb;
        yb.JiaZaiJieKouPeiZhi();
        bool shownDuringCall = false;
        QString text;
        QTimer probe;
        // The test is waiting inside the call, so this runs during it only if the call keeps
        // handling events.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (notice.notice() && notice.notice()->isVisible()) {
                shownDuringCall = true;
                text = notice.notice()->findChild<QLabel *>("Label_Text")->text();
            }
        });
        probe.start(50);
        const QDateTime t = dm.DBExecProc_GetDBServerDateTime();
        QString answer, error;
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_5101_InputMakeString(yb.Create_msgid(false, t), "2025-01-02 03:04:05"),
                                          answer, error),
                 0);
        probe.stop();
        QVERIFY(shownDuringCall);
        QVERIFY(text.contains("5101"));
        QVERIFY(!notice.notice()->isVisible());

        // a call quicker than the delay never shows it
        TYiBaoDengDaiTiShiChuangKou slow(60000);
        THuNanYB::SheZhiDengDaiTiShi(&slow);
        QCOMPARE(yb.Call_InterfaceService(yb.JSON_5101_InputMakeString(yb.Create_msgid(false, t), "2025-01-02 03:04:05"),
                                          answer, error),
                 0);
        // Null rather than hidden: before its delay has passed the notice is not even created.
        QVERIFY(!slow.notice());
        THuNanYB::SheZhiDengDaiTiShi(nullptr);
        IniCfgDataModule = nullptr;
        SetMyDataModule(nullptr);
    }
};

QTEST_MAIN(TestYbjkWaitNotice)
#include "tst_ybjk_waitnotice.moc"
