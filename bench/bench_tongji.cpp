// The statistics windows over the universal query's year of a busy clinic: the order-lines tab
// over one month and the per-doctor reception statistics over the whole year, each run as the
// window does it (the query, then its summary over the fetched rows) against the bare query
// plus a server-side sum of the same columns on the same data in the same run. The figures
// are the medians and their ratio (goal: at most 1.3).
//   bench_tongji [--bills=N] [--iterations=N] [google benchmark flags]
// One received registration ticket per bill (some refunded), by 30 doctors. The clinic
// database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one.
#include "BenchSupport.h"
#include "ClinicYear.h"
#include "data/UMainDataModule.h"
#include "db/ClinicDatabase.h"
#include "registers/UGuaHaoJieZhenTongJiChaXunFrm.h"
#include "registers/UYiZhuDanChaXunTongJiFrm.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Times two statistics summaries against the same queries with server-side sums, on a generated
// year of bills and tickets. main builds the database and lends its data module to the benchmark
// functions through g_dm. Each of them hands timed() two callables, the window's way and the bare
// way, which return the summary as text. timed() alternates them and compares the texts, so a
// differing summary fails the run instead of giving a ratio.
int g_bills = 100000;
int g_iterations = 5;
bool g_failed = false;
TMyDataModule *g_dm = nullptr;

// Sorts its own copy, so the caller's order stays. An even count gives the upper middle value: 1,
// 2, 3, 4 gives 3.
double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Doctors 100 to 129 go in first; ticket b is received by 100 + b % 30, so every ticket has its
// doctor in the table.
void generateTickets(fb::Connection &c)
{
    c.startTransaction();
    auto op = c.prepare("INSERT INTO G_AE01_A1 (USERSN, USERNAME, DEPTSN) VALUES (?, ?, 1)");
    for (int d = 100; d < 130; ++d) {
        op->setParam(0, d);
        op->setParam(1, QStringLiteral("医生%1").arg(d));
        op->execute();
    }
    auto t = c.prepare("INSERT INTO G_GUAHAO_A2 (DANJUHAO, BINGRENSN, YUYUESHIJIAN, JIUZHENSHIJIANDUAN, "
                       "JIUZHENYOUXIANJIBIE, JIUZHENSHUNXUHAO, YINGSHOUJINE, JIEZHENYISHENGSN, JIEZHENSHIJIAN, "
                       "SHIFOUTUIHAO) VALUES (?, ?, ?, '上午', 'B', ?, ?, ?, ?, ?)");
    const qint64 yearSecs = qint64(365) * 24 * 3600;
    for (int b = 1; b <= g_bills; ++b) {
        // Multiplying before dividing spreads the tickets evenly: 100,000 bills lie about 315
        // seconds apart, and the last still starts inside the year.
        const QDateTime at = benchyear::kYearStart.startOfDay().addSecs(yearSecs * (b - 1) / g_bills);
        int k = 0;
        t->setParam(k++, b);
        t->setParam(k++, b % 20000 + 1);
        t->setParam(k++, at.date().startOfDay());
        t->setParam(k++, b % 60 + 1);
        t->setParam(k++, QStringLiteral("%1.50").arg(b % 20));
        t->setParam(k++, 100 + b % 30);
        t->setParam(k++, at.addSecs(600));
        // Every fiftieth ticket is refunded; as 50 and 30 share the factor 10, these fall only on
        // doctors 100, 110 and 120.
        t->setParam(k++, b % 50 == 0);
        t->execute();
    }
    op.reset();
    t.reset();
    c.commit();
}

// Both callables share the one type Fn, and two lambdas never have the same type, so callers name
// a std::function type themselves.
template <class Fn>
void timed(benchmark::State &state, Fn window, Fn bare)
{
    std::vector<double> ms, bareMs;
    QString got, expected;
    bool windowFirst = true;
    for (auto _ : state) {
        // in turns, so neither always finds the pages the other has just read
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer t;
            t.start();
            // True in exactly one of the two passes: with windowFirst set, the window runs at k =
            // 0 and the bare side at k = 1; the next round swaps them.
            if (windowFirst == (k == 0)) {
                got = window();
                ms.push_back(t.nsecsElapsed() / 1e6);
            } else {
                expected = bare();
                bareMs.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        windowFirst = !windowFirst;
    }
    // Compares the texts of the last round only, before any figure is reported.
    if (got != expected) {
        g_failed = true;
        state.SkipWithError(qPrintable(QStringLiteral("the window's summary %1 differs from the server's %2").arg(got, expected)));
        return;
    }
    state.counters["median_ms"] = medianOf(ms);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(ms) / medianOf(bareMs) : 0;
    state.SetLabel(got.toStdString());
}

void orderLines(benchmark::State &state)
{
    TYiZhuTiaoJian t;
    t.from = benchyear::kYearStart.addDays(150);
    t.to = t.from.addDays(30);
    TChaXunYuJu q(TYiZhuDanChaXunTongJi::MingXiWenBen());
    TYiZhuDanChaXunTongJi::GouZaoMingXi(q, t);
    TChaXunYuJu sums(TYiZhuDanChaXunTongJi::MingXiHeJiWenBen());
    // The totals query gets its conditions from the same call and the same t as the listing, so
    // both cover the same lines.
    TYiZhuDanChaXunTongJi::GouZaoMingXi(sums, t);
    timed<std::function<QString()>>(
        state, [&] { return TYiZhuDanChaXunTongJi::MingXiZongJi(TYiZhuDanChaXunTongJi::MingXi(*g_dm, t)); },
        [&] {
            // Fetched though its rows go unread, so the bare side bears the cost of the listing
            // too.
            const fb::DataSet rows = g_dm->Query(q.WenBen(), q.CanShu());
            const fb::DataSet s = g_dm->Query(sums.WenBen(), sums.CanShu());
            Q_UNUSED(rows);
            // the same text from the server's figures
            return TYiZhuDanChaXunTongJi::MingXiZongJiWenBen(s.value(0, "ZIJI").toLongLong(),
                                                             s.value(0, "SL").toLongLong(), s.tvalue(0, "K1").asDecimal(),
                                                             s.tvalue(0, "K2").asDecimal());
        });
}

void perDoctor(benchmark::State &state)
{
    // Day 364 after the first is the last of 365, both ends counted.
    const QDate from = benchyear::kYearStart, to = from.addDays(364);
    TChaXunYuJu q(TGuaHaoJieZhenTongJi::TongJiWenBen());
    q.SheRiQi(from, to);
    timed<std::function<QString()>>(
        state, [&] { return TGuaHaoJieZhenTongJi::TongJiZongJi(TGuaHaoJieZhenTongJi::TongJi(*g_dm, from, to)); },
        [&] {
            const fb::DataSet rows = g_dm->Query(q.WenBen(), q.CanShu());
            // Wraps the window's query as a subquery, cut at its first ORDER BY; an earlier one
            // added inside the query would cut the text short. COALESCE turns the null sum of an
            // empty result into 0.
            const fb::DataSet s = g_dm->Query(
                "SELECT COUNT(*), COALESCE(SUM(JIEZHENRENCI), 0), COALESCE(SUM(GUAHAOFEIZONGJINE), 0) FROM (" +
                    q.WenBen().section(QStringLiteral(" ORDER BY"), 0, 0) + ") B",
                q.CanShu());
            Q_UNUSED(rows);
            // timed() compares whole strings, so this wording must match what TongJiZongJi returns
            // to the last character.
            return QStringLiteral("共%1 位医生累计接诊 %2 张挂号单,合计挂号费 %3元")
                .arg(s.value(0, 0).toLongLong())
                .arg(s.value(0, 1).toLongLong())
                .arg(moneyText(s.value(0, 2).value<Decimal>()));
        });
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("bills", g_bills, 10)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("year.fdb"));
    std::unique_ptr<TMyDataModule> dm;
    try {
        benchsupport::makeClinicDatabase(params);
        {
            // Scoped so that this connection ends before the data module opens its own.
            fb::Connection c;
            c.open(params);
            benchyear::generateYear(c, g_bills);
            generateTickets(c);
        }
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(params);
        g_dm = dm.get();
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the year's data: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("order_lines_month/query_and_summary", orderLines)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_iterations);
    benchmark::RegisterBenchmark("receptions_per_doctor_year/query_and_summary", perDoctor)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The borrowed pointer is cleared first, then the module goes, so the database is closed
    // before dir removes its folder.
    g_dm = nullptr;
    dm.reset();
    return g_failed ? 1 : 0;
}
