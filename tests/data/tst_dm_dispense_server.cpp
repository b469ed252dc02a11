// Dispensing one bill at two workstations at once: two data modules on one database of the
// loopback Firebird server, each driven from its own thread. The bill's stock leaves once.
#include "tst_dm_charging_support.h"
#include "data/UMainDataModule.h"

#include "data/UMainDataModule_SaoMaFaYao.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"

#include <atomic>
#include <thread>

using namespace chargingtest;
using namespace SaoMaFaYao;

namespace {

// Runs `a` and `b` at the same moment on two threads and waits for both.
void together(const std::function<void()> &a, const std::function<void()> &b)
{
    // Both threads count themselves in and spin until the count is 2, so neither starts its work
    // while the other is still being created.
    std::atomic<int> ready{0};
    auto start = [&](const std::function<void()> &f) {
        // The function is copied into the thread, while the counter is shared by reference; the
        // joins below keep the counter alive until both threads are done.
        return std::thread([&ready, f] {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            f();
        });
    };
    std::thread ta = start(a);
    std::thread tb = start(b);
    ta.join();
    tb.join();
}

} // namespace

class TestDmDispenseServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> db;
    std::unique_ptr<TMyDataModule> a; // workstation A
    std::unique_ptr<TMyDataModule> b; // workstation B
    TmyUserSecurityData usd;

    // Holds whichever desk won: 8 units leave once, 25 - 8 = 17. The quantity is summed because
    // batch 101 holds just 5, so the issue spans two batches.
    void verifyIssuedOnce()
    {
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_KC_C1"), 1);
        QCOMPARE(intOf(*a, "SELECT SUM(SL) FROM G_KC_C2"), 8);
        QCOMPARE(intOf(*a, "SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 17);
        // An upper limit, since the number of codes depends on the winner: an extra issue records
        // none.
        QVERIFY(intOf(*a, "SELECT COUNT(*) FROM G_KC_C3") <= 2);
        verifyStock(*a);
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::ServerDatabase>();
        if (!db->isAvailable())
            QSKIP("no loopback Firebird server in this run");
        a = std::make_unique<TMyDataModule>();
        b = std::make_unique<TMyDataModule>();
        a->Connect(db->params());
        b->Connect(db->params());
        usd = TmyUserSecurityData();
        usd.UserSN = 7;
        usd.AppendRightItem(10335, {10335, QStringLiteral("收费单扫追溯码发药出库"), true});
        usd.AppendRightItem(10610, {10610, QStringLiteral("划价收费"), true}); // the extra issue's right
        addItem(*a, 10, QStringLiteral("西药"));
        addBatch(*a, 101, 10, 5);
        addBatch(*a, 102, 10, 20);
        a->Execute("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (901, 102, 10, 'C1')");
        QVERIFY(a->ShouFeiDan_XieShouFeiDan(billHeader(4001, 11, D("20"), D("20"), ShouFeiText::JinShouFeiBuChuKu),
                                            {billLine(4001, 1, 10, 8, D("2.5"))}, -1, -1, -1));
    }
    void cleanup()
    {
        a.reset();
        b.reset();
        db.reset();
    }

    void twoDispensingsIssueOnce()
    {
        // Each thread writes to its own result and flag, and they are read after together() has
        // joined both.
        JieGuo ra, rb;
        bool okA = false, okB = false;
        const QList<HangSaoMa> hangs{{1, {"C1", "U1"}, false}};
        together([&] { okA = ShouFeiDan_SaoMaFaYao(*a, usd, 4001, hangs, ra); },
                 [&] { okB = ShouFeiDan_SaoMaFaYao(*b, usd, 4001, hangs, rb); });
        // Fails when both succeed and also when both fail; the message tells the two apart.
        QVERIFY2(okA != okB, okA ? "dispensed twice" : qPrintable(ra.cuoWu + " / " + rb.cuoWu));
        QCOMPARE((okA ? rb : ra).cuoWu, YiChuKuWenBen);
        verifyIssuedOnce();
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_KC_C3"), 2);
    }

    void dispensingAndExtraIssueIssueOnce()
    {
        JieGuo ra;
        bool okA = false, okB = false;
        QString errB;
        together([&] { okA = ShouFeiDan_SaoMaFaYao(*a, usd, 4001, {{1, {"C1"}, false}}, ra); },
                 [&] { okB = b->ShouFeiDan_BuChongChuKu(usd, 4001, errB); });
        QVERIFY2(okA != okB, okA ? "issued twice" : "not issued");
        verifyIssuedOnce();
    }

    // A dispensing that waits on the bill held by another workstation fails once that one
    // commits, with the bill's own message: the other desk dispensed it, or revoked it.
    void dispensingWaitsForTheHolder_data()
    {
        QTest::addColumn<QStringList>("holder"); // what the other desk's open transaction did
        QTest::addColumn<QString>("refusal");
        QTest::newRow("dispensed meanwhile")
            << QStringList{"UPDATE G_AE23_A1 SET YAOPINCAILIAOCHUKU = '同步出库' WHERE SHOUFEIDANJUHAO = 4001"}
            << YiChuKuWenBen;
        // The lines are deleted before the head they belong to, and the first update already holds
        // the head row.
        QTest::newRow("revoked meanwhile")
            << QStringList{"UPDATE G_AE23_A1 SET R_LASTMODIFYTIME = FUN_NOW() WHERE SHOUFEIDANJUHAO = 4001",
                           "DELETE FROM G_AE23_A2 WHERE SHOUFEIDANJUHAO = 4001",
                           "DELETE FROM G_AE23_A1 WHERE SHOUFEIDANJUHAO = 4001"}
            << BuCunZaiWenBen;
    }
    void dispensingWaitsForTheHolder()
    {
        QFETCH(QStringList, holder);
        QFETCH(QString, refusal);
        // B waits as long as it takes, so it is still waiting when A commits
        fb::ConnectParams patient = db->params();
        patient.lockTimeoutSeconds = 600;
        b->Connect(patient);
        // Read after the reconnect, because the new connection has a new attachment id.
        const qint64 attachmentB = testsupport::attachmentId(b->FDConnection_MainFireBird());
        auto observer = db->connect();
        // Keeps A's changes uncommitted, and the bill's row held, until the commit below.
        a->FDConnection_MainFireBird().startTransaction();
        for (const QString &sql : holder)
            QVERIFY(a->Execute(sql) > 0);
        JieGuo rb;
        // Starts as true, so the later check proves that the call itself returned false.
        bool okB = true;
        std::atomic<bool> doneB{false};
        std::thread tb([&] {
            okB = ShouFeiDan_SaoMaFaYao(*b, usd, 4001, {}, rb);
            doneB = true;
        });
        const bool blocked = testsupport::waitUntilBlocked(*observer, attachmentB, QStringLiteral("UPDATE G_AE23_A1"),
                                                           [&] { return doneB.load(); });
        // Sampled before the commit, since B may rightly finish at any moment after it.
        const bool waiting = !doneB.load();
        a->FDConnection_MainFireBird().commit();
        // Joined before any check, because a failing QVERIFY returns at once and destroying a
        // joinable thread ends the program.
        tb.join();
        QVERIFY2(blocked && waiting, "B did not wait for the bill A holds");
        QVERIFY(!okB);
        QCOMPARE(rb.cuoWu, refusal);
        QCOMPARE(b->LastErrorText(), refusal);
        // A marked or deleted the bill without issuing anything, so there is no document and the
        // stock is still 5 + 20 = 25.
        QCOMPARE(intOf(*a, "SELECT COUNT(*) FROM G_KC_C1"), 0);
        QCOMPARE(intOf(*a, "SELECT KCSL FROM G_3MMX WHERE MLSN = 10"), 25);
    }
};

QTEST_GUILESS_MAIN(TestDmDispenseServer)
#include "tst_dm_dispense_server.moc"
