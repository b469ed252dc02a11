#pragma once
// The program behind its sign-in window. The executable shows that window with only the data
// layer loaded, then opens this library and hands the window over: the modules, their windows
// and the main window are made here, and the first sign-in runs in the window already shown.

class TLoginFrm;

extern "C" {
// Runs the program until its main window ends; returns the exit code. Takes over `shownLogin`.
// Whatever escapes is told to the person, never a crash.
int clinic_program_run(TLoginFrm *shownLogin);
}

// The name the executable looks the entry up by.
inline constexpr const char *kClinicProgramEntry = "clinic_program_run";
