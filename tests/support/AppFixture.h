#pragma once
// What a window finds in the running program: a fresh embedded database with the data module
// connected to it, and local settings in a folder of the test's own. Test classes derive from
// it and open it per case or per test program.

#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <memory>

namespace testsupport {

class AppFixture {
protected:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<QTemporaryDir> settingsDir;
    std::unique_ptr<TIniCfgDataModule> ini;

    void openApp()
    {
        db = std::make_unique<TestDatabase>();
        dm = std::make_unique<TMyDataModule>();
        dm->Connect(db->params());
        SetMyDataModule(dm.get());
        settingsDir = std::make_unique<QTemporaryDir>();
        ini = std::make_unique<TIniCfgDataModule>(nullptr, settingsDir->path(), settingsDir->path());
        IniCfgDataModule = ini.get();
    }
    void closeApp()
    {
        IniCfgDataModule = nullptr;
        ini.reset();
        SetMyDataModule(nullptr);
        dm.reset();
        db.reset();
    }
};

} // namespace testsupport
