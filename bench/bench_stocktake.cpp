// Stock-take at the size of a full storeroom count.
// - generation: every batch with stock (--batches, 5,000 at full size, one in ten holding trace
//   codes) read and turned into matching lines as "批量生成" does (target under 2 s embedded),
//   against a plain read of the same batches.
// - save: that document with 1% gains and 1% losses (50 and 50 at full size) saved as the window
//   does, progress reported per line (target under 10 s embedded), against plain inserts of the
//   same lines.
//   bench_stocktake [--batches=N] [--iterations=N] [google benchmark flags]
#include "BenchSupport.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "stock/UKuCunPanDianDengJi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Builds a clinic database in a temporary folder, fills it over one connection, then opens g_dm on
// it for two timed runs. Each round starts with generated(), which reads the stock and turns it
// into a new document; the save run then alters some counts and stores it. Both runs end with a
// plain SQL baseline and report a ratio to it. The benchmarks reach the database only through
// g_dm, so main must connect it before they start.
int g_batches = 5000;
int g_iterations = 1;
std::unique_ptr<TMyDataModule> g_dm;
TmyUserSecurityData g_usd;
bool g_failed = false; // a failed save fails the run (and the CTest smoke run)

// Writes everything in one transaction, committed at the end so that g_dm, a second connection,
// can read the rows. There are half as many items as batches: with 5,000 batches and 2,500 items,
// n = 0 and n = 2500 both land on item 1, whose stock of 40 is their 20 each.
void generate(fb::Connection &c)
{
    const int items = std::max(1, g_batches / 2);
    c.startTransaction();
    auto item = c.prepare(QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, JSM, DJ_JJ, DJ_SJ, KCSL) "
                                         "VALUES (:MLSN, '西药', :MC, '盒', :JSM, 1.5, 2.5, 40)"));
    for (int i = 1; i <= items; ++i) {
        item->setParams({{"MLSN", qint64(i)}, {"MC", QStringLiteral("品目%1").arg(i)}, {"JSM", QStringLiteral("PM%1").arg(i)}});
        item->execute();
    }
    auto head = c.prepare(QStringLiteral("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, "
                                         "RUKUDANLEIXING, DENGJISHIJIAN) VALUES (:D, 1, FUN_NOW(), 1, '普通进货入库', "
                                         "FUN_NOW())"));
    auto line = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, CHANPINPIHAO, RUKUSHULIANG, SHENGYUSHULIANG, "
        "JJ, SJ, YOUXIAORIQI) VALUES (:ID, :D, :MLSN, 'x', '盒', :PH, 20, 20, 1.234, 2.5, '2028-01-01')"));
    auto code = c.prepare(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA, "
                                         "SHIFOUSHIYONG) VALUES (:ID, :B, :MLSN, :Z, FALSE)"));
    for (int n = 0; n < g_batches; ++n) {
        // far above the receipt numbers the gains draw from SEQ_KB01
        const qint64 doc = 50000000 + n / 50;
        // One receipt head serves 50 batches and goes in before its first line: n = 0 to 49 share
        // 50000000, n = 50 opens 50000001.
        if (n % 50 == 0) {
            head->setParams({{"D", doc}});
            head->execute();
        }
        const qint64 id = n + 1, mlsn = n % items + 1;
        line->setParams({{"ID", id}, {"D", doc}, {"MLSN", mlsn}, {"PH", QStringLiteral("P%1").arg(n)}});
        line->execute();
        if (n % 10 == 0)
            for (int k = 0; k < 2; ++k) {
                // As k is 0 or 1, id * 2 + k keeps the keys apart: batch 1 takes 10000002 and
                // 10000003. The code is 8, the id padded to twelve digits, then k, so batch 1
                // starts with 80000000000010.
                code->setParams({{"ID", 10000000 + id * 2 + k}, {"B", id}, {"MLSN", mlsn},
                                 {"Z", QStringLiteral("8%1%2").arg(id, 12, 10, QLatin1Char('0')).arg(k)}});
                code->execute();
            }
    }
    c.commit();
}

// Nothing is kept between calls, so a document made after a save starts from what that save left
// in the database.
TKuCunPanDianDan generated()
{
    TKuCunPanDianDan doc;
    // Read first, because its row count sets how many SEQ_KB02 values are reserved in a single
    // call. The calls among the arguments below may run in either order, so neither may come to
    // depend on the other.
    const fb::DataSet batches = TKuCunPanDianDan::ShengChengPiCi(*g_dm);
    doc.PiLiangShengCheng(batches, TKuCunPanDianDan::WeiChuKuMa(*g_dm),
                          g_dm->DBExecProc_ReserveSequenceValues(QStringLiteral("SEQ_KB02"), batches.rowCount()));
    return doc;
}

void generation(benchmark::State &state)
{
    double worst = 0;
    int lines = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        lines = int(generated().Hangs().size());
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    QElapsedTimer t;
    t.start();
    const fb::DataSet plain = g_dm->Query(QStringLiteral("SELECT * FROM G_KC_R2 WHERE SHENGYUSHULIANG > 0"));
    const double plainMs = t.nsecsElapsed() / 1e6;
    state.counters["lines"] = lines;
    state.counters["worst_generation_ms"] = worst;
    state.counters["ratio_vs_plain_read"] = plainMs > 0 ? worst / plainMs : 0;
    benchmark::DoNotOptimize(plain.rowCount());
}

// The same number of stock-take lines as plain inserts in one transaction, rolled back.
double plainInserts(int lines)
{
    fb::Connection &c = g_dm->FDConnection_MainFireBird();
    QElapsedTimer t;
    t.start();
    c.startTransaction();
    auto ins = c.prepare(QStringLiteral("INSERT INTO G_KC_P2 (PANDIANDANJUHAO, MINGXIJILUSN, MLSN, MC, SL_ZHANGMIAN, "
                                        "SL_SHIJI, YINGKUILEIXING) VALUES (-1, :ID, 1, 'x', 20, 20, '相符')"));
    for (int i = 0; i < lines; ++i) {
        ins->setParams({{"ID", qint64(90000000 + i)}});
        ins->execute();
    }
    // Rolled back inside the timed stretch: the baseline holds no commit, and the ids from
    // 90000000 are free again for another call.
    c.rollback();
    return t.nsecsElapsed() / 1e6;
}

// Only CunPan is timed; the document is made and its counts altered while the benchmark clock is
// paused. The line, gain, loss and progress counters describe the last round.
void save(benchmark::State &state)
{
    double worst = 0, total = 0;
    int runs = 0, lines = 0, gains = 0, losses = 0, progressCalls = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TKuCunPanDianDan doc = generated();
        // one in a hundred counted more, one in a hundred counted less
        const QList<TKuCunPanDianDan::Hang> all = doc.Hangs();
        gains = losses = 0;
        // Walks the copy in all, so TianJia can change the document meanwhile. In each hundred
        // lines, index 7 counts 3 more and index 57 counts 2 fewer: a book count of 20 becomes 23
        // or 18.
        for (int i = 0; i < all.size(); ++i) {
            if (i % 100 != 7 && i % 100 != 57)
                continue;
            TKuCunPanDianDan::Hang h = all.at(i);
            h.SL_SHIJI = h.SL_ZHANGMIAN + (i % 100 == 7 ? 3 : -2);
            doc.TianJia(h);
            ++(i % 100 == 7 ? gains : losses);
        }
        lines = int(doc.Hangs().size());
        progressCalls = 0;
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        QString error;
        if (!doc.CunPan(*g_dm, g_usd, QStringLiteral("基准盘点"), error, [&](int) {
                ++progressCalls;
                return true;
            })) {
            // Leaving here skips the baseline and the counters, so a failed save reports no
            // figures.
            g_failed = true;
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
        ++runs;
    }
    const double plain = plainInserts(lines);
    state.counters["lines"] = lines;
    state.counters["gains"] = gains;
    state.counters["losses"] = losses;
    state.counters["progress_calls"] = progressCalls;
    state.counters["worst_save_ms"] = worst;
    // Uses the mean save, not the worst: saves of 4,000 and 6,000 ms over a 1,000 ms baseline give
    // 5.
    state.counters["ratio_vs_plain_inserts"] = plain > 0 && runs > 0 ? (total / runs) / plain : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("batches", g_batches, 10)
        .number("iterations", g_iterations, 1)
        .rest();
    g_usd.UserSN = 1;
    g_usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("stocktake.fdb"));
    try {
        benchsupport::makeClinicDatabase(params);
        fb::Connection c;
        c.open(params);
        generate(c);
        g_dm = std::make_unique<TMyDataModule>();
        g_dm->Connect(params);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the database: %s\n", e.what());
        return 1;
    }
    // Registered first and so run first, on the stock as generate() left it, before the saves
    // change the database.
    benchmark::RegisterBenchmark("stocktake/generation", generation)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    benchmark::RegisterBenchmark("stocktake/save", save)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // g_dm is a global and would outlive dir; dropping it here closes the database before the
    // folder is deleted.
    g_dm.reset();
    return g_failed ? 1 : 0;
}
