#pragma once
// What a window finds in the running program: a fresh embedded database with the data module
// connected to it, and local settings in a folder of the test's own. Test classes derive from
// it and open it per case or per test program. The data module is only declared here, so that a
// test that reaches the database through the fixture's own statements does not rebuild with
// every change of the data module's header; a test that calls an operation includes it.

#include "core/UIniCfgDataModule.h"
#include "data/UMainDataModule_Launchers.h"
#include "data/fb/DataSet.h"
#include "data/fb/FbConnection.h"
#include "tests/support/TestDatabase.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TMyDataModule;

namespace testsupport {

// One statement of a test's own rows through the data module's shared statements, for fixtures
// that are handed the data module.
qint64 execute(TMyDataModule &dm, const QString &sql, const fb::Params &params = {});

// Runs `work(station)` on two workstations at once, each with its own data module connected by
// `params` (the loopback server's database), started together; returns when both are done.
void runOnTwoStations(const fb::ConnectParams &params, const std::function<void(TMyDataModule &, int)> &work);

class AppFixture {
protected:
    std::unique_ptr<TestDatabase> db;
    std::unique_ptr<TMyDataModule> dm;
    std::unique_ptr<QTemporaryDir> settingsDir;
    std::unique_ptr<TIniCfgDataModule> ini;

    AppFixture();
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    void openApp();
    void closeApp();

    // The data module's shared statements and server clock, for a test's own rows and checks.
    qint64 dbExecute(const QString &sql, const fb::Params &params = {});
    fb::DataSet dbQuery(const QString &sql, const fb::Params &params = {});
    QDateTime dbNow();
    fb::Connection &dbConnection();
    // The dialogs the data module runs for windows, for a test to answer them.
    static TDialogLaunchers &dbLaunchers();
};

} // namespace testsupport
