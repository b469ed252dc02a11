// Sign-in as the person waits for it: from pressing 登录 in the sign-in window to the main window
// on the screen (shown, exposed and drawn), on an empty clinic database and on a year of a busy
// clinic (BusyYear.h), offscreen, in turns (empty then year, then year then empty, ...) so both
// see the same load of the machine. Reported side by side: the medians (empty_ms, year_ms), their
// quartile spreads (empty_iqr_ms, year_iqr_ms), difference_ms (year - empty), noise_ms (the
// larger spread) and the ratio of the medians; a difference within noise_ms is no difference.
// board_ms is the press until the notice board of the 3D frame has its counts, which come after
// the window. Then one sign-in on each database with the engine's own counters: the records read
// per table and the pages fetched from the press until the main window is drawn (a table that
// only the year reads at sign-in shows there), printed side by side.
//   bench_signin [--days=N] [--patients=N] [--items=N] [--bills=N] [--lines=N] [--iterations=N]
//                [--database=PATH] [google benchmark flags]
// --database keeps the year in PATH, made there when it does not exist (then the sizes apply)
// and read as it is when it does. The clinic databases are copies of the test template when
// CLINIC_TEST_TEMPLATE_DB names one.
#include "BenchSupport.h"
#include "BusyYear.h"
#include "app/ULoginFrm.h"
#include "app/UMain3DFrame.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "data/UMainDataModule.h"
#include "db/ClinicDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

int g_iterations = 7;
QString g_database;
busyyear::Sizes g_sizes;
bool g_failed = false;
constexpr int kLimitMs = 60000;

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}
double medianOf(const std::vector<double> &v)
{
    return quantile(v, 0.5);
}
double spreadOf(const std::vector<double> &v)
{
    return quantile(v, 0.75) - quantile(v, 0.25);
}

// Processes events until `done` holds or the limit passes; false on the limit.
template <typename F>
bool waitFor(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > kLimitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The engine's counters of this connection: records read per user table (sequential and by
// index) and, under "(pages fetched)", the page fetches.
QMap<QString, qint64> readCounters(TMyDataModule &dm)
{
    QMap<QString, qint64> out;
    const fb::DataSet tables = dm.Query(QStringLiteral(
        "SELECT TRIM(T.MON$TABLE_NAME), R.MON$RECORD_SEQ_READS + R.MON$RECORD_IDX_READS FROM MON$ATTACHMENTS A "
        "JOIN MON$TABLE_STATS T ON T.MON$STAT_ID = A.MON$STAT_ID JOIN MON$RECORD_STATS R ON R.MON$STAT_ID = "
        "T.MON$RECORD_STAT_ID WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    for (int r = 0; r < tables.rowCount(); ++r) {
        const QString name = tables.value(r, 0).toString();
        if (!name.startsWith(QLatin1String("RDB$")) && !name.startsWith(QLatin1String("MON$")))
            out[name] += tables.value(r, 1).toLongLong();
    }
    const fb::DataSet io = dm.Query(QStringLiteral(
        "SELECT I.MON$PAGE_FETCHES FROM MON$ATTACHMENTS A JOIN MON$IO_STATS I ON I.MON$STAT_ID = A.MON$STAT_ID "
        "WHERE A.MON$ATTACHMENT_ID = CURRENT_CONNECTION"));
    out[QStringLiteral("(pages fetched)")] = io.value(0, 0).toLongLong();
    return out;
}

// Calls `drawn` once, right after the window's first exposure has been painted: queued at the
// exposure, it runs after the paint and before anything the paint itself queued (the notice
// board's counts are queued as the frame first paints), so the figure is the window on the
// screen, not what the program does next.
class DrawnWatch : public QObject {
public:
    DrawnWatch(QWindow *w, std::function<void()> drawn) : m_window(w), m_drawn(std::move(drawn))
    {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_window && e->type() == QEvent::Expose && !m_queued) {
            m_queued = true;
            QTimer::singleShot(0, this, [this] {
                if (m_window->isExposed())
                    m_drawn();
                else
                    m_queued = false; // not on the screen yet: the next exposure
            });
        }
        return false;
    }

private:
    QWindow *m_window;
    std::function<void()> m_drawn;
    bool m_queued = false;
};

// What one database's sign-ins gave.
struct Runs {
    std::vector<double> shown, board;
    QMap<QString, qint64> reads; // of the profiled sign-in
};

// One sign-in: the press until the main window is drawn (`shown`) and until its notice board
// has its counts (`board`); with `profile`, the engine's counters over the press until the
// window is drawn instead of the times. The reason when it did not get there.
std::string signInOnce(const fb::ConnectParams &params, TMyDataModule &dm, const TMessageBoxRecorder &boxes,
                       QElapsedTimer &clock, Runs &runs, bool profile)
{
    try {
        // each sign-in finds the connection open, as the sign-in window of a run does (the
        // clock starts at the press); closing the main window closes it
        if (dm.IsConnected() && dm.FDConnection_MainFireBird().params().database != params.database)
            dm.Disconnect();
        if (!dm.IsConnected())
            dm.Connect(params);
        QMap<QString, qint64> before;
        TMainFrm::LoginRunner() = [&](TLoginFrm &dlg) {
            dlg.ChooseOperator(1); // the administrator of the seed, with an empty password
            if (profile)
                before = readCounters(dm);
            clock.start();
            dlg.Button_LoginClick();
            return dlg.result();
        };
        auto main = std::make_unique<TMainFrm>(UserSecurityData());
        if (!main->IsSignedIn())
            return "not signed in: " + boxes.lastText().toStdString();
        main->resize(1366, 768);
        main->winId(); // its window, to watch before it shows
        double shownMs = -1;
        QMap<QString, qint64> after;
        DrawnWatch watch(main->windowHandle(), [&] {
            shownMs = clock.nsecsElapsed() / 1e6;
            if (profile)
                after = readCounters(dm);
        });
        main->show();
        if (!waitFor([&] { return shownMs >= 0; }))
            return "the main window did not show";
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (it.value() - before.value(it.key()) > 0)
                runs.reads[it.key()] = it.value() - before.value(it.key());
        if (!waitFor([&] { return !main->Frame_Main3D1->TiShiText().isEmpty(); }))
            return "the notice board was not filled";
        if (!profile) {
            runs.shown.push_back(shownMs);
            runs.board.push_back(clock.nsecsElapsed() / 1e6);
        }
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return {};
    } catch (const std::exception &e) {
        return e.what();
    }
}

// The two databases in turns, then one profiled sign-in on each.
void sideBySide(benchmark::State &state, const fb::ConnectParams *empty, const fb::ConnectParams *year)
{
    TMyDataModule dm;
    SetMyDataModule(&dm);
    QTemporaryDir settings;
    TIniCfgDataModule ini(nullptr, settings.path(), settings.path());
    IniCfgDataModule = &ini;
    TMessageBoxRecorder boxes;
    QElapsedTimer clock;
    Runs runs[2];
    const fb::ConnectParams *params[2] = {empty, year};
    std::string error;
    int turn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 2 && error.empty(); ++k) {
            const int which = (k + turn) % 2;
            error = signInOnce(*params[which], dm, boxes, clock, runs[which], false);
        }
        ++turn;
        if (!error.empty())
            break;
    }
    for (int which = 0; which < 2 && error.empty(); ++which)
        error = signInOnce(*params[which], dm, boxes, clock, runs[which], true);
    TMainFrm::LoginRunner() = {};
    IniCfgDataModule = nullptr;
    SetMyDataModule(nullptr);
    if (!error.empty()) {
        g_failed = true;
        state.SkipWithError(error.c_str());
        return;
    }
    const double e = medianOf(runs[0].shown), y = medianOf(runs[1].shown);
    state.counters["empty_ms"] = e;
    state.counters["year_ms"] = y;
    state.counters["empty_iqr_ms"] = spreadOf(runs[0].shown);
    state.counters["year_iqr_ms"] = spreadOf(runs[1].shown);
    state.counters["difference_ms"] = y - e;
    state.counters["noise_ms"] = std::max(spreadOf(runs[0].shown), spreadOf(runs[1].shown));
    state.counters["ratio"] = e > 0 ? y / e : 0;
    state.counters["empty_board_ms"] = medianOf(runs[0].board);
    state.counters["year_board_ms"] = medianOf(runs[1].board);
    qint64 total[2] = {0, 0};
    for (int which = 0; which < 2; ++which)
        for (auto it = runs[which].reads.cbegin(); it != runs[which].reads.cend(); ++it)
            if (!it.key().startsWith(QLatin1Char('(')))
                total[which] += it.value();
    state.counters["empty_records_read"] = static_cast<double>(total[0]);
    state.counters["year_records_read"] = static_cast<double>(total[1]);
    // the tables read from the press until the window is drawn, side by side
    QStringList names = runs[0].reads.keys() + runs[1].reads.keys();
    names.removeDuplicates();
    std::sort(names.begin(), names.end());
    fprintf(stderr, "read at sign-in (records; pages fetched)   %10s %10s\n", "empty", "one year");
    for (const QString &n : names)
        fprintf(stderr, "  %-40s %10lld %10lld\n", qPrintable(n), runs[0].reads.value(n), runs[1].reads.value(n));
}

} // namespace

int main(int argc, char **argv)
{
    benchsupport::offscreenUnlessSet();
    QApplication app(argc, argv);
    busyyear::Sizes &s = g_sizes;
    std::vector<char *> rest = busyyear::yearOptions(argc, argv, s, g_iterations, g_database).rest();
    QTemporaryDir dir;
    fb::setEmbeddedLockFolder(dir.filePath(QStringLiteral("lock")));
    fb::ConnectParams empty, year;
    empty.database = dir.filePath(QStringLiteral("empty.fdb"));
    year.database = g_database.isEmpty() ? dir.filePath(QStringLiteral("year.fdb")) : g_database;
    try {
        benchsupport::makeClinicDatabase(empty);
        busyyear::makeUnlessKept(year, s);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the databases: %s\n", e.what());
        return 1;
    }
    RegisterAllModuleWindows();
    TMainFrm::TerminateApplication() = [] {};
    benchmark::RegisterBenchmark("signin/empty_and_one_year", sideBySide, &empty, &year)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
