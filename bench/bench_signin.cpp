// Sign-in as the person waits for it: from pressing 登录 in the sign-in window to the main window
// on the screen (shown, exposed and drawn), on an empty clinic database and on a year of a busy
// clinic (BusyYear.h), in the same run, offscreen. The figures are the medians of signin_ms and
// the year's ratio to the empty database (goal: no difference beyond noise); board_ms is the
// press until the notice board of the 3D frame has its counts, which come after the window.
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
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

int g_iterations = 7;
QString g_database;
busyyear::Sizes g_sizes;
bool g_failed = false;
double g_emptyMs = 0;
constexpr int kLimitMs = 60000;

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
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

// One sign-in: the press until the main window is drawn (`shown`) and until its notice board
// has its counts (`board`); the reason when it did not get there.
std::string signInOnce(const fb::ConnectParams &params, TMyDataModule &dm, const TMessageBoxRecorder &boxes,
                       const QElapsedTimer &clock, std::vector<double> &shown, std::vector<double> &board)
{
    try {
        // closing the main window closes the connection: the next sign-in finds it open, as
        // the sign-in window of a run does (the clock starts at the press)
        if (!dm.IsConnected())
            dm.Connect(params);
        auto main = std::make_unique<TMainFrm>(UserSecurityData());
        if (!main->IsSignedIn())
            return "not signed in: " + boxes.lastText().toStdString();
        main->resize(1366, 768);
        main->show();
        // exposed means drawn: the widgets paint as their window is exposed
        if (!waitFor([&] { return main->windowHandle() && main->windowHandle()->isExposed(); }))
            return "the main window did not show";
        shown.push_back(clock.nsecsElapsed() / 1e6);
        if (!waitFor([&] { return !main->Frame_Main3D1->TiShiText().isEmpty(); }))
            return "the notice board was not filled";
        board.push_back(clock.nsecsElapsed() / 1e6);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return {};
    } catch (const std::exception &e) {
        return e.what();
    }
}

void signIn(benchmark::State &state, const fb::ConnectParams *params)
{
    TMyDataModule dm;
    SetMyDataModule(&dm);
    QTemporaryDir settings;
    TIniCfgDataModule ini(nullptr, settings.path(), settings.path());
    IniCfgDataModule = &ini;
    TMessageBoxRecorder boxes;
    QElapsedTimer clock;
    TMainFrm::LoginRunner() = [&clock](TLoginFrm &dlg) {
        dlg.ChooseOperator(1); // the administrator of the seed, with an empty password
        clock.start();
        dlg.Button_LoginClick();
        return dlg.result();
    };
    std::vector<double> shown, board;
    std::string error;
    for (auto _ : state) {
        error = signInOnce(*params, dm, boxes, clock, shown, board);
        if (!error.empty())
            break;
    }
    IniCfgDataModule = nullptr;
    SetMyDataModule(nullptr);
    if (!error.empty()) {
        g_failed = true;
        state.SkipWithError(error.c_str());
        return;
    }
    const double ms = medianOf(shown);
    state.counters["signin_ms"] = ms;
    state.counters["board_ms"] = medianOf(board);
    if (g_emptyMs == 0)
        g_emptyMs = ms;
    else
        state.counters["ratio_vs_empty"] = g_emptyMs > 0 ? ms / g_emptyMs : 0;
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
    // the empty database first: the year's line divides by its figure
    benchmark::RegisterBenchmark("signin/empty_database", signIn, &empty)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_iterations);
    benchmark::RegisterBenchmark("signin/one_year", signIn, &year)->Unit(benchmark::kMillisecond)->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
