#include "core/SingleInstanceGuard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstanceGuard : public QObject {
    Q_OBJECT
private slots:
    void secondCopyIsRefusedUntilTheFirstEnds();
    void missingLockFolderGivesItsOwnMessage();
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
    QCOMPARE(QFileInfo(first->lockFilePath()).fileName(), QStringLiteral("qingshan_qhmzgh.lock"));

    {
        TSingleInstanceGuard second(dir.path());
        QElapsedTimer t;
        t.start();
        QVERIFY(!second.TryAcquire(&error));
        QVERIFY2(t.elapsed() >= 2900, qPrintable(QString::number(t.elapsed())));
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
    QElapsedTimer t;
    t.start();
    QVERIFY(next.TryAcquire(&error));
    QVERIFY(t.elapsed() < 1000);
    next.Release();
    next.Release(); // only once; a second release does nothing
    QVERIFY(!next.IsHeld());
}

void TestSingleInstanceGuard::missingLockFolderGivesItsOwnMessage()
{
    QTemporaryDir dir;
    TSingleInstanceGuard g(QDir(dir.path()).filePath(QStringLiteral("missing")));
    QString error;
    QElapsedTimer t;
    t.start();
    QVERIFY(!g.TryAcquire(&error));
    QVERIFY(t.elapsed() < 2000);
    QVERIFY(error.startsWith(QStringLiteral("无法创建单实例锁文件")));
}

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_SingleInstanceGuard.moc"
