#include "core/SingleInstanceGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestSingleInstanceGuard : public QObject {
    Q_OBJECT
private slots:
    void secondCopyIsRefusedUntilTheFirstEnds();
    void missingLockFolderGivesItsOwnMessage();
    void lockIsPrivateToTheUser();
    void anotherUserIsNotBlocked();
};

void TestSingleInstanceGuard::secondCopyIsRefusedUntilTheFirstEnds()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString expected = QString::fromUtf8(
        "蓝杉启衡daro系统 已经运行,不能重复启动。\r\n\r\n你可以在任务栏切换显示正在运行中的本程序!");

    auto first = std::make_unique<TSingleInstanceGuard>(dir.path());
    QString error;
    QVERIFY(first->TryAcquire(&error));
    QVERIFY(first->IsHeld());
    QCOMPARE(QFileInfo(first->lockFilePath()).fileName(), QStringLiteral("qingshan_qhmzgh-%1.lock").arg(getuid()));

    {
        TSingleInstanceGuard second(dir.path());
        QElapsedTimer t;
        t.start();
        QVERIFY(!second.TryAcquire(&error));
        // the lock is given up only once its steady-clock deadline has passed, and that
        // whole wait lies inside this clock's
        QVERIFY2(t.elapsed() >= TSingleInstanceGuard::WaitMilliseconds, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(error, expected);
        QVERIFY(!second.IsHeld());
        // the refused copy ends here; it must not free the running copy's lock
    }
    {
        TSingleInstanceGuard third(dir.path());
        error.clear();
        QVERIFY(!third.TryAcquire(&error, 100));
        QCOMPARE(error, expected);
    }

    first.reset(); // the running copy ends
    TSingleInstanceGuard next(dir.path());
    // no wait allowed: one try, which takes the freed lock at once
    QVERIFY2(next.TryAcquire(&error, 0), qPrintable(error));
    QVERIFY(next.IsHeld());
    next.Release();
    next.Release(); // only once; a second release does nothing
    QVERIFY(!next.IsHeld());
}

void TestSingleInstanceGuard::missingLockFolderGivesItsOwnMessage()
{
    QTemporaryDir dir;
    TSingleInstanceGuard g(QDir(dir.path()).filePath(QStringLiteral("missing")));
    QString error;
    QVERIFY(!g.TryAcquire(&error));
    // a lock file that cannot be made is told at once as what it is, never waited on as a
    // running copy
    QVERIFY2(error.startsWith(QStringLiteral("无法创建单实例锁文件")), qPrintable(error));
    QVERIFY(error.contains(QDir::toNativeSeparators(g.lockFilePath())));
    QVERIFY(error != TSingleInstanceGuard::AlreadyRunningText());
    QVERIFY(!g.IsHeld());
}

void TestSingleInstanceGuard::lockIsPrivateToTheUser()
{
    QTemporaryDir runtime; // made 0700, as a session's runtime folder is
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    TSingleInstanceGuard g;
    qunsetenv("XDG_RUNTIME_DIR");
    QCOMPARE(QFileInfo(g.lockFilePath()).absolutePath(), QFileInfo(runtime.path()).absoluteFilePath());
    // without a runtime folder the lock still lies in a folder only its user can enter
    QTemporaryDir shared;
    QFile::setPermissions(shared.path(), QFileDevice::Permissions(0x7777));
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    const QString folder = TSingleInstanceGuard::DefaultLockFolder();
    qunsetenv("TMPDIR");
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
    QCOMPARE(st.st_uid, getuid());
    QCOMPARE(st.st_mode & 0077, mode_t(0));
}

void TestSingleInstanceGuard::anotherUserIsNotBlocked()
{
    if (geteuid() != 0)
        QSKIP("needs root to run a copy as another user");
    // a shared temp folder and no runtime folder: the case where one lock file used to block
    // every user of the machine
    QTemporaryDir shared;
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    qunsetenv("XDG_RUNTIME_DIR");
    TSingleInstanceGuard mine;
    QString error;
    QVERIFY2(mine.TryAcquire(&error), qPrintable(error));

    const pid_t child = ::fork();
    if (child == 0) {
        // the other user, "nobody", starts a copy of its own
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        TSingleInstanceGuard theirs;
        ::_exit(theirs.TryAcquire(nullptr, 100) ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    qunsetenv("TMPDIR");
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // and the same user is still refused
    TSingleInstanceGuard again(QFileInfo(mine.lockFilePath()).absolutePath());
    QVERIFY(!again.TryAcquire(nullptr, 100));
}

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_SingleInstanceGuard.moc"
