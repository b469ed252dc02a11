// Dispensing one bill by its scanned trace codes: a bill of 30 lines with 10 codes each (300
// codes, 5 per line captured at receipt on the line's second batch, 5 not captured), through
// ShouFeiDan_SaoMaFaYao (claim, allocation, issue, link, code records in one transaction), and as
// the bare SQL of the same work in one transaction, on a database that already holds other
// batches and captured codes. The figures that matter are on the module's line:
// cpu_ratio_vs_bare (steady on a busy machine) and ratio_vs_bare (wall time).
//   bench_dispense [--bills=N] [--batches=N] [--codes=N] [--server=1] [google benchmark flags]
// Each side works on a fresh copy of the clinic database: the test template when
// CLINIC_TEST_TEMPLATE_DB names one, else a database made here from the scripts.
// With --server=1 both sides work through the Firebird server named by CLINIC_TEST_FB_HOST,
// _PORT, _USER, _PASSWORD, with the copies in CLINIC_TEST_FB_DIR (as the two-workstation tests),
// so every statement is a round trip as at a clinic; there the wall-time ratio is the figure
// (the server's work is not this process's CPU).
#include "BenchSupport.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_SaoMaFaYao.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>

namespace {

int g_bills = 50;
int g_batches = 20000;  // batches of other items
int g_codes = 100000;   // captured codes of other items
QString g_dir;
QString g_template;
bool g_server = false;
bool g_failed = false;

constexpr int kLines = 30;
constexpr int kCodesPerLine = 10;
constexpr int kCapturedPerLine = 5;
constexpr int kBatchesPerLine = 3;
constexpr qint64 kPerBatch = 10;
constexpr qint64 kBill = 5001;
constexpr qint64 kOtherBase = 100000;
constexpr qint64 kOtherId = 900000000;

fb::ConnectParams paramsFor(const QString &path)
{
    fb::ConnectParams p;
    p.database = path;
    if (g_server) {
        p.mode = fb::ConnectParams::Mode::Remote;
        p.host = qEnvironmentVariable("CLINIC_TEST_FB_HOST");
        p.port = qEnvironmentVariable("CLINIC_TEST_FB_PORT");
        p.user = qEnvironmentVariable("CLINIC_TEST_FB_USER");
        p.password = qEnvironmentVariable("CLINIC_TEST_FB_PASSWORD");
    }
    return p;
}

QString freshDatabase(const char *name)
{
    const QString path = QDir(g_dir).filePath(QString::fromLatin1(name) + QStringLiteral(".fdb"));
    QFile::remove(path);
    if (!QFile::copy(g_template, path))
        throw std::runtime_error("cannot copy the template database");
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

qint64 batchId(qint64 item, int b) { return item * 10 + b; }
QString code(qint64 item, int k) { return QStringLiteral("8%1%2").arg(item, 8, 10, QLatin1Char('0')).arg(k, 12, 10, QLatin1Char('0')); }

// The bill's items with their batches and captured codes, the bill, and the busy background.
void addFixture(fb::Connection &c)
{
    c.startTransaction();
    auto item = c.prepare(QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, DJ_JJ, DJ_SJ, KCSL) "
                                         "VALUES (:M, '西药', :MC, '10mg', '盒', 1.5, 2.5, :K)"));
    auto batch = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ) "
        "VALUES (:ID, 1, :M, :MC, '盒', :Q, :Q, 1.5, 2.5)"));
    auto captured = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) VALUES (:ID, :B, :M, :Z)"));
    auto line = c.prepare(QStringLiteral(
        "INSERT INTO G_AE23_A2 (SHOUFEIDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, DJ_K1, DJ_K2) "
        "VALUES (:H, :ID, :M, :MC, '10mg', '盒', :SL, 2.5, 2.5)"));
    for (qint64 m = 1; m <= kLines; ++m) {
        item->setParams({{"M", m}, {"MC", QStringLiteral("药品%1").arg(m)}, {"K", kPerBatch * kBatchesPerLine}});
        item->execute();
        for (int b = 0; b < kBatchesPerLine; ++b) {
            batch->setParams({{"ID", batchId(m, b)}, {"M", m}, {"MC", QStringLiteral("药品%1").arg(m)}, {"Q", kPerBatch}});
            batch->execute();
        }
        for (int k = 0; k < kCapturedPerLine; ++k) {
            captured->setParams({{"ID", m * 100 + k}, {"B", batchId(m, 1)}, {"M", m}, {"Z", code(m, k)}});
            captured->execute();
        }
        line->setParams({{"H", kBill}, {"ID", m}, {"M", m}, {"MC", QStringLiteral("药品%1").arg(m)}, {"SL", kPerBatch}});
        line->execute();
    }
    c.execute(QStringLiteral("INSERT INTO G_AE23_A1 (SHOUFEIDANJUHAO, SHOUFEIDANPICIHAO, SHOUFEIYUANSN, SHOUFEISHIJIAN, "
                             "BINGRENSN, XM, XJ_A2K2, YAOPINCAILIAOCHUKU, SHOUFEIFANGSHI) VALUES (:H, 1, 1, FUN_NOW(), "
                             "11, '张三', 750, '仅收费不出库', '机动收费')"),
              {{"H", kBill}});
    const int items = std::max(1, g_batches / 4);
    for (int i = 0; i < items; ++i) {
        item->setParams({{"M", kOtherBase + i}, {"MC", QStringLiteral("其他%1").arg(i)}, {"K", 200}});
        item->execute();
    }
    for (int b = 0; b < g_batches; ++b) {
        batch->setParams({{"ID", kOtherId + b}, {"M", kOtherBase + b % items}, {"MC", QStringLiteral("其他")}, {"Q", 50}});
        batch->execute();
    }
    for (int k = 0; k < g_codes; ++k) {
        const qint64 b = k % std::max(1, g_batches);
        captured->setParams({{"ID", kOtherId + k}, {"B", kOtherId + b}, {"M", kOtherBase + b % items},
                             {"Z", code(kOtherBase + k, k)}});
        captured->execute();
    }
    item.reset();
    batch.reset();
    captured.reset();
    line.reset();
    c.commit();
}

// Undoes a dispensing before the next one (not timed).
void reset(fb::Connection &c)
{
    c.startTransaction();
    c.execute(QStringLiteral("DELETE FROM G_KC_C3"));
    c.execute(QStringLiteral("DELETE FROM G_KC_C2"));
    c.execute(QStringLiteral("DELETE FROM G_KC_C1"));
    c.execute(QStringLiteral("UPDATE G_KC_R2 SET SHENGYUSHULIANG = :Q WHERE MLSN BETWEEN 1 AND :N"),
              {{"Q", kPerBatch}, {"N", kLines}});
    c.execute(QStringLiteral("UPDATE G_3MMX SET KCSL = :Q WHERE MLSN BETWEEN 1 AND :N"),
              {{"Q", kPerBatch * kBatchesPerLine}, {"N", kLines}});
    c.execute(QStringLiteral("UPDATE G_KC_R3 SET SHIFOUSHIYONG = FALSE WHERE MLSN BETWEEN 1 AND :N"), {{"N", kLines}});
    c.execute(QStringLiteral("UPDATE G_AE23_A1 SET YAOPINCAILIAOCHUKU = '仅收费不出库' WHERE SHOUFEIDANJUHAO = :H"),
              {{"H", kBill}});
    c.commit();
}

QList<SaoMaFaYao::HangSaoMa> scans()
{
    QList<SaoMaFaYao::HangSaoMa> out;
    for (qint64 m = 1; m <= kLines; ++m) {
        SaoMaFaYao::HangSaoMa h;
        h.SHOUFEI_MINGXIJILUSN = m;
        for (int k = 0; k < kCodesPerLine; ++k)
            h.ZHUISUMA << code(m, k);
        out << h;
    }
    return out;
}

// The plain statements of the same work, read the way the module reads: claim, the lines, the
// items' rows taken in one statement, their batches in one and the scanned codes in chunks of
// 256 (as the module binds them), then per batch taken its decrement and issue line, per item its
// count, per code its row and its mark, and the document; one commit. (One statement per code
// for the reads would measure the reads' round trips, not the module.)
constexpr int kCodeChunk = 256;

// ":P0,:P1,..." over `values` padded to a power of two from 8 (the module's IN lists).
template <typename T>
QString inList(fb::Params &p, const QString &prefix, const QList<T> &values, const T &padding)
{
    int len = 8;
    while (len < values.size())
        len *= 2;
    QStringList names;
    for (int i = 0; i < len; ++i) {
        names << QStringLiteral(":%1%2").arg(prefix).arg(i);
        p.insert(prefix + QString::number(i), i < values.size() ? QVariant::fromValue(values.at(i)) : QVariant::fromValue(padding));
    }
    return names.join(QLatin1Char(','));
}

void bareDispense(fb::Connection &c, qint64 docNo)
{
    c.startTransaction();
    if (c.execute(QStringLiteral("UPDATE G_AE23_A1 SET YAOPINCAILIAOCHUKU = '同步出库', R_LASTMODIFYTIME = FUN_NOW() "
                                 "WHERE SHOUFEIDANJUHAO = :H AND YAOPINCAILIAOCHUKU = '仅收费不出库'"),
                  {{"H", kBill}}) != 1)
        throw std::runtime_error("bill not claimed");
    c.query(QStringLiteral("SELECT A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2, B.LB_3MDLB FROM G_AE23_A2 A "
                           "LEFT JOIN G_3MMX B ON B.MLSN = A.MLSN WHERE A.SHOUFEIDANJUHAO = :H ORDER BY A.MINGXIJILUSN"),
            {{"H", kBill}});
    QList<qint64> items;
    QStringList allCodes;
    for (qint64 m = 1; m <= kLines; ++m) {
        items << m;
        for (int k = 0; k < kCodesPerLine; ++k)
            allCodes << code(m, k);
    }
    fb::Params lockP;
    c.query(QStringLiteral("SELECT MLSN FROM G_3MMX WHERE MLSN IN (%1) WITH LOCK").arg(inList(lockP, "K", items, qint64(-1))),
            lockP);
    fb::Params batchP;
    const fb::DataSet bs = c.query(QStringLiteral("SELECT M.MINGXIJILUSN, M.MLSN, M.SHENGYUSHULIANG, M.JJ, A.YBLB, "
                                                  "A.YPSFJY FROM G_KC_R2 M JOIN G_3MMX A ON A.MLSN = M.MLSN WHERE NOT "
                                                  "A.ISLOCKED AND M.SHENGYUSHULIANG > 0 AND M.MLSN IN (%1) ORDER BY "
                                                  "M.MLSN, M.MINGXIJILUSN")
                                       .arg(inList(batchP, "K", items, qint64(-1))),
                                   batchP);
    std::map<qint64, std::vector<std::pair<QVariant, QVariant>>> batchesOf; // item: (id, remaining) oldest first
    for (int r = 0; r < bs.rowCount(); ++r)
        batchesOf[bs.value(r, 1).toLongLong()].emplace_back(bs.value(r, 0), bs.value(r, 2));
    for (int from = 0; from < allCodes.size(); from += kCodeChunk) {
        fb::Params codeP;
        const QString names = inList(codeP, "Z", allCodes.mid(from, kCodeChunk), QString());
        c.query(QStringLiteral("SELECT A.ZHUISUMA, A.RUKU_MINGXIJILUSN, A.MLSN FROM G_KC_R3 A JOIN G_KC_R2 B ON "
                               "B.MINGXIJILUSN = A.RUKU_MINGXIJILUSN WHERE B.SHENGYUSHULIANG > 0 AND A.ZHUISUMA IN (%1) "
                               "ORDER BY A.MINGXIJILUSN")
                    .arg(names),
                codeP);
    }
    auto take = c.prepare(QStringLiteral("UPDATE G_KC_R2 SET SHENGYUSHULIANG = SHENGYUSHULIANG - :T, R_LASTMODIFYTIME = "
                                         "FUN_NOW() WHERE MINGXIJILUSN = :ID AND SHENGYUSHULIANG = :READ"));
    auto issue = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, MC, GG, DW, SL, SJ, JJ, RUKU_MINGXIJILUSN, YPSFJY, YBLB, "
        "R_GUID, R_LASTMODIFYTIME) VALUES (:DJH, :SN, :M, '药品', '10mg', '盒', :SL, 2.5, 1.5, :RK, FALSE, '', "
        "FUN_GENUUID_D(), FUN_NOW())"));
    auto count = c.prepare(QStringLiteral("UPDATE G_3MMX SET KCSL = KCSL - :SL, R_LASTMODIFYTIME = FUN_NOW() WHERE MLSN = :M"));
    auto codeRow = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_C3 (MINGXIJILUSN, R_GUID, R_LASTMODIFYTIME, SHIFOUCHUKUDAN, CHUKU_MINGXIJILUSN, CHUKU_DANJUHAO, "
        "SHOUFEI_MINGXIJILUSN, SHOUFEI_DANJUHAO, MLSN, ZHUISUMA, SHIFOUCHAILING) VALUES (NEXT VALUE FOR SEQ_KB02, "
        "FUN_GENUUID_D(), FUN_NOW(), TRUE, :CKSN, :DJH, :SFSN, :H, :M, :Z, FALSE)"));
    auto used = c.prepare(QStringLiteral("UPDATE G_KC_R3 SET R_LASTMODIFYTIME = FUN_NOW(), SHIFOUSHIYONG = TRUE "
                                         "WHERE NOT SHIFOUSHIYONG AND ZHUISUMA = :Z AND MLSN = :M"));
    qint64 lineId = docNo * 1000;
    for (qint64 m = 1; m <= kLines; ++m) {
        const auto &own = batchesOf[m];
        if (own.size() < 2)
            throw std::runtime_error("an item without its batches");
        // captured codes take the second batch (5), the others and nothing else the first (5)
        const qint64 first = ++lineId, second = ++lineId;
        for (const auto &[row, id] : {std::pair<int, qint64>{0, first}, {1, second}}) {
            take->setParams({{"T", kPerBatch / 2}, {"ID", own[row].first}, {"READ", own[row].second}});
            take->execute();
            issue->setParams({{"DJH", docNo}, {"SN", id}, {"M", m}, {"SL", kPerBatch / 2}, {"RK", own[row].first}});
            issue->execute();
        }
        count->setParams({{"SL", kPerBatch}, {"M", m}});
        count->execute();
        for (int k = 0; k < kCodesPerLine; ++k) {
            codeRow->setParams({{"CKSN", k < kCapturedPerLine ? second : first}, {"DJH", docNo}, {"SFSN", m},
                                {"H", kBill}, {"M", m}, {"Z", code(m, k)}});
            codeRow->execute();
            used->setParams({{"Z", code(m, k)}, {"M", m}});
            used->execute();
        }
    }
    c.execute(QStringLiteral("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, R_GUID, R_LASTMODIFYTIME, CAOZUOYUANSN, HUAJIASHIJIAN, "
                             "CHUKUDANLEIXING, SHIFOUPEISONG, SHOUFEIDANJUHAO, BINGRENSN, XM, CHUKUPICIHAO) VALUES (:DJH, "
                             "FUN_GENUUID_D(), FUN_NOW(), 1, FUN_NOW(), '前台划价销售', TRUE, :H, 11, '张三', :DJH)"),
              {{"DJH", docNo}, {"H", kBill}});
    c.commit();
}

using Clock = std::chrono::steady_clock;

qint64 threadCpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

struct UnitTime {
    double wallNs = 0;
    double cpuNs = 0;
};
UnitTime g_bare;

void fail(benchmark::State &state, const std::string &why)
{
    g_failed = true;
    state.SkipWithError(why.c_str());
}

void dispense(benchmark::State &state, bool bare)
{
    try {
        const QString path = freshDatabase(bare ? "dispense_bare" : "dispense_module");
        TMyDataModule dm;
        dm.Connect(paramsFor(path));
        fb::Connection &c = dm.FDConnection_MainFireBird();
        addFixture(c);
        TmyUserSecurityData usd;
        usd.UserSN = 1;
        usd.AppendRightItem(10335, {10335, QStringLiteral("收费单扫追溯码发药出库"), true});
        const QList<SaoMaFaYao::HangSaoMa> hangs = scans();
        qint64 docNo = 1;
        std::string error;
        auto unit = [&] {
            if (bare) {
                bareDispense(c, ++docNo);
                return;
            }
            SaoMaFaYao::JieGuo r;
            if (!ShouFeiDan_SaoMaFaYao(dm, usd, kBill, hangs, r))
                error = r.cuoWu.toStdString();
        };
        Clock::duration wall{};
        qint64 cpu = 0;
        for (auto _ : state) {
            state.PauseTiming();
            reset(c);
            state.ResumeTiming();
            const auto t0 = Clock::now();
            const qint64 c0 = threadCpuNs();
            unit();
            cpu += threadCpuNs() - c0;
            wall += Clock::now() - t0;
            if (!error.empty())
                return fail(state, error);
        }
        // both sides leave the same rows behind, or the ratio compares different work
        const qint64 codes = c.query(QStringLiteral("SELECT COUNT(*) FROM G_KC_C3")).value(0, 0).toLongLong();
        const qint64 lines = c.query(QStringLiteral("SELECT COUNT(*) FROM G_KC_C2")).value(0, 0).toLongLong();
        if (codes != kLines * kCodesPerLine || lines != kLines * 2)
            return fail(state, QStringLiteral("%1 code rows, %2 issue lines").arg(codes).arg(lines).toStdString());
        const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
        const UnitTime t{double(std::chrono::duration_cast<std::chrono::nanoseconds>(wall).count()) / n, double(cpu) / n};
        state.counters["ms/bill"] = t.wallNs / 1e6;
        state.counters["cpu_ms/bill"] = t.cpuNs / 1e6;
        if (bare)
            g_bare = t;
        else if (g_bare.wallNs > 0 && g_bare.cpuNs > 0) {
            state.counters["ratio_vs_bare"] = t.wallNs / g_bare.wallNs;
            state.counters["cpu_ratio_vs_bare"] = t.cpuNs / g_bare.cpuNs;
        }
    } catch (const std::exception &e) {
        fail(state, e.what());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int server = 0;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("bills", g_bills, 1)
        .number("batches", g_batches, 0)
        .number("codes", g_codes, 0)
        .number("server", server, 0)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    g_dir = dir.path();
    std::unique_ptr<QTemporaryDir> serverDir;
    if (server > 0) {
        g_server = true;
        serverDir = benchsupport::serverFolder("bench_dispense");
        if (!serverDir)
            return 1;
        g_dir = serverDir->path();
    }
    g_template = qEnvironmentVariable("CLINIC_TEST_TEMPLATE_DB");
    if (g_template.isEmpty() || !QFile::exists(g_template)) {
        g_template = QDir(g_dir).filePath(QStringLiteral("template.fdb"));
        try {
            clinicdb::createClinicDatabase(paramsFor(g_template));
        } catch (const std::exception &e) {
            fprintf(stderr, "cannot create the clinic database: %s\n", e.what());
            return 1;
        }
    }
    // bare first: the module's line divides by the bare figure measured just before it
    benchmark::RegisterBenchmark("dispense_30x10/bare_sql", dispense, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_bills);
    benchmark::RegisterBenchmark("dispense_30x10/data_module", dispense, false)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_bills);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
