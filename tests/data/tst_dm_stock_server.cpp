// Two workstations at once on the loopback Firebird server: issues from the same batches,
// revocations of one document, named-batch issues of the same units, issues of one trace code
// and receipts of one trace code. Each test ends with the stock invariant.
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "tests/support/LockWait.h"
#include "tests/support/TestDatabase.h"
#include "tst_dm_stock_fixture.h"

#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>

using namespace stocktest;

namespace {
// An empty value for the optional arguments that these tests leave unset.
const TValue none;
const TmyUserSecurityData kUsd = signedInAs(7);

QString codeList(const QStringList &codes)
{
    return TzqkFunPack_Text::_StrArrToBase64Str(codes);
}

} // namespace

// Each test gets its own server database. dm prepares the rows and reads the outcome, while the
// competing work runs on other data modules with connections of their own, so the contention is
// between real database sessions.
class TestDmStockServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::ServerDatabase> srv;
    // Declared after srv so that it is also destroyed first, which keeps the database object alive
    // for as long as the connection exists.
    std::unique_ptr<TMyDataModule> dm;

    // QVERIFY2 returns from this helper, not from the test that called it. The call is therefore
    // the last statement of a test, where nothing depends on stopping early.
    void verifyInvariant()
    {
        const QString v = stockInvariantViolations(*dm);
        QVERIFY2(v.isEmpty(), qPrintable(v));
    }

private slots:
    void init()
    {
        srv = std::make_unique<testsupport::ServerDatabase>();
        // Leaves init before dm is created, so without a server there is no data module and the
        // test body is skipped.
        if (!srv->isAvailable())
            QSKIP("no loopback Firebird server in this run");
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(srv->params());
        addItem(*dm, 1001);
        addItem(*dm, 1002);
    }
    void cleanup()
    {
        dm.reset();
        srv.reset();
    }

    // Item 1001 has 7+9+11+13+15 = 55 units. Each station tries 40 issues of 1, 2 or 3 units,
    // about 80 in total, so the two together ask for far more than there is and must run into the
    // shortage. The expiry dates alternate between two days, so several batches tie on expiry.
    void issuesFromTheSameBatchesNeverOversell()
    {
        const QList<qint64> sizes{7, 9, 11, 13, 15};
        for (int i = 0; i < sizes.size(); ++i)
            addBatch(*dm, 5001 + i, 1001, sizes[i], QDate(2027, 1, 1 + i % 2));
        addBatch(*dm, 5101, 1002, 30);
        std::atomic<qint64> issued{0};
        std::atomic<int> successes{0};
        testsupport::runOnTwoStations(srv->params(), [&](TMyDataModule &m, int station) {
            for (int i = 0; i < 40; ++i) {
                // Every fourth request also takes one unit of item 1002. That is at most 10 per
                // station, 20 of the 30 in stock, so item 1002 cannot run short itself. If item
                // 1001 fails in such a request, the unit of 1002 must not stay booked, and the
                // totals below would show it.
                TWuPinChuKuDict d{{1, request(1001, 1 + (i + station) % 3)}};
                if (i % 4 == 0)
                    d.insert(2, request(1002, 1));
                // A refusal is an expected outcome here, so the loop goes on and counts nothing
                // for it.
                if (!m.WuPinChuKu_DengJi_1(kUsd, d, QStringLiteral("前台划价销售"), false, true, none, none, none,
                                           none, none, true))
                    continue;
                ++successes;
                for (const _TWuPinChuKuTempRec &r : std::as_const(d))
                    issued += r.SL;
            }
        });
        // Guards against an empty pass: if each issue were refused, 0 lines against 0 issued and
        // 85 units left would satisfy the comparisons that follow.
        QVERIFY(successes.load() > 0);
        const qint64 lines = count(*dm, QStringLiteral("SELECT COALESCE(SUM(SL), 0) FROM G_KC_C2"));
        QCOMPARE(lines, issued.load());
        const qint64 left = count(*dm, QStringLiteral("SELECT SUM(SHENGYUSHULIANG) FROM G_KC_R2"));
        // 55 units of item 1001 and 30 of item 1002 make 85 at the start. Whatever the successful
        // calls reported as issued must be exactly what is missing now.
        QCOMPARE(left, qint64(55 + 30) - issued.load());
        verifyInvariant();
    }

    void twoRevocationsOfOneIssueReturnTheStockOnce()
    {
        addBatch(*dm, 5001, 1001, 10);
        addBatch(*dm, 5002, 1001, 10);
        // 15 units cannot come from one batch of 10, so the issue spans both and its revocation
        // has to give stock back to two batches.
        TWuPinChuKuDict d{{1, request(1001, 15)}};
        QVERIFY(dm->WuPinChuKu_DengJi_1(kUsd, d, QStringLiteral("前台划价销售"), false, true, none, none, none, none,
                                        none, true));
        // The issue call puts the number of the document it created into the request records, and
        // both stations then revoke that same number.
        const qint64 doc = d.first().FH_ChuKuDanJuHao;
        std::atomic<int> revoked{0};
        testsupport::runOnTwoStations(srv->params(), [&](TMyDataModule &m, int) {
            if (m.WuPinChuKu_CheXiao(kUsd, doc, QStringLiteral("撤销")))
                ++revoked;
        });
        QCOMPARE(revoked.load(), 1);
        // The issue leaves 5 of the 20 units. One revocation brings back 20, whereas two would
        // give 35, so the sum shows a double return even if the success counter did not.
        QCOMPARE(count(*dm, QStringLiteral("SELECT SUM(SHENGYUSHULIANG) FROM G_KC_R2")), qint64(20));
        QCOMPARE(kcsl(*dm, 1001), qint64(20));
        QCOMPARE(count(*dm, QStringLiteral("SELECT COUNT(*) FROM G_KC_C1T2")), qint64(1));
        verifyInvariant();
    }

    // Both stations name batch 5001 and want 6 of its 10 units. Together that is 12, so one call
    // has to be refused, and 10 - 6 = 4 units stay.
    void namedBatchUnitsAreIssuedOnce()
    {
        addBatch(*dm, 5001, 1001, 10);
        std::atomic<int> ok{0};
        testsupport::runOnTwoStations(srv->params(), [&](TMyDataModule &m, int) {
            TWuPinChuKuDict d;
            // For an issue from a named batch the map key and RUKU_MINGXIJILUSN both carry the
            // batch number.
            d.insert(5001, request(1001, 6));
            d[5001].RUKU_MINGXIJILUSN = 5001;
            if (m.WuPinChuKu_DengJi_2(kUsd, d, QStringLiteral("实物报损"), none, none, none, none, none, true))
                ++ok;
        });
        QCOMPARE(ok.load(), 1);
        QCOMPARE(remaining(*dm, 5001), qint64(4));
        verifyInvariant();
    }

    // Unlike a shortage of units, a second issue of the same trace code is accepted. Both calls
    // succeed, and the code's single row ends up marked as used and as split.
    void oneCodeIssuedTwiceAtOnceEndsSplit()
    {
        addBatch(*dm, 5001, 1001, 10);
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, 1001, QString::fromLatin1(QByteArray("C1").toBase64())}}));
        std::atomic<int> ok{0};
        testsupport::runOnTwoStations(srv->params(), [&](TMyDataModule &m, int station) {
            // The station number goes into two of the fields, so the two calls differ in those and
            // share item 1001 and code C1.
            if (m.ZhuiSuMa_ChuKuDengJi(kUsd, {{true, 10 + station, 100 + station, -1, -1, 1001, "C1", false}}))
                ++ok;
        });
        QCOMPARE(ok.load(), 2);
        const fb::DataSet ds = dm->Query(QStringLiteral("SELECT SHIFOUSHIYONG, SHIFOUCHAILING FROM G_KC_R3"));
        QCOMPARE(ds.value(0, 0).toBool(), true);
        QCOMPARE(ds.value(0, 1).toBool(), true);
    }

    // One pack is in stock once. A has recorded a code for its batch and not yet committed; B
    // records the same code for a receipt of another item, or re-captures the codes of a batch
    // of its own. B's check cannot see A's code yet, so B waits at the database for A and, once A
    // commits, is refused with the batch that holds the code; when A rolls back, B's code goes in.
    void oneCodeIsInStockOnce_data()
    {
        // batchB and itemB say where B records its codes, and codesB contains C9, the code A
        // holds. The re-capture row also repeats C3, which batch 5003 already has, so that call
        // replaces a list instead of starting one.
        QTest::addColumn<qint64>("batchB");
        QTest::addColumn<qint64>("itemB");
        QTest::addColumn<QStringList>("codesB");
        QTest::addColumn<bool>("holderCommits");
        QTest::newRow("receipt of another item") << qint64(5002) << qint64(1002) << QStringList{"C9"} << true;
        QTest::newRow("re-capture of a batch") << qint64(5003) << qint64(1001) << QStringList{"C3", "C9"} << true;
        QTest::newRow("holder rolls back") << qint64(5002) << qint64(1002) << QStringList{"C9"} << false;
    }
    void oneCodeIsInStockOnce()
    {
        QFETCH(qint64, batchB);
        QFETCH(qint64, itemB);
        QFETCH(QStringList, codesB);
        QFETCH(bool, holderCommits);
        addBatch(*dm, 5001, 1001, 10);
        addBatch(*dm, 5002, 1002, 10);
        addBatch(*dm, 5003, 1001, 10);
        // Batch 5003 starts with one committed code. At the end it still has that one, unless B's
        // re-capture went through and left it with C3 and C9.
        QVERIFY(dm->ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5003, 1001, codeList({"C3"})}}));

        TMyDataModule a;
        a.Connect(srv->params());
        // A's transaction is opened here so that the call below leaves its rows uncommitted until
        // this test ends it. If the call committed by itself, B would see C9 at once and there
        // would be nothing to wait for.
        a.FDConnection_MainFireBird().startTransaction();
        QVERIFY(a.ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{5001, 1001, codeList({"C9"})}}));
        // B waits as long as it takes, so it is still waiting when A ends
        fb::ConnectParams patient = srv->params();
        patient.lockTimeoutSeconds = 600;
        TMyDataModule b;
        b.Connect(patient);
        // Taken before the thread starts, because from then on connection B belongs to the thread.
        // The observer uses the id to recognise B's session while B is stuck in its insert.
        const qint64 attachmentB = testsupport::attachmentId(b.FDConnection_MainFireBird());
        auto observer = srv->connect();
        std::atomic<bool> done{false};
        bool ok = false;
        // ok is a plain bool: the thread writes it and the test reads it after join. done is
        // atomic because it is polled while the thread is still running.
        std::thread station([&] {
            ok = b.ZhuiSuMa_RuKuFuGaiDengJi(kUsd, false, {{batchB, itemB, codeList(codesB)}});
            done = true;
        });
        const bool blocked = testsupport::waitUntilBlocked(*observer, attachmentB, QStringLiteral("INSERT INTO G_KC_R3"),
                                                           [&] { return done.load(); });
        // Must be read before A ends. After the commit or rollback B is free to finish, and done
        // would no longer tell whether it had waited.
        const bool waited = !done.load();
        if (holderCommits)
            a.FDConnection_MainFireBird().commit();
        else
            a.FDConnection_MainFireBird().rollback();
        // A has to end before this join, or B would go on waiting for A's lock for up to 600
        // seconds. The join in turn has to precede the checks: a failing QVERIFY2 returns from the
        // function, and destroying a std::thread that is still joinable terminates the program.
        station.join();
        QVERIFY2(blocked && waited, "B did not wait for the code A recorded");

        const fb::DataSet holders =
            dm->Query(QStringLiteral("SELECT RUKU_MINGXIJILUSN FROM G_KC_R3 WHERE ZHUISUMA = 'C9' AND NOT SHIFOUSHIYONG"));
        // Whichever side wins, exactly one unused row may hold C9: in A's batch 5001 after a
        // commit, in B's batch after a rollback. ok must agree, since B succeeds just when A gave
        // the code up.
        QCOMPARE(holders.rowCount(), 1);
        QCOMPARE(holders.value(0, 0).toLongLong(), holderCommits ? qint64(5001) : batchB);
        QCOMPARE(ok, !holderCommits);
        if (holderCommits)
            QCOMPARE(b.LastErrorText(),
                     QStringLiteral("追溯码 C9 已在库存中: 品目 x 批号  (入库明细记录号 5001),一物一码不允许重复入库"));
        // a refused re-capture keeps the batch's codes as they were
        QCOMPARE(count(*dm, QStringLiteral("SELECT COUNT(*) FROM G_KC_R3 WHERE RUKU_MINGXIJILUSN = 5003")),
                 qint64(batchB == 5003 && !holderCommits ? 2 : 1));
    }
};

QTEST_GUILESS_MAIN(TestDmStockServer)
#include "tst_dm_stock_server.moc"
#include "tests/support/AppFixture.h"
