/*
 * Builds and takes down the surroundings of a test, and can run work on two connections at once.
 * openApp() creates the database, data module and settings and publishes the last two globally;
 * closeApp() withdraws each global before destroying its object. The db helpers use dm directly,
 * so they may be called only between the two.
 */
#include "tests/support/AppFixture.h"

#include "data/UMainDataModule.h"

#include <atomic>
#include <thread>

namespace testsupport {

qint64 execute(TMyDataModule &dm, const QString &sql, const fb::Params &params) { return dm.Execute(sql, params); }

void runOnTwoStations(const fb::ConnectParams &params, const std::function<void(TMyDataModule &, int)> &work)
{
    std::atomic<int> ready{0};
    auto station = [&](int n) {
        TMyDataModule m;
        m.Connect(params);
        ++ready;
        // Holds each thread until both are connected, so the work overlaps instead of running one
        // after the other.
        while (ready.load() < 2)
            std::this_thread::yield();
        work(m, n);
    };
    std::thread a(station, 0), b(station, 1);
    a.join();
    b.join();
}

// Defined here because unique_ptr needs the complete TMyDataModule to destroy it, and the header
// only declares it.
AppFixture::AppFixture() = default;
AppFixture::~AppFixture() = default;

void AppFixture::openApp()
{
    db = std::make_unique<TestDatabase>();
    dm = std::make_unique<TMyDataModule>();
    dm->Connect(db->params());
    SetMyDataModule(dm.get());
    settingsDir = std::make_unique<QTemporaryDir>();
    ini = std::make_unique<TIniCfgDataModule>(nullptr, settingsDir->path(), settingsDir->path());
    IniCfgDataModule = ini.get();
}

void AppFixture::closeApp()
{
    IniCfgDataModule = nullptr;
    ini.reset();
    SetMyDataModule(nullptr);
    dm.reset();
    // Goes after the data module, which is connected to it.
    db.reset();
}

qint64 AppFixture::dbExecute(const QString &sql, const fb::Params &params) { return dm->Execute(sql, params); }

fb::DataSet AppFixture::dbQuery(const QString &sql, const fb::Params &params) { return dm->Query(sql, params); }

QDateTime AppFixture::dbNow() { return dm->DBExecProc_GetDBServerDateTime(); }

fb::Connection &AppFixture::dbConnection() { return dm->FDConnection_MainFireBird(); }

TDialogLaunchers &AppFixture::dbLaunchers() { return TMyDataModule::DialogLaunchers(); }

} // namespace testsupport
