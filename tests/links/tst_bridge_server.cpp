// The bridge server on loopback with apps of our own: login (right pair, wrong password,
// another case, no pair set, the growing wait), frames that close one connection and leave
// the others, the audit lines and their file, and two apps calling at the same moment; and as
// a hostile peer would try it: streaming before the login is answered, idle connections from
// one address, wrong logins in parallel, many devices fetching the upgrade package at once;
// floods from several loopback addresses: logins that inflate, idle connections, wrong
// passwords, and a logged-in device that sends calls and reads none of their answers.
#include "links/ServerContainerUnit1.h"
#include "links/UBridgeFrame.h"
#include "tests/support/FakeBridgeApp.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <thread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>
#include <QtTest>

using testsupport::FakeBridgeApp;

class TestBridgeServer : public QObject {
    Q_OBJECT
    std::unique_ptr<testsupport::TestDatabase> db;
    std::unique_ptr<TServerContainer1> server;
    QMutex auditMutex;
    QStringList audit;
    const TBridgeAccount account{QStringLiteral("tvbox"), QStringLiteral("Kq7-secret-Zz9")};

    bool start()
    {
        server->SetAccount(account);
        return server->Start(QStringLiteral("127.0.0.1"), 0);
    }
    std::unique_ptr<FakeBridgeApp> connected(const QString &from = QString())
    {
        auto app = std::make_unique<FakeBridgeApp>();
        if (!app->connectTo(QStringLiteral("127.0.0.1"), server->Port(), 5000, from))
            return nullptr;
        return app;
    }
    std::unique_ptr<FakeBridgeApp> loggedIn(const QString &from = QString())
    {
        auto app = connected(from);
        return app && app->login(account.user, account.password) ? std::move(app) : nullptr;
    }
    QStringList auditLines()
    {
        QMutexLocker lock(&auditMutex);
        return audit;
    }

    static QByteArray randomBytes(int n)
    {
        QByteArray b(n, Qt::Uninitialized);
        QRandomGenerator rng(11);
        for (char &c : b)
            c = char(rng.bounded(256));
        return b;
    }
    // `n` calls of a rows request in one piece of the wire.
    static QByteArray callFrames(const QString &request, int n)
    {
        QByteArray out;
        for (int i = 0; i < n; ++i)
            out += bridge::encodeFrame(QJsonObject{{"type", "call"},
                                                   {"id", i},
                                                   {"class", "TServerMethods1"},
                                                   {"method", "GetDataBySQL"},
                                                   {"args", QJsonArray{request, QJsonArray{}}}});
        return out;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        {
            auto c = db->connect();
            c->executeImmediate("CREATE TABLE BRIDGE_T (ID INTEGER, S VARCHAR(50))");
            c->executeImmediate("CREATE TABLE BRIDGE_B (B BLOB SUB_TYPE BINARY)");
            for (int i = 1; i <= 40; ++i)
                c->execute("INSERT INTO BRIDGE_T (ID, S) VALUES (:I, :S)", {{"I", i}, {"S", QStringLiteral("行%1").arg(i)}});
        }
        server = std::make_unique<TServerContainer1>(db->params());
        TBridgeCatalogue c = TBridgeCatalogue::builtIn();
        c.add({"t.byId", "SELECT ID, S FROM BRIDGE_T WHERE ID = :SQLPA1", TBridgeRequest::Kind::Rows, {}});
        c.add({"t.blob", "SELECT B FROM BRIDGE_B", TBridgeRequest::Kind::Single, {}});
        c.add({"t.blobRows", "SELECT B FROM BRIDGE_B", TBridgeRequest::Kind::Rows, {}});
        server->SetCatalogue(c);
        audit.clear();
        server->SetAuditSink([this](const QString &line) {
            QMutexLocker lock(&auditMutex);
            audit << line;
        });
    }
    void cleanup()
    {
        server.reset();
        db.reset();
    }

    void noAccountNoServer_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("nothing set") << "" << "";
        QTest::newRow("no password") << "tvbox" << "";
        QTest::newRow("blank user") << "  " << "pw";
    }
    void noAccountNoServer()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        server->SetAccount({user, password});
        QString why;
        QVERIFY(!server->Start("127.0.0.1", 0, &why));
        QCOMPARE(why, QStringLiteral("尚未设置连接桥的用户名和密码，不能启动连接桥!"));
        QVERIFY(!server->IsRunning());
    }

    void logins_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right pair") << "tvbox" << "Kq7-secret-Zz9" << true;
        QTest::newRow("wrong password") << "tvbox" << "Kq7-secret-Zz" << false;
        QTest::newRow("password in another case") << "tvbox" << "kq7-SECRET-zz9" << false;
        QTest::newRow("user in another case") << "TVBOX" << "Kq7-secret-Zz9" << false;
        QTest::newRow("empty pair") << "" << "" << false;
    }
    void logins()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QVERIFY(start());
        auto app = connected();
        QVERIFY(app);
        QString detail;
        QCOMPARE(app->login(user, password, &detail), accepted);
        if (accepted) {
            QCOMPARE(detail, QStringLiteral("SYSTEM"));
            QCOMPARE(app->call("EchoString", {"回声"}).result.toString(), QStringLiteral("回声"));
        } else {
            QCOMPARE(detail, QStringLiteral("用户名或密码错误"));
            QVERIFY(app->closedWithin(3000));
        }
        const QStringList lines = auditLines();
        QVERIFY(!lines.join('\n').contains(password.isEmpty() ? QStringLiteral("\x01") : password));
    }

    void callsBeforeLoginAreRefused()
    {
        QVERIFY(start());
        auto app = connected();
        QVERIFY(app);
        const auto r = app->call("EchoString", {"x"}, 3000);
        QVERIFY(!r.received);
        QVERIFY(app->closedWithin(3000));
    }

    void failedLoginsWaitLonger()
    {
        QCOMPARE(TServerContainer1::LoginDelayAfterFailures(0), 0);
        QVERIFY(TServerContainer1::LoginDelayAfterFailures(2) > TServerContainer1::LoginDelayAfterFailures(1));
        QCOMPARE(TServerContainer1::LoginDelayAfterFailures(100), 30000);

        QVERIFY(start());
        const QString address = QStringLiteral("127.0.0.1");
        const QString refusal = QStringLiteral("用户名或密码错误");
        const int answerLimit = 60000; // generous: the longest wait here plus a loaded machine
        // Each clock starts before the failure it is about is recorded, so it takes in the
        // server's whole wait, which the server counts from the failure on the same steady
        // clock. Five failures bring the wait past two seconds, where a coarse timer would
        // let an attempt in early.
        QElapsedTimer sinceFailure;
        sinceFailure.start();
        for (int failures = 1; failures <= 5; ++failures) {
            const QElapsedTimer sincePrevious = sinceFailure;
            sinceFailure.start();
            auto bad = connected();
            QVERIFY(bad);
            QString detail;
            QVERIFY(!bad->login(account.user, "guess", &detail, answerLimit));
            QCOMPARE(detail, refusal);
            QCOMPARE(server->FailedLoginsInARow(address), failures);
            if (failures > 1) {
                const qint64 waited = sincePrevious.elapsed();
                QVERIFY2(waited >= TServerContainer1::LoginDelayAfterFailures(failures - 1), qPrintable(QString::number(waited)));
            }
        }
        auto app = connected();
        QVERIFY(app);
        // the right pair, but only after the wait
        QVERIFY(app->login(account.user, account.password, nullptr, answerLimit));
        const qint64 waited = sinceFailure.elapsed();
        QVERIFY2(waited >= TServerContainer1::LoginDelayAfterFailures(5), qPrintable(QString::number(waited)));
        // a success clears the address's record: the next login does not wait at all
        QCOMPARE(server->FailedLoginsInARow(address), 0);
        QVERIFY(loggedIn());
    }

    void badFramesCloseOnlyTheirConnection_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const auto header = [](quint32 length, quint8 flags) {
            QByteArray h(5, '\0');
            qToBigEndian<quint32>(length, h.data());
            h[4] = char(flags);
            return h;
        };
        QTest::newRow("not JSON") << header(5, 0) + QByteArray("hello");
        QTest::newRow("corrupt zlib") << header(6, 1) + QByteArray("garbag");
        QTest::newRow("oversized") << header(quint32(TServerContainer1::MaxRequestPayload + 1), 0);
        const QByteArray bomb = bridge::zlibCompress(QByteArray(64 * 1024 * 1024, ' '));
        QTest::newRow("inflating bomb") << header(quint32(bomb.size()), 1) + bomb;
    }
    void badFramesCloseOnlyTheirConnection()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(start());
        auto good = loggedIn();
        auto bad = loggedIn();
        QVERIFY(good && bad);
        QVERIFY(bad->sendRaw(bytes));
        QVERIFY(bad->closedWithin(5000));
        QCOMPARE(good->call("ReverseString", {"ab"}).result.toString(), QStringLiteral("ba"));
        QVERIFY(auditLines().join('\n').contains("bad-frame"));
    }

    void auditLinesCarryNoValues()
    {
        QVERIFY(start());
        auto app = loggedIn();
        QVERIFY(app);
        QJsonObject ds;
        QVERIFY(app->dataSet("t.byId", {"INTEGER", 987654}, ds));
        const auto refused = app->call("GetDataBySQL", {"SELECT PASSWORD FROM G_AE01_A1", QJsonArray{}});
        QCOMPARE(refused.error, QStringLiteral("未登记的请求"));
        QCOMPARE(app->call("SQLExec", {"DELETE FROM G_AM01", QJsonArray{}}).result, QJsonValue(QJsonValue::Null));
        QCOMPARE(app->call("EchoString", {"秘密文字"}, 3000, "TOtherClass").error, QStringLiteral("没有这个类"));
        const QString all = auditLines().join('\n');
        QVERIFY(all.contains("127.0.0.1\tTServerMethods1.GetDataBySQL t.byId\tok"));
        QVERIFY(all.contains("TServerMethods1.GetDataBySQL (未登记)\trefused"));
        QVERIFY(all.contains("TServerMethods1.SQLExec (未登记)\trefused"));
        QVERIFY(all.contains("login\tok"));
        for (const char *secret : {"987654", "PASSWORD", "DELETE", "秘密", "Kq7-secret-Zz9"})
            QVERIFY2(!all.contains(QString::fromUtf8(secret)), secret);
    }

    void twoAppsAtOnceGetTheirOwnRows()
    {
        QVERIFY(start());
        const auto run = [this](int first) {
            auto app = loggedIn();
            if (!app)
                return false;
            for (int i = 0; i < 20; ++i) {
                const int id = first + (i % 20);
                QJsonObject ds;
                if (!app->dataSet("t.byId", {"INTEGER", id}, ds))
                    return false;
                const QJsonArray rows = ds.value("rows").toArray();
                if (rows.size() != 1 || rows.at(0)["ID"].toInt() != id ||
                    rows.at(0)["S"].toString() != QStringLiteral("行%1").arg(id))
                    return false;
            }
            return true;
        };
        auto a = QtConcurrent::run(run, 1);
        auto b = QtConcurrent::run(run, 21);
        QVERIFY(a.result());
        QVERIFY(b.result());
    }

    void stopClosesConnections()
    {
        QVERIFY(start());
        auto app = loggedIn();
        QVERIFY(app);
        QTRY_COMPARE(server->ConnectionCount(), 1);
        server->Stop();
        QVERIFY(!server->IsRunning());
        QVERIFY(app->closedWithin(3000));
        QVERIFY(!connected() || !connected()->login(account.user, account.password));
    }

    void listensOnlyOnTheChosenAddress()
    {
        QVERIFY(start());
        FakeBridgeApp other;
        // 127.0.0.2 is loopback too, but not the address chosen
        QVERIFY(!other.connectTo("127.0.0.2", server->Port(), 1000));
        QString why;
        server->SetAccount(account);
        QVERIFY(!server->Start("not an address", 0, &why));
        QCOMPARE(why, QStringLiteral("请先选择本机的一个IP地址!"));
    }

    // ---- hostile peers

    // A connection that keeps sending before its login is answered is closed, holding no more
    // than one frame of unread bytes meanwhile, whether its login is looked at at once or
    // waits for the delay of earlier failures; a frame that never ends is read no further.
    void floodBeforeLoginIsCut_data()
    {
        QTest::addColumn<int>("failuresFirst");
        QTest::addColumn<bool>("loginFirst");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("login, then a stream") << 0 << true << "data-before-answer";
        QTest::newRow("login waiting for its delay, then a stream") << 2 << true << "data-before-answer";
        QTest::newRow("a frame as long as a login may be, then a stream") << 0 << false << "bad-frame";
    }
    void floodBeforeLoginIsCut()
    {
        QFETCH(int, failuresFirst);
        QFETCH(bool, loginFirst);
        QFETCH(QString, outcome);
        QVERIFY(start());
        for (int i = 0; i < failuresFirst; ++i) {
            auto bad = connected();
            QVERIFY(bad);
            QVERIFY(!bad->login(account.user, "guess", nullptr, 60000));
        }
        QCOMPARE(server->FailedLoginsInARow("127.0.0.1"), failuresFirst);
        auto flood = connected();
        QVERIFY(flood);
        QByteArray first;
        if (loginFirst) {
            first = bridge::encodeFrame(QJsonObject{{"type", "login"}, {"user", account.user}, {"password", "guess"}});
        } else {
            first = QByteArray(5, '\0');
            qToBigEndian<quint32>(quint32(TServerContainer1::MaxLoginPayload), first.data());
        }
        // 64 MB: far beyond what one connection may hold, little for loopback
        const QByteArray chunk(256 * 1024, 'x');
        qint64 sent = 0;
        // in one write: the stream is there by the time the first frame is read
        bool open = flood->sendRaw(first + chunk);
        while (open && sent < 64LL * 1024 * 1024) {
            open = flood->sendRaw(chunk);
            sent += chunk.size();
        }
        QVERIFY(flood->closedWithin(60000));
        QVERIFY2(server->LargestReadBuffer() <= TServerContainer1::ReadBufferLimit,
                 qPrintable(QString::number(server->LargestReadBuffer())));
        QTRY_VERIFY_WITH_TIMEOUT(auditLines().join('\n').contains("\t" + outcome), 30000);
        // it was no login attempt: the address's record is unchanged, and a device gets in
        QCOMPARE(server->FailedLoginsInARow("127.0.0.1"), failuresFirst);
        auto app = connected();
        QVERIFY(app);
        QVERIFY(app->login(account.user, account.password, nullptr, 60000));
    }

    // Connections that never log in take a few places of their own address only, and for a
    // short time; a device of another address logs in meanwhile.
    void idleConnectionsLeaveRoomForDevices()
    {
        QVERIFY(start());
        constexpr int idle = 70;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int i = 0; i < idle; ++i) {
            auto s = std::make_unique<QTcpSocket>();
            QVERIFY(s->bind(QHostAddress("127.0.0.2"), 0));
            s->connectToHost(QHostAddress("127.0.0.1"), server->Port());
            sockets.push_back(std::move(s));
        }
        const auto closed = [&sockets] {
            return int(std::count_if(sockets.begin(), sockets.end(), [](const auto &s) {
                return s->state() == QAbstractSocket::UnconnectedState;
            }));
        };
        // all but the few allowed to wait are closed at once ...
        QTRY_VERIFY_WITH_TIMEOUT(closed() >= idle - TServerContainer1::MaxWaitingPerAddress, 60000);
        // ... and a device of another address is let in while the few still wait
        auto app = loggedIn();
        QVERIFY(app);
        QCOMPARE(server->LoggedInCount(), 1);
        QVERIFY(auditLines().join('\n').contains("127.0.0.2\tconnect\ttoo-many-waiting"));
        // the waiting ones are closed once their time for a login is over
        QTRY_COMPARE_WITH_TIMEOUT(closed(), idle, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(auditLines().join('\n').contains("127.0.0.2\tlogin\ttimeout"), 30000);
        QCOMPARE(app->call("EchoString", {"仍在"}).result.toString(), QStringLiteral("仍在"));
        QCOMPARE(server->LoggedInCount(), 1);
    }

    // Only logged-in connections count against the limit; the login beyond it is told so.
    void loggedInConnectionsAreLimited()
    {
        QVERIFY(start());
        std::vector<std::unique_ptr<FakeBridgeApp>> apps;
        for (int i = 0; i < TServerContainer1::MaxConnections; ++i) {
            apps.push_back(loggedIn());
            QVERIFY(apps.back());
        }
        QCOMPARE(server->LoggedInCount(), TServerContainer1::MaxConnections);
        auto more = connected();
        QVERIFY(more);
        QString detail;
        QVERIFY(!more->login(account.user, account.password, &detail));
        QCOMPARE(detail, QStringLiteral("连接桥的连接已满，请稍后再连接"));
        QVERIFY(more->closedWithin(30000));
        QCOMPARE(server->FailedLoginsInARow("127.0.0.1"), 0); // the pair was right
        apps.pop_back();
        QTRY_COMPARE_WITH_TIMEOUT(server->LoggedInCount(), TServerContainer1::MaxConnections - 1, 30000);
        QVERIFY(loggedIn());
    }

    // Wrong logins sent in parallel from one address are looked at one at a time, each after
    // the wait its predecessor's failure set: the k-th answer cannot come before the sum of
    // the first k-1 waits, counted from before the first login was sent (the server counts
    // each wait from its failure on the same steady clock).
    void parallelWrongLoginsWaitTheirTurn_data()
    {
        QTest::addColumn<int>("connections");
        QTest::newRow("as many as may wait") << TServerContainer1::MaxWaitingPerAddress;
        QTest::newRow("forty at once") << 40;
    }
    void parallelWrongLoginsWaitTheirTurn()
    {
        QFETCH(int, connections);
        QVERIFY(start());
        QElapsedTimer clock;
        clock.start();
        struct Peer {
            std::unique_ptr<QTcpSocket> socket;
            std::unique_ptr<bridge::FrameReader> reader;
            bool answered = false;
            bool closed = false;
        };
        std::vector<Peer> peers(static_cast<size_t>(connections));
        std::vector<qint64> answers;
        const QByteArray login =
            bridge::encodeFrame(QJsonObject{{"type", "login"}, {"user", account.user}, {"password", "guess"}});
        for (Peer &p : peers) {
            p.socket = std::make_unique<QTcpSocket>();
            p.reader = std::make_unique<bridge::FrameReader>(1 << 20, 1 << 20);
            QTcpSocket *s = p.socket.get();
            QObject::connect(s, &QTcpSocket::connected, [s, login] { s->write(login); });
            QObject::connect(s, &QTcpSocket::readyRead, [&p, &answers, &clock] {
                p.reader->append(p.socket->readAll());
                QByteArray json;
                QJsonObject answer;
                if (p.reader->next(json) == bridge::FrameReader::Status::Frame && bridge::parseObject(json, answer) &&
                    answer.value("error").toString() == QStringLiteral("用户名或密码错误") && !p.answered) {
                    p.answered = true;
                    answers.push_back(clock.elapsed());
                }
            });
            QObject::connect(s, &QTcpSocket::stateChanged, [&p](QAbstractSocket::SocketState st) {
                if (st == QAbstractSocket::UnconnectedState)
                    p.closed = true;
            });
            s->connectToHost(QHostAddress("127.0.0.1"), server->Port());
        }
        const auto allClosed = [&peers] {
            return std::all_of(peers.begin(), peers.end(), [](const Peer &p) { return p.closed; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(allClosed(), 120000);
        const int answered = int(answers.size());
        QVERIFY2(answered >= qMin(connections, TServerContainer1::MaxWaitingPerAddress), qPrintable(QString::number(answered)));
        QCOMPARE(server->FailedLoginsInARow("127.0.0.1"), answered); // each answer, one attempt looked at
        std::sort(answers.begin(), answers.end());
        qint64 earliest = 0;
        for (int k = 0; k < answered; ++k) {
            if (k > 0)
                earliest += TServerContainer1::LoginDelayAfterFailures(k);
            QVERIFY2(answers[size_t(k)] >= earliest,
                     qPrintable(QStringLiteral("answer %1 at %2 ms, not before %3 ms").arg(k + 1).arg(answers[size_t(k)]).arg(earliest)));
        }
    }

    // Devices fetching the package at once get it whole, the bytes exactly as stored, while
    // no more than a few answers are made at one moment; small calls are answered meanwhile.
    void packagesGoOutAFewAtATime()
    {
        QByteArray package(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        QRandomGenerator rng(7);
        for (char &c : package)
            c = char(rng.bounded(256));
        db->connect()->execute("INSERT INTO BRIDGE_B (B) VALUES (:B)", {{"B", package}});
        QVERIFY(start());
        constexpr int devices = 6;
        std::vector<QByteArray> got(devices);
        std::vector<std::thread> threads;
        std::atomic<int> failures{0};
        for (int i = 0; i < devices; ++i)
            threads.emplace_back([&, i] {
                auto app = loggedIn(QStringLiteral("127.0.3.%1").arg(i + 1));
                if (!app || !app->blob("t.blob", got[size_t(i)], 300000))
                    ++failures;
            });
        auto phone = loggedIn();
        QVERIFY(phone);
        QCOMPARE(phone->call("ReverseString", {"ab"}).result.toString(), QStringLiteral("ba"));
        for (auto &t : threads)
            t.join();
        QCOMPARE(failures.load(), 0);
        for (const QByteArray &b : got)
            QVERIFY(b == package);
        QVERIFY(server->MostBlobAnswersAtOnce() >= 1);
        QVERIFY(server->MostBlobAnswersAtOnce() <= TServerContainer1::MaxBlobAnswersAtOnce);
        QTRY_COMPARE_WITH_TIMEOUT(auditLines().join('\n').count("TServerMethods1.SQLLookup_Singleton_BLOB t.blob\tok"),
                                  devices, 30000);
        // an unknown request still answers an empty array, in order with the next call
        QCOMPARE(phone->call("SQLLookup_Singleton_BLOB", {"no.such"}).text,
                 QByteArray(R"({"type":"result","id":2,"result":[]})"));
        QCOMPARE(phone->call("EchoString", {"后"}).result.toString(), QStringLiteral("后"));
    }

    // ---- floods from several addresses

    static QByteArray header(quint32 length, quint8 flags)
    {
        QByteArray h(5, '\0');
        qToBigEndian<quint32>(length, h.data());
        h[4] = char(flags);
        return h;
    }
    static QString floodAddress(int block, int i) { return QStringLiteral("127.0.%1.%2").arg(block).arg(i + 1); }
    int auditCount(const QString &text)
    {
        const QStringList lines = auditLines();
        return int(std::count_if(lines.begin(), lines.end(), [&text](const QString &l) { return l.contains(text); }));
    }

    // Until its login has succeeded a connection gets a login-sized frame, on the wire and
    // inflated: the 4-connection flood of ten addresses is closed unanswered, counts as no
    // login attempt, and devices of the same addresses log in and call with large frames.
    void loginFramesAreLoginSized_data()
    {
        QTest::addColumn<QByteArray>("frame");
        const auto login = [](const QByteArray &password) {
            return QByteArray(R"({"type":"login","user":"tvbox","password":")") + password + "\"}";
        };
        const QByteArray plain = login(QByteArray(int(TServerContainer1::MaxLoginText), 'p'));
        QTest::newRow("over the limit on the wire") << header(quint32(plain.size()), 0) + plain;
        const QByteArray small = bridge::zlibCompress(login(QByteArray(64 * 1024, 'p')));
        QVERIFY(small.size() < TServerContainer1::MaxLoginPayload);
        QTest::newRow("small, inflating past the limit") << header(quint32(small.size()), 1) + small;
        const QByteArray big = bridge::zlibCompress(login(QByteArray(4 * 1024 * 1024 - 64, 'p')));
        QTest::newRow("inflating to 4 MiB") << header(quint32(big.size()), 1) + big;
    }
    void loginFramesAreLoginSized()
    {
        QFETCH(QByteArray, frame);
        QVERIFY(start());
        constexpr int addresses = 10;
        std::vector<std::unique_ptr<FakeBridgeApp>> flood;
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < TServerContainer1::MaxWaitingPerAddress; ++i) {
                flood.push_back(connected(floodAddress(4, a)));
                QVERIFY(flood.back());
                QVERIFY(flood.back()->sendRaw(frame));
            }
        for (auto &app : flood) {
            QCOMPARE(app->readText(60000), QByteArray()); // no answer: the line closes
            QVERIFY(app->closedWithin(30000));
        }
        QCOMPARE(auditCount("\tframe\tbad-frame"), int(flood.size()));
        for (int a = 0; a < addresses; ++a)
            QCOMPARE(server->FailedLoginsInARow(floodAddress(4, a)), 0);
        // once logged in, a frame gets the limits of calls again
        auto app = loggedIn(floodAddress(4, 0));
        QVERIFY(app);
        const QString text(256 * 1024, QLatin1Char('x'));
        QCOMPARE(app->call("EchoString", {text}).result.toString(), text);
    }

    // Connections that have not logged in are limited over all addresses too; once they are
    // gone, a device gets in.
    void waitingConnectionsAreLimitedOverAllAddresses()
    {
        QVERIFY(start());
        constexpr int addresses = TServerContainer1::MaxWaitingConnections / TServerContainer1::MaxWaitingPerAddress + 4;
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        for (int a = 0; a < addresses; ++a)
            for (int i = 0; i < TServerContainer1::MaxWaitingPerAddress; ++i) {
                auto s = std::make_unique<QTcpSocket>();
                QVERIFY(s->bind(QHostAddress(floodAddress(6, a)), 0));
                s->connectToHost(QHostAddress("127.0.0.1"), server->Port());
                sockets.push_back(std::move(s));
            }
        const auto closed = [&sockets] {
            return int(std::count_if(sockets.begin(), sockets.end(), [](const auto &s) {
                return s->state() == QAbstractSocket::UnconnectedState;
            }));
        };
        QTRY_COMPARE_WITH_TIMEOUT(closed(), int(sockets.size()), 60000);
        QVERIFY2(server->MostWaitingAtOnce() <= TServerContainer1::MaxWaitingConnections,
                 qPrintable(QString::number(server->MostWaitingAtOnce())));
        QVERIFY(auditCount("\tconnect\ttoo-many-waiting") > 0);
        QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 0, 30000);
        QVERIFY(loggedIn(floodAddress(6, 0)));
    }

    // Wrong passwords from many addresses draw on one budget. The test's own clock stands
    // still, so nothing refills and no address's wait runs out: only the budget's logins are
    // answered, the others wait, and so does a device that knows the password; once the flood
    // is gone and the clock has moved on, devices log in, also from an address of the flood.
    void wrongPasswordsShareOneBudget()
    {
        std::atomic<qint64> now{qint64(1000) * 1000 * 1000 * 1000};
        server->SetClock([&now] { return now.load(); });
        QVERIFY(start());
        constexpr int addresses = TServerContainer1::LoginFailureBudget + 4;
        struct Peer {
            std::unique_ptr<QTcpSocket> socket;
            bridge::FrameReader reader{1 << 16, 1 << 16};
            bool answered = false;
        };
        std::vector<Peer> peers(static_cast<size_t>(addresses));
        const QByteArray guess =
            bridge::encodeFrame(QJsonObject{{"type", "login"}, {"user", account.user}, {"password", "guess"}});
        for (int a = 0; a < addresses; ++a) {
            Peer &p = peers[size_t(a)];
            p.socket = std::make_unique<QTcpSocket>();
            QTcpSocket *s = p.socket.get();
            QVERIFY(s->bind(QHostAddress(floodAddress(5, a)), 0));
            QObject::connect(s, &QTcpSocket::connected, [s, guess] { s->write(guess); });
            QObject::connect(s, &QTcpSocket::readyRead, [&p] {
                p.reader.append(p.socket->readAll());
                QByteArray json;
                if (p.reader.next(json) == bridge::FrameReader::Status::Frame &&
                    json.contains(QStringLiteral("用户名或密码错误").toUtf8()))
                    p.answered = true;
            });
            s->connectToHost(QHostAddress("127.0.0.1"), server->Port());
        }
        const auto count = [&peers](auto test) { return int(std::count_if(peers.begin(), peers.end(), test)); };
        const auto closed = [&] { return count([](const Peer &p) { return p.socket->state() == QAbstractSocket::UnconnectedState; }); };
        const auto answered = [&] { return count([](const Peer &p) { return p.answered; }); };
        // every login is either answered and closed, or waiting
        QTRY_VERIFY_WITH_TIMEOUT(closed() >= TServerContainer1::LoginFailureBudget &&
                                     server->LoginsWaiting() == addresses - closed(),
                                 60000);
        QCOMPARE(closed(), TServerContainer1::LoginFailureBudget);
        QCOMPARE(answered(), TServerContainer1::LoginFailureBudget);

        FakeBridgeApp fromFlood, fresh;
        QVERIFY(fromFlood.connectTo("127.0.0.1", server->Port(), 5000, floodAddress(5, 0)));
        QVERIFY(fresh.connectTo("127.0.0.1", server->Port(), 5000, floodAddress(5, 200)));
        const QJsonObject right{{"type", "login"}, {"user", account.user}, {"password", account.password}};
        QVERIFY(fromFlood.sendMessage(right));
        QVERIFY(fresh.sendMessage(right));
        QTRY_COMPARE_WITH_TIMEOUT(server->LoginsWaiting(), addresses - TServerContainer1::LoginFailureBudget + 2, 30000);

        for (Peer &p : peers)
            p.socket->abort();
        QTRY_COMPARE_WITH_TIMEOUT(server->LoginsWaiting(), 2, 30000);
        now += qint64(3600) * 1000 * 1000 * 1000;
        for (FakeBridgeApp *app : {&fromFlood, &fresh}) {
            QJsonObject answer;
            QVERIFY(bridge::parseObject(app->readText(60000), answer));
            QVERIFY(answer.value("ok").toBool());
            QCOMPARE(app->call("EchoString", {"进来了"}).result.toString(), QStringLiteral("进来了"));
        }
        QCOMPARE(server->FailedLoginsInARow(floodAddress(5, 0)), 0);
    }

    // A device that sends calls and reads none of the answers gets no more than a bounded
    // backlog of them; when it leaves, the rest of its calls are not answered; a device beside
    // it is answered all along.
    void callsWaitWhileAnswersAreUnread()
    {
        const QByteArray picture = randomBytes(256 * 1024);
        db->connect()->execute("INSERT INTO BRIDGE_B (B) VALUES (:B)", {{"B", picture}});
        QVERIFY(start());
        auto good = loggedIn(floodAddress(7, 1));
        auto flood = loggedIn(floodAddress(7, 2));
        QVERIFY(good && flood);
        flood->stopReading();
        constexpr int calls = 600; // their answers, 150 MB, far beyond what the network can buffer
        QVERIFY(flood->sendRaw(callFrames("t.blobRows", calls)));
        QTRY_VERIFY_WITH_TIMEOUT(server->LargestUnsentAnswers() > TServerContainer1::MaxUnsentAnswers, 60000);
        QJsonObject ds;
        QVERIFY(good->dataSet("t.blobRows", {}, ds));
        QCOMPARE(QByteArray::fromBase64(ds.value("rows").toArray().at(0)["B"].toString().toLatin1()), picture);

        flood->abort();
        QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 1, 60000);
        const int answered = auditCount("GetDataBySQL t.blobRows\tok") - 1;
        QVERIFY2(answered < calls / 2, qPrintable(QString::number(answered)));
        QVERIFY2(server->LargestUnsentAnswers() <= TServerContainer1::MaxUnsentAnswers + 2 * picture.size(),
                 qPrintable(QString::number(server->LargestUnsentAnswers())));
        QCOMPARE(good->call("EchoString", {"还在"}).result.toString(), QStringLiteral("还在"));
    }

    // A device that takes nothing of its answers for the stall time is dropped, whatever the
    // answers are; the device beside it stays.
    void devicesThatReadNothingAreDropped()
    {
        db->connect()->execute("INSERT INTO BRIDGE_B (B) VALUES (:B)", {{"B", randomBytes(256 * 1024)}});
        server->SetSendStallMs(1000);
        QVERIFY(start());
        auto good = loggedIn(floodAddress(8, 1));
        auto flood = loggedIn(floodAddress(8, 2));
        QVERIFY(good && flood);
        flood->stopReading();
        QVERIFY(flood->sendRaw(callFrames("t.blobRows", 300)));
        QTRY_VERIFY_WITH_TIMEOUT(auditLines().join('\n').contains(floodAddress(8, 2) + "\tsend\tstalled"), 60000);
        QTRY_COMPARE_WITH_TIMEOUT(server->ConnectionCount(), 1, 60000);
        QCOMPARE(good->call("EchoString", {"还在"}).result.toString(), QStringLiteral("还在"));
    }

    void auditFileIsSetAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("bridge-audit.log");
        for (int i = 0; i < 40; ++i)
            TServerContainer1::AppendAuditLine(path, QStringLiteral("第%1行\t127.0.0.1\tlogin\tok").arg(i, 2, 10, QLatin1Char('0')),
                                               200, 2);
        QVERIFY(QFileInfo::exists(path + ".1"));
        QVERIFY(QFileInfo::exists(path + ".2"));
        QVERIFY(!QFileInfo::exists(path + ".3"));
        QString kept;
        for (const QString &name : {path + ".2", path + ".1", path}) {
            QFile f(name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY2(bytes.size() < 200 + 64, qPrintable(name));
            kept += QString::fromUtf8(bytes);
        }
        // the newest lines, in order, none lost between the files
        QVERIFY(kept.endsWith(QStringLiteral("第39行\t127.0.0.1\tlogin\tok\n")));
        const QStringList lines = kept.split('\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() > 3);
        const int first = lines.first().mid(1, 2).toInt();
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(lines.at(i).mid(1, 2).toInt(), first + i);
    }

    void newPasswordsAreLongAndDiffer()
    {
        const QString a = TServerContainer1::NewPassword(), b = TServerContainer1::NewPassword();
        QCOMPARE(a.size(), 24);
        QVERIFY(a != b);
    }
};

QTEST_MAIN(TestBridgeServer)
#include "tst_bridge_server.moc"
