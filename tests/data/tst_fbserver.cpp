// The Firebird layer against the loopback server: two workstations on one database.
#include "data/fb/FbConnection.h"
#include "tests/support/TestDatabase.h"

#include <QtTest>

// Plays two workstations as connections a and b to one server database, and checks what b gets
// when both update the same row under a guard on the old quantity. In one case a's update is still
// uncommitted, so b waits and ends in a lock conflict; in the other a has committed, so b's guard
// is judged by the new value. Each case opens a database of its own and skips when no server is
// available.
class TestFbServer : public QObject {
    Q_OBJECT
private slots:
    void guardedUpdateWaitsThenFailsOnLockTimeout()
    {
        testsupport::ServerDatabase db;
        if (!db.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        auto a = db.connect();
        auto b = db.connect();
        a->executeImmediate("CREATE TABLE T_LOCK (ID INTEGER PRIMARY KEY, QTY INTEGER)");
        a->execute("INSERT INTO T_LOCK VALUES (1, 10)");

        a->startTransaction();
        // 10 - 3 leaves 7, held in a's open transaction; a keeps the row locked until its commit
        // at the end.
        QCOMPARE(a->execute("UPDATE T_LOCK SET QTY = QTY - 3 WHERE ID = 1 AND QTY = 10"), 1);

        b->startTransaction();
        // it waits for the lock up to the time-out rather than failing at once (0 would be no wait)
        QCOMPARE(b->query("SELECT MON$LOCK_TIMEOUT FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION")
                     .value(0, 0)
                     .toInt(),
                 db.params().lockTimeoutSeconds);
        try {
            b->execute("UPDATE T_LOCK SET QTY = QTY - 5 WHERE ID = 1 AND QTY = 10");
            QFAIL("the second workstation's update did not fail");
        } catch (const fb::Error &e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.message()));
            QVERIFY2(e.message().contains("lock", Qt::CaseInsensitive) || e.message().contains("conflict", Qt::CaseInsensitive),
                     qPrintable(e.message()));
        }
        // b ends its failed transaction first, so the last query reads what a committed: 7, with
        // nothing of b's 5 taken off.
        b->rollback();
        a->commit();
        QCOMPARE(b->query("SELECT QTY FROM T_LOCK WHERE ID = 1").value(0, 0).toInt(), 7);
    }

    void updateAfterOtherCommitsSeesTheNewValue()
    {
        testsupport::ServerDatabase db;
        if (!db.isAvailable())
            QSKIP("no loopback Firebird server in this run");
        auto a = db.connect();
        auto b = db.connect();
        a->executeImmediate("CREATE TABLE T_RC (ID INTEGER PRIMARY KEY, QTY INTEGER)");
        a->execute("INSERT INTO T_RC VALUES (1, 10)");
        a->startTransaction();
        a->execute("UPDATE T_RC SET QTY = 4 WHERE ID = 1");
        a->commit();
        // read committed: the other workstation's guard sees the committed value
        QCOMPARE(b->execute("UPDATE T_RC SET QTY = QTY - 1 WHERE ID = 1 AND QTY = 10"), 0);
        QCOMPARE(b->execute("UPDATE T_RC SET QTY = QTY - 1 WHERE ID = 1 AND QTY = 4"), 1);
    }
};

QTEST_GUILESS_MAIN(TestFbServer)
#include "tst_fbserver.moc"
