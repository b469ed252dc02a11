// The Firebird layer against servers that do not answer: a connection attempt gives up after
// its time-out instead of waiting out the kernel's retries; a call that hangs can be
// cancelled by the thread's waiter and fails cleanly; a call the waiter would start on the
// same connection meanwhile is refused.
#include "data/fb/FbConnection.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <optional>
#include <thread>

#include <ibase.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Limit of the waits for what should happen much sooner; reached only when the program fails.
constexpr int GenerousMs = 60000;

// A loopback port that never answers. "silent" completes TCP connections (the kernel does it
// for us) and never sends a byte; "dropping" keeps its accept queue full, so the kernel drops
// every new connection request without a word, as a firewall that drops packets does.
class DeafPort {
public:
    explicit DeafPort(bool dropping)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a);
        ::listen(m_listener, dropping ? 0 : 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&a), &len);
        m_port = ntohs(a.sin_port);
        if (dropping) {
            for (int i = 0; i < 2; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a);
                m_fillers.push_back(fd);
            }
        }
    }
    ~DeafPort()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_port = 0;
    std::vector<int> m_fillers;
};

// Stands in for the program's waiting notice: records that it was asked to wait, cancels
// after `cancelAfterMs` (never when negative) and can try a second call meanwhile. Should the
// call still not end after a generous while, `rescue` runs once (so that a test fails instead
// of hanging).
class ScriptedWaiter : public fb::Waiter {
public:
    int cancelAfterMs = -1;
    std::function<void()> meanwhile;
    std::function<void()> rescue;
    int waits = 0;
    bool rescued = false;

    void wait(fb::PendingCall &call) override
    {
        ++waits;
        // A call made meanwhile waits here too when the machine is slow; only the outer call is
        // the one to cancel, the inner one runs to its end.
        ++m_depth;
        struct Leave {
            int &depth;
            ~Leave() { --depth; }
        } leave{m_depth};
        const bool outer = m_depth == 1;
        if (auto once = std::exchange(meanwhile, nullptr))
            once();
        QElapsedTimer t;
        t.start();
        while (!call.waitFor(20)) {
            if (outer && cancelAfterMs >= 0 && t.elapsed() >= cancelAfterMs && !call.cancelRequested())
                call.cancel();
            if (rescue && !rescued && t.elapsed() >= cancelAfterMs + GenerousMs) {
                rescued = true;
                rescue();
            }
        }
    }

private:
    int m_depth = 0;
};

// Opens a connection on a thread of its own, so that the test can wait for the attempt to end
// with a limit of its own. Declared before what makes the attempt end (the port it talks to),
// it joins the thread after that is gone.
class ConnectAttempt {
public:
    ~ConnectAttempt()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    void start(const fb::ConnectParams &p)
    {
        m_thread = std::thread([this, p] {
            try {
                m_connection.open(p);
            } catch (const fb::Error &e) {
                m_code = e.gdsCode();
                m_message = e.message();
            }
            m_finished = true;
        });
    }
    bool finished() const { return m_finished; }
    // Read once finished() is true.
    long code() const { return m_code; }
    QString message() const { return m_message; }
    bool isOpen() const { return m_connection.isOpen(); }

private:
    fb::Connection m_connection;
    long m_code = 0;
    QString m_message;
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

// Installs a waiter on this thread for the scope.
struct WaiterScope {
    explicit WaiterScope(fb::Waiter *w) { fb::setWaiter(w); }
    ~WaiterScope() { fb::setWaiter(nullptr); }
};

const char *const BigCount = "SELECT COUNT(*) FROM RDB$FIELDS A, RDB$FIELDS B, RDB$FIELDS C";
const char *const One = "SELECT 1 FROM RDB$DATABASE";

} // namespace

class TestFbHung : public QObject {
    Q_OBJECT
private slots:
    // A cancelled query of a running server stops within the grace; on a busy machine that
    // may take a while, and a cut connection would fail the cases that go on using it.
    void init() { fb::setCancelGraceMs(GenerousMs); }

    void connectGivesUpAfterItsTimeOut_data()
    {
        QTest::addColumn<bool>("dropping");
        QTest::newRow("server takes the connection and stays silent") << false;
        QTest::newRow("connection requests are dropped") << true;
    }
    void connectGivesUpAfterItsTimeOut()
    {
        QFETCH(bool, dropping);
        ConnectAttempt attempt;
        DeafPort deaf(dropping);
        fb::ConnectParams p;
        p.mode = fb::ConnectParams::Mode::Remote;
        p.host = QStringLiteral("127.0.0.1");
        p.port = QString::number(deaf.port());
        p.database = QStringLiteral("/srv/clinic/RIVU_DATA.FDB");
        p.password = QStringLiteral("x");
        p.connectTimeoutSeconds = 1;
        attempt.start(p);
        // without a time-out of its own the attempt waits out the kernel's retries (over two
        // minutes) or for ever
        QTRY_VERIFY_WITH_TIMEOUT(attempt.finished(), GenerousMs);
        QVERIFY2(!attempt.isOpen(), "a server that never answers was attached");
        QCOMPARE(attempt.code(), long(isc_network_error));
        QVERIFY2(attempt.message().contains(QStringLiteral("超时")), qPrintable(attempt.message()));
    }

    void cancelUnblocksACallToAStoppedServer()
    {
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        fb::setCancelGraceMs(300);
        fb::Connection c;
        c.open(server.params());
        // warmed up before the waiter: on a busy machine a first call may outlast its delay
        QCOMPARE(c.query(One).value(0, 0).toInt(), 1);
        ScriptedWaiter waiter;
        waiter.cancelAfterMs = 200;
        // should the cancel not end the call, the server answers after all and the call returns
        waiter.rescue = [&server] { server.resume(); };
        WaiterScope scope(&waiter);

        server.pause();
        try {
            c.query("SELECT COUNT(*) FROM RDB$RELATIONS");
            QFAIL("a call to a stopped server returned");
        } catch (const fb::Error &e) {
            QCOMPARE(e.gdsCode(), long(isc_cancelled));
            QVERIFY2(e.message().contains(QStringLiteral("已取消")), qPrintable(e.message()));
            // the server never reads the request: the connection was cut after the grace
            QVERIFY2(e.message().contains(QStringLiteral("与它的连接已断开")), qPrintable(e.message()));
        }
        QCOMPARE(waiter.waits, 1);
        QVERIFY(!waiter.rescued);
        QVERIFY(c.isLost());
        QVERIFY(!c.isBusy());

        // once the server answers again, the next call opens the connection anew by itself
        server.resume();
        const quint64 opens = c.openCount();
        QCOMPARE(c.query(One).value(0, 0).toInt(), 1);
        QVERIFY(!c.isLost());
        QCOMPARE(c.openCount(), opens + 1);
    }

    // A server killed under its connections and started again: the first call finds the
    // connection broken and marks it lost (a server away fails every call while it stays
    // away), the next call after the server is back opens it anew; statements prepared on the
    // broken connection fail cleanly; a transaction cut by the kill is rolled back.
    void aServerRestartIsRiddenOut_data()
    {
        QTest::addColumn<bool>("withWaiter");
        QTest::newRow("calls on the database thread") << true;
        QTest::newRow("calls in place") << false;
    }
    void aServerRestartIsRiddenOut()
    {
        QFETCH(bool, withWaiter);
        testsupport::PrivateServer server;
        if (!server.isRunning())
            QSKIP("no Firebird server can run in this run");
        fb::ConnectParams params = server.params();
        params.connectTimeoutSeconds = 5;
        fb::Connection c;
        c.open(params);
        QCOMPARE(c.query(One).value(0, 0).toInt(), 1);
        auto kept = c.prepare(One);
        ScriptedWaiter waiter;
        waiter.cancelAfterMs = GenerousMs; // the calls end by themselves
        std::optional<WaiterScope> scope;
        if (withWaiter)
            scope.emplace(&waiter);
        c.startTransaction();

        server.kill();
        QVERIFY_THROWS_EXCEPTION(fb::Error, c.query(One));
        QVERIFY(c.isLost());
        c.rollback(); // the cut transaction: nothing to keep, nothing thrown at the caller's cleanup
        QVERIFY(!c.inTransaction());
        // while the server is away every call fails, and the connection stays lost
        try {
            c.query(One);
            QFAIL("a call to a server that is away returned");
        } catch (const fb::Error &e) {
            QCOMPARE(fb::classifyError(e), fb::ErrorKind::Connection);
        }
        QVERIFY(c.isLost());

        server.restart();
        QCOMPARE(c.query(One).value(0, 0).toInt(), 1);
        QVERIFY(!c.isLost());
        QVERIFY_THROWS_EXCEPTION(fb::Error, kept->executeQuery());
        c.startTransaction();
        QCOMPARE(c.execute("UPDATE G_AC01 SET JIGOUMINGCHENG = JIGOUMINGCHENG"), 1);
        c.commit();
    }

    void cancelStopsALongQueryAndTheConnectionStaysUsable_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("one-shot query") << false;
        QTest::newRow("inside an operation") << true;
    }
    void cancelStopsALongQueryAndTheConnectionStaysUsable()
    {
        QFETCH(bool, inTransaction);
        testsupport::TestDatabase db;
        auto c = db.connect();
        if (inTransaction)
            c->startTransaction();
        {
            // only the long query waits: on a busy machine the transaction's own calls may
            // outlast the cancel delay too
            ScriptedWaiter waiter;
            waiter.cancelAfterMs = 100;
            WaiterScope scope(&waiter);
            try {
                c->query(BigCount);
                QFAIL("the long query was not cancelled");
            } catch (const fb::Error &e) {
                QCOMPARE(e.gdsCode(), long(isc_cancelled));
                // the server stopped the query itself: the connection was not cut
                QVERIFY2(!e.message().contains(QStringLiteral("连接已断开")), qPrintable(e.message()));
            }
        }
        QVERIFY(!c->isLost());
        if (inTransaction)
            c->rollback();
        QCOMPARE(c->query(One).value(0, 0).toInt(), 1);
    }

    void aSecondCallWhileOneIsWaitingIsRefused()
    {
        testsupport::TestDatabase db;
        auto c = db.connect();
        auto other = db.connect();
        ScriptedWaiter waiter;
        waiter.cancelAfterMs = 100;
        QString refusal;
        long refusalCode = 0;
        int otherResult = 0;
        waiter.meanwhile = [&] {
            try {
                c->query(One);
            } catch (const fb::Error &e) {
                refusal = e.message();
                refusalCode = e.gdsCode();
            }
            // another connection is not held up
            otherResult = other->query(One).value(0, 0).toInt();
        };
        WaiterScope scope(&waiter);
        QVERIFY_THROWS_EXCEPTION(fb::Error, c->query(BigCount));
        QCOMPARE(refusalCode, long(isc_async_active));
        QVERIFY2(refusal.contains(QStringLiteral("正忙")), qPrintable(refusal));
        QCOMPARE(otherResult, 1);
        QCOMPARE(c->query(One).value(0, 0).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestFbHung)
#include "tst_fbhung.moc"
