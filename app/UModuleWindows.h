#pragma once
// Which window each action of the main window opens. Areas register their windows here as
// they are built; an action without a registered window stays disabled.

#include <QString>
#include <functional>

class QWidget;
class TmyUserSecurityData;

// Creates the action's window (a module window or a dialog) for the signed-in operator.
using TWindowFactory = std::function<QWidget *(QWidget *mainWindow, TmyUserSecurityData &usd)>;

void RegisterModuleWindow(const QString &actionName, TWindowFactory factory);
TWindowFactory ModuleWindowFactory(const QString &actionName);
// Registers every window the program has; called once at start-up (and by tests).
void RegisterAllModuleWindows();

// The doctor's workbench opened on one patient (recent patients menu).
using TPatientWindowFactory = std::function<QWidget *(QWidget *mainWindow, TmyUserSecurityData &usd, qint64 patient)>;
void RegisterPatientWorkbench(TPatientWindowFactory factory);
TPatientWindowFactory PatientWorkbenchFactory();
