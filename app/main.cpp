// Start-up: the process-wide objects, one running copy per user, the data modules and the
// main window in their fixed order, the one message loop, and the way out.
#include "ClinicApplication.h"
#include "UDBWaitNotice.h"
#include "UYiBaoDengDaiTiShi.h"
#include "UMainFrm.h"
#include "UModuleWindows.h"

#include "core/SingleInstanceGuard.h"
#include "core/UGlobalDefine.h"
#include "core/UIniCfgDataModule.h"
#include "core/UMediaBackend.h"
#include "core/UQtChinese.h"
#include "core/UStyleDataModule.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "links/UIndyNetServiceDataModule.h"
#include "links/UMediaDataModule.h"
#include "printing/UFRDataModule.h"

#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>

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

    // The TLS libraries: Qt Network loads the system's OpenSSL, there is no folder to point at
    // on Linux; the name is only kept for the network utilities.
    TzqkFunPack::_SetIndyOpenSSLLibPath();
    TIndyNetServiceDataModule::_SetIndyOpenSSLLibPath(TzqkFunPack::TlsLibraryFolder());

    try {
        IniCfgDataModule = new TIniCfgDataModule(&app);
    } catch (const std::exception &e) {
        showStartupError(QString::fromUtf8(e.what()));
        return 1;
    }
    int rc = 1;
    QPointer<TMainFrm> mainFrm;
    // start-up and the run share one guard: whatever escapes them is told, never a crash
    try {
        new TStyleDataModule(&app);
        new TMediaDataModule(&app);
        new TFRDataModule(&app);
        new TIndyNetServiceDataModule(&app);
        // database calls of the GUI thread wait with the windows painted and can be cancelled
        static TDBWaitNotice dbWaitNotice;
        fb::setWaiter(&dbWaitNotice);
        // insurance gateway calls wait the same way, with their own notice
        // (it holds timers and a dialog: it must go before the application object does)
        TYiBaoDengDaiTiShiChuangKou yiBaoDengDaiTiShi;
        THuNanYB::SheZhiDengDaiTiShi(&yiBaoDengDaiTiShi);
        auto *dm = new TMyDataModule(&app); // not connected: the sign-in opens the connection
        SetMyDataModule(dm);
        TzqkFunPack::SetHanZiPinYinLookup([dm](const QString &hanzi) { return dm->GetHanZiPinYin_ByDBLookup(hanzi); });
        RegisterAllModuleWindows();

        mainFrm = new TMainFrm(usd);
        mainFrm->setAttribute(Qt::WA_DeleteOnClose);
        if (app.TerminationRequested()) {
            rc = 0;
        } else {
            mainFrm->showMaximized();
            rc = app.exec();
        }
        fb::setWaiter(nullptr); // what closes after the loop has ended does not wait with a notice
        delete mainFrm;
        THuNanYB::SheZhiDengDaiTiShi(nullptr);
    } catch (const std::exception &e) {
        THuNanYB::SheZhiDengDaiTiShi(nullptr);
        fb::setWaiter(nullptr);
        TClinicApplication::ReportError(e);
    } catch (...) {
        THuNanYB::SheZhiDengDaiTiShi(nullptr);
        fb::setWaiter(nullptr);
        TClinicApplication::ReportUnknownError();
    }
    guard.Release();
    return rc;
}
