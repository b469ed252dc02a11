// The catalogue window's list as the person types: each keystroke reruns the list query of
// TF3MLGuanLiChaXun (range x name, search code, barcode, first 300 by name) over a catalogue of
// generated items with barcodes. The figure to watch is the median per keystroke (target: under
// 30 ms at 20,000 items) and its ratio to a plain count of the same rows.
// Also the stock windows over generated batches: the stock query per batch and per item, the
// expiry alert, each against a plain count of the batches with stock.
//   bench_catalogue [--items=N] [--batches=N] [--iterations=N] [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one,
// else one made here from the scripts.
#include "BenchSupport.h"
#include "data/UMainDataModule.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "stock/UF3MLGuanLiChaXun.h"
#include "stock/UKuCunChaXun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int g_items = 20000;
int g_batches = 20000;
int g_iterations = 11;
std::unique_ptr<TMyDataModule> g_dm;

const char *const kNames[][2] = {
    {"阿莫西林胶囊", "AMXLJN"}, {"布洛芬缓释胶囊", "BLFHSJN"}, {"头孢克肟片", "TBKWP"}, {"板蓝根颗粒", "BLGKL"},
    {"复方甘草片", "FFGCP"},    {"医用纱布", "YYSB"},          {"黄芪", "HQ"},        {"当归", "DG"},
    {"维生素C片", "WSSCP"},     {"一次性注射器", "YCXZSQ"},    {"葡萄糖注射液", "PTTZSY"}, {"藿香正气水", "HXZQS"},
};
const char *const kClasses[] = {"西药", "成药", "卫材", "草药", "诊疗"};

void generate(fb::Connection &c)
{
    QRandomGenerator rng(20261217);
    c.startTransaction();
    auto item = c.prepare(QStringLiteral(
        "INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, JSM, DJ_JJ, DJ_SJ, ISLOCKED, KCSL, R_GUID) "
        "VALUES (:MLSN, :LB, :MC, '10片', '盒', :JSM, 1.5, 2.5, :LOCKED, 0, :GUID)"));
    auto code = c.prepare(QStringLiteral("INSERT INTO G_3MMX_A2 (MLSN, TIAOXINGMA, SHULIANG) VALUES (:MLSN, :CODE, 1)"));
    for (int i = 1; i <= g_items; ++i) {
        const auto &n = kNames[rng.bounded(int(std::size(kNames)))];
        const QString suffix = QString::number(i);
        item->setParams({{"MLSN", qint64(i)},
                         {"LB", QString::fromUtf8(kClasses[rng.bounded(5)])},
                         {"MC", QString::fromUtf8(n[0]) + suffix},
                         {"JSM", QString::fromLatin1(n[1]) + suffix},
                         {"LOCKED", rng.bounded(10) == 0},
                         {"GUID", QStringLiteral("G%1").arg(i)}});
        item->execute();
        if (i % 3 == 0) {
            code->setParams({{"MLSN", qint64(i)}, {"CODE", QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'))}});
            code->execute();
        }
    }
    // receipts of 20 batches each, most with stock left, expiry dates over two years
    auto head = c.prepare(QStringLiteral("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, "
                                         "RUKUDANLEIXING) VALUES (:D, 1, CURRENT_TIMESTAMP, 1, '普通进货入库')"));
    auto line = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ, "
        "YOUXIAORIQI) VALUES (:ID, :D, :MLSN, 'x', '盒', 100, :LEFT, 1.234, 2.5, :YX)"));
    const QDate today = QDate::currentDate();
    for (int b = 1; b <= g_batches; ++b) {
        const qint64 doc = (b - 1) / 20 + 1;
        if ((b - 1) % 20 == 0) {
            head->setParams({{"D", doc}});
            head->execute();
        }
        line->setParams({{"ID", qint64(b)},
                         {"D", doc},
                         {"MLSN", qint64(rng.bounded(g_items) + 1)},
                         {"LEFT", rng.bounded(10) == 0 ? 0 : rng.bounded(1, 100)},
                         {"YX", today.addDays(rng.bounded(-60, 700))}});
        line->execute();
    }
    c.commit();
}

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// One keystroke after another of `typed`: the list reloaded for every prefix.
void typing(benchmark::State &state, QString typed, TF3MLGuanLiChaXun::FanWei fanwei)
{
    std::vector<double> ms;
    int rows = 0;
    for (auto _ : state) {
        for (int k = 1; k <= typed.size(); ++k) {
            QElapsedTimer t;
            t.start();
            rows = TF3MLGuanLiChaXun::run(*g_dm, TF3MLGuanLiChaXun::LieBiao(fanwei, typed.left(k))).rowCount();
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    QElapsedTimer t;
    t.start();
    g_dm->Query(QStringLiteral("SELECT COUNT(*) FROM G_3MMX"));
    const double plain = t.nsecsElapsed() / 1e6;
    const double median = medianOf(ms);
    state.counters["rows"] = rows;
    state.counters["median_keystroke_ms"] = median;
    state.counters["max_keystroke_ms"] = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    state.counters["ratio_vs_count"] = plain > 0 ? median / plain : 0;
}

// One stock window's read of all its rows, against a count of the batches with stock.
void stockRead(benchmark::State &state, int which)
{
    std::vector<double> ms;
    int rows = 0;
    const QDate today = QDate::currentDate();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const fb::DataSet ds = which == 0   ? TKuCunChaXun::MingXi(*g_dm, {})
                               : which == 1 ? TKuCunChaXun::ZongLiang(*g_dm, {})
                                            : TKuCunChaXun::DaoQi(*g_dm, today, 30, -1);
        const Decimal total = TKuCunChaXun::HeJi(ds, QStringLiteral("SHENGYUSHULIANG"));
        benchmark::DoNotOptimize(total);
        rows = ds.rowCount();
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    QElapsedTimer t;
    t.start();
    g_dm->Query(QStringLiteral("SELECT COUNT(*) FROM G_KC_R2 WHERE SHENGYUSHULIANG > 0"));
    const double plain = t.nsecsElapsed() / 1e6;
    state.counters["rows"] = rows;
    state.counters["median_ms"] = medianOf(ms);
    state.counters["ratio_vs_count"] = plain > 0 ? medianOf(ms) / plain : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("items", g_items, 10)
        .number("batches", g_batches, 20)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("catalogue.fdb"));
    try {
        benchsupport::makeClinicDatabase(params);
        fb::Connection c;
        c.open(params);
        generate(c);
        g_dm = std::make_unique<TMyDataModule>();
        g_dm->Connect(params);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the catalogue: %s\n", e.what());
        return 1;
    }
    using F = TF3MLGuanLiChaXun::FanWei;
    const struct {
        const char *name;
        QString text;
        F fanwei;
    } searches[] = {
        {"name_all", QStringLiteral("阿莫西林"), F::QuanBu},
        {"search_code_not_withdrawn", QStringLiteral("blgkl"), F::WeiXiaJia},
        {"barcode_all", QStringLiteral("6900000"), F::QuanBu},
        {"no_match_withdrawn", QStringLiteral("没有此药"), F::YiXiaJia},
    };
    for (const auto &s : searches)
        benchmark::RegisterBenchmark((QByteArray("keystrokes/") + s.name).constData(), typing, s.text, s.fanwei)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(g_iterations);
    const char *reads[] = {"stock_query/per_batch", "stock_query/per_item", "expiry_alert/30_days"};
    for (int i = 0; i < 3; ++i)
        benchmark::RegisterBenchmark(reads[i], stockRead, i)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dm.reset();
    return 0;
}
