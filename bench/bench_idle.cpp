// The signed-in program left alone at its main window on the X display, the pointer resting over
// the 3D view: the processor time it takes while nothing happens (goal: under 2 % of a core),
// and, for a program in use (a key pressed just before), over a whole turn of the picture cube,
// which moves every 30 s and is drawn while it turns.
//   bench_idle [--seconds=N] [google benchmark flags]
// The display is CLINIC_TEST_DISPLAY, else DISPLAY; the database a copy of the test template
// (CLINIC_TEST_TEMPLATE_DB).
#include "BenchSupport.h"
#include "app/UMain3DFrame.h"
#include "app/UMainFrm.h"
#include "core/UMessageBoxRecorder.h"
#include "core/UmyUserSecurityData.h"
#include "tests/support/AdminSignIn.h"
#include "tests/support/AppFixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

namespace {

int g_seconds = 10;
bool g_failed = false;

double processSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Program : testsupport::AppFixture {
    std::unique_ptr<TMainFrm> main;
    TMessageBoxRecorder boxes;
    bool start()
    {
        testsupport::startProgramAsAdministrator();
        openApp();
        UserSecurityData() = TmyUserSecurityData();
        main = std::make_unique<TMainFrm>(UserSecurityData());
        if (!main->IsSignedIn())
            return false;
        main->resize(1366, 740);
        main->show();
        if (!QTest::qWaitForWindowExposed(main.get()))
            return false;
        QElapsedTimer t;
        t.start();
        while (!main->Frame_Main3D1->Is3DActive() && t.elapsed() < 60000)
            QTest::qWait(50);
        return main->Frame_Main3D1->Is3DActive();
    }
    ~Program()
    {
        main.reset();
        closeApp();
    }
};

// the program lives while the application does: made at the first case, ended before main returns
std::unique_ptr<Program> g_program;

// Frames drawn and processor time over `ms` of the event loop.
void measure(benchmark::State &state, int ms, const char *cpu, const char *frames, bool inUse)
{
    static bool started = false;
    if (!g_program) {
        g_program = std::make_unique<Program>();
        started = g_program->start();
    }
    Program &program = *g_program;
    if (!started) {
        g_failed = true;
        state.SkipWithError("the main window or its 3D view did not come up");
        return;
    }
    QQuickWidget *view = program.main->Frame_Main3D1->QuickWidget();
    // the pointer comes to rest over the view, as the person's mouse leaves it there
    QCursor::setPos(view->mapToGlobal(view->rect().center()));
    QTest::mouseMove(view->window()->windowHandle(), view->mapTo(view->window(), view->rect().center()));
    QTest::qWait(1500);
    // a full interval of the cube's timer lies ahead
    program.main->Frame_Main3D1->Timer1->start();
    if (inUse)
        QTest::keyClick(program.main.get(), Qt::Key_Shift);
    int drawn = 0;
    const auto c = QObject::connect(view->quickWindow(), &QQuickWindow::afterRendering, [&drawn] { ++drawn; });
    double used = 0;
    for (auto _ : state) {
        const double before = processSeconds();
        QTest::qWait(ms);
        used += processSeconds() - before;
    }
    QObject::disconnect(c);
    state.counters[cpu] = 100.0 * used / (double(ms) / 1000.0 * double(state.iterations()));
    state.counters[frames] = double(drawn) / double(state.iterations());
}

void atRest(benchmark::State &state)
{
    measure(state, g_seconds * 1000, "cpu_percent_at_rest", "frames_at_rest", false);
}

void overAWholeCycle(benchmark::State &state)
{
    measure(state, qMax(g_seconds, 31) * 1000, "cpu_percent_in_use_with_cube_turn", "frames_in_use_with_cube_turn", true);
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> rest = benchsupport::Options(argc, argv).number("seconds", g_seconds, 1).rest();
    const QString display = qEnvironmentVariable("CLINIC_TEST_DISPLAY", qEnvironmentVariable("DISPLAY"));
    if (display.isEmpty()) {
        fprintf(stderr, "no X display for this run (CLINIC_TEST_DISPLAY and DISPLAY are not set): nothing measured\n");
        return 0;
    }
    qputenv("DISPLAY", display.toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    int qargc = 1;
    QApplication app(qargc, argv);
    benchmark::RegisterBenchmark("idle/main_window_at_rest", atRest)->Unit(benchmark::kMillisecond)->Iterations(1);
    if (g_seconds >= 31)
        benchmark::RegisterBenchmark("idle/main_window_over_a_cube_turn", overAWholeCycle)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return g_failed ? 1 : 0;
}
