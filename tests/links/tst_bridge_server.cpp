// The bridge server on loopback with apps of our own: login (right pair, wrong password,
// another case, no pair set, the growing wait), frames that close one connection and leave
// the others, the audit lines, and two apps calling at the same moment.
#include "links/ServerContainerUnit1.h"
#include "links/UBridgeFrame.h"
#include "tests/support/FakeBridgeApp.h"
#include "tests/support/TestDatabase.h"

#include <QElapsedTimer>
#include <QMutex>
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
    std::unique_ptr<FakeBridgeApp> connected()
    {
        auto app = std::make_unique<FakeBridgeApp>();
        if (!app->connectTo(QStringLiteral("127.0.0.1"), server->Port()))
            return nullptr;
        return app;
    }
    std::unique_ptr<FakeBridgeApp> loggedIn()
    {
        auto app = connected();
        return app && app->login(account.user, account.password) ? std::move(app) : nullptr;
    }
    QStringList auditLines()
    {
        QMutexLocker lock(&auditMutex);
        return audit;
    }

private slots:
    void init()
    {
        db = std::make_unique<testsupport::TestDatabase>();
        {
            auto c = db->connect();
            c->executeImmediate("CREATE TABLE BRIDGE_T (ID INTEGER, S VARCHAR(50))");
            for (int i = 1; i <= 40; ++i)
                c->execute("INSERT INTO BRIDGE_T (ID, S) VALUES (:I, :S)", {{"I", i}, {"S", QStringLiteral("行%1").arg(i)}});
        }
        server = std::make_unique<TServerContainer1>(db->params());
        TBridgeCatalogue c = TBridgeCatalogue::builtIn();
        c.add({"t.byId", "SELECT ID, S FROM BRIDGE_T WHERE ID = :SQLPA1", TBridgeRequest::Kind::Rows, {}});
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

    void newPasswordsAreLongAndDiffer()
    {
        const QString a = TServerContainer1::NewPassword(), b = TServerContainer1::NewPassword();
        QCOMPARE(a.size(), 24);
        QVERIFY(a != b);
    }
};

QTEST_MAIN(TestBridgeServer)
#include "tst_bridge_server.moc"
