// Waiting for the database on the GUI thread: a call that takes long shows the waiting notice,
// whose cancel ends the call cleanly even when the server is stopped; quick calls show
// nothing; the heartbeat does not pile onto a waiting call and warns about a hung server.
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
#include <QTemporaryDir>
#include <QtTest>

#include <ibase.h>

namespace {

const char *const BigCount = "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C";

// Watches for the notice: records its text when it shows and presses its cancel button
// (unless told not to).
class NoticeWatcher : public QObject {
public:
    explicit NoticeWatcher(bool press) : m_press(press)
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(20);
    }
    int shown = 0;
    QString text;
    QElapsedTimer sinceShown;

private:
    void look()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *d = qobject_cast<QDialog *>(w);
            if (!d || d->objectName() != QLatin1String("DBWaitNotice") || !d->isVisible() || d == m_seen)
                continue;
            m_seen = d;
            ++shown;
            sinceShown.start();
            for (QLabel *l : d->findChildren<QLabel *>())
                text += l->text();
            if (m_press)
                QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("Button_Cancel")), Qt::LeftButton);
        }
    }
    bool m_press;
    QTimer m_timer;
    QPointer<QDialog> m_seen;
};

struct WaiterScope {
    explicit WaiterScope(fb::Waiter *w) { fb::setWaiter(w); }
    ~WaiterScope() { fb::setWaiter(nullptr); }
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
    void initTestCase() { fb::setCancelGraceMs(300); }
    void init()
    {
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
        startDataModule(server.params());
        TDBWaitNotice notice(200);
        WaiterScope scope(&notice);
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());

        server.pause();
        NoticeWatcher watcher(true);
        QString error;
        QElapsedTimer t;
        t.start();
        const bool ok = dm->RunOperation([this] { dm->Query("SELECT COUNT(*) FROM RDB$RELATIONS"); }, &error);
        QVERIFY(!ok);
        QCOMPARE(watcher.shown, 1);
        QVERIFY2(watcher.text.contains(TDBWaitNotice::Text()), qPrintable(watcher.text));
        QVERIFY2(error.contains(QStringLiteral("已取消")), qPrintable(error));
        // cancel takes effect within the grace, not the server's own time-outs
        QVERIFY2(watcher.sinceShown.elapsed() < 2000, qPrintable(QString::number(watcher.sinceShown.elapsed())));
        QVERIFY(notice.notice() == nullptr);
        QVERIFY(dm->FDConnection_MainFireBird().isLost());

        server.resume();
        dm->Connect(server.params());
        QVERIFY(dm->DBExecProc_GetDBServerDateTime().isValid());
    }

    void callsShorterThanTheDelayShowNoNoticeAndKeepTimersRunning_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("quick call") << "SELECT COUNT(*) FROM RDB$DATABASE";
        QTest::newRow("call of some hundred milliseconds") << "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B";
    }
    void callsShorterThanTheDelayShowNoNoticeAndKeepTimersRunning()
    {
        QFETCH(QString, sql);
        testsupport::TestDatabase db;
        startDataModule(db.params());
        TDBWaitNotice notice(20000);
        WaiterScope scope(&notice);
        NoticeWatcher watcher(false);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
        ticker.start(10);
        QElapsedTimer t;
        t.start();
        QVERIFY(dm->Query(sql).value(0, 0).toLongLong() > 0);
        const qint64 took = t.elapsed();
        QCOMPARE(watcher.shown, 0);
        // a call that took a while kept the timers (painting, the heartbeat) going
        if (took >= 200)
            QVERIFY2(ticks >= 5, qPrintable(QStringLiteral("%1 ticks in %2 ms").arg(ticks).arg(took)));
    }

    void heartbeatStaysOffAWaitingCall()
    {
        testsupport::TestDatabase db;
        startDataModule(db.params());
        TMessageBoxRecorder boxes;
        TMainFrm main(UserSecurityData());
        TDBWaitNotice notice(300);
        WaiterScope scope(&notice);
        NoticeWatcher watcher(true);
        // the heartbeat's timer fires while the long call waits
        int beats = 0;
        QTimer beat;
        connect(&beat, &QTimer::timeout, this, [&] {
            ++beats;
            main.Timer_TCP_XinTiaoBaoTimer();
        });
        beat.start(50);
        QVERIFY_THROWS_EXCEPTION(fb::Error, dm->Query(BigCount));
        beat.stop();
        QVERIFY(beats > 0);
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

        server.pause();
        {
            NoticeWatcher watcher(true);
            main.Timer_TCP_XinTiaoBaoTimer();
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
};

QTEST_MAIN(TestDBWait)
#include "tst_dbwait.moc"
