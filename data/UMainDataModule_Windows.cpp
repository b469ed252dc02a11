// The windows the data module opens on behalf of other windows, through launchers the program
// installs at start-up (the windows live in libraries above this one).
#include "data/UMainDataModule.h"

namespace {
TMyDataModule::TShuJuKeShiHuaLauncher &chartLauncher()
{
    static TMyDataModule::TShuJuKeShiHuaLauncher launcher;
    return launcher;
}
} // namespace

void TMyDataModule::SetShuJuKeShiHuaLauncher(TShuJuKeShiHuaLauncher launcher)
{
    chartLauncher() = std::move(launcher);
}

void TMyDataModule::ShowShuJuKeShiHuaFrm(const TmyUserSecurityData *usd, const QString &strLeiXing,
                                         const QString &strTitle, const QString &strMemo,
                                         const TShuJuKeShiHuaList &shuju1, const TShuJuKeShiHuaList *shuju2)
{
    if (chartLauncher())
        chartLauncher()(usd, strLeiXing, strTitle, strMemo, shuju1, shuju2);
}
