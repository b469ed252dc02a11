// Waiting for the database on the GUI thread: a call that takes long shows the waiting notice
// once the delay has passed, whose cancel ends the call cleanly even when the server is
// stopped; quick calls show nothing and timers keep running meanwhile; the heartbeat does not
// pile onto a waiting call and warns about a hung server.
#include "tests/support/AdminSignIn.h"
#include "app/UDBWaitNotice.h"
#include "app/ULoginFrm.h"
#include "app/UMainFrm.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <ibase.h>

namespace {

// Runs for hours unless cancelled.
const char *const BigCount = "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C";
// Limit of the waits for what should happen much sooner; reached only when the program fails.
constexpr int GenerousMs = 60000;
// A notice delay no call of these tests reaches.
constexpr int NeverMs = 10 * 60 * 1000;

// Watches for the notice: records its text and when it was first seen (counted from the
// watcher's start) and presses its cancel button (unless told not to).
class NoticeWatcher : public QObject {
public:
    explicit NoticeWatcher(bool press) : m_press(press)
    {
        m_clock.start();
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(20);
    }
    int shown = 0;
    QString text;
    qint64 seenAfterMs = -1;

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (!d || d->objectName() != QLatin1String("DBWaitNotice") || !d->isVisible() || d == m_seen)
                continue;
            m_seen = d;
            if (++shown == 1)
                seenAfterMs = m_clock.elapsed();
            for (QLabel *l : d->findChildren<QLabel *>())
                text += l->text();
            if (m_press)
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Button_Cancel")), Qt::LeftButton);
        }
    }
    bool m_press;
    QElapsedTimer m_clock;
    QTimer m_timer;
    QPointer<QDialog> m_seen;
};

struct WaiterScope {
    explicit WaiterScope(fb::Waiter *w) { fb::setWaiter(w); }
    ~WaiterScope() { fb::setWaiter(nullptr); }
};

// Hands every wait to the notice and keeps the waiting call at hand, so that the test can end
// it itself.
class CallHolder : public fb::Waiter {
public:
    explicit CallHolder(fb::Waiter &inner) : m_inner(inner) {}
    fb::PendingCall *call = nullptr;
    void wait(fb::PendingCall &c) override
    {
        call = &c;
        m_inner.wait(c);
        call = nullptr;
    }

private:
    fb::Waiter &m_inner;
};

// Runs `rescue` once after `ms` unless destroyed first: ends a wait the program failed to end,
// so that the test fails on its checks instead of hanging.
class Rescue {
public:
    Rescue(int ms, std::function<void()> rescue)
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this, rescue] {
            used = true;
            rescue();
        });
        m_timer.start(ms);
    }
    bool used = false;

private:
    QTimer m_timer;
};

} // namespace

class TestDBWait : public QObject {
    Q_OBJECT
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<QTemporaryDir> settingsDir;
    std::unique_ptr<TIniCfgDataModule> ini;

    void startDataModule(const fb::ConnectParams &params)
    {
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(params);
        SetMyDataModule(dm.get());
    }

private slots:
    void init()
    {
        // a cancelled query of a running server stops within the grace; on a busy machine
        // that may take a while, and a cut connection would fail the cases that go on using it
        fb::setCancelGraceMs(GenerousMs);
        settingsDir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, settingsDir->path(), settingsDir->path());
        IniCfgDataModule = ini.get();
        TMainFrm::TerminateApplication() = [] {};
        testsupport::signInAsAdministrator();
        UserSecurityData() = TmyUserSecurityData();
    }
    void cleanup()
    {
        fb::setWaiter(nullptr);
        TMainFrm::LoginRunner() = [](TLoginFrm &dlg) { return dlg.ShowModal(); };
        IniCfgDataModule = nullptr;
        ini.reset();
        SetMyDataModule(nullptr);
        dm.reset();
    }

    void cancelOnTheNoticeEndsACallToAStoppedServer()
    {
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        // a stopped server never reads the cancel request: the connection is cut after the grace
        fb::setCancelGraceMs(300);
        startDataModule(server.params());
        TDBWaitNotice notice(200);
        WaiterScope scope(&notice);
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());

        server.pause();
        NoticeWatcher watcher(true);
        // should the cancel not end the call, the server answers after all and the call succeeds
        Rescue rescue(GenerousMs, [&server] { server.resume(); });
        QString error;
        const bool ok = dm->RunOperation([this] { dm->Query("SELECT COUNT(*) FROM RDB$RELATIONS"); }, &error);
        QVERIFY(!ok);
        QVERIFY(!rescue.used);
        QCOMPARE(watcher.shown, 1);
        QVERIFY2(watcher.text.contains(TDBWaitNotice::Text()), qPrintable(watcher.text));
        // the cancel ended the call by cutting the connection after its grace (nothing else
        // ends a call to a stopped server)
        QVERIFY2(error.contains(QStringLiteral("已取消")), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("与它的连接已断开")), qPrintable(error));
        QVERIFY(notice.notice() == nullptr);
        QVERIFY(dm->FDConnection_MainFireBird().isLost());

        server.resume();
        dm->Connect(server.params());
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());
    }

    // The program's own delay on a real event loop: the notice comes once it has passed, every
    // time, whatever the slack of the timers.
    void theNoticeAppearsOnceTheDelayHasPassed()
    {
        testsupport::TestDatabase db;
        startDataModule(db.params());
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());
        TDBWaitNotice notice;
        CallHolder holder(notice);
        WaiterScope scope(&holder);
        NoticeWatcher watcher(true);
        // a notice that never comes leaves nobody to cancel the long call: end it then
        Rescue rescue(TDBWaitNotice::DefaultDelayMs + GenerousMs, [&holder] {
            if (holder.call)
                holder.call->cancel();
        });
        try {
            dm->Query(BigCount);
            QFAIL("the long query was not cancelled");
        } catch (const fb::Error &e) {
            QCOMPARE(e.gdsCode(), long(isc_cancelled));
        }
        QVERIFY2(!rescue.used, "the notice never came");
        QCOMPARE(watcher.shown, 1);
        QVERIFY2(watcher.text.contains(TDBWaitNotice::Text()), qPrintable(watcher.text));
        // the watcher's clock started before the notice's own
        QVERIFY2(watcher.seenAfterMs >= TDBWaitNotice::DefaultDelayMs, qPrintable(QString::number(watcher.seenAfterMs)));
        QVERIFY(notice.notice() == nullptr);
        QVERIFY(!dm->FDConnection_MainFireBird().isLost());
    }

    void callsShorterThanTheDelayShowNoNotice_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("quick call") << "SELECT COUNT(*) FROM RDB$DATABASE";
        QTest::newRow("call of some hundred milliseconds") << "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B";
    }
    void callsShorterThanTheDelayShowNoNotice()
    {
        QFETCH(QString, sql);
        testsupport::TestDatabase db;
        startDataModule(db.params());
        TDBWaitNotice notice(NeverMs);
        WaiterScope scope(&notice);
        NoticeWatcher watcher(false);
        QVERIFY(dm->Query(sql).value(0, 0).toLongLong() > 0);
        QCOMPARE(watcher.shown, 0);
    }

    // A call that waits keeps the timers (painting, the heartbeat) going: the call here ends
    // only once a timer has fired a few times while it waited.
    void timersKeepRunningWhileACallWaits()
    {
        testsupport::TestDatabase db;
        startDataModule(db.params());
        TDBWaitNotice notice(NeverMs);
        CallHolder holder(notice);
        WaiterScope scope(&holder);
        NoticeWatcher watcher(false);
        int ticksWhileWaiting = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            if (!holder.call)
                return;
            if (++ticksWhileWaiting == 5)
                holder.call->cancel();
        });
        ticker.start(10);
        QVERIFY_THROWS_EXCEPTION(fb::Error, dm->Query(BigCount));
        ticker.stop();
        QVERIFY(ticksWhileWaiting >= 5);
        QCOMPARE(watcher.shown, 0);
        QVERIFY(!dm->FDConnection_MainFireBird().isLost());
        QCOMPARE(dm->Query(QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE")).value(0, 0).toInt(), 1);
    }

    void heartbeatStaysOffAWaitingCall()
    {
        testsupport::TestDatabase db;
        startDataModule(db.params());
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        TDBWaitNotice notice(300);
        WaiterScope scope(&notice);
        NoticeWatcher watcher(false);
        // the heartbeat's timer fires while the long call waits; the call is cancelled on the
        // notice once a few beats fell on it
        int beatsOnTheNotice = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] {
            main.Timer_TCP_XinTiaoBaoTimer();
            QDialog *shown = notice.notice();
            if (shown && shown->isVisible() && ++beatsOnTheNotice == 3)
                QTest::mouseClick(shown->findChild<QPushButton *>(QStringLiteral("Button_Cancel")), Qt::LeftButton);
        });
        beat.start(50);
        QVERIFY_THROWS_EXCEPTION(fb::Error, dm->Query(BigCount));
        beat.stop();
        QCOMPARE(watcher.shown, 1);
        QVERIFY(beatsOnTheNotice >= 3);
        QCOMPARE(main.HeartbeatFailures(), 0);
        QVERIFY(!dm->FDConnection_MainFireBird().isLost());
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());
    }

    void heartbeatWarnsAboutAHungServerAndPicksUpAgain()
    {
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        startDataModule(server.params());
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        TDBWaitNotice notice(200);
        WaiterScope scope(&notice);

        fb::setCancelGraceMs(300);
        server.pause();
        {
            NoticeWatcher watcher(true);
            // should the cancel not end the call, the server answers after all and the beat succeeds
            Rescue rescue(GenerousMs, [&server] { server.resume(); });
            main.Timer_TCP_XinTiaoBaoTimer();
            QVERIFY(!rescue.used);
            QCOMPARE(watcher.shown, 1);
        }
        QCOMPARE(main.HeartbeatFailures(), 1);
        QCOMPARE(boxes.count(), 0);

        server.resume();
        main.Timer_TCP_XinTiaoBaoTimer();
        QCOMPARE(main.HeartbeatFailures(), 0);
        QVERIFY(!dm->FDConnection_MainFireBird().isLost());
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());
    }

    // The server is killed and started again on its data while the program is signed in:
    // the program never ends itself, says in the status bar that the server is away, and the
    // next save after the server is back succeeds on a connection opened anew, whether or not
    // the heartbeat noticed the outage.
    void aServerRestartKeepsTheProgramAndTheNextSaveSucceeds_data()
    {
        QTest::addColumn<int>("beatsWhileAway");
        QTest::newRow("heartbeat noticed") << 4;
        QTest::newRow("nothing ran meanwhile") << 0;
    }
    void aServerRestartKeepsTheProgramAndTheNextSaveSucceeds()
    {
        QFETCH(int, beatsWhileAway);
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        fb::ConnectParams params = server.params();
        params.connectTimeoutSeconds = 5;
        startDataModule(params);
        int terminations = 0;
        TMainFrm::TerminateApplication() = [&terminations] { ++terminations; };
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        QVERIFY(main.IsSignedIn());
        TDBWaitNotice notice(NeverMs);
        WaiterScope scope(&notice);
        auto *status = main.findChild<QLabel *>(QStringLiteral("Label_StatusBar_Connection"));
        QVERIFY(status);
        QSignalSpy reconnected(dm.get(), &TMyDataModule::Reconnected);
        const QString save = QStringLiteral("UPDATE G_AC01 SET JIGOUMINGCHENG = JIGOUMINGCHENG");

        server.kill();
        for (int i = 0; i < beatsWhileAway; ++i)
            main.Timer_TCP_XinTiaoBaoTimer();
        QCOMPARE(main.HeartbeatFailures(), beatsWhileAway);
        if (beatsWhileAway > 0) {
            QVERIFY(dm->FDConnection_MainFireBird().isLost());
            QVERIFY2(status->text().contains(QStringLiteral("无法连接数据库服务器")), qPrintable(status->text()));
            // the notice reads whole in the main window on a 1366-pixel screen
            main.resize(1366, 740);
            main.show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QApplication::processEvents();
            QVERIFY2(status->width() >= status->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 px of %2").arg(status->width()).arg(status->sizeHint().width())));
            // a save while the server is away fails with the reason and loses nothing else
            QVERIFY(!dm->RunOperation([&] { dm->Execute(save); }));
            QVERIFY2(dm->LastErrorText().contains(QStringLiteral("无法连接数据库服务器")), qPrintable(dm->LastErrorText()));
        }
        QCOMPARE(terminations, 0);
        QCOMPARE(boxes.count(), 0);
        QVERIFY(main.IsSignedIn());

        server.restart();
        QString error;
        QVERIFY2(dm->RunOperation([&] { dm->Execute(save); }, &error), qPrintable(error));
        QCOMPARE(reconnected.count(), 1);
        QVERIFY(!dm->FDConnection_MainFireBird().isLost());
        QVERIFY2(status->text().contains(QStringLiteral("已重新连接数据库服务器")), qPrintable(status->text()));
        main.Timer_TCP_XinTiaoBaoTimer();
        QCOMPARE(main.HeartbeatFailures(), 0);
        QCOMPARE(terminations, 0);
    }
};

QTEST_MAIN(TestDBWait)
#include "tst_dbwait.moc"
