// The order writer's catalogue search: one filter pass per keystroke over the catalogue
// snapshot, against a plain scan of the same names (the floor any filter pays). The target
// is a pass over 20,000 items in well under 30 ms.
//   bench_yizhu_filter [--items=N] [google benchmark flags]
#include "BenchSupport.h"
#include "clinic/UYiZhuShuXieModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
int g_items = 20000;
T3MLSnapshot g_snapshot;
QStringList g_names;

void makeSnapshot()
{
    static const char *cats[] = {"西药", "成药", "草药", "诊疗", "检查", "检验", "卫材"};
    for (int i = 0; i < g_items; ++i) {
        T3MLItem it;
        it.MLSN = i;
        it.LB_3MDLB = QString::fromUtf8(cats[i % 7]);
        it.MC = QStringLiteral("品目名称%1号").arg(i);
        it.JSM = QStringLiteral("PMMC%1H").arg(i);
        it.LBSN = i % 40;
        g_names << it.MC.toUpper();
        g_snapshot.append(it);
    }
}

// Typing "pm1", "pm12", "pm123": each keystroke filters the whole snapshot again.
void filterPerKeystroke(benchmark::State &state)
{
    const QStringList typed = {QStringLiteral("p"), QStringLiteral("pm"), QStringLiteral("pm1"),
                               QStringLiteral("pm12"), QStringLiteral("pm123")};
    for (auto _ : state)
        for (const QString &t : typed)
            benchmark::DoNotOptimize(TYiZhuShuXieModel::FilterSnapshot(g_snapshot, QStringLiteral("诊疗"), {}, t));
    state.counters["per_keystroke_ms"] = benchmark::Counter(
        double(typed.size()) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void plainScan(benchmark::State &state)
{
    const QStringList typed = {QStringLiteral("P"), QStringLiteral("PM"), QStringLiteral("PM1"),
                               QStringLiteral("PM12"), QStringLiteral("PM123")};
    for (auto _ : state)
        for (const QString &t : typed) {
            int n = 0;
            for (const QString &name : g_names)
                n += name.contains(t) ? 1 : 0;
            benchmark::DoNotOptimize(n);
        }
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("items", g_items)
        .rest();
    makeSnapshot();
    benchmark::RegisterBenchmark("plain_scan_5_keys", plainScan)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("catalogue_filter_5_keys", filterPerKeystroke)->Unit(benchmark::kMillisecond);
    int n = int(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
