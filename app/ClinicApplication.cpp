#include "ClinicApplication.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/fb/FbWait.h"

#include <QSocketNotifier>

#include <ibase.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The self-pipe: a signal handler may only write a byte; the event loop reads it.
int g_signalPipe[2] = {-1, -1};
volatile sig_atomic_t g_signalsSeen = 0;

void handleTerminationSignal(int sig)
{
    if (g_signalsSeen++ > 0) {
        // the first request could not end the run (a call that does not return): end now
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    const int saved = errno;
    const char byte = static_cast<char>(sig);
    const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
    (void)written;
    errno = saved;
}

// The engine's own SIGINT/SIGTERM thread would shut the engine down and unload it beside the
// main thread's orderly end (and crash it); the engine is closed at exit instead.
int refuseEngineShutdownOnSignal(const int reason, const int, void *)
{
    return reason == fb_shutrsn_signal ? 1 : 0; // not zero: the shutdown is refused
}

void report(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    // an error raised while the box of an earlier one is open only goes to the error output
    static bool showing = false;
    if (showing)
        return;
    showing = true;
    try {
        TzqkFunPack::MessageBox_Error(text);
    } catch (...) {
    }
    showing = false;
}

} // namespace

TClinicApplication *ClinicApplication()
{
    return qobject_cast<TClinicApplication *>(QCoreApplication::instance());
}

TClinicApplication::TClinicApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// The handlers stay after the application object: a signal while the run is ending finds
// nothing to end and is let go (a second one still ends the process at once).
TClinicApplication::~TClinicApplication() = default;

bool TClinicApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ReportError(e);
    } catch (...) {
        ReportUnknownError();
    }
    return false;
}

void TClinicApplication::ReportError(const std::exception &e)
{
    QString text;
    try {
        text = dataaccess::userErrorText(e);
    } catch (...) {
        text = QString::fromUtf8(e.what());
    }
    report(text);
}

void TClinicApplication::ReportUnknownError()
{
    report(QStringLiteral("发生了未知错误，操作未能完成。请重试；如果问题反复出现，请联系系统管理员。"));
}

void TClinicApplication::ReportEscapedError()
{
    fb::setWaiter(nullptr);
    try {
        throw;
    } catch (const std::exception &e) {
        ReportError(e);
    } catch (...) {
        ReportUnknownError();
    }
}

void TClinicApplication::CatchTerminationSignals()
{
    if (g_signalPipe[0] >= 0)
        return;
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::fprintf(stderr, "cannot set up the handling of SIGTERM and SIGINT\n");
        return;
    }
    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, refuseEngineShutdownOnSignal, fb_shut_confirmation, nullptr);
    struct sigaction sa = {};
    sa.sa_handler = handleTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
}

void TClinicApplication::InstallTerminationHandlers()
{
    CatchTerminationSignals();
    if (g_signalPipe[0] < 0 || m_signalNotifier)
        return;
    m_signalNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(m_signalNotifier, &QSocketNotifier::activated, this, &TClinicApplication::onTerminationSignal);
}

void TClinicApplication::onTerminationSignal()
{
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_terminationRequested)
        return;
    m_terminationRequested = true;
    emit terminationRequested();
    // ends the main loop and every dialog's loop; loops started later return at once
    QCoreApplication::exit(0);
}
