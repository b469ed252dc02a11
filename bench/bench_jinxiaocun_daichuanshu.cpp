// The inventory waiting list of a clinic that has reported for a long time: the upload logs
// hold N rows (sales, stock changes and purchases, some withdrawn), with their issue and
// receipt lines, cancelled issues and corrected receipts among them, and a tail of lines still
// unreported. The window's list (one statement of five parts, each "to take back" part testing
// for an active report by batch number) is timed against the bare statements: the same five
// parts run one by one. The figures are the medians and their ratio (goal: at most 1.3); both
// must find the same rows.
//   bench_jinxiaocun_daichuanshu [--logs=N] [--iterations=N] [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one.
#include "BenchSupport.h"
#include "data/UMainDataModule.h"
#include "db/ClinicDatabase.h"
#include "insurance/UYiBaoJinXiaoCunChaXun.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int g_logs = 100000;
int g_iterations = 5;
bool g_failed = false;
TMyDataModule *g_dm = nullptr;
const QDateTime kStart(QDate(2025, 1, 1), QTime(0, 0));

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Items 1..500 (reported), issues and receipts of which most are reported with a log row each.
void generate(fb::Connection &c)
{
    c.startTransaction();
    const int items = 500;
    auto it = c.prepare("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, GG, DW, JX, SCDWDZ, KCSL, "
                        "YBJK_KUCUN_SHIFOUSHANGCHUAN) VALUES (?, '西药', ?, '10g', '盒', '片剂', '某药厂', 10, ?)");
    auto fm = c.prepare("INSERT INTO G_3MMX_A3 (MLSN, GUOJIA_FUMA, YBJK_FUMA_SHIFOUSHANGCHUAN) VALUES (?, 'X', TRUE)");
    for (int i = 1; i <= items + 20; ++i) {
        it->setParam(0, i);
        it->setParam(1, QStringLiteral("品目%1").arg(i, 4, 10, QLatin1Char('0')));
        it->setParam(2, i <= items); // the last twenty wait for their initial stock
        it->execute();
        fm->setParam(0, i);
        fm->execute();
    }
    // a log row per reported line: sales 50%, stock changes 30%, purchases 20%; every tenth
    // withdrawn
    auto log = [&](const char *table) {
        return c.prepare(QStringLiteral("INSERT INTO %1 (MINGXIJILUSN, MLSN, FIXMEDINS_HILIST_NAME, FIXMEDINS_BCHNO, "
                                        "SHANGCHUANSHIJIAN, SHIFOUCHEHUI, MSGID_1) VALUES (?, ?, 'x', ?, ?, ?, 'm')")
                             .arg(QLatin1String(table)));
    };
    auto k3505 = log("G_BA01_K3505"), k3502 = log("G_BA01_K3502"), k3503 = log("G_BA01_K3503");
    auto c1 = c.prepare("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING) VALUES (?, ?, ?)");
    auto c1t2 = c.prepare("INSERT INTO G_KC_C1T2 (CHUKUDANJUHAO, HUAJIASHIJIAN, CHUKUDANLEIXING, CHEXIAOSHIJIAN) "
                          "VALUES (?, ?, ?, ?)");
    const char *lineSql = "INSERT INTO %1 (MINGXIJILUSN, CHUKUDANJUHAO, MLSN, MC, GG, DW, SL, "
                          "YBJK_KUCUN_SHIFOUSHANGCHUAN, YBJK_KUCUN_FIXMEDINS_BCHNO) VALUES (?, ?, ?, 'x', 'g', 'd', 2, ?, ?)";
    auto c2 = c.prepare(QString::fromLatin1(lineSql).arg(QLatin1String("G_KC_C2")));
    auto c2t2 = c.prepare(QString::fromLatin1(lineSql).arg(QLatin1String("G_KC_C2T2")));
    auto r1 = c.prepare("INSERT INTO G_KC_R1 (RUKUDANJUHAO, RUKUSHIJIAN, RUKUDANLEIXING) VALUES (?, ?, '普通进货入库')");
    auto r2 = c.prepare("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, GG, DW, RUKUSHULIANG, "
                        "YBJK_KUCUN_SHIFOUSHANGCHUAN, YBJK_KUCUN_FIXMEDINS_BCHNO) VALUES (?, ?, ?, 'x', 'g', 'd', 10, ?, ?)");
    auto r2a2 = c.prepare("INSERT INTO G_KC_R2_A2 (MINGXIJILUSN, XIUGAISHIJIAN, MLSN, MC, MINGXIJILUSN_1, RUKUSHULIANG_1, "
                          "RUKUSHULIANG_2, YBJK_KUCUN_SHIFOUSHANGCHUAN, YBJK_KUCUN_FIXMEDINS_BCHNO) "
                          "VALUES (?, ?, ?, 'x', ?, 10, 8, TRUE, ?)");
    const qint64 span = qint64(600) * 24 * 3600;
    auto put = [](std::unique_ptr<fb::Statement> &s, const QVariantList &v) {
        for (int k = 0; k < v.size(); ++k)
            s->setParam(k, v[k]);
        s->execute();
    };
    for (int n = 1; n <= g_logs; ++n) {
        const QDateTime t = kStart.addSecs(span * n / g_logs);
        const int mlsn = n % items + 1;
        const QString bchno = QStringLiteral("B%1").arg(n);
        const bool withdrawn = n % 10 == 0;
        const int kind = n % 10; // 0-4 sale, 5-7 stock change, 8-9 purchase
        if (kind < 8) {
            const bool cancelled = n % 50 == 1; // a cancelled issue whose report is active
            put(cancelled ? c1t2 : c1,
                cancelled ? QVariantList{n, t, QStringLiteral("前台划价销售"), t.addSecs(3600)}
                          : QVariantList{n, t, kind < 5 ? QStringLiteral("前台划价销售") : QStringLiteral("调拨出库")});
            put(cancelled ? c2t2 : c2, {n, n, mlsn, !withdrawn ? QVariant(true) : QVariant(), bchno});
            put(kind < 5 ? k3505 : k3502, {n, mlsn, bchno, t, withdrawn});
        } else {
            put(r1, {n, t});
            put(r2, {n, n, mlsn, !withdrawn ? QVariant(true) : QVariant(), bchno});
            if (n % 20 == 8) // a corrected receipt line
                put(r2a2, {n, t.addSecs(1800), mlsn, n, bchno});
            put(k3503, {n, mlsn, bchno, t, withdrawn});
        }
    }
    for (auto *s : {&it, &fm, &k3505, &k3502, &k3503, &c1, &c1t2, &c2, &c2t2, &r1, &r2, &r2a2})
        s->reset();
    c.commit();
}

void waitingList(benchmark::State &state)
{
    const QString sql = TYiBaoJinXiaoCunChaXun::DaiChuanShuSql();
    const fb::Params params = TYiBaoJinXiaoCunChaXun::DaiChuanShuCanShu(kStart);
    const QStringList parts = sql.section(QStringLiteral(" ORDER BY"), 0, 0).split(QStringLiteral(" UNION ALL "));
    std::vector<double> ms, bareMs;
    int got = 0, expected = 0;
    bool windowFirst = true;
    for (auto _ : state) {
        // in turns, so neither always finds the pages the other has just read
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer t;
            t.start();
            if (windowFirst == (k == 0)) {
                got = TYiBaoJinXiaoCunChaXun::DaiChuanShu(*g_dm, kStart).rowCount();
                ms.push_back(t.nsecsElapsed() / 1e6);
            } else {
                expected = 0;
                for (const QString &p : parts) {
                    fb::Params own;
                    for (auto i = params.cbegin(); i != params.cend(); ++i)
                        if (p.contains(QLatin1Char(':') + i.key()))
                            own.insert(i.key(), i.value());
                    expected += g_dm->Query(p, own).rowCount();
                }
                bareMs.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        windowFirst = !windowFirst;
    }
    if (got != expected || got == 0) {
        g_failed = true;
        state.SkipWithError(qPrintable(QStringLiteral("the list has %1 rows, the bare parts %2").arg(got).arg(expected)));
        return;
    }
    state.counters["rows"] = got;
    state.counters["median_ms"] = medianOf(ms);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(ms) / medianOf(bareMs) : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("logs", g_logs, 50)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("logs.fdb"));
    std::unique_ptr<TMyDataModule> dm;
    try {
        benchsupport::makeClinicDatabase(params);
        {
            fb::Connection c;
            c.open(params);
            generate(c);
        }
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(params);
        g_dm = dm.get();
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the logs: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("waiting_list/one_statement_vs_bare_parts", waitingList)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dm = nullptr;
    dm.reset();
    return g_failed ? 1 : 0;
}
