// The catalogue file import on a generated consumables catalogue (71 fields a line), zipped in
// memory as the platform sends it: read from the zip entry as a stream into an empty table and
// again over the full one (every line an update), with progress reported every 1000 lines,
// against a bare prepared INSERT of the same rows (split from the same text held unzipped in
// memory) in one transaction. The figure that matters is lines per second of the import over
// the bare insert's (goal: at least half), and the memory printed at the end.
//   bench_mulu_daoru [--lines=N] [--iterations=N] [google benchmark flags]
// The clinic database is a copy of the test template when CLINIC_TEST_TEMPLATE_DB names one,
// else one made here from the scripts.
#include "BenchSupport.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "insurance/UYiBaoMuLu.h"
#include "insurance/UYiBaoMuLuDaoRu.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

int g_lines = 200000;
int g_iterations = 1;
fb::ConnectParams g_params;
QByteArray g_zip;
QByteArray g_text;          // the same lines unzipped, for the bare insert
double g_importPeakMb = 0;  // resident memory above what the import started with

double residentMb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(getpagesize()) / 1048576.0 : 0;
}

const TYiBaoMuLu &haoCai()
{
    return *YiBaoMuLu(QStringLiteral("1306"));
}

void generate()
{
    const TYiBaoMuLu &m = haoCai();
    QByteArray text("\xEF\xBB\xBF");
    for (int i = 0; i < g_lines; ++i) {
        QStringList f;
        for (int p = 1; p <= m.minFields; ++p) {
            if (p == m.keyPos)
                f << QStringLiteral("C%1").arg(i, 19, 10, QLatin1Char('0'));
            else if (p == m.versionPos)
                f << QStringLiteral("20240%1").arg(1 + i * 9 / g_lines);
            else if (p == 2)
                f << QStringLiteral("一次性使用无菌注射器 带针 %1ml").arg(i % 50);
            else if (p >= 23 && p <= 25)
                f << QStringLiteral("适用于临床常规注射、抽血等操作，使用前检查包装是否完好，一次性使用，用后销毁。");
            else
                f << QStringLiteral("值%1-%2").arg(p).arg(i % 997);
        }
        text += f.join(u'\t').toUtf8() + "\r\n";
    }
    g_text = text.mid(3);
    QBuffer zb(&g_zip), tb(&text);
    zb.open(QIODevice::ReadWrite);
    tb.open(QIODevice::ReadOnly);
    QString error;
    if (!TzqkFunPack::ZipSingleIntoStream(&zb, &tb, QStringLiteral("1306.txt"), error))
        throw std::runtime_error(error.toStdString());
}

void emptyTable(fb::Connection &c)
{
    c.execute(QStringLiteral("DELETE FROM G_BA01_B1306"));
    c.query(QStringLiteral("SELECT COUNT(*) FROM G_BA01_B1306")); // sweeps the deleted versions now
}

// Rights control off: the import's own cost is measured, not the rights.
const TmyUserSecurityData &importer()
{
    static const TmyUserSecurityData u = [] {
        TmyUserSecurityData x;
        x.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
        return x;
    }();
    return u;
}

void importFile(benchmark::State &state, bool overFull)
{
    fb::Connection c;
    c.open(g_params);
    for (auto _ : state) {
        state.PauseTiming();
        if (!overFull)
            emptyTable(c);
        TZipDiYiGeWenJian entry(g_zip, YiBaoMuLuZuiDaJieYaZiJie);
        QString error;
        if (!entry.open(error))
            state.SkipWithError(qPrintable(error));
        const double base = residentMb();
        state.ResumeTiming();
        const TYiBaoMuLuDaoRuJieGuo r = TYiBaoMuLuDaoRu::DaoRu(importer(), haoCai(), entry, c, [&](int) {
            g_importPeakMb = std::max(g_importPeakMb, residentMb() - base);
            return true;
        });
        if (!r.clean() || r.rows != g_lines)
            state.SkipWithError(qPrintable(r.problemText(QStringLiteral("1306"))));
    }
    state.counters["lines/s"] = benchmark::Counter(double(g_lines) * state.iterations(), benchmark::Counter::kIsRate);
}

void bareInsert(benchmark::State &state)
{
    const TYiBaoMuLu &m = haoCai();
    QStringList cols{QStringLiteral("MINGXIJILUSN")}, marks{QStringLiteral("NEXT VALUE FOR SEQ_KB02")};
    for (int p = 1; p <= m.minFields; ++p) {
        cols << m.column(p);
        marks << QStringLiteral("?");
    }
    const QString sql = QStringLiteral("INSERT INTO G_BA01_B1306 (%1) VALUES (%2)").arg(cols.join(u','), marks.join(u','));
    fb::Connection c;
    c.open(g_params);
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(c);
        state.ResumeTiming();
        auto s = c.prepare(sql);
        c.startTransaction();
        for (const QByteArray &line : g_text.split('\n')) {
            if (line.size() < 2)
                continue;
            const QStringList row = QString::fromUtf8(line.chopped(1)).split(u'\t');
            for (int p = 0; p < row.size(); ++p)
                s->setParam(p, row[p]);
            s->execute();
        }
        c.commit();
    }
    state.counters["lines/s"] = benchmark::Counter(double(g_lines) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("lines", g_lines, 10)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    g_params.database = dir.filePath(QStringLiteral("mulu.fdb"));
    try {
        benchsupport::makeClinicDatabase(g_params);
        generate();
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot prepare the catalogue: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("bare_prepared_insert", bareInsert)->Unit(benchmark::kMillisecond)->Iterations(g_iterations)->UseRealTime();
    benchmark::RegisterBenchmark("import_into_empty", importFile, false)->Unit(benchmark::kMillisecond)->Iterations(g_iterations)->UseRealTime();
    benchmark::RegisterBenchmark("import_over_full", importFile, true)->Unit(benchmark::kMillisecond)->Iterations(g_iterations)->UseRealTime();
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    printf("peak memory of the process: %.1f MB (it holds the %d lines as text for the bare insert); the import "
           "itself grew it by at most %.1f MB; zipped file %.1f MB\n",
           double(ru.ru_maxrss) / 1024.0, g_lines, g_importPeakMb, double(g_zip.size()) / 1048576.0);
    return 0;
}
