// The device bridge under floods from the clinic's network; the figure of each is the program's
// peak resident memory over its idle memory with the bridge running (goal: under 100 MB):
//  - DeviceBridge/LoginFlood: `addresses` loopback addresses with 4 connections each send, again
//    and again for `seconds`, a login of a few KiB of zlib that inflates to 4 MiB;
//  - DeviceBridge/CallFlood: one logged-in device sends `calls` calls for a TV picture of
//    `picture-kb` KiB, reads none of the answers, holds the line `hold` seconds and leaves, while
//    a well-behaved device beside it calls every 100 ms; also how long the flooding session
//    lived on after its device had left (goal: a few seconds), and how many of the well-behaved
//    device's calls failed (goal: none) and its slowest answer.
// The devices run in a child process of their own (this program started again with --child=…),
// so only the bridge's memory is measured.
//   bench_bridge_flood [--addresses=N] [--seconds=N] [--calls=N] [--picture-kb=N] [--hold=N]
//                      [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one,
// else one made here from the scripts.
#include "BenchSupport.h"
#include "data/fb/FbConnection.h"
#include "links/ServerContainerUnit1.h"
#include "links/UBridgeFrame.h"
#include "tests/support/FakeBridgeApp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>

namespace {

int g_addresses = 10;
int g_seconds = 15;
int g_calls = 10000;
int g_pictureKb = 1024;
int g_hold = 5;
int g_port = 0;
bool g_failed = false;
fb::ConnectParams g_params;
const TBridgeAccount kAccount{QStringLiteral("bench"), QStringLiteral("bench-password-0123456789")};
constexpr qint64 kPictureId = 1;

// ---------------------------------------------------------------- the devices (child process)

QByteArray inflatingLogin()
{
    const QByteArray text = QByteArray(R"({"type":"login","user":"bench","password":")") +
                            QByteArray(4 * 1024 * 1024 - 64, 'p') + "\"}";
    const QByteArray z = bridge::zlibCompress(text);
    QByteArray frame(bridge::HeaderSize, '\0');
    qToBigEndian<quint32>(quint32(z.size()), frame.data());
    frame[4] = char(bridge::FlagZlib);
    return frame + z;
}

// Each connection sends its login, waits until the line closes or is answered, and comes again.
int loginFloodChild()
{
    const QByteArray frame = inflatingLogin();
    std::vector<std::thread> threads;
    std::atomic<int> sent{0};
    const QDeadlineTimer end(qint64(g_seconds) * 1000);
    for (int a = 0; a < g_addresses; ++a)
        for (int c = 0; c < TServerContainer1::MaxWaitingPerAddress; ++c)
            threads.emplace_back([&, a] {
                while (!end.hasExpired()) {
                    QTcpSocket s;
                    s.setReadBufferSize(64 * 1024);
                    if (!s.bind(QHostAddress(QStringLiteral("127.0.9.%1").arg(a + 1)), 0))
                        return;
                    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(g_port));
                    if (s.waitForConnected(5000)) {
                        s.write(frame);
                        if (s.waitForBytesWritten(5000))
                            ++sent;
                        while (s.state() == QAbstractSocket::ConnectedState && s.bytesAvailable() == 0 &&
                               !end.hasExpired())
                            s.waitForReadyRead(200);
                    }
                    s.abort();
                    QThread::msleep(20); // a flood, not a busy loop of the machine
                }
            });
    for (auto &t : threads)
        t.join();
    printf("%d\n", sent.load());
    return 0;
}

QByteArray pictureCalls(int n)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out += bridge::encodeFrame(QJsonObject{{"type", "call"},
                                               {"id", i},
                                               {"class", "TServerMethods1"},
                                               {"method", "GetDataBySQL"},
                                               {"args", QJsonArray{"tv.picture", QJsonArray{"INTEGER", kPictureId}}}});
    return out;
}

std::unique_ptr<testsupport::FakeBridgeApp> device(const QString &from)
{
    auto a = std::make_unique<testsupport::FakeBridgeApp>();
    if (!a->connectTo(QStringLiteral("127.0.0.1"), quint16(g_port), 5000, from) ||
        !a->login(kAccount.user, kAccount.password))
        return nullptr;
    return a;
}

// Prints "left" when the flooding device has gone, then "<good calls> <failed> <slowest ms>".
int callFloodChild()
{
    std::atomic<bool> stop{false};
    std::atomic<int> good{0}, failed{0};
    std::atomic<qint64> slowest{0};
    std::thread polite([&] {
        auto a = device(QStringLiteral("127.0.9.201"));
        if (!a) {
            ++failed;
            return;
        }
        while (!stop) {
            QElapsedTimer t;
            t.start();
            const auto r = a->call(QStringLiteral("EchoString"), {"排队"}, 60000);
            slowest = qMax(slowest.load(), t.elapsed());
            ++(r.received && r.result.toString() == QStringLiteral("排队") ? good : failed);
            QThread::msleep(100);
        }
    });
    {
        auto flood = device(QStringLiteral("127.0.9.202"));
        if (!flood) {
            fprintf(stderr, "the flooding device could not log in\n");
            stop = true;
            polite.join();
            return 1;
        }
        flood->stopReading();
        flood->sendRaw(pictureCalls(g_calls));
        QThread::sleep(g_hold);
        flood->abort();
    }
    printf("left\n");
    fflush(stdout);
    // the well-behaved device goes on until the parent has seen the session end
    char line[16];
    if (!fgets(line, sizeof line, stdin))
        line[0] = 0;
    stop = true;
    polite.join();
    printf("%d %d %lld\n", good.load(), failed.load(), slowest.load());
    return 0;
}

// ---------------------------------------------------------------- the program's memory

qint64 statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// The peak resident memory from its start to its end, sampled, and from the kernel's own count
// where it lets itself be reset.
class PeakMemory {
public:
    PeakMemory()
    {
        malloc_trim(0);
        m_idleKb = statusKb("VmRSS:");
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        m_reset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        m_peakKb = m_idleKb;
        m_sampler = std::thread([this] {
            while (m_sampling) {
                m_peakKb = qMax(m_peakKb.load(), statusKb("VmRSS:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    ~PeakMemory() { stop(); }
    void stop()
    {
        if (m_sampler.joinable()) {
            m_sampling = false;
            m_sampler.join();
        }
    }
    void report(benchmark::State &state)
    {
        stop();
        const qint64 peak = qMax(m_peakKb.load(), m_reset ? statusKb("VmHWM:") : 0);
        state.counters["idle_MB"] = m_idleKb / 1024.0;
        state.counters["peak_over_idle_MB"] = (peak - m_idleKb) / 1024.0;
        state.counters["goal_MB"] = 100;
    }

private:
    qint64 m_idleKb = 0;
    bool m_reset = false;
    std::atomic<bool> m_sampling{true};
    std::atomic<qint64> m_peakKb{0};
    std::thread m_sampler;
};

QProcess *startChild(QProcess &p, const char *mode, quint16 port)
{
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--child=%1").arg(QLatin1String(mode)), QStringLiteral("--port=%1").arg(port),
             QStringLiteral("--addresses=%1").arg(g_addresses), QStringLiteral("--seconds=%1").arg(g_seconds),
             QStringLiteral("--calls=%1").arg(g_calls), QStringLiteral("--hold=%1").arg(g_hold)});
    return &p;
}

bool startServer(TServerContainer1 &server, benchmark::State &state)
{
    server.SetAccount(kAccount);
    server.SetAuditSink([](const QString &) {});
    QString why;
    if (server.Start(QStringLiteral("127.0.0.1"), 0, &why))
        return true;
    g_failed = true;
    state.SkipWithError(why.toStdString().c_str());
    return false;
}

void loginFlood(benchmark::State &state)
{
    TServerContainer1 server(g_params);
    if (!startServer(server, state))
        return;
    for (auto _ : state) {
        PeakMemory memory;
        QProcess child;
        startChild(child, "login", server.Port());
        const bool finished = child.waitForFinished(qMax(600000, g_seconds * 4000));
        memory.report(state);
        state.counters["logins_sent"] = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toInt();
        state.counters["most_waiting"] = server.MostWaitingAtOnce();
        if (!finished || child.exitCode() != 0) {
            g_failed = true;
            state.SkipWithError("the flooding devices did not finish");
        }
    }
    server.Stop();
}

void callFlood(benchmark::State &state)
{
    TServerContainer1 server(g_params);
    if (!startServer(server, state))
        return;
    for (auto _ : state) {
        PeakMemory memory;
        QProcess child;
        startChild(child, "calls", server.Port());
        bool left = false;
        while (!left && child.waitForReadyRead(600000))
            left = child.readLine().trimmed() == "left";
        QElapsedTimer sinceLeft;
        sinceLeft.start();
        // the session of the well-behaved device stays
        QDeadlineTimer limit(300000);
        while (left && server.ConnectionCount() > 1 && !limit.hasExpired())
            QThread::msleep(10);
        const double lived = sinceLeft.elapsed() / 1000.0;
        child.write("done\n");
        const bool finished = child.waitForFinished(600000);
        memory.report(state);
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        state.counters["calls"] = g_calls;
        state.counters["session_after_leaving_s"] = lived;
        state.counters["largest_unsent_MB"] = server.LargestUnsentAnswers() / 1048576.0;
        state.counters["polite_ok"] = figures.value(0).toInt();
        state.counters["polite_failed"] = figures.value(1).toInt();
        state.counters["polite_slowest_ms"] = figures.value(2).toInt();
        if (!left || !finished || child.exitCode() != 0 || limit.hasExpired() || figures.value(1).toInt() != 0) {
            fprintf(stderr, "devices: %s\n", child.readAllStandardError().constData());
            g_failed = true;
            state.SkipWithError("the flood or the well-behaved device went wrong");
        }
    }
    server.Stop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString child;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("addresses", g_addresses, 1)
        .number("seconds", g_seconds, 1)
        .number("calls", g_calls, 1)
        .number("picture-kb", g_pictureKb, 1)
        .number("hold", g_hold, 0)
        .number("port", g_port, 0)
        .text("child", child)
        .rest();
    if (child == QLatin1String("login"))
        return loginFloodChild();
    if (child == QLatin1String("calls"))
        return callFloodChild();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    g_params.database = dir.filePath(QStringLiteral("BRIDGE.FDB"));
    try {
        benchsupport::makeClinicDatabase(g_params);
        fb::Connection c;
        c.open(g_params);
        // a photograph hardly compresses: random bytes
        QByteArray picture(qsizetype(g_pictureKb) * 1024, Qt::Uninitialized);
        QRandomGenerator rng(42);
        rng.fillRange(reinterpret_cast<quint32 *>(picture.data()), picture.size() / 4);
        c.execute(QStringLiteral("INSERT INTO G_AM01_A1 (MINGXIJILUSN, ZHANSHIPING_TUPIAN) VALUES (:N, :P)"),
                  {{"N", kPictureId}, {"P", picture}});
    } catch (const std::exception &e) {
        fprintf(stderr, "setting up: %s\n", e.what());
        return 1;
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RegisterBenchmark("DeviceBridge/LoginFlood", loginFlood)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("DeviceBridge/CallFlood", callFlood)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
