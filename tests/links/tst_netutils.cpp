// The network utilities on loopback: addresses, the TCP probe, the reverse lookup, the ping,
// the UDP broadcast and the calling notice that goes out through it.
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "links/UIndyNetServiceDataModule.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QUdpSocket>
#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using N = TIndyNetServiceDataModule;

// Qt Test runs the private slots in declaration order. Apart from the calling notice, the tests
// use the module's static functions without creating an instance, and nothing here needs a host
// beyond this machine.
class TestNetUtils : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every test function and every data row, even when a check has
    // failed. A broadcast target set by one test therefore cannot carry over into the next.
    void cleanup() { N::SetBroadcastTargetForTests(QHostAddress(), 0); }

    // A rejected text converts to 0, and so does the legitimate 0.0.0.0. The number alone cannot
    // tell the two apart, which is why each row also states validity.
    void addressConversion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("number");
        QTest::addColumn<bool>("valid");
        QTest::newRow("dotted") << "192.168.1.1" << quint32(0xC0A80101) << true;
        QTest::newRow("blanks around") << " 10.0.0.7 " << quint32(0x0A000007) << true;
        // Parts may be hexadecimal: 0x7f is 127, so the text means 127.0.0.1.
        QTest::newRow("hex part") << "0x7f.0.0.1" << quint32(0x7F000001) << true;
        // With two parts the last one fills the remaining 24 bits, so 10.1 is 10.0.0.1.
        QTest::newRow("two parts") << "10.1" << quint32(0x0A000001) << true;
        QTest::newRow("all zero") << "0.0.0.0" << quint32(0) << true;
        QTest::newRow("part too big") << "256.1.1.1" << quint32(0) << false;
        QTest::newRow("five parts") << "1.2.3.4.5" << quint32(0) << false;
        QTest::newRow("a name") << "localhost" << quint32(0) << false;
        QTest::newRow("empty") << "" << quint32(0) << false;
    }
    void addressConversion()
    {
        QFETCH(QString, text);
        QFETCH(quint32, number);
        QFETCH(bool, valid);
        QCOMPARE(N::_GetUInt32IPbyIPV4(text), number);
        QCOMPARE(N::_IsValidIPV4Address(text), valid);
        // The round trip compares numbers, not texts, because "10.1" comes back in full dotted
        // form.
        if (valid)
            QCOMPARE(N::_GetUInt32IPbyIPV4(N::_GetIPV4ByUInt32(number)), number);
    }

    // The highest byte is written first: C0, A8, 01, 01 become 192, 168, 1, 1.
    void numberToText()
    {
        QCOMPARE(N::_GetIPV4ByUInt32(0xC0A80101), QStringLiteral("192.168.1.1"));
        QCOMPARE(N::_GetIPV4ByUInt32(0), QStringLiteral("0.0.0.0"));
        QCOMPARE(N::_GetIPV4ByUInt32(0xFFFFFFFF), QStringLiteral("255.255.255.255"));
    }

    // The system completes a connection to a listening socket by itself, so the probe succeeds
    // although the test never accepts one.
    void tcpProbe()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The port was chosen by the system and must be read now, since a closed server reports 0.
        const quint16 port = server.serverPort();
        QVERIFY(N::_TestTCPLinkIsOk(QStringLiteral("127.0.0.1"), port, 2000));
        QVERIFY(N::_TestTCPLinkIsOk(QStringLiteral("localhost"), port, 2000));
        server.close();
        QVERIFY(!N::_TestTCPLinkIsOk(QStringLiteral("127.0.0.1"), port, 2000)); // refused
        QVERIFY(!N::_TestTCPLinkIsOk(QString(), port, 2000));
        QVERIFY(!N::_TestTCPLinkIsOk(QStringLiteral("127.0.0.1"), 0, 2000));
    }

    void reverseLookup()
    {
        // The name given to loopback depends on the machine's configuration, so only its presence
        // is checked.
        QVERIFY(!N::_GetHostNameByAddress(QStringLiteral("127.0.0.1")).isEmpty());
        QCOMPARE(N::_GetHostNameByAddress(QStringLiteral("no address")), QString());
        QCOMPARE(N::_GetHostNameByAddress(QString()), QString());
    }

    // The function appends to the caller's list rather than replacing it, which the "kept" entry
    // proves. That entry is no address, so later steps skip it with mid(1).
    void localAddresses()
    {
        QVERIFY(!N::_GetLocalIPV4List(nullptr));
        QStringList list{QStringLiteral("kept")};
        QVERIFY(N::_GetLocalIPV4List(&list));
        QCOMPARE(list.first(), QStringLiteral("kept"));
        QVERIFY(list.contains(QStringLiteral("127.0.0.1")));
        for (const QString &a : list.mid(1))
            QVERIFY2(N::_IsValidIPV4Address(a) && !a.contains(QLatin1Char(':')), qPrintable(a));
        // On a machine with loopback only this is empty, and both checks below still hold.
        const QString first = N::_GetFirstLocalIPV4();
        QVERIFY(!first.startsWith(QLatin1String("127")));
        QCOMPARE(first, N::FirstNonLoopback(list.mid(1)));
    }

    void firstNonLoopback_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::addColumn<QString>("first");
        QTest::newRow("loopback only") << QStringList{"127.0.0.1"} << "";
        QTest::newRow("none") << QStringList{} << "";
        QTest::newRow("loopback first") << QStringList{"127.0.0.1", "127.0.1.1", "192.168.3.9", "10.0.0.1"}
                                        << "192.168.3.9";
        // The first match wins; no address range is preferred over another.
        QTest::newRow("in system order") << QStringList{"10.0.0.1", "192.168.3.9"} << "10.0.0.1";
    }
    void firstNonLoopback()
    {
        QFETCH(QStringList, addresses);
        QFETCH(QString, first);
        QCOMPARE(N::FirstNonLoopback(addresses), first);
    }

    void pingLoopback()
    {
        // Both start at 99 so that the zeros checked below prove a failed ping resets them.
        quint32 rtt = 99;
        quint8 ttl = 99;
        QVERIFY(!N::_PingOnce(QStringLiteral("no such host.invalid"), rtt, ttl, 500));
        QCOMPARE(rtt, 0u);
        QCOMPARE(ttl, quint8(0));
        // Systems differ in which ICMP sockets they grant. The raw kind is tried only if the
        // datagram kind is refused, and the ping is skipped only when neither opens.
        const int probe = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
        const int rawProbe = probe < 0 ? ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP) : -1;
        if (probe >= 0)
            ::close(probe);
        if (rawProbe >= 0)
            ::close(rawProbe);
        if (probe < 0 && rawProbe < 0) {
            QVERIFY(!N::_PingOnce(QStringLiteral("127.0.0.1"), rtt, ttl, 500)); // a clear failure
            QSKIP("this system allows no ICMP socket");
        }
        // generous: loopback answers at once, a loaded machine may be slow to look
        QVERIFY(N::_PingOnce(QStringLiteral("127.0.0.1"), rtt, ttl, 30000));
        QVERIFY(ttl > 0);
    }

    void broadcastReachesItsTarget()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        // Port 0 in the bind let the system pick a free port, so the target can be set only after
        // binding.
        N::SetBroadcastTargetForTests(QHostAddress::LocalHost, receiver.localPort());
        // The length is explicit because the first byte is zero and would end a C string. 13
        // covers the twelve written bytes plus the literal's closing zero.
        const QByteArray bytes("\x00\x01 calling \xff", 13);
        N::_BroadcastBytesStreamByUDP(QStringLiteral("127.0.0.1"), bytes, 50885);
        QTRY_VERIFY(receiver.hasPendingDatagrams());
        QCOMPARE(receiver.receiveDatagram().data(), bytes);
        // an address that is not ours: the send fails on its thread and nothing is reported;
        // once every sending thread has ended, nothing has come
        N::_BroadcastBytesStreamByUDP(QStringLiteral("203.0.113.250"), bytes, 50885);
        N::_BroadcastBytesStreamByUDP(QStringLiteral("not an address"), bytes, 50885);
        // Checking for silence any earlier could miss a datagram still on its way from a sending
        // thread.
        QTRY_COMPARE_WITH_TIMEOUT(N::BroadcastsUnderway(), 0, 30000);
        QVERIFY(!receiver.hasPendingDatagrams());
    }

    // The calling notice as the workbench sends it, received field by field.
    void callingNoticeOnLoopback()
    {
        QUdpSocket receiver;
        QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
        N::SetBroadcastTargetForTests(QHostAddress::LocalHost, receiver.localPort());
        TmyUserSecurityData usd;
        usd.ZhenDuanShi = QStringLiteral("第三诊室");
        {
            TIndyNetServiceDataModule module; // installs the sender, as at start-up
            // The blanks around the text are trimmed while the one inside stays, as the third
            // field below shows.
            QVERIFY(TzqkFunPack::TongZhiJiaoHao_TVAPP(&usd, QStringLiteral(" KB3号 王五 "), true, true, false, false,
                                                      false, false));
            QTRY_VERIFY(receiver.hasPendingDatagrams());
            const QNetworkDatagram dg = receiver.receiveDatagram();
            // The notice is UTF-8 text of nine fields parted by "|", with the consulting room
            // last.
            const QStringList fields = QString::fromUtf8(dg.data()).split(QLatin1Char('|'));
            QCOMPARE(fields, (QStringList{"jiaohao_tvapp_4devaze", "1", "KB3号 王五", "1", "0", "0", "0", "0",
                                          "第三诊室"}));
            const QString first = N::_GetFirstLocalIPV4();
            if (!first.isEmpty())
                QCOMPARE(dg.senderAddress(), QHostAddress(first)); // sent from the first own address
        }
        // without the module nothing can be sent, and the caller is told
        QString err;
        // The block above has ended and destroyed the module, so this call must return false and
        // fill the error text.
        QVERIFY(!TzqkFunPack::TongZhiJiaoHao_TVAPP(&usd, QStringLiteral("1号"), true, true, false, false, false,
                                                   false, &err));
        QVERIFY(!err.isEmpty());
    }
};

// No test needs a window, so the run works without a display.
QTEST_GUILESS_MAIN(TestNetUtils)
#include "tst_netutils.moc"
