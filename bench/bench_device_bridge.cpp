// The device bridge under a clinic's morning: `clients` apps connected at once on loopback — one
// TV polling the day's queue every 2 s, the rest phones issuing small catalogued lookups — while
// one more app downloads the TV app's upgrade package of `package-mb` megabytes. The figures are
// the 95th percentile of the phones' lookups against the same lookups of one phone alone (goal:
// at most 3x), and the longest the program's own thread (this one, running its event loop as
// the GUI does) went without serving its timer (goal: at most 50 ms).
//   bench_device_bridge [--clients=N] [--package-mb=N] [--seconds=N] [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one,
// else one made here from the scripts.
#include "BenchSupport.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "links/ServerContainerUnit1.h"
#include "links/UBridgeFrame.h"
#include "tests/support/FakeBridgeApp.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

int g_clients = 50;
int g_packageMb = 30;
int g_seconds = 20;
fb::ConnectParams g_params;
const TBridgeAccount kAccount{QStringLiteral("bench"), QStringLiteral("bench-password-0123456789")};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::min<double>(v.size() - 1, p * (v.size() - 1) + 0.5))];
}

// Each app from a loopback address of its own, as devices of a clinic have theirs (the bridge
// lets only a few connections of one address wait for their login at once).
std::unique_ptr<testsupport::FakeBridgeApp> app(quint16 port)
{
    static std::atomic<int> next{0};
    const int n = next++;
    const QString from = QStringLiteral("127.0.%1.%2").arg(1 + n / 250 % 250).arg(1 + n % 250);
    auto a = std::make_unique<testsupport::FakeBridgeApp>();
    if (!a->connectTo(QStringLiteral("127.0.0.1"), port, 5000, from) || !a->login(kAccount.user, kAccount.password))
        return nullptr;
    return a;
}

// Small lookups of one phone for `ms` milliseconds; their times in ms.
std::vector<double> phone(quint16 port, int ms, std::atomic<bool> &failed)
{
    std::vector<double> times;
    auto a = app(port);
    if (!a) {
        failed = true;
        return times;
    }
    QElapsedTimer run;
    run.start();
    int i = 0;
    while (run.elapsed() < ms) {
        QElapsedTimer t;
        t.start();
        const bool count = i++ % 2 == 0;
        const auto r = count ? a->call(QStringLiteral("SQLLookup_Singleton_Integer"), {"queue.today.count"})
                             : a->call(QStringLiteral("SQLLookup_Singleton_String"), {"tv.package.sha256"});
        times.push_back(t.nsecsElapsed() / 1e6);
        if (!r.received || r.isError)
            failed = true;
        QThread::msleep(100); // a person tapping, not a loop
    }
    return times;
}

void run(benchmark::State &state)
{
    TServerContainer1 server(g_params);
    server.SetAccount(kAccount);
    server.SetAuditSink([](const QString &) {});
    QString why;
    if (!server.Start(QStringLiteral("127.0.0.1"), 0, &why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    const quint16 port = server.Port();
    const int ms = g_seconds * 1000;
    for (auto _ : state) {
        std::atomic<bool> failed{false};
        // one phone alone
        std::vector<double> alone;
        std::thread([&] { alone = phone(port, std::max(1000, ms / 4), failed); }).join();

        // everyone at once, the program's own thread running its event loop meanwhile
        std::vector<std::vector<double>> loaded(size_t(std::max(1, g_clients - 1)));
        std::vector<std::thread> threads;
        std::atomic<int> running{0};
        for (size_t c = 0; c + 1 < loaded.size(); ++c)
            threads.emplace_back([&, c] {
                ++running;
                loaded[c] = phone(port, ms, failed);
                --running;
            });
        threads.emplace_back([&] { // the TV
            ++running;
            auto tv = app(port);
            QElapsedTimer run;
            run.start();
            while (tv && run.elapsed() < ms) {
                QJsonObject ds;
                if (!tv->dataSet(QStringLiteral("queue.today"), {}, ds))
                    failed = true;
                QThread::msleep(2000);
            }
            --running;
        });
        qint64 packageBytes = 0;
        double downloadMs = 0;
        threads.emplace_back([&] { // the download
            ++running;
            QThread::msleep(200);
            auto a = app(port);
            QElapsedTimer t;
            t.start();
            QByteArray pkg;
            if (!a || !a->blob(QStringLiteral("tv.package"), pkg, 600000))
                failed = true;
            downloadMs = double(t.elapsed());
            packageBytes = pkg.size();
            --running;
        });
        qint64 worstGap = 0;
        {
            QElapsedTimer beat;
            beat.start();
            qint64 last = 0;
            QTimer timer;
            timer.setInterval(5);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                const qint64 now = beat.elapsed();
                worstGap = std::max(worstGap, now - last - 5);
                last = now;
            });
            timer.start();
            QThread::msleep(50);
            while (running.load() > 0 || beat.elapsed() < 300)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        for (auto &t : threads)
            t.join();
        std::vector<double> all;
        for (const auto &v : loaded)
            all.insert(all.end(), v.begin(), v.end());
        const double p95Alone = percentile(alone, 0.95), p95Loaded = percentile(all, 0.95);
        state.counters["p95_alone_ms"] = p95Alone;
        state.counters["p95_loaded_ms"] = p95Loaded;
        state.counters["ratio"] = p95Alone > 0 ? p95Loaded / p95Alone : 0;
        state.counters["gui_worst_stall_ms"] = double(worstGap);
        state.counters["package_MB"] = packageBytes / 1048576.0;
        state.counters["download_s"] = downloadMs / 1000.0;
        if (failed)
            state.SkipWithError("a client failed");
    }
    server.Stop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("clients", g_clients, 3)
        .number("package-mb", g_packageMb, 1)
        .number("seconds", g_seconds, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    g_params.database = dir.filePath(QStringLiteral("BRIDGE.FDB"));
    try {
        benchsupport::makeClinicDatabase(g_params);
        fb::Connection c;
        c.open(g_params);
        // a morning's queue and a package of random bytes (an APK hardly compresses)
        for (int i = 1; i <= 60; ++i) {
            c.execute(QStringLiteral("INSERT INTO G_JCXXB (AAC001, AAC003, XB) VALUES (:I, :N, '男')"),
                      {{"I", i}, {"N", QStringLiteral("病人%1").arg(i)}});
            c.execute(QStringLiteral("INSERT INTO G_GUAHAO_A1 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, YUYUEKESHISN, "
                                     "JIUZHENYOUXIANJIBIE, JIUZHENSHIJIANDUAN, JIUZHENSHUNXUHAO) "
                                     "VALUES (:I, :I, CAST(FUN_NOW() AS DATE), 1, 'B', '上午', :I)"),
                      {{"I", i}});
        }
        QByteArray pkg(qsizetype(g_packageMb) * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator rng(42);
        rng.fillRange(reinterpret_cast<quint32 *>(pkg.data()), pkg.size() / 4);
        c.execute(QStringLiteral("UPDATE G_AM01 SET AM01A2_3 = :P, AM01A2_3_SHA256 = :S"),
                  {{"P", bridge::zlibCompress(pkg)}, {"S", QString(64, QLatin1Char('0'))}});
    } catch (const std::exception &e) {
        fprintf(stderr, "setting up: %s\n", e.what());
        return 1;
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RegisterBenchmark("DeviceBridge/MorningLoad", run)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
