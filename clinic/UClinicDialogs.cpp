#include "UClinicDialogs.h"

#include "clinic/UTuPianChaKanFrm.h"
#include "data/UMainDataModule.h"

void InstallClinicDialogs()
{
    // each chooser of this area adds its line here as it is built
    [[maybe_unused]] TDialogLaunchers &launchers = TMyDataModule::DialogLaunchers();
    InstallTuPianChaKanFrm();
}
