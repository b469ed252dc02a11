// The device bridge while `devices` TV boxes fetch the upgrade package of `package-mb` megabytes
// at the same moment: the figure is the program's peak resident memory over its idle memory with
// the bridge running (goal: below 200 MB for 8 devices and a 30 MB package), with how long the
// last device took. The devices run in a child process of their own (this program started again
// with --device-child), each reading its answer as a stream and checking the package's SHA-256,
// so only the bridge's memory is measured.
//   bench_bridge_package_memory [--devices=N] [--package-mb=N] [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one,
// else one made here from the scripts.
#include "BenchSupport.h"
#include "data/fb/FbConnection.h"
#include "links/ServerContainerUnit1.h"
#include "links/UBridgeFrame.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <cstring>
#include <malloc.h>
#include <thread>
#include <vector>
#include <zlib.h>

namespace {

int g_devices = 8;
int g_packageMb = 30;
int g_port = 0;
QString g_sha;
bool g_failed = false;
fb::ConnectParams g_params;
const TBridgeAccount kAccount{QStringLiteral("bench"), QStringLiteral("bench-password-0123456789")};

// ---------------------------------------------------------------- a device (child process)

// Reads the answer to SQLLookup_Singleton_BLOB as it comes: inflating and parsing the array of
// numbers a piece at a time, hashing the bytes. The package's SHA-256 (hex), or "" on failure.
QString fetchPackage(quint16 port, int device)
{
    QTcpSocket s;
    // each device from a loopback address of its own, as the boxes of a clinic have theirs
    if (!s.bind(QHostAddress(QStringLiteral("127.0.2.%1").arg(1 + device % 250)), 0))
        return {};
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(30000))
        return {};
    const auto readExactly = [&s](qint64 n) {
        QByteArray out;
        while (out.size() < n) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(600000))
                return QByteArray();
            out += s.read(n - out.size());
        }
        return out;
    };
    s.write(bridge::encodeFrame(QJsonObject{{"type", "login"}, {"user", kAccount.user}, {"password", kAccount.password}}));
    const QByteArray loginHead = readExactly(bridge::HeaderSize);
    if (loginHead.size() != bridge::HeaderSize)
        return {};
    if (!readExactly(qFromBigEndian<quint32>(loginHead.constData())).contains("\"ok\":true"))
        return {};
    s.write(bridge::encodeFrame(QJsonObject{{"type", "call"},
                                            {"id", 1},
                                            {"class", "TServerMethods1"},
                                            {"method", "SQLLookup_Singleton_BLOB"},
                                            {"args", QJsonArray{"tv.package"}}}));
    const QByteArray head = readExactly(bridge::HeaderSize);
    if (head.size() != bridge::HeaderSize || quint8(head.at(4)) != bridge::FlagZlib)
        return {};
    qint64 left = qFromBigEndian<quint32>(head.constData());
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return {};
    QCryptographicHash sha(QCryptographicHash::Sha256);
    QByteArray text, bytes;
    bool inArray = false, ok = true, ended = false;
    int value = -1;
    unsigned char out[64 * 1024];
    while (left > 0 && ok) {
        if (s.bytesAvailable() == 0 && !s.waitForReadyRead(600000))
            break;
        QByteArray in = s.read(qMin<qint64>(left, 256 * 1024));
        left -= in.size();
        zs.next_in = reinterpret_cast<Bytef *>(in.data());
        zs.avail_in = uInt(in.size());
        do {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            const int r = inflate(&zs, Z_NO_FLUSH);
            if (r != Z_OK && r != Z_STREAM_END && r != Z_BUF_ERROR) {
                ok = false;
                break;
            }
            const char *p = reinterpret_cast<const char *>(out);
            const qsizetype n = qsizetype(sizeof out - zs.avail_out);
            for (qsizetype i = 0; i < n && ok && !ended; ++i) {
                const char c = p[i];
                if (!inArray) {
                    text.append(c);
                    inArray = text.endsWith("\"result\":[");
                    ok = text.size() < 4096;
                } else if (c >= '0' && c <= '9') {
                    value = (value < 0 ? 0 : value * 10) + (c - '0');
                    ok = value < 256;
                } else if (c == ',' || c == ']') {
                    if (value >= 0)
                        bytes.append(char(value));
                    value = -1;
                    ended = c == ']';
                } else {
                    ok = false;
                }
            }
            if (bytes.size() >= 1024 * 1024 || ended) {
                sha.addData(bytes);
                bytes.clear();
            }
        } while (zs.avail_out == 0 && ok);
    }
    inflateEnd(&zs);
    return ok && ended && left == 0 ? QString::fromLatin1(sha.result().toHex()) : QString();
}

int deviceChild()
{
    std::vector<std::thread> threads;
    std::atomic<int> good{0};
    for (int i = 0; i < g_devices; ++i)
        threads.emplace_back([&, i] {
            if (fetchPackage(quint16(g_port), i) == g_sha)
                ++good;
        });
    for (auto &t : threads)
        t.join();
    printf("%d\n", good.load());
    return good.load() == g_devices ? 0 : 1;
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

void run(benchmark::State &state)
{
    TServerContainer1 server(g_params);
    server.SetAccount(kAccount);
    server.SetAuditSink([](const QString &) {});
    QString why;
    if (!server.Start(QStringLiteral("127.0.0.1"), 0, &why)) {
        g_failed = true;
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        malloc_trim(0);
        const qint64 idleKb = statusKb("VmRSS:");
        // the kernel's own peak, counted from here on; a sampler as well where that is refused
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        const bool peakReset = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        std::atomic<bool> sampling{true};
        std::atomic<qint64> sampledKb{idleKb};
        std::thread sampler([&] {
            while (sampling) {
                sampledKb = qMax(sampledKb.load(), statusKb("VmRSS:"));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        QElapsedTimer t;
        t.start();
        QProcess devices;
        devices.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--device-child=1"), QStringLiteral("--port=%1").arg(server.Port()),
                       QStringLiteral("--devices=%1").arg(g_devices), QStringLiteral("--sha=%1").arg(g_sha)});
        const bool finished = devices.waitForFinished(1800000);
        const double seconds = t.elapsed() / 1000.0;
        sampling = false;
        sampler.join();
        const qint64 peakKb = qMax(sampledKb.load(), peakReset ? statusKb("VmHWM:") : 0);
        const int good = QString::fromLatin1(devices.readAllStandardOutput()).trimmed().toInt();
        state.counters["devices"] = g_devices;
        state.counters["devices_ok"] = good;
        state.counters["package_MB"] = g_packageMb;
        state.counters["idle_MB"] = idleKb / 1024.0;
        state.counters["peak_over_idle_MB"] = (peakKb - idleKb) / 1024.0;
        state.counters["goal_MB"] = 200;
        state.counters["all_fetched_s"] = seconds;
        state.counters["most_at_once"] = server.MostBlobAnswersAtOnce();
        if (!finished || devices.exitCode() != 0 || good != g_devices) {
            fprintf(stderr, "devices: %s\n", devices.readAllStandardError().constData());
            g_failed = true;
            state.SkipWithError("a device did not get the package");
        }
    }
    server.Stop();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int child = 0;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("devices", g_devices, 1)
        .number("package-mb", g_packageMb, 1)
        .number("device-child", child, 0)
        .number("port", g_port, 0)
        .text("sha", g_sha)
        .rest();
    if (child)
        return deviceChild();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    g_params.database = dir.filePath(QStringLiteral("BRIDGE.FDB"));
    try {
        benchsupport::makeClinicDatabase(g_params);
        fb::Connection c;
        c.open(g_params);
        // random bytes: an APK hardly compresses; stored as the window stores it, a zlib stream
        QByteArray pkg(qsizetype(g_packageMb) * 1024 * 1024, Qt::Uninitialized);
        QRandomGenerator rng(42);
        rng.fillRange(reinterpret_cast<quint32 *>(pkg.data()), pkg.size() / 4);
        const QByteArray stored = bridge::zlibCompress(pkg);
        g_sha = QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256).toHex());
        c.execute(QStringLiteral("UPDATE G_AM01 SET AM01A2_3 = :P, AM01A2_3_SHA256 = :S"), {{"P", stored}, {"S", g_sha}});
    } catch (const std::exception &e) {
        fprintf(stderr, "setting up: %s\n", e.what());
        return 1;
    }
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RegisterBenchmark("DeviceBridge/PackageToManyDevices", run)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
