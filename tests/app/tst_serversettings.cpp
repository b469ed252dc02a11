// The database server settings dialog and the server finder, against the loopback Firebird
// server of the test run (cases that need it skip when there is none). The finder only ever
// searches 127.0.0.0/24 here.
#include "app/UDBServerConnectConfigFrm.h"
#include "app/UDBServerConnectTest.h"
#include "app/UDBServerFinder.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QtTest>

namespace {
const QHostAddress kTestNetwork(QStringLiteral("127.0.0.0"));
// Added to a sweep's own time bound for the waits on it: every probe ends by its own deadline,
// but the deadlines are timers that a busy machine may fire late.
constexpr int GenerousMs = 60000;
// The order is shared with fieldsOf, setFields and the six-entry lists of the data rows: host,
// port, protocol, user, password, database. Entry i of a list belongs to kKeys[i], so a change of
// order has to be made in all of them together.
const int kKeys[6] = {TDBServerSettings::KeyServer,   TDBServerSettings::KeyPort,
                      TDBServerSettings::KeyProtocol, TDBServerSettings::KeyUser,
                      TDBServerSettings::KeyPassword, TDBServerSettings::KeyDatabase};

// A loopback port nobody listens on.
quint16 freePort()
{
    QTcpServer s;
    // Port 0 lets the system pick an unused port.
    s.listen(QHostAddress::LocalHost, 0);
    // Read while the server still listens, as serverPort() is 0 after close(). The port is not
    // reserved once this returns; it is only one that was free a moment ago.
    const quint16 port = s.serverPort();
    s.close();
    return port;
}

QStringList fieldsOf(const TDBServerConnectConfigFrm &dlg)
{
    return {dlg.Edit_ServerIP->text(),   dlg.Edit_ServerPort->text(), dlg.ComboEdit_Protocol->currentText(),
            dlg.Edit_DBUser->text(),     dlg.Edit_DBPassword->text(), dlg.Edit_DBFullPathName->text()};
}

// The list needs all six entries, in the order of kKeys, because at() does not accept an index
// past the end.
void setFields(TDBServerConnectConfigFrm &dlg, const QStringList &v)
{
    dlg.Edit_ServerIP->setText(v.at(0));
    dlg.Edit_ServerPort->setText(v.at(1));
    dlg.ComboEdit_Protocol->setCurrentText(v.at(2));
    dlg.Edit_DBUser->setText(v.at(3));
    dlg.Edit_DBPassword->setText(v.at(4));
    dlg.Edit_DBFullPathName->setText(v.at(5));
}

// A TCP service on loopback that is not a database server: it either answers with some text
// or keeps silent.
class TFakeService : public QObject {
public:
    explicit TFakeService(bool answers) : m_answers(answers)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the queue is
            // drained until it returns null.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                peers << s;
                if (m_answers)
                    s->write("HTTP/1.0 400 Bad Request\r\n\r\n");
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    // Entries are added on accept and not taken out, so the size counts the connections ever made,
    // closed ones included. The sockets belong to m_server; QPointer turns null when one is
    // deleted, which is why the cases accept either null or an unconnected socket.
    QList<QPointer<QTcpSocket>> peers;

private:
    QTcpServer m_server;
    bool m_answers;
};
} // namespace

// Each case works on an empty settings store in its own temporary folder. The store is published
// through the global IniCfgDataModule, since the dialog is constructed without being handed one,
// so a case fills the store first and builds the dialog afterwards.
class TestServerSettings : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> settingsDir;
    // Declared after settingsDir so that, even without cleanup(), it is destroyed before the
    // folder it was given.
    std::unique_ptr<TIniCfgDataModule> ini;

private slots:
    // Qt Test runs this before every data row, not just once per test function, so values saved by
    // one row cannot show up as stored values in the next.
    void init()
    {
        settingsDir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, settingsDir->path(), settingsDir->path());
        IniCfgDataModule = ini.get();
    }
    void cleanup()
    {
        // The global is cleared first so that it does not point at a deleted module, and the
        // module goes before its folder, which QTemporaryDir deletes from disk.
        IniCfgDataModule = nullptr;
        ini.reset();
        settingsDir.reset();
    }

    // ---- the six settings: proposals at opening, saving at closing ----
    void openAndSave_data()
    {
        QTest::addColumn<QStringList>("stored"); // host, port, protocol, user, password, database
        QTest::addColumn<QStringList>("typed");  // empty: the fields are left as opened
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("saved");
        const QStringList none{"", "", "", "", "", ""};
        // The password here is not a constant of the dialog: it is the value openAndSave() writes
        // under KeyDefaultPassword before opening it.
        const QStringList proposals{"", "3050", "TCP/IP", "SYSDBA", "Inst-Pw7", ""};
        QTest::newRow("empty store gets the proposals") << none << QStringList() << proposals << proposals;
        const QStringList stored{"srv1", "3051", "TCP/IP", "APPUSER", "Stored-Pw9", "/data/clinic.fdb"};
        QTest::newRow("stored values win over proposals") << stored << QStringList() << stored << stored;
        // The shown column still holds the proposals because the fields are compared before
        // anything is typed. Saving strips the outer blanks but keeps the case: " appuser "
        // becomes "appuser", not "APPUSER".
        QTest::newRow("typed values are saved trimmed")
            << none << QStringList{"  10.0.0.5 ", "3052", " TCP/IP ", " appuser ", " New-Pw3 ", " /srv/db/c.fdb  "}
            << proposals << QStringList{"10.0.0.5", "3052", "TCP/IP", "appuser", "New-Pw3", "/srv/db/c.fdb"};
    }
    void openAndSave()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, saved);
        // Written in every row, under a key of its own. With an empty store it has to appear in
        // the password field; in the row with stored values "Stored-Pw9" has to win over it.
        ini->WriteParamEntryString(TDBServerSettings::KeyDefaultPassword, QStringLiteral("Inst-Pw7"));
        // Empty entries are skipped, so those settings are absent from the store rather than
        // present with an empty value.
        for (int i = 0; i < 6; ++i)
            if (!stored.at(i).isEmpty())
                ini->WriteParamEntryString(kKeys[i], stored.at(i));

        TDBServerConnectConfigFrm dlg;
        QCOMPARE(fieldsOf(dlg), shown);
        QVERIFY(dlg.TabControl_HowToKnowDBServerName->isHidden());
        if (!typed.isEmpty())
            setFields(dlg, typed);
        QTest::mouseClick(dlg.Button_OK, Qt::LeftButton);
        QCOMPARE(dlg.result(), int(GLO_ChuangKou_DuiHuaKuang::mrOk));

        QStringList now;
        for (int key : kKeys)
            now << ini->ReadParamEntryString(key).asString();
        // Reading through the module gives the password back in plain form, so the search of the
        // raw file below cannot pass merely because no password was saved.
        QCOMPARE(now, saved);
        // the password is in the file only in its protected form
        QFile file(ini->filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(saved.at(4).toUtf8()));
    }

    // ---- the connection test ----
    void connectionTest_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("exact"); // else the text starts with `expected`
        const int error = int(TMessageBoxKind::Error);
        // What follows this prefix decides how a row compares. The server's own wording after a
        // wrong password is not fixed, so that row checks the start only; the text for a foreign
        // database is known and is compared whole.
        const QString dbError = QStringLiteral("连接到主机数据库错误，返回错误信息是:\r\n");
        // The expected text stops after "3.", so any 3.x engine matches. connectionTest() checks
        // the end of this message separately, which leaves just the rest of the engine version
        // open.
        QTest::newRow("right settings") << "right" << int(TMessageBoxKind::Information)
                                        << "成功连接到服务器主机\r\n\r\nFirbird引擎组件版本号: 3." << false;
        QTest::newRow("wrong port") << "wrongPort" << error << TDBServerConnectTest::UnreachableText() << true;
        QTest::newRow("port not a number") << "portText" << error << TDBServerConnectTest::UnreachableText() << true;
        QTest::newRow("wrong password") << "wrongPassword" << error << dbError << false;
        QTest::newRow("a database not ours") << "notOurs" << error
                                             << dbError + TDBServerConnectTest::NotOurDatabaseText() << true;
        QTest::newRow("our database of another version")
            << "otherVersion" << error
            << "程序版本和数据库版本不一致,无法登录软件\r\n数据库版本: 0.982\r\n程序版本:0.983" << true;
        QTest::newRow("no database path") << "noPath" << error << TDBServerConnectTest::NoDatabasePathText() << true;
    }
    void connectionTest()
    {
        QFETCH(QString, setup);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        QFETCH(bool, exact);
        if (!testsupport::ServerDatabase::configured())
            QSKIP("no Firebird server on loopback in this run");
        testsupport::ServerDatabase server;
        const fb::ConnectParams p = server.params();
        QStringList fields{p.host, p.port, "TCP/IP", p.user, p.password, p.database};
        QString foreignFile;
        if (setup == "wrongPort") {
            fields[1] = QString::number(freePort());
        } else if (setup == "portText") {
            fields[1] = QStringLiteral("abc");
        } else if (setup == "wrongPassword") {
            // One added character makes the password wrong while host, user and path stay right,
            // so the failure can only come from the login.
            fields[4] += QStringLiteral("x");
        } else if (setup == "noPath") {
            // Blanks instead of an empty string: a path of spaces has to count as no path.
            fields[5] = QStringLiteral("   ");
        } else if (setup == "otherVersion") {
            // V2 holds the version in thousandths: 982 is reported as 0.982 beside the program's
            // 0.983.
            server.connect()->execute(QStringLiteral("UPDATE G_AC01 SET V2 = 982"));
        } else if (setup == "notOurs") {
            // The random name keeps runs that share the folder from colliding.
            foreignFile = QDir(qEnvironmentVariable("CLINIC_TEST_FB_DIR"))
                              .filePath(QStringLiteral("other_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
            fb::ConnectParams other = p;
            other.database = foreignFile;
            fb::Connection::createDatabase(other);
            fields[5] = foreignFile;
        }
        // A failing QCOMPARE or QVERIFY returns from the function at once, so the file is removed
        // by a guard and not by a last statement. Being declared before the dialog, the guard runs
        // after the dialog is destroyed.
        auto removeForeign = qScopeGuard([&] {
            if (!foreignFile.isEmpty())
                QFile::remove(foreignFile);
        });

        TMessageBoxRecorder boxes;
        TDBServerConnectConfigFrm dlg;
        setFields(dlg, fields);
        QTest::mouseClick(dlg.Button_Test, Qt::LeftButton);
        // Checked straight after the click, with no waiting: the test has to be over, and its one
        // message given, by the time the click handler returns.
        QVERIFY(!dlg.IsTesting());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(int(boxes.lastKind()), kind);
        if (exact)
            QCOMPARE(boxes.lastText(), expected);
        else
            QVERIFY2(boxes.lastText().startsWith(expected), qPrintable(boxes.lastText()));
        if (setup == "right")
            QVERIFY(boxes.lastText().endsWith(QStringLiteral("核心数据文件版本号:0.983 \r\n\r\n请重新启动 蓝杉启衡daro系统 ")));
        if (setup == "wrongPassword")
            QVERIFY(!boxes.lastText().contains(TDBServerConnectTest::NotOurDatabaseText()));
        if (setup == "noPath") {
            QCOMPARE(boxes.balloons.size(), 1);
            QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(dlg.Edit_DBFullPathName));
        }
        // a test saves nothing
        QVERIFY(ini->ReadParamEntryString(TDBServerSettings::KeyServer).isEmpty());
    }

    // ---- the finder ----
    void networkToScan_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("network"); // empty: nothing to search
        QTest::newRow("none") << QStringList() << QString();
        QTest::newRow("loopback only") << QStringList{"127.0.0.1"} << QString();
        QTest::newRow("loopback first, then the LAN") << QStringList{"127.0.0.1", "::1", "192.168.5.23"}
                                                      << "192.168.5.0";
        QTest::newRow("IPv6 only") << QStringList{"fe80::1"} << QString();
    }
    void networkToScan()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, network);
        QList<QHostAddress> list;
        for (const QString &a : addresses)
            list << QHostAddress(a);
        const auto n = TDBServerFinder::NetworkToScan(list);
        // The result may hold no network; that case is mapped to an empty string to match the rows
        // that expect nothing to search.
        QCOMPARE(n ? n->toString() : QString(), network);
    }

    void finderFindsTheLoopbackServer()
    {
        const auto cfg = testsupport::ServerDatabase::configured();
        if (!cfg)
            QSKIP("no Firebird server on loopback in this run");
        // An empty port in the configuration means Firebird's standard port, 3050.
        const quint16 port = quint16(cfg->port.isEmpty() ? 3050 : cfg->port.toUInt());
        TDBServerFinder finder;
        QSignalSpy finished(&finder, &TDBServerFinder::sweepFinished);
        QVERIFY(finder.startSweep(kTestNetwork, port));
        QVERIFY(!finder.startSweep(kTestNetwork, port)); // a running sweep is not doubled
        QVERIFY(finished.wait(finder.sweepTimeBoundMs() + GenerousMs));
        // One signal for two startSweep() calls shows that the refused call did not queue a sweep
        // of its own.
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finder.isRunning());
        QCOMPARE(finder.probesInFlight(), 0);
        QCOMPARE(finder.entries().size(), 1);
        QCOMPARE(finder.entries().first().hostipv4addr, QStringLiteral("127.0.0.1"));
        QVERIFY(!finder.entries().first().hostname.isEmpty());

        // a second sweep replaces the entry of the same address instead of adding one
        QVERIFY(finder.startSweep(kTestNetwork, port));
        // wait() needs a new emission, so the signal of the first sweep, still held by the spy,
        // does not satisfy it.
        QVERIFY(finished.wait(finder.sweepTimeBoundMs() + GenerousMs));
        QCOMPARE(finder.entries().size(), 1);
    }

    void finderIgnoresOtherServices_data()
    {
        QTest::addColumn<int>("service"); // 0 nothing listening, 1 answers other text, 2 silent
        QTest::newRow("nothing listening") << 0;
        QTest::newRow("another service answers") << 1;
        QTest::newRow("a service that never answers") << 2;
    }
    void finderIgnoresOtherServices()
    {
        QFETCH(int, service);
        std::unique_ptr<TFakeService> fake;
        quint16 port = freePort();
        if (service != 0) {
            // Service 1 gives a server that answers, service 2 a silent one. Service 0 creates
            // none and keeps the port from freePort().
            fake = std::make_unique<TFakeService>(service == 1);
            port = fake->port();
        }
        TDBServerFinder finder;
        TDBServerFinder::Limits limits;
        limits.connectTimeoutMs = 1500;
        // Set before the sweep starts, and so before sweepTimeBoundMs() is asked how long to wait.
        finder.setLimits(limits);
        QSignalSpy finished(&finder, &TDBServerFinder::sweepFinished);
        QVERIFY(finder.startSweep(kTestNetwork, port));
        // the sweep ends by itself: a service that never answers is given up on at the probe's
        // deadline, as nothing else ends that probe
        QVERIFY(finished.wait(finder.sweepTimeBoundMs() + GenerousMs));
        QCOMPARE(finished.size(), 1);
        QVERIFY(!finder.isRunning());
        QCOMPARE(finder.probesInFlight(), 0);
        QVERIFY(finder.entries().isEmpty());
        if (fake) {
            // This also proves that the probe reached the service, so the empty result above is a
            // rejected answer and not a missed connection.
            QCOMPARE(fake->peers.size(), 1); // only 127.0.0.1 listens
            // the probe let go of its connection
            QTRY_VERIFY(!fake->peers.first() || fake->peers.first()->state() == QAbstractSocket::UnconnectedState);
        }
    }

    void dialogListsFoundServers()
    {
        const auto cfg = testsupport::ServerDatabase::configured();
        if (!cfg)
            QSKIP("no Firebird server on loopback in this run");
        const QString port = cfg->port.isEmpty() ? QStringLiteral("3050") : cfg->port;
        TMessageBoxRecorder boxes;
        TDBServerConnectConfigFrm dlg;
        // Needed before the first click on the server list button, so that the dialog sweeps
        // loopback and not the machine's own network.
        dlg.SetScanNetwork(kTestNetwork);

        dlg.Edit_ServerPort->setText(QStringLiteral("abc"));
        QTest::mouseClick(dlg.DropDownEditButton_PopServerListMenu, Qt::LeftButton);
        QCOMPARE(boxes.count(), 1); // refused before any probe starts
        QVERIFY(!dlg.Finder()->isRunning());

        dlg.Edit_ServerPort->setText(port);
        // Attached before the click that starts the sweep, so its end cannot be missed.
        QSignalSpy finished(dlg.Finder(), &TDBServerFinder::sweepFinished);
        QTest::mouseClick(dlg.DropDownEditButton_PopServerListMenu, Qt::LeftButton);
        // nothing found yet on the first click
        QCOMPARE(boxes.lastBalloon(),
                 QStringLiteral("未检测到可连接的服务器主机,请确认主机及网络连接运行正常，或网络延迟,请尝试多次刷新寻找主机!"));
        QCOMPARE(boxes.balloons.last().control.data(), static_cast<QWidget *>(dlg.DropDownEditButton_PopServerListMenu));
        QVERIFY(finished.wait(dlg.Finder()->sweepTimeBoundMs() + GenerousMs));

        QTest::mouseClick(dlg.DropDownEditButton_PopServerListMenu, Qt::LeftButton);
        const QList<QAction *> items = dlg.PopupMenu_ServerList->actions();
        // One server gives three items: an entry that fills in the host name, one that fills in
        // the address, and a separator.
        QCOMPARE(items.size(), 3);
        const _ServerListNodeData found = dlg.Finder()->entries().first();
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the host name
        // is not taken for a placeholder.
        QCOMPARE(items.at(0)->text(),
                 QStringLiteral("检测到主机 %1 ( IP地址: 127.0.0.1 )在端口 %2 连接成功. Ping往返时间 %3 毫秒,TTL = %4")
                     .arg(found.hostname, port)
                     .arg(found.ping_roundtriptime_ms)
                     .arg(found.ping_ttl));
        QVERIFY(items.at(2)->isSeparator());
        items.at(1)->trigger();
        QCOMPARE(dlg.Edit_ServerIP->text(), QStringLiteral("127.0.0.1"));
        items.at(0)->trigger();
        QCOMPARE(dlg.Edit_ServerIP->text(), found.hostname);
        dlg.PopupMenu_ServerList->hide();

        // closing drops what was found
        QTest::mouseClick(dlg.Button_OK, Qt::LeftButton);
        QVERIFY(dlg.Finder()->entries().isEmpty());
        QVERIFY(dlg.PopupMenu_ServerList->isEmpty());
    }

    void closingMidSweepStopsEveryProbe()
    {
        TFakeService silent(false);
        TMessageBoxRecorder boxes;
        // Held by pointer because the case destroys the dialog halfway and goes on checking
        // afterwards.
        auto dlg = std::make_unique<TDBServerConnectConfigFrm>();
        dlg->SetScanNetwork(kTestNetwork);
        dlg->Edit_ServerPort->setText(QString::number(silent.port()));
        QSignalSpy found(dlg->Finder(), &TDBServerFinder::serverFound);
        QTest::mouseClick(dlg->DropDownEditButton_PopServerListMenu, Qt::LeftButton);
        QTRY_COMPARE(silent.peers.size(), 1); // a probe is waiting on 127.0.0.1
        // The silent service gives the probe no answer to finish on, so the sweep is still under
        // way when the dialog is closed.
        QVERIFY(dlg->Finder()->isRunning());

        QTest::mouseClick(dlg->Button_OK, Qt::LeftButton);
        QVERIFY(!dlg->Finder()->isRunning());
        // No event loop runs between the click and these checks: closing has to stop the probes at
        // once, not when their deadlines pass.
        QCOMPARE(dlg->Finder()->probesInFlight(), 0);
        QVERIFY(dlg->Finder()->entries().isEmpty());
        QTRY_VERIFY(!silent.peers.first() || silent.peers.first()->state() == QAbstractSocket::UnconnectedState);
        // the settings were saved on the way out
        QCOMPARE(ini->ReadParamEntryString(TDBServerSettings::KeyPort).asString(), QString::number(silent.port()));

        QCOMPARE(found.size(), 0);

        // what the dialog left queued (its probes' deletion, their sockets' events) runs
        // without it and finds nothing either
        dlg.reset();
        // Deferred deletions are sent explicitly because processEvents() alone does not carry them
        // out when called outside a running event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The spy keeps its own record, so it can still be read after the finder it watched is
        // gone.
        QCOMPARE(found.size(), 0);
    }
};

QTEST_MAIN(TestServerSettings)
#include "tst_serversettings.moc"
