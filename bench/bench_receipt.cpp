// Goods receipt and the stock ledgers at the size of a busy storeroom.
// - receipt_save: one receipt of --lines lines with --codes trace codes each (200 x 20 = 4,000
//   codes; target under 2 s embedded), written as the receipt window does (batches, stock,
//   catalogue prices and codes in one transaction), against plain inserts of the same rows.
// - ledger/combined: the combined ledger of one month over --history receipt lines and as many
//   issue lines (500,000 in all at full size), against a plain count of those lines.
// - ledger/first_page: the first page of the single-item ledger of the busiest item (target
//   under 1 s), fetched through the paged model as the window does.
//   bench_receipt [--lines=N] [--codes=N] [--history=N] [--iterations=N] [--server=1]
//                 [google benchmark flags]
// With --server=1 the database is on the Firebird server named by CLINIC_TEST_FB_HOST, _PORT,
// _USER, _PASSWORD, in CLINIC_TEST_FB_DIR (as the two-workstation tests), so every statement
// is a round trip as at a clinic; the ratios are of wall time either way.
#include "BenchSupport.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack_Text.h"
#include "data/UMainDataModule.h"
#include "data/fb/DataSetModel.h"
#include "data/fb/FbConnection.h"
#include "db/ClinicDatabase.h"
#include "stock/UWuPinRuKuDengJi.h"
#include "stock/UYaoCaiZhangBu.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {

int g_lines = 200;
int g_codes = 20;
int g_history = 250000;
int g_iterations = 3;
constexpr int kItems = 500;
std::unique_ptr<TMyDataModule> g_dm;
TmyUserSecurityData g_usd;
qint64 g_nextId = 10000000;

void generate(fb::Connection &c)
{
    c.startTransaction();
    auto item = c.prepare(QStringLiteral("INSERT INTO G_3MMX (MLSN, LB_3MDLB, MC, DW, JSM, DJ_JJ, DJ_SJ, KCSL) "
                                         "VALUES (:MLSN, '西药', :MC, '盒', :JSM, 1.5, 2.5, 0)"));
    for (int i = 1; i <= kItems; ++i) {
        item->setParams({{"MLSN", qint64(i)}, {"MC", QStringLiteral("品目%1").arg(i)}, {"JSM", QStringLiteral("PM%1").arg(i)}});
        item->execute();
    }
    c.execute("INSERT INTO G_GONGHUOSHANG (GONGHUOSHANGSN, MINGCHENG) VALUES (7, '湘药医药公司')");
    // a year of history: 50 lines per document, half of the items busy; one issue per receipt line
    auto head = c.prepare(QStringLiteral("INSERT INTO G_KC_R1 (RUKUDANJUHAO, CAOZUOYUANSN, RUKUSHIJIAN, GONGHUOSHANGSN, "
                                         "RUKUDANLEIXING, DENGJISHIJIAN) VALUES (:D, 1, :T, 7, '普通进货入库', :T)"));
    auto line = c.prepare(QStringLiteral(
        "INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, MC, DW, RUKUSHULIANG, SHENGYUSHULIANG, JJ, SJ) "
        "VALUES (:ID, :D, :MLSN, 'x', '盒', 10, 5, 1.234, 2.5)"));
    auto ihead = c.prepare(QStringLiteral("INSERT INTO G_KC_C1 (CHUKUDANJUHAO, CHUKUPICIHAO, CAOZUOYUANSN, HUAJIASHIJIAN, "
                                          "CHUKUDANLEIXING, SHOUFEIDANJUHAO) VALUES (:D, :D, 1, :T, '前台划价销售', -1)"));
    auto iline = c.prepare(QStringLiteral("INSERT INTO G_KC_C2 (CHUKUDANJUHAO, MINGXIJILUSN, MLSN, SL, SJ, JJ, "
                                          "RUKU_MINGXIJILUSN) VALUES (:D, :ID, :MLSN, 5, 2.5, 1.234, :B)"));
    const QDateTime start(QDate(2025, 1, 1), QTime(8, 0));
    for (int n = 0; n < g_history; ++n) {
        // far above the document numbers the save draws from its sequence
        const qint64 doc = n / 50 + 1 + 8000000;
        const QDateTime when = start.addSecs(qint64(n) * 60);
        if (n % 50 == 0) {
            head->setParams({{"D", doc}, {"T", when}});
            head->execute();
            ihead->setParams({{"D", doc + 5000000}, {"T", when.addSecs(3600)}});
            ihead->execute();
        }
        const qint64 mlsn = n % (kItems / 2) + 1;
        line->setParams({{"ID", qint64(n + 1)}, {"D", doc}, {"MLSN", mlsn}});
        line->execute();
        iline->setParams({{"D", doc + 5000000}, {"ID", qint64(n + 1) + 5000000}, {"MLSN", mlsn}, {"B", qint64(n + 1)}});
        iline->execute();
    }
    c.commit();
}

TWuPinRuKuDan document()
{
    TWuPinRuKuDan doc;
    for (int l = 0; l < g_lines; ++l) {
        TWuPinRuKuDan::Hang h;
        h.MINGXIJILUSN = ++g_nextId;
        h.MLSN = l % kItems + 1;
        h.MC = QStringLiteral("品目%1").arg(h.MLSN);
        h.DW = QStringLiteral("盒");
        h.RUKUSHULIANG = g_codes;
        h.DJ_JJ = h.DJ_JJ_before = Decimal::of("1.5");
        h.DJ_SJ = h.DJ_SJ_before = Decimal::of("2.5");
        h.SHENGCHANRIQI = QDate(2026, 1, 1);
        h.YOUXIAORIQI = QDate(2028, 1, 1);
        QStringList codes;
        for (int k = 0; k < g_codes; ++k)
            codes << QStringLiteral("8%1%2").arg(h.MINGXIJILUSN, 12, 10, QLatin1Char('0')).arg(k, 3, 10, QLatin1Char('0'));
        h.ZHUISUMA_BASE64 = TzqkFunPack_Text::_StrArrToBase64Str(codes);
        doc.TianJia(h);
    }
    return doc;
}

// The same rows as plain inserts in one transaction: the floor the save is measured against.
double plainInserts()
{
    fb::Connection &c = g_dm->FDConnection_MainFireBird();
    QElapsedTimer t;
    t.start();
    c.startTransaction();
    auto line = c.prepare(QStringLiteral("INSERT INTO G_KC_R2 (MINGXIJILUSN, RUKUDANJUHAO, MLSN, RUKUSHULIANG, "
                                         "SHENGYUSHULIANG, JJ, SJ) VALUES (:ID, -1, 1, 1, 1, 1, 1)"));
    auto code = c.prepare(QStringLiteral("INSERT INTO G_KC_R3 (MINGXIJILUSN, RUKU_MINGXIJILUSN, MLSN, ZHUISUMA) "
                                         "VALUES (:ID, :B, 1, :Z)"));
    for (int l = 0; l < g_lines; ++l) {
        const qint64 b = ++g_nextId;
        line->setParams({{"ID", b}});
        line->execute();
        for (int k = 0; k < g_codes; ++k) {
            code->setParams({{"ID", ++g_nextId}, {"B", b}, {"Z", QStringLiteral("P%1-%2").arg(b).arg(k)}});
            code->execute();
        }
    }
    c.rollback();
    return t.nsecsElapsed() / 1e6;
}

void receiptSave(benchmark::State &state)
{
    double worst = 0, total = 0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TWuPinRuKuDan doc = document();
        state.ResumeTiming();
        QElapsedTimer t;
        t.start();
        if (!doc.CunPan(*g_dm, g_usd, 7, QStringLiteral("普通进货入库"), QDateTime::currentDateTime())) {
            state.SkipWithError(g_dm->FailureMessage().toUtf8().constData());
            return;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        total += ms;
        ++runs;
    }
    const double plain = plainInserts();
    state.counters["codes"] = double(g_lines) * g_codes;
    state.counters["worst_save_ms"] = worst;
    state.counters["ratio_vs_plain_inserts"] = plain > 0 && runs > 0 ? (total / runs) / plain : 0;
}

void ledgerCombined(benchmark::State &state)
{
    int rows = 0;
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        rows = int(TYaoCaiZhangBu::ZongHe(*g_dm, QDate(2025, 3, 1), QDate(2025, 3, 31)).size());
        ms = t.nsecsElapsed() / 1e6;
    }
    QElapsedTimer t;
    t.start();
    g_dm->Query(QStringLiteral("SELECT (SELECT COUNT(*) FROM G_KC_R2) + (SELECT COUNT(*) FROM G_KC_C2) FROM RDB$DATABASE"));
    const double plain = t.nsecsElapsed() / 1e6;
    state.counters["rows"] = rows;
    state.counters["last_ms"] = ms;
    state.counters["ratio_vs_count"] = plain > 0 ? ms / plain : 0;
}

void ledgerFirstPage(benchmark::State &state)
{
    double worst = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        fb::DataSetModel model;
        model.setCursor(TYaoCaiZhangBu::MingXi(*g_dm, 1, QDate(2024, 1, 1), QDate(2030, 12, 31)));
        const QString label = TYaoCaiZhangBu::MingXiJieYu(*g_dm, 1, QDate(2024, 1, 1), QDate(2030, 12, 31));
        benchmark::DoNotOptimize(label);
        rows = model.rowCount();
        worst = std::max(worst, t.nsecsElapsed() / 1e6);
    }
    state.counters["first_page_rows"] = rows;
    state.counters["worst_first_page_ms"] = worst;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int server = 0;
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("lines", g_lines, 1)
        .number("codes", g_codes, 1)
        .number("history", g_history, 50)
        .number("iterations", g_iterations, 1)
        .number("server", server, 0)
        .rest();
    g_usd.UserSN = 1;
    g_usd.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("receipt.fdb"));
    std::unique_ptr<QTemporaryDir> serverDir;
    if (server > 0) {
        serverDir = benchsupport::serverFolder("bench_receipt");
        if (!serverDir)
            return 1;
        params.mode = fb::ConnectParams::Mode::Remote;
        params.host = qEnvironmentVariable("CLINIC_TEST_FB_HOST");
        params.port = qEnvironmentVariable("CLINIC_TEST_FB_PORT");
        params.user = qEnvironmentVariable("CLINIC_TEST_FB_USER");
        params.password = qEnvironmentVariable("CLINIC_TEST_FB_PASSWORD");
        params.database = QDir(serverDir->path()).filePath(QStringLiteral("receipt.fdb"));
    }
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
    benchmark::RegisterBenchmark("receipt_save", receiptSave)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    benchmark::RegisterBenchmark("ledger/combined", ledgerCombined)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    benchmark::RegisterBenchmark("ledger/first_page", ledgerFirstPage)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dm.reset();
    return 0;
}
