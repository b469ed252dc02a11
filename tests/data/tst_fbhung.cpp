// The Firebird layer against servers that do not answer: a connection attempt gives up after
// its time-out instead of waiting out the kernel's retries.
#include "data/fb/FbConnection.h"

#include <QElapsedTimer>
#include <QtTest>

#include <ibase.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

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

} // namespace

class TestFbHung : public QObject {
    Q_OBJECT
private slots:
    void connectGivesUpAfterItsTimeOut_data()
    {
        QTest::addColumn<bool>("dropping");
        QTest::newRow("server takes the connection and stays silent") << false;
        QTest::newRow("connection requests are dropped") << true;
    }
    void connectGivesUpAfterItsTimeOut()
    {
        QFETCH(bool, dropping);
        DeafPort deaf(dropping);
        fb::ConnectParams p;
        p.mode = fb::ConnectParams::Mode::Remote;
        p.host = QStringLiteral("127.0.0.1");
        p.port = QString::number(deaf.port());
        p.database = QStringLiteral("/srv/clinic/RIVU_DATA.FDB");
        p.password = QStringLiteral("x");
        p.connectTimeoutSeconds = 1;
        fb::Connection c;
        QElapsedTimer t;
        t.start();
        try {
            c.open(p);
            QFAIL("a server that never answers was attached");
        } catch (const fb::Error &e) {
            QCOMPARE(e.gdsCode(), long(isc_network_error));
            QVERIFY2(e.message().contains(QStringLiteral("超时")), qPrintable(e.message()));
        }
        QVERIFY2(t.elapsed() < 4000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(!c.isOpen());
    }
};

QTEST_GUILESS_MAIN(TestFbHung)
#include "tst_fbhung.moc"
