#include "ClinicProgram.h"

#include "ClinicApplication.h"
#include "ULoginFrm.h"
#include "UMainFrm.h"
#include "UModuleWindows.h"
#include "UYiBaoDengDaiTiShi.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/fb/FbWait.h"
#include "insurance/gateway/UYBJK_HuNan.h"
#include "links/UIndyNetServiceDataModule.h"
#include "links/UMediaDataModule.h"
#include "printing/UFRDataModule.h"

#include <QPointer>
#include <memory>

int clinic_program_run(TLoginFrm *shownLogin)
{
    std::unique_ptr<TLoginFrm> login(shownLogin);
    TClinicApplication *app = ClinicApplication();
    int rc = 1;
    QPointer<TMainFrm> mainFrm;
    // the insurance gateway's waiting notice holds timers and a dialog: it goes before the
    // application object does
    TYiBaoDengDaiTiShiChuangKou yiBaoDengDaiTiShi;
    try {
        // The TLS libraries: Qt Network loads the system's OpenSSL, there is no folder to
        // point at on Linux; the name is only kept for the network utilities.
        TzqkFunPack::_SetIndyOpenSSLLibPath();
        TIndyNetServiceDataModule::_SetIndyOpenSSLLibPath(TzqkFunPack::TlsLibraryFolder());
        new TMediaDataModule(app);
        new TFRDataModule(app);
        new TIndyNetServiceDataModule(app);
        THuNanYB::SheZhiDengDaiTiShi(&yiBaoDengDaiTiShi);
        RegisterAllModuleWindows();

        mainFrm = new TMainFrm(UserSecurityData(), nullptr, login.release());
        mainFrm->setAttribute(Qt::WA_DeleteOnClose);
        if (app && app->TerminationRequested()) {
            rc = 0;
        } else {
            mainFrm->showMaximized();
            rc = app ? app->exec() : 1;
        }
        fb::setWaiter(nullptr); // what closes after the loop has ended does not wait with a notice
        delete mainFrm;
    } catch (...) {
        TClinicApplication::ReportEscapedError();
    }
    THuNanYB::SheZhiDengDaiTiShi(nullptr);
    return rc;
}
