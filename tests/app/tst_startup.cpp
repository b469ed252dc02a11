// Start-up of the real program: one running copy per user.
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

static const QString kRefusal = QStringLiteral(
    "蓝杉启衡daro系统 已经运行,不能重复启动。\r\n\r\n你可以在任务栏切换显示正在运行中的本程序!");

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
    bool lockTaken() const
    {
        return !QDir(tmp.path()).entryList({"qingshan_qhmzgh*"}, QDir::Files | QDir::Hidden).isEmpty();
    }
    void start(QProcess &p) const
    {
        p.setProcessEnvironment(env());
        p.setProgram(QStringLiteral(CLINIC_EXE));
        p.start();
        QVERIFY(p.waitForStarted());
    }
    // Waits until the refusal shows on the copy's error output; returns the time it took.
    qint64 waitForRefusal(QProcess &p)
    {
        QElapsedTimer t;
        t.start();
        QByteArray err;
        while (t.elapsed() < 20000) {
            p.waitForReadyRead(100);
            err += p.readAllStandardError();
            if (QString::fromUtf8(err).contains(kRefusal))
                return t.elapsed();
            if (p.state() == QProcess::NotRunning && p.bytesAvailable() == 0 && !QString::fromUtf8(err).contains(kRefusal))
                break;
        }
        qWarning("stderr: %s", err.constData());
        return -1;
    }
    static void stop(QProcess &p)
    {
        p.kill();
        p.waitForFinished(5000);
    }

private slots:
    void secondAndThirdCopiesAreRefused()
    {
        QProcess first;
        start(first);
        QTRY_VERIFY_WITH_TIMEOUT(lockTaken(), 10000);

        QProcess second;
        start(second);
        const qint64 waited = waitForRefusal(second);
        // about three seconds of waiting, plus however long a busy machine takes to start a program
        QVERIFY2(waited >= 2500 && waited < 15000, qPrintable(QString::number(waited)));

        QProcess third;
        start(third);
        QVERIFY(waitForRefusal(third) >= 2500);

        stop(second);
        stop(third);
        QVERIFY(first.state() == QProcess::Running); // the first copy is not touched

        // once the first copy has ended, a new start takes over at once
        stop(first);
        QProcess next;
        start(next);
        QVERIFY(!next.waitForReadyRead(4000) || !QString::fromUtf8(next.readAllStandardError()).contains(kRefusal));
        QVERIFY(next.state() == QProcess::Running);
        stop(next);
    }

    void terminationSignalsEndTheRunCleanly_data()
    {
        QTest::addColumn<int>("sig");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("Ctrl+C") << int(SIGINT);
    }
    void terminationSignalsEndTheRunCleanly()
    {
        QFETCH(int, sig);
        QProcess p;
        start(p);
        QTRY_VERIFY_WITH_TIMEOUT(lockTaken(), 10000);
        // the login window has tried the database by now, so the engine is loaded
        QTest::qWait(1500);
        ::kill(pid_t(p.processId()), sig);
        const bool ended = p.waitForFinished(10000);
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
