#pragma once
// The one data module of the run, for code that only hands it on (to a window, a query, a family
// operation): declared without the data module's header, which changes with every new operation.

class TMyDataModule;

// The one instance of the run (set by start-up; tests make their own).
TMyDataModule *MyDataModule();
void SetMyDataModule(TMyDataModule *module);
