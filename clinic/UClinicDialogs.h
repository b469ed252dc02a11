#pragma once
// Installs the clinical dialogs (choosers, picture viewer, preset editor) as the data module's
// launchers, so any window runs them through TMyDataModule with one call.
void InstallClinicDialogs();
