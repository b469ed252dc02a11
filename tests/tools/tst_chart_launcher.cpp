// In the running program the chart launcher opens the window over the main window, modeless,
// and every call opens a window of its own.
#include "tests/support/AdminSignIn.h"
#include "app/ULoginFrm.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/AppFixture.h"
#include "tools/UShuJuKeShiHua.h"

#include <QChart>
#include <QChartView>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

// Opens two chart windows through the data module's launcher while a main window exists, then
// follows each to its end. The first is closed on its own and must be destroyed without disturbing
// the second. The second is left open and must go when the main window leaves its scope. The
// program is opened once for the class and closed after its last test.
class TestChartLauncher : public QObject, protected testsupport::AppFixture {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        testsupport::startProgramAsAdministrator();
        openApp();
        UserSecurityData() = TmyUserSecurityData();
    }
    void cleanupTestCase()
    {
        closeApp();
    }

    void opensOverTheMainWindowModeless()
    {
        TMessageBoxRecorder boxes;
        // Declared outside the block so that they outlive the main window and can show, by turning
        // null, that the charts were destroyed.
        QPointer<TShuJuKeShiHua> first, second;
        {
            TMainFrm main(UserSecurityData());
            QVERIFY(main.IsSignedIn());
            const TShuJuKeShiHuaList visits{{12, QStringLiteral("张医生")}, {30, QStringLiteral("李医生")}};
            TMyDataModule::ShowShuJuKeShiHuaFrm(&UserSecurityData(), QStringLiteral("饼图"), QStringLiteral("挂号接诊统计查询"),
                                                QString(), visits, nullptr);
            TMyDataModule::ShowShuJuKeShiHuaFrm(&UserSecurityData(), QStringLiteral("柱状图"), QStringLiteral("挂号接诊统计查询"),
                                                QString(), visits, &visits);
            // Direct children only, so a chart parented to some inner widget of the main window
            // would not be counted.
            const auto charts = main.findChildren<TShuJuKeShiHua *>(QString(), Qt::FindDirectChildrenOnly);
            QCOMPARE(charts.size(), 2);
            first = charts[0];
            second = charts[1];
            for (TShuJuKeShiHua *w : charts) {
                QCOMPARE(w->parentWidget(), &main);
                QVERIFY(w->isWindow());
                QVERIFY(w->isVisible());
                QCOMPARE(w->windowModality(), Qt::NonModal);
            }
            QCOMPARE(first->m_Chart->chart()->series().size(), 1);
            first->close();
            // No event loop runs here, so a deletion postponed by close() has to be delivered by
            // hand before the pointer is checked.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!first);
            QVERIFY(second);
            QCOMPARE(boxes.count(), 0);
        }
        // a chart still open goes with the main window
        QVERIFY(!second);
    }
};

QTEST_MAIN(TestChartLauncher)
#include "tst_chart_launcher.moc"
