#pragma once
// Window tests that need a signed-in main window: the login window chooses the administrator of
// a new database, who signs in with an empty password.

#include "app/ULoginFrm.h"
#include "app/UMainFrm.h"
#include "app/UModuleWindows.h"

namespace testsupport {

inline void signInAsAdministrator()
{
    TMainFrm::LoginRunner() = [](TLoginFrm &dlg) {
        dlg.ChooseOperator(1);
        dlg.Button_LoginClick();
        return dlg.result();
    };
}

// The program as a window test needs it: every window registered, the administrator signing in,
// and a main window that closes without ending the test.
inline void startProgramAsAdministrator()
{
    RegisterAllModuleWindows();
    TMainFrm::TerminateApplication() = [] {};
    signInAsAdministrator();
}

} // namespace testsupport
