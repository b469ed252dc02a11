// Reconciliation of a busy month with the fund: the period totals, the detail file written for
// the platform and the matching of the platform's result lines to the clinic's settlements,
// each against the bare SQL that reads the same period on the same data in the same run. The
// figures are the medians and their ratio (goal: at most 1.5).
//   bench_duizhang [--settlements=N] [--iterations=N] [google benchmark flags]
// N settlements in one month, every 40th cancelled and every 97th reversed; the platform's
// result names every settlement and 1% more that the clinic does not hold (their 5203 enquiry
// fails at once: no gateway is configured, as it would fail on a dead line). The matching's
// figures are for the list the window shows first; the enquiries follow it (enquiry_ms).
#include "BenchSupport.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "db/ClinicDatabase.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "insurance/gateway/UYBJK_HuNan_DuiZhang.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

int g_settlements = 10000;
int g_iterations = 5;
bool g_failed = false;
TMyDataModule *g_dm = nullptr;
const QDate kD1(2026, 12, 1), kD2(2026, 12, 31);

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void generateMonth(fb::Connection &c)
{
    c.startTransaction();
    auto s = c.prepare("INSERT INTO G_BA02_A2207A (SHOUFEIDANJUHAO, R_GUID, R_LASTMODIFYTIME, SETL_ID, SETL_TIME, "
                       "INSUTYPE, CLR_TYPE, CLR_OPTINS, MDTRT_ID, PSN_NO, PSN_NAME, CERTNO, MEDFEE_SUMAMT, "
                       "FUND_PAY_SUMAMT, ACCT_PAY, PSN_CASH_PAY, SHIFOUCHEXIAO, CHEXIAO_SETL_ID, "
                       "CHONGZHENG_SHIFOUCHONGZHENG) VALUES (?, 'g', CURRENT_TIMESTAMP, ?, ?, ?, '11', '430102', ?, ?, "
                       "?, ?, ?, ?, ?, ?, ?, ?, ?)");
    const qint64 monthSecs = qint64(31) * 24 * 3600;
    // the month before and after, so the period has edges to find
    for (int b = -50; b <= g_settlements + 50; ++b) {
        const QDateTime at = QDateTime(kD1, QTime(0, 0)).addSecs(monthSecs * b / std::max(1, g_settlements));
        const int i = b + 100; // positive, for the codes and amounts
        int k = 0;
        s->setParam(k++, b + 100);
        s->setParam(k++, QStringLiteral("SETL%1").arg(b + 100, 9, 10, QLatin1Char('0')));
        s->setParam(k++, at);
        s->setParam(k++, i % 3 == 0 ? QStringLiteral("390") : QStringLiteral("310"));
        s->setParam(k++, QStringLiteral("MD%1").arg(b + 100));
        s->setParam(k++, QStringLiteral("P%1").arg(i % 3000));
        s->setParam(k++, QStringLiteral("病人%1").arg(i % 3000));
        s->setParam(k++, QStringLiteral("4301051980%1").arg(i % 3000, 8, 10, QLatin1Char('0')));
        s->setParam(k++, QStringLiteral("%1.%2").arg(20 + i % 300).arg(i % 100, 2, 10, QLatin1Char('0')));
        s->setParam(k++, QStringLiteral("%1.25").arg(10 + i % 100));
        s->setParam(k++, QStringLiteral("%1.05").arg(i % 10));
        s->setParam(k++, QStringLiteral("%1.20").arg(i % 7));
        s->setParam(k++, i % 40 == 0);
        s->setParam(k++, QStringLiteral("CX%1").arg(b + 100));
        s->setParam(k++, i % 97 == 0);
        s->execute();
    }
    s.reset();
    c.commit();
}

// The platform's result text: a line per settlement of the period it holds, and 1% it alone holds.
QByteArray resultText()
{
    QByteArray out;
    const fb::DataSet ds = g_dm->Query(
        "SELECT SETL_ID, MDTRT_ID, PSN_NO FROM G_BA02_A2207A WHERE SETL_TIME >= :T1 AND SETL_TIME <= :T2 AND "
        "CHONGZHENG_SHIFOUCHONGZHENG = FALSE",
        {{"T1", yibaoduizhang::QiJianKaiShi(kD1)}, {"T2", yibaoduizhang::QiJianJieShu(kD2)}});
    for (int r = 0; r < ds.rowCount(); ++r) {
        out += ds.value(r, 2).toString().toUtf8() + '\t' + ds.value(r, 1).toString().toUtf8() + '\t' +
               ds.value(r, 0).toString().toUtf8() + "\tM\t0\t0\t\r\n";
        if (r % 100 == 0)
            out += "PX\tMDX\tFUND" + QByteArray::number(r) + "\tM\t1\t0\t机构无此结算\r\n";
    }
    return out;
}

// The bare reading of the period the clinic's code reads, fetched in full.
QString bare(const QString &columns, bool insutype)
{
    QString sql = QStringLiteral("SELECT %1 FROM G_BA02_A2207A WHERE SETL_TIME >= :T1 AND SETL_TIME <= :T2 AND "
                                 "CLR_TYPE = '11' AND CLR_OPTINS = '430102' AND CHONGZHENG_SHIFOUCHONGZHENG = FALSE")
                      .arg(columns);
    if (insutype)
        sql += QStringLiteral(" AND INSUTYPE = '310'");
    const fb::DataSet ds = g_dm->Query(
        sql + QStringLiteral(" ORDER BY SETL_TIME, SETL_ID"),
        {{"T1", yibaoduizhang::QiJianKaiShi(kD1)}, {"T2", yibaoduizhang::QiJianJieShu(kD2)}});
    return QString::number(ds.rowCount());
}

void timed(benchmark::State &state, const std::function<QString()> &ours, const std::function<QString()> &plain)
{
    std::vector<double> ms, bareMs;
    QString got;
    bool oursFirst = true;
    for (auto _ : state) {
        // in turns, so neither always finds the pages the other has just read
        for (int k = 0; k < 2; ++k) {
            QElapsedTimer t;
            t.start();
            if (oursFirst == (k == 0)) {
                got = ours();
                ms.push_back(t.nsecsElapsed() / 1e6);
            } else {
                plain();
                bareMs.push_back(t.nsecsElapsed() / 1e6);
            }
        }
        oursFirst = !oursFirst;
    }
    if (got.isEmpty()) {
        g_failed = true;
        state.SkipWithError("no result");
        return;
    }
    state.counters["median_ms"] = medianOf(ms);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(ms) / medianOf(bareMs) : 0;
    state.SetLabel(got.toStdString());
}

const QString kColumns = QStringLiteral("SHIFOUCHEXIAO, SETL_ID, MDTRT_ID, PSN_NO, CHEXIAO_SETL_ID, INSUTYPE, "
                                        "MEDFEE_SUMAMT, FUND_PAY_SUMAMT, ACCT_PAY, PSN_CASH_PAY");

void totals(benchmark::State &state)
{
    timed(
        state,
        [] {
            const TYiBaoQiJianHeJi h =
                yibaoduizhang::HeJi(yibaoduizhang::QiJianJieSuan(*g_dm, kD1, kD2, "310", "11", "430102"));
            return h.medfee_sumamt.toString(2) + QStringLiteral(" / ") + QString::number(h.fixmedins_setl_cnt);
        },
        [] { return bare(kColumns, true); });
}

void detailFile(benchmark::State &state)
{
    timed(
        state,
        [] {
            const QByteArray f =
                yibaoduizhang::MingXiWenJian(yibaoduizhang::QiJianJieSuan(*g_dm, kD1, kD2, QString(), "11", "430102"));
            return QString::number(f.size()) + QStringLiteral(" bytes");
        },
        [] { return bare(kColumns, false); });
}

// The list as the window first shows it (the clinic's own settlements matched), against the bare
// reading; the platform's enquiries of the unknown lines (5203) come after it, timed on their own
// once, and complete the same lines BuQuanJieGuo gives.
void matching(benchmark::State &state)
{
    const QByteArray text = resultText();
    THuNanYB yb;
    yb.JiaZaiJieKouPeiZhi();
    // as the reconciliation window calls it: its operator, who may sign in for its calls
    TmyUserSecurityData clerk;
    clerk.XiTongGuiZeCanShuRec.GLO_QIYONGQUANXIANKONGZHI = false;
    const THuNanYB::OperatorScope flow(yb, clerk, Right::InsuranceReconciliation);
    QList<TYiBaoDuiMingXiJieGuoHang> rows;
    QString error;
    yibaoduizhang::JieXiJieGuo(text, rows, error);
    QList<TYiBaoDuiMingXiXianShiHang> shown;
    QList<int> unknown;
    timed(
        state,
        [&] {
            QList<TYiBaoDuiMingXiJieGuoHang> parsed;
            QString e;
            yibaoduizhang::JieXiJieGuo(text, parsed, e);
            shown = yibaoduizhang::PiPeiJieGuo(*g_dm, kD1, kD2, parsed, unknown);
            return QStringLiteral("%1 lines, %2 unknown").arg(shown.size()).arg(unknown.size());
        },
        [] { return bare(QStringLiteral("SETL_ID, SETL_TIME, MDTRT_ID, CERTNO, PSN_NAME, MEDFEE_SUMAMT"), false); });
    QElapsedTimer t;
    t.start();
    QStringList errors;
    const QDateTime now = g_dm->DBExecProc_GetDBServerDateTime();
    for (const int i : std::as_const(unknown))
        if (!yibaoduizhang::BuQuanWeiZhiHang(yb, shown[i], now).isNull())
            errors << QString();
    state.counters["enquiry_ms"] = t.nsecsElapsed() / 1e6;
    QStringList whole;
    const auto all = yibaoduizhang::BuQuanJieGuo(yb, *g_dm, kD1, kD2, rows, whole);
    bool same = all.size() == shown.size() && whole.size() == errors.size();
    for (int i = 0; same && i < all.size(); ++i)
        same = all[i].h.setl_id == shown[i].h.setl_id && all[i].psn_name == shown[i].psn_name &&
               all[i].medfee_sumamt == shown[i].medfee_sumamt && all[i].setl_time == shown[i].setl_time;
    if (!same) {
        g_failed = true;
        state.SkipWithError("the list shown first and completed differs from the whole completion");
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("settlements", g_settlements, 10)
        .number("iterations", g_iterations, 1)
        .rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams params;
    params.database = dir.filePath(QStringLiteral("month.fdb"));
    std::unique_ptr<TMyDataModule> dm;
    try {
        benchsupport::makeClinicDatabase(params);
        {
            fb::Connection c;
            c.open(params);
            generateMonth(c);
        }
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(params);
        g_dm = dm.get();
        SetMyDataModule(g_dm);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the month's data: %s\n", e.what());
        return 1;
    }
    for (const auto &b : {std::make_pair("period_totals/ours_vs_bare_sql", totals),
                          std::make_pair("detail_file/ours_vs_bare_sql", detailFile),
                          std::make_pair("result_matching/ours_vs_bare_sql", matching)})
        benchmark::RegisterBenchmark(b.first, b.second)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SetMyDataModule(nullptr);
    g_dm = nullptr;
    dm.reset();
    return g_failed ? 1 : 0;
}
