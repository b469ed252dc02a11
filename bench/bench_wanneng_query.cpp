// The universal query over a year of a busy clinic: the charge bills, charge lines and order
// lines subjects opened (first page and count), rebuilt with one condition and one sort, and a
// money column summed, each step through the query's own model against the bare statements
// the step needs on the same data in the same run (the first page as SELECT FIRST, COUNT(*),
// the aggregate). The figures are each step's median and its ratio to the bare statements
// (ratio = median_ms / bare_ms; the goal is at most 1.3), and the process's peak memory, which
// must not grow with the size of the year.
//   bench_wanneng_query [--bills=N] [--iterations=N] [--db=PATH] [google benchmark flags]
// Each bill has 8 lines and one order of 8 lines. The clinic database is a copy of the test
// template when CLINIC_TEST_TEMPLATE_DB names one, else one made here from the scripts. With
// --db the generated file is kept at PATH, and a file already there is used as it is.
#include "BenchSupport.h"
#include "data/fb/DataSetModel.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "tools/UWanNengChaXunModel.h"
#include "ClinicYear.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

int g_bills = 100000;
int g_iterations = 5;
QString g_db;
bool g_failed = false;
std::unique_ptr<fb::Connection> g_conn;
using benchyear::kYearStart;

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

struct Subject {
    const char *name;
    QString dateField;  // the condition: one day of the year
    QString moneyField; // the sort and the sum
};

// The columns of a subject, as the window finds them in its result.
TWanNengChaXunModel modelOf(const TWanNengKeMu &subject)
{
    auto s = g_conn->prepare(subject.SQL);
    const fb::DataSet fields = s->openCursor();
    s->closeCursor();
    QVector<TWanNengChaXunModel::Column> columns;
    for (const fb::Field &f : fields.fields()) {
        _TZiDuanDingYi d;
        if (ChaZhaoZiDuanDingYi(subject.ZiDuan, f.name, d))
            columns.push_back({d.FieldName, d.DisplayLabel, ZiDuanZhongLei(f)});
    }
    TWanNengChaXunModel m;
    m.setColumns(columns);
    return m;
}

int slotOf(const TWanNengChaXunModel &m, const QString &field)
{
    for (int i = 0; i < m.columnCount(); ++i)
        if (m.column(i).FieldName == field)
            return i;
    return -1;
}

enum class Step { Open, Rebuild, Sum };

// The step as the window does it; returns the figure it shows (rows or the sum).
QString viaModel(const TWanNengKeMu &subject, const TWanNengChaXunModel &m, Step step, const QString &money)
{
    const TWanNengChaXunModel::Query q = m.build(subject.SQL);
    if (step == Step::Sum) {
        Decimal v;
        TWanNengChaXunModel::statistic(*g_conn, q, money, TTongJiMingLing::LeiJia, v);
        return v.toString();
    }
    fb::DataSetModel grid;
    grid.setCursor(TWanNengChaXunModel::prepare(*g_conn, q));
    const qint64 rows = TWanNengChaXunModel::count(*g_conn, q);
    return QStringLiteral("%1/%2").arg(grid.rowCount()).arg(rows);
}

// The bare statements of the same step.
QString bare(const TWanNengKeMu &subject, const TWanNengChaXunModel &m, Step step, const QString &money)
{
    const TWanNengChaXunModel::Query q = m.build(subject.SQL);
    if (step == Step::Sum) {
        const fb::DataSet r = g_conn->query("SELECT SUM(COALESCE(" + money + ", 0)) FROM (" + q.filteredSql + ") AS B", q.params);
        return r.value(0, 0).value<Decimal>().toString();
    }
    const fb::DataSet page = g_conn->query(
        QStringLiteral("SELECT FIRST %1 * FROM (").arg(fb::DataSetModel::DefaultBatch) + q.sql + ") AS B", q.params);
    const fb::DataSet n = g_conn->query("SELECT COUNT(*) FROM (" + q.filteredSql + ") AS B", q.params);
    return QStringLiteral("%1/%2").arg(page.rowCount()).arg(n.value(0, 0).toLongLong());
}

void run(benchmark::State &state, Subject s, Step step)
{
    const TWanNengKeMu *subject = WanNengChaXunKeMu(QString::fromUtf8(s.name));
    TWanNengChaXunModel m = modelOf(*subject);
    if (step == Step::Rebuild) {
        // one whole day in the middle of the year, the dearest first
        m.setCondition(slotOf(m, s.dateField), TTiaoJianMingLing::DengYu, TValue(kYearStart.addDays(180).startOfDay()));
        m.setOrder(slotOf(m, s.moneyField), false);
    }
    std::vector<double> ms, bareMs;
    QString got, expected;
    bool modelFirst = true;
    for (auto _ : state) {
        // taken in turns, so neither always finds the pages the other has just read
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer t;
            t.start();
            if (modelFirst == (k == 0)) {
                got = viaModel(*subject, m, step, s.moneyField);
                ms.push_back(t.nsecsElapsed() / 1e6);
            } else {
                expected = bare(*subject, m, step, s.moneyField);
                bareMs.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        modelFirst = !modelFirst;
    }
    if (got != expected) {
        g_failed = true;
        state.SkipWithError(qPrintable(QStringLiteral("the query's figures %1 differ from the bare statements' %2").arg(got, expected)));
        return;
    }
    state.counters["median_ms"] = medianOf(ms);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(ms) / medianOf(bareMs) : 0;
    state.counters["peak_rss_mb"] = peakRssMb();
    state.SetLabel(got.toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("bills", g_bills, 10)
        .text("db", g_db)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    const bool reuse = !g_db.isEmpty() && QFile::exists(g_db);
    if (g_db.isEmpty())
        g_db = dir.filePath(QStringLiteral("year.fdb"));
    fb::ConnectParams params;
    params.database = g_db;
    QElapsedTimer load;
    load.start();
    try {
        if (reuse) {
            // used as it is
        } else {
            benchsupport::makeClinicDatabase(params);
        }
        g_conn = std::make_unique<fb::Connection>();
        g_conn->open(params);
        if (!reuse)
            benchyear::generateYear(*g_conn, g_bills);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the year's data: %s\n", e.what());
        return 1;
    }
    if (!reuse)
        fprintf(stderr, "%d bills made in %.1f s\n", g_bills, load.elapsed() / 1000.0);
    fprintf(stderr, "peak memory after loading: %.1f MB\n", peakRssMb());

    const Subject subjects[] = {
        {"收费单万能查询", QStringLiteral("SHOUFEISHIJIAN"), QStringLiteral("ZJE")},
        {"收费项目明细万能查询", QStringLiteral("SHOUFEISHIJIAN"), QStringLiteral("XJJE")},
        {"门诊处方用药明细万能查询", QStringLiteral("YIZHUSHIJIAN"), QStringLiteral("JINE_K2")},
    };
    const char *const shortNames[] = {"bills", "charge_lines", "order_lines"};
    for (int i = 0; i < 3; ++i) {
        const std::pair<const char *, Step> steps[] = {{"open", Step::Open}, {"rebuild", Step::Rebuild}, {"sum", Step::Sum}};
        for (const auto &[stepName, step] : steps)
            benchmark::RegisterBenchmark((QByteArray(shortNames[i]) + "/" + stepName).constData(), run, subjects[i], step)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(g_iterations);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_conn.reset();
    return g_failed ? 1 : 0;
}
