// Backup and restore of a large clinic database against a plain copy of the same bytes on the
// same disk, in the same run: each copy reads the database (or the backup) in chunks, writes it
// and syncs it to disk, as the plain copy does too. Verification (the backup restored to a
// scratch file and attached; the restore's scratch file attached before the rename) is timed
// apart. Chunks of 64 KiB, 1 MiB and 4 MiB are compared.
//   bench_backup [--mb=N] [--iterations=N] [--dir=PATH] [google benchmark flags]
// The database is made here: an empty Firebird database filled with N MiB of blobs (default
// 1024). --dir puts the files on the disk to measure (default: a temporary folder).
#include "BenchSupport.h"
#include "data/fb/FbConnection.h"
#include "tools/UShuJuBeiFenYuHuiFuFrm.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace {
int g_mb = 1024;
int g_iterations = 3;
QString g_db;
QString g_backup;
QString g_target;
QString g_folder;
bool g_failed = false;

// The progress a person would see: every call is counted, every quarter is printed.
struct Progress {
    qint64 calls = 0;
    int quarter = 0;
    bool operator()(qint64 done, qint64 total)
    {
        ++calls;
        const int q = total > 0 ? int(done * 4 / total) : 4;
        if (q > quarter) {
            quarter = q;
            fprintf(stderr, "  %d%%", q * 25);
            if (q == 4)
                fprintf(stderr, "\n");
        }
        return true;
    }
};

void makeDatabase()
{
    fb::ConnectParams p;
    p.database = g_db;
    fb::Connection::createDatabase(p);
    fb::Connection c;
    c.open(p);
    c.executeImmediate(QStringLiteral("CREATE TABLE BENCH_FILL (ID INTEGER NOT NULL PRIMARY KEY, B BLOB)"));
    QByteArray chunk(1024 * 1024, Qt::Uninitialized);
    auto *words = reinterpret_cast<quint32 *>(chunk.data());
    auto stmt = c.prepare(QStringLiteral("INSERT INTO BENCH_FILL (ID, B) VALUES (:ID, :B)"));
    c.startTransaction();
    for (int i = 0; i < g_mb; ++i) {
        QRandomGenerator::global()->fillRange(words, chunk.size() / 4);
        stmt->setParam(QStringLiteral("ID"), i);
        stmt->setParam(QStringLiteral("B"), chunk);
        stmt->execute();
        if (i % 64 == 63) {
            c.commit();
            c.startTransaction();
        }
    }
    c.commit();
    stmt.reset();
    c.close();
}

// Reads `from` in chunks, writes `to`, syncs it: what any copy of these bytes costs.
bool plainCopy(const QString &from, const QString &to, qint64 chunkSize)
{
    QFile src(from);
    QFile dst(to);
    if (!src.open(QIODevice::ReadOnly) || !dst.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = src.read(buffer.data(), chunkSize);
        if (got < 0)
            return false;
        if (got == 0)
            break;
        if (dst.write(buffer.constData(), got) != got)
            return false;
    }
    return dst.flush() && ::fsync(dst.handle()) == 0;
}

bool backup(qint64 chunk, bool verify, Progress *progress = nullptr)
{
    QString reason;
    TBeiFenCaoZuo op;
    op.chunkSize = chunk;
    op.verify = verify;
    op.reason = &reason;
    if (progress)
        op.progress = std::ref(*progress);
    const bool ok = TShuJuBeiFenYuHuiFuFrm::BackupDBToDiskFile(
        QStringLiteral("bench"), g_db, g_backup, QString(), QStringLiteral("bench"), QStringLiteral("3.0"),
        QStringLiteral("12"), QStringLiteral("0"), 1, 1, 0, op);
    if (!ok)
        fprintf(stderr, "backup failed: %s\n", reason.toUtf8().constData());
    return ok;
}

bool restore(qint64 chunk, bool verify, Progress *progress = nullptr)
{
    QString reason;
    TBeiFenCaoZuo op;
    op.chunkSize = chunk;
    op.verify = verify;
    op.reason = &reason;
    // the made-up database names no clinic: its backup is asked about, and the answer is yes
    op.confirm = [](const QString &) { return true; };
    if (progress)
        op.progress = std::ref(*progress);
    const bool ok = TShuJuBeiFenYuHuiFuFrm::RestoreDiskFileToDB(g_target, g_backup, QString(), 1, 0, op);
    if (!ok)
        fprintf(stderr, "restore failed: %s\n", reason.toUtf8().constData());
    return ok;
}

// One figure: the operation's median, the plain copy's median and their ratio.
void compare(benchmark::State &state, const std::function<bool()> &operation, const QString &plainFrom)
{
    const qint64 chunk = state.range(0);
    std::vector<double> ms;
    std::vector<double> plainMs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!plainCopy(plainFrom, QDir(g_folder).filePath(QStringLiteral("plain.copy")), chunk)) {
            g_failed = true;
            state.SkipWithError("the plain copy failed");
            return;
        }
        plainMs.push_back(t.nsecsElapsed() / 1e6);
        QFile::remove(QDir(g_folder).filePath(QStringLiteral("plain.copy")));
        t.restart();
        if (!operation()) {
            g_failed = true;
            state.SkipWithError("the operation failed");
            return;
        }
        const double elapsed = t.nsecsElapsed() / 1e6;
        ms.push_back(elapsed);
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(plainMs.begin(), plainMs.end());
    const double median = ms[ms.size() / 2];
    const double plain = plainMs[plainMs.size() / 2];
    state.counters["median_ms"] = median;
    state.counters["plain_copy_ms"] = plain;
    state.counters["ratio_vs_plain"] = plain > 0 ? median / plain : 0;
    state.counters["MiB"] = double(QFileInfo(plainFrom).size()) / 1048576.0;
}

void backupCopy(benchmark::State &state)
{
    const qint64 chunk = state.range(0);
    compare(state, [chunk] { return backup(chunk, false); }, g_db);
}

void restoreCopy(benchmark::State &state)
{
    const qint64 chunk = state.range(0);
    // the plain copy of the same bytes: the database part of the backup
    compare(state, [chunk] { return restore(chunk, false); }, g_target);
}

// The whole operations as the window runs them, with progress and verification; the
// verification's share is the difference to the copy alone.
void verified(benchmark::State &state, bool isBackup)
{
    const qint64 chunk = state.range(0);
    std::vector<double> whole;
    std::vector<double> copyOnly;
    qint64 calls = 0;
    for (auto _ : state) {
        Progress progress;
        QElapsedTimer t;
        t.start();
        if (!(isBackup ? backup(chunk, false) : restore(chunk, false))) {
            g_failed = true;
            state.SkipWithError("the copy failed");
            return;
        }
        copyOnly.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        if (!(isBackup ? backup(chunk, true, &progress) : restore(chunk, true, &progress))) {
            g_failed = true;
            state.SkipWithError("the verified operation failed");
            return;
        }
        const double elapsed = t.nsecsElapsed() / 1e6;
        whole.push_back(elapsed);
        calls = progress.calls;
        state.SetIterationTime(elapsed / 1000.0);
    }
    std::sort(whole.begin(), whole.end());
    std::sort(copyOnly.begin(), copyOnly.end());
    state.counters["whole_ms"] = whole[whole.size() / 2];
    state.counters["copy_ms"] = copyOnly[copyOnly.size() / 2];
    state.counters["verification_ms"] = whole[whole.size() / 2] - copyOnly[copyOnly.size() / 2];
    state.counters["progress_calls"] = double(calls);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dirArg;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("mb", g_mb, 1)
        .number("iterations", g_iterations, 1)
        .text("dir", dirArg)
        .rest();
    QTemporaryDir tmp(dirArg.isEmpty() ? QDir::temp().filePath(QStringLiteral("bench_backup-XXXXXX"))
                                       : QDir(dirArg).filePath(QStringLiteral("bench_backup-XXXXXX")));
    if (!tmp.isValid()) {
        fprintf(stderr, "no work folder\n");
        return 1;
    }
    g_folder = tmp.path();
    fb::setEmbeddedLockFolder(tmp.filePath(QStringLiteral("lock")));
    g_db = tmp.filePath(QStringLiteral("clinic.fdb"));
    g_backup = tmp.filePath(QStringLiteral("bench.qhfdk"));
    g_target = tmp.filePath(QStringLiteral("restored.fdb"));
    QElapsedTimer load;
    load.start();
    try {
        makeDatabase();
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the database: %s\n", e.what());
        return 1;
    }
    fprintf(stderr, "database of %.0f MiB made in %.1f s\n", double(QFileInfo(g_db).size()) / 1048576.0,
            load.elapsed() / 1000.0);
    // a backup to restore from, and a database to restore over
    if (!backup(1024 * 1024, true) || !QFile::copy(g_db, g_target))
        return 1;

    for (const qint64 chunk : {qint64(64) * 1024, qint64(1024) * 1024, qint64(4) * 1024 * 1024}) {
        benchmark::RegisterBenchmark("backup_copy", backupCopy)->Arg(chunk)->UseManualTime()
            ->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
        benchmark::RegisterBenchmark("restore_copy", restoreCopy)->Arg(chunk)->UseManualTime()
            ->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    }
    benchmark::RegisterBenchmark("backup_verified", verified, true)->Arg(1024 * 1024)->UseManualTime()
        ->Unit(benchmark::kMillisecond)->Iterations(1);
    benchmark::RegisterBenchmark("restore_verified", verified, false)->Arg(1024 * 1024)->UseManualTime()
        ->Unit(benchmark::kMillisecond)->Iterations(1);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
