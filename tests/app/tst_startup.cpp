// Start-up of the real program: one running copy per user, and SIGTERM / Ctrl+C end a run
// cleanly whenever they come.
#include "core/SingleInstanceGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <unistd.h>

static const QString kRefusal = QStringLiteral(
    "蓝杉启衡daro系统 已经运行,不能重复启动。\r\n\r\n你可以在任务栏切换显示正在运行中的本程序!");

// generous: a loaded machine takes long to start a program
static constexpr int kStartLimit = 60000;

class TestStartup : public QObject {
    Q_OBJECT
    QTemporaryDir tmp; // the program's temp folder, where its lock lives

    QProcessEnvironment env() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("TMPDIR", tmp.path());
        e.insert("XDG_RUNTIME_DIR", tmp.path()); // the user's own runtime folder holds the lock
        e.insert("QT_QPA_PLATFORM", "offscreen");
        return e;
    }
    // The lock file itself: a copy that takes over a dead copy's lock also makes a helper
    // file next to it for a moment.
    QString lockPath() const
    {
        return QDir(tmp.path()).filePath(
            QStringLiteral("%1-%2.lock").arg(QLatin1String(TSingleInstanceGuard::LockName)).arg(::getuid()));
    }
    bool lockTaken() const { return QFile::exists(lockPath()); }
    // The process id written in the lock file: the copy that holds the lock.
    qint64 lockHolder() const
    {
        QFile f(lockPath());
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        bool ok = false;
        const qint64 pid = f.readLine().trimmed().toLongLong(&ok);
        return ok ? pid : -1;
    }
    // The database engine is in the process: it has put its own SIGINT/SIGTERM handling in.
    static bool engineLoaded(const QProcess &p)
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(p.processId()));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libEngine");
    }
    // Collects the copy's error output; true once the refusal is in it.
    static bool refused(QProcess &p, QByteArray &err)
    {
        err += p.readAllStandardError();
        return QString::fromUtf8(err).contains(kRefusal);
    }
    // The program needs its embedded database beside it, or it stops at start to ask whether
    // to make one: a copy of the template is put there for the run when none lies there.
    QString m_madeDatabase;
    void provideDatabase()
    {
        const QString file =
            QDir(QFileInfo(QStringLiteral(CLINIC_EXE)).absolutePath()).filePath(QStringLiteral("RIVU_DATA.FDB"));
        if (QFile::exists(file))
            return;
        QVERIFY(QFile::copy(qEnvironmentVariable("CLINIC_TEST_TEMPLATE_DB"), file));
        m_madeDatabase = file;
    }
    void start(QProcess &p) const
    {
        p.setProcessEnvironment(env());
        p.setProgram(QStringLiteral(CLINIC_EXE));
        p.start();
        QVERIFY(p.waitForStarted(kStartLimit));
    }
    static void stop(QProcess &p)
    {
        p.kill();
        p.waitForFinished(kStartLimit);
    }

private slots:
    void initTestCase() { provideDatabase(); }
    void cleanupTestCase()
    {
        if (!m_madeDatabase.isEmpty())
            QFile::remove(m_madeDatabase);
    }

    void secondAndThirdCopiesAreRefused()
    {
        QProcess first;
        start(first);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first.processId(), kStartLimit);

        // a later copy waits for the lock before it gives up: the whole wait lies between
        // its start and its refusal
        QProcess second;
        QElapsedTimer t;
        t.start();
        start(second);
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT(refused(second, err), kStartLimit);
        QVERIFY2(t.elapsed() >= TSingleInstanceGuard::WaitMilliseconds, qPrintable(QString::number(t.elapsed())));

        QProcess third;
        t.start();
        start(third);
        err.clear();
        QTRY_VERIFY_WITH_TIMEOUT(refused(third, err), kStartLimit);
        QVERIFY2(t.elapsed() >= TSingleInstanceGuard::WaitMilliseconds, qPrintable(QString::number(t.elapsed())));

        stop(second);
        stop(third);
        QVERIFY(first.state() == QProcess::Running); // the first copy is not touched
        QCOMPARE(lockHolder(), first.processId());

        // once the first copy has ended (even without giving the lock back), a new start
        // takes the lock over
        stop(first);
        QProcess next;
        start(next);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), next.processId(), kStartLimit);
        QVERIFY(next.state() == QProcess::Running);
        err.clear();
        QVERIFY(!refused(next, err));
        stop(next);
    }

    void terminationSignalsEndTheRunCleanly_data()
    {
        QTest::addColumn<int>("sig");
        QTest::addColumn<bool>("engineFirst");
        // right after the lock is taken: start-up is still going on
        QTest::newRow("SIGTERM during start-up") << int(SIGTERM) << false;
        QTest::newRow("Ctrl+C during start-up") << int(SIGINT) << false;
        // the login window has tried the database: the engine's handlers are in as well
        QTest::newRow("SIGTERM with the engine loaded") << int(SIGTERM) << true;
        QTest::newRow("Ctrl+C with the engine loaded") << int(SIGINT) << true;
    }
    void terminationSignalsEndTheRunCleanly()
    {
        QFETCH(int, sig);
        QFETCH(bool, engineFirst);
        QProcess p;
        start(p);
        // its own id in the lock file (a killed copy's file may still lie there): the copy
        // is in its start-up, past the point where it takes the signals
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), p.processId(), kStartLimit);
        if (engineFirst)
            QTRY_VERIFY_WITH_TIMEOUT(engineLoaded(p), kStartLimit);
        ::kill(pid_t(p.processId()), sig);
        const bool ended = p.waitForFinished(kStartLimit);
        if (!ended)
            stop(p);
        QVERIFY2(ended, "the program stayed up after the signal");
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(!lockTaken()); // the single-instance lock is given back
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
