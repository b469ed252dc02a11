// Start-up: the process-wide objects, one running copy per user, the sign-in window on the
// screen, then the rest of the program (a library of its own, opened once that window is
// drawn) with its data modules and the main window, the one message loop, and the way out.
#include "ClinicApplication.h"
#include "ClinicProgram.h"
#include "UDBWaitNotice.h"
#include "ULoginFrm.h"

#include "core/SingleInstanceGuard.h"
#include "core/UGlobalDefine.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMediaBackend.h"
#include "core/UQtChinese.h"
#include "core/UStyleDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <dlfcn.h>

// The program's library, opened from beside the program by its full path; null with the reason
// when it cannot be opened. A bare name would be looked up through the run path of whichever
// library calls dlopen, which is not the program's when a tool (a sanitizer, a profiler) wraps it.
using ProgramEntry = int (*)(TLoginFrm *);
static ProgramEntry openProgram(QString &why)
{
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/libclinic_app.so"));
    void *lib = dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL);
    void *entry = lib ? dlsym(lib, kClinicProgramEntry) : nullptr;
    if (!entry)
        why = QString::fromLocal8Bit(dlerror());
    return reinterpret_cast<ProgramEntry>(entry);
}

static void showStartupError(const QString &text)
{
    // also on stderr, for a start without a desktop to show the box on
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    QMessageBox::critical(nullptr, QString::fromUtf8(kApplicationTitle), text);
}

int main(int argc, char **argv)
{
    // first of all, so that SIGTERM and Ctrl+C during start-up end the run cleanly too
    TClinicApplication::CatchTerminationSignals();
    // process-wide objects that live for the whole run: the operator, the parameter mailbox
    TmyUserSecurityData &usd = UserSecurityData();
    GlobalZqkFunPack();
    GlobalZqkParam();
    SelectMediaBackend(); // before Qt Multimedia is first touched

    // the renderer is fixed when the first window is made, so its switches come first
    try {
        TIniCfgDataModule::ApplyRenderSettings();
    } catch (const std::exception &) {
        // an unreadable settings file is reported when the settings module opens it below
    }

    TClinicApplication app(argc, argv);
    app.InstallTerminationHandlers(); // a signal caught so far is handled once the loop runs
    app.setApplicationName(QString::fromUtf8(kApplicationTitle));
    app.setApplicationDisplayName(QString::fromUtf8(kApplicationTitle));
    LoadQtChineseTranslations(app); // without them Qt's own buttons stay English, nothing worse

    TSingleInstanceGuard guard;
    QString refusal;
    if (!guard.TryAcquire(&refusal)) {
        showStartupError(refusal);
        return 1;
    }

    try {
        IniCfgDataModule = new TIniCfgDataModule(&app);
    } catch (const std::exception &e) {
        showStartupError(QString::fromUtf8(e.what()));
        return 1;
    }
    int rc = 1;
    // start-up and the run share one guard: whatever escapes them is told, never a crash
    try {
        new TStyleDataModule(&app);
        // database calls of the GUI thread wait with the windows painted and can be cancelled
        static TDBWaitNotice dbWaitNotice;
        fb::setWaiter(&dbWaitNotice);
        auto *dm = new TMyDataModule(&app); // not connected: the sign-in opens the connection
        SetMyDataModule(dm);
        TzqkFunPack::SetHanZiPinYinLookup([dm](const QString &hanzi) { return dm->GetHanZiPinYin_ByDBLookup(hanzi); });
        // the person sees the sign-in window while the rest of the program loads and the
        // database opens
        TLoginFrm *login = TLoginFrm::XianXianShi(usd);
        QString why;
        const ProgramEntry run = openProgram(why);
        if (!run) {
            delete login;
            fb::setWaiter(nullptr);
            showStartupError(QStringLiteral("程序文件不完整，无法启动:\r\n%1").arg(why));
            return 1;
        }
        rc = run(login);
    } catch (...) {
        TClinicApplication::ReportEscapedError();
    }
    guard.Release();
    return rc;
}
