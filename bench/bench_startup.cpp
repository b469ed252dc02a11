// Start-up as the person sees it: from starting the program to its sign-in window on the
// screen, against a bare Qt window (a dialog of the same size and title, this program started
// again with --bare) on the same X display in the same run. Each side is started `iterations`
// times, in turns; the figures are the medians and their ratio (goal: at most 1.5).
//   bench_startup [--iterations=N] [--program=PATH] [google benchmark flags]
// The display is CLINIC_TEST_DISPLAY, else DISPLAY. The program runs from a folder of its own
// with an embedded database beside it (a copy of the test template when CLINIC_TEST_TEMPLATE_DB
// names one, else one made from the scripts), and its own home, so nothing of the person's is
// read or written.
#include "BenchSupport.h"
#include "core/SingleInstanceGuard.h"
#include "data/fb/FbConnection.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#ifndef CLINIC_PROGRAM_PATH
#define CLINIC_PROGRAM_PATH ""
#endif

namespace {

int g_iterations = 5;
QString g_program = QStringLiteral(CLINIC_PROGRAM_PATH);
QString g_display;
QString g_folder; // the program's own folder
bool g_failed = false;
constexpr int kWindowLimitMs = 60000;

double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A window of the display, a child of the root, that is viewable, larger than a point and
// titled `title` (its _NET_WM_NAME, as Qt sets it).
class WindowWatch {
public:
    explicit WindowWatch(const QByteArray &display)
    {
        m_c = xcb_connect(display.constData(), &m_screen);
        if (xcb_connection_has_error(m_c))
            return;
        const xcb_setup_t *setup = xcb_get_setup(m_c);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < m_screen; ++i)
            xcb_screen_next(&it);
        m_root = it.data->root;
        m_netWmName = atom("_NET_WM_NAME");
        m_utf8 = atom("UTF8_STRING");
    }
    ~WindowWatch()
    {
        if (m_c)
            xcb_disconnect(m_c);
    }
    bool ok() const { return m_c && !xcb_connection_has_error(m_c); }

    bool shown(const QByteArray &title)
    {
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        if (!tree)
            return false;
        bool found = false;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        const int n = xcb_query_tree_children_length(tree);
        for (int i = 0; i < n && !found; ++i) {
            xcb_get_property_reply_t *name = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, children[i], m_netWmName, m_utf8, 0, 256), nullptr);
            const bool titled = name && xcb_get_property_value_length(name) == title.size() &&
                                std::memcmp(xcb_get_property_value(name), title.constData(), title.size()) == 0;
            free(name);
            if (!titled)
                continue;
            xcb_get_window_attributes_reply_t *a =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
            xcb_get_geometry_reply_t *g = xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, children[i]), nullptr);
            found = a && g && a->map_state == XCB_MAP_STATE_VIEWABLE && g->width > 1 && g->height > 1;
            free(a);
            free(g);
        }
        free(tree);
        return found;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *r =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        xcb_atom_t a = XCB_ATOM_NONE;
        if (r)
            a = r->atom;
        free(r);
        return a;
    }
    xcb_connection_t *m_c = nullptr;
    int m_screen = 0;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = XCB_ATOM_NONE, m_utf8 = XCB_ATOM_NONE;
};

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QDir(g_folder).filePath(QStringLiteral("home"));
    const QString run = QDir(g_folder).filePath(QStringLiteral("run"));
    env.insert(QStringLiteral("DISPLAY"), g_display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), run);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), QDir(g_folder).filePath(QStringLiteral("lock")));
    return env;
}

// Milliseconds from starting `program` to its window on the screen; -1 when it never shows.
double timeToWindow(WindowWatch &watch, const QString &program, const QStringList &args)
{
    const QByteArray title(kApplicationTitle);
    QProcess p;
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(g_folder);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    while (t.elapsed() < kWindowLimitMs && p.state() != QProcess::NotRunning) {
        if (watch.shown(title)) {
            ms = t.nsecsElapsed() / 1e6;
            break;
        }
        QThread::usleep(500);
        p.waitForFinished(0);
    }
    p.terminate(); // the program ends cleanly on SIGTERM
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    return ms;
}

void startup(benchmark::State &state)
{
    WindowWatch watch(g_display.toLocal8Bit());
    if (!watch.ok()) {
        g_failed = true;
        state.SkipWithError(qPrintable(QStringLiteral("cannot reach the X display %1").arg(g_display)));
        return;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const QString program = QDir(g_folder).filePath(QStringLiteral("clinic"));
    std::vector<double> ms, bareMs;
    bool programFirst = false;
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            if (programFirst == (k == 0))
                ms.push_back(timeToWindow(watch, program, {}));
            else
                bareMs.push_back(timeToWindow(watch, self, {QStringLiteral("--bare")}));
        }
        programFirst = !programFirst;
    }
    if (std::count(ms.begin(), ms.end(), -1.0) || std::count(bareMs.begin(), bareMs.end(), -1.0)) {
        fprintf(stderr, "sign-in windows not shown: %d of %d, bare windows: %d of %d\n",
                int(std::count(ms.begin(), ms.end(), -1.0)), int(ms.size()),
                int(std::count(bareMs.begin(), bareMs.end(), -1.0)), int(bareMs.size()));
        g_failed = true;
        state.SkipWithError("a window did not show");
        return;
    }
    state.counters["signin_ms"] = medianOf(ms);
    state.counters["bare_ms"] = medianOf(bareMs);
    state.counters["ratio"] = medianOf(bareMs) > 0 ? medianOf(ms) / medianOf(bareMs) : 0;
}

// The bare side: a dialog like the sign-in window, nothing else.
int bareWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog d;
    d.setWindowTitle(QString::fromUtf8(kApplicationTitle));
    auto *layout = new QVBoxLayout(&d);
    layout->addWidget(new QLabel(QStringLiteral("登录用户")));
    d.resize(500, 520);
    d.show();
    return app.exec();
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--bare") == 0)
            return bareWindow(argc, argv);
    QCoreApplication app(argc, argv);
    std::vector<char *> rest = benchsupport::Options(argc, argv)
        .number("iterations", g_iterations, 1)
        .text("program", g_program)
        .rest();
    g_display = qEnvironmentVariable("CLINIC_TEST_DISPLAY", qEnvironmentVariable("DISPLAY"));
    if (g_display.isEmpty()) {
        fprintf(stderr, "no X display for this run (CLINIC_TEST_DISPLAY and DISPLAY are not set): nothing measured\n");
        return 0;
    }
    QTemporaryDir dir;
    g_folder = dir.path();
    for (const char *sub : {"home/.config", "run", "lock"})
        QDir(g_folder).mkpath(QString::fromLatin1(sub));
    QFile(QDir(g_folder).filePath(QStringLiteral("run")))
        .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // the program beside its database, as installed
    if (g_program.isEmpty() || !QFile::copy(g_program, QDir(g_folder).filePath(QStringLiteral("clinic")))) {
        fprintf(stderr, "cannot copy the program %s\n", qPrintable(g_program));
        return 1;
    }
    try {
        fb::setEmbeddedLockFolder(QDir(g_folder).filePath(QStringLiteral("lock")));
        fb::ConnectParams params;
        params.database = QDir(g_folder).filePath(QStringLiteral("RIVU_DATA.FDB"));
        benchsupport::makeClinicDatabase(params);
    } catch (const std::exception &e) {
        fprintf(stderr, "cannot make the database: %s\n", e.what());
        return 1;
    }
    benchmark::RegisterBenchmark("startup/signin_window_vs_bare_window", startup)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(g_iterations);
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_failed ? 1 : 0;
}
