// The windows the data module opens on behalf of other windows, through launchers the program
// installs at start-up (the windows live in libraries above this one).
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Charts.h"

namespace {
// The function-local static is built on first use, so start-up code can install a launcher without
// depending on the order in which other statics are initialised. The setter and
// ShowShuJuKeShiHuaFrm share this one slot.
TMyDataModule::TShuJuKeShiHuaLauncher &chartLauncher()
{
    static TMyDataModule::TShuJuKeShiHuaLauncher launcher;
    return launcher;
}
} // namespace

// A later call replaces the earlier launcher, and does so for the whole program rather than for
// one data module object.
void TMyDataModule::SetShuJuKeShiHuaLauncher(TShuJuKeShiHuaLauncher launcher)
{
    chartLauncher() = std::move(launcher);
}

void TMyDataModule::ShowShuJuKeShiHuaFrm(const TmyUserSecurityData *usd, const QString &strLeiXing,
                                         const QString &strTitle, const QString &strMemo,
                                         const TShuJuKeShiHuaList &shuju1, const TShuJuKeShiHuaList *shuju2)
{
    // With no launcher installed the call returns without opening a window and, being void,
    // without telling the caller. shuju2 is handed on as it came, so a null pointer reaches the
    // launcher.
    if (chartLauncher())
        chartLauncher()(usd, strLeiXing, strTitle, strMemo, shuju1, shuju2);
}

// ---- Pickers and small dialogs

#include "core/UGlobalDefine.h"

#include <QApplication>

// Hands out the shared set by reference: writing to a field installs that dialog. The Show methods
// below look their field up on each call, so a change takes effect from the next call.
TDialogLaunchers &TMyDataModule::DialogLaunchers()
{
    static TDialogLaunchers launchers;
    return launchers;
}

namespace {
// The dialog works on a private block; the caller gets all eight values back whatever the
// result, so values a dialog set before it was cancelled still reach the caller.
int runOnCopy(const TDialogLaunchers::Picker &picker, QWidget *owner, const TmyUserSecurityData *usd, TzqkParam &ps)
{
    // A dialog that is not installed gives 0 and leaves ps untouched, which the caller cannot tell
    // from a dialog that returned 0 itself.
    if (!picker)
        return 0;
    TzqkParam copy;
    copy.val1 = ps.val1;
    copy.val2 = ps.val2;
    copy.val3 = ps.val3;
    copy.val4 = ps.val4;
    copy.val5 = ps.val5;
    copy.val6 = ps.val6;
    copy.val7 = ps.val7;
    copy.val8 = ps.val8;
    // If the picker throws, the copying back is skipped and ps keeps the values it came with.
    const int result = picker(owner, usd, copy);
    ps.val1 = copy.val1;
    ps.val2 = copy.val2;
    ps.val3 = copy.val3;
    ps.val4 = copy.val4;
    ps.val5 = copy.val5;
    ps.val6 = copy.val6;
    ps.val7 = copy.val7;
    ps.val8 = copy.val8;
    return result;
}

// Here the dialog writes straight into the caller's block. The owner is the window active at the
// moment of the call; Qt returns null when no window of the application has the focus.
int runDirect(const TDialogLaunchers::Picker &picker, const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return picker ? picker(QApplication::activeWindow(), usd, ps) : 0;
}
} // namespace

int TMyDataModule::Show3MXXListBox(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runOnCopy(DialogLaunchers().sanDaMuLu, Owner, usd, ps);
}

// Passes no owner at all, unlike the methods that go through runDirect.
int TMyDataModule::ShowCaoZuoYuanXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runOnCopy(DialogLaunchers().caoZuoYuan, nullptr, usd, ps);
}

int TMyDataModule::ShowKeShiXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runOnCopy(DialogLaunchers().keShi, nullptr, usd, ps);
}

int TMyDataModule::ShowCaseListBox(QWidget *Owner, const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runOnCopy(DialogLaunchers().bingRen, Owner, usd, ps);
}

int TMyDataModule::ShowGongHuoShangXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runDirect(DialogLaunchers().gongHuoShang, usd, ps);
}

int TMyDataModule::ShowICDBianMaXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runDirect(DialogLaunchers().icdBianMa, usd, ps);
}

// The extra flag does not fit the Picker signature, so the test for a missing launcher is repeated
// here instead of going through runDirect.
int TMyDataModule::ShowMenZhenRiZhiMuBanXuanZeFrm(const TmyUserSecurityData *usd, bool shifouzhongyi, TzqkParam &ps)
{
    const auto &f = DialogLaunchers().menZhenRiZhiMuBan;
    return f ? f(QApplication::activeWindow(), usd, shifouzhongyi, ps) : 0;
}

int TMyDataModule::ShowMenZhenRiZhiXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runDirect(DialogLaunchers().menZhenRiZhi, usd, ps);
}

int TMyDataModule::ShowYanFangXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runDirect(DialogLaunchers().yanFang, usd, ps);
}

int TMyDataModule::ShowYiZhuXuanZeFrm(const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                                      bool bZhiXianShiWeiShouFei)
{
    const auto &f = DialogLaunchers().yiZhu;
    return f ? f(QApplication::activeWindow(), usd, bingrensn, ps, bZhiXianShiWeiShouFei) : 0;
}

int TMyDataModule::ShowZhengDanYiZhuXuanZeFrm(const TmyUserSecurityData *usd, TzqkParam &ps)
{
    return runDirect(DialogLaunchers().zhengDanYiZhu, usd, ps);
}

int TMyDataModule::ShowDaYinMuBanXuanZeFrm(const TmyUserSecurityData *usd, const QString &fenlei, QByteArray &ms,
                                           bool bShiYongShouXuan, TzqkParam &param)
{
    if (bShiYongShouXuan) {
        const fb::DataSet ds =
            Query(QStringLiteral("SELECT MUBANNEIRONG, ZHIDINGDAYINJI FROM G_AC02 WHERE MUBANFENLEI = :FENLEI "
                                 "AND NOT ISLOCKED AND KAIFABAO = 1 AND SHIFOUSHOUXUAN"),
                  {{"FENLEI", fenlei}});
        // The shortcut needs exactly one matching template. With none or several the choice stays
        // open and the dialog below is shown; with one, 1 is returned without any window, even if
        // no launcher is installed.
        if (ds.rowCount() == 1) {
            // The printer name travels back in val1, and a NULL column arrives there as empty
            // text.
            param.val1 = TValue(ds.value(0, 1).toString().trimmed());
            const QVariant v = ds.value(0, 0);
            ms = v.metaType().id() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
            return 1;
        }
    }
    const auto &f = DialogLaunchers().daYinMuBan;
    return f ? f(QApplication::activeWindow(), usd, fenlei, ms, param) : 0;
}

int TMyDataModule::ShowTuPianChaKanFrm(const TmyUserSecurityData *usd, const QImage &tupian, const QString &miaosu,
                                       qint64 bingrensn)
{
    const auto &f = DialogLaunchers().tuPianChaKan;
    return f ? f(QApplication::activeWindow(), usd, tupian, miaosu, bingrensn) : 0;
}

int TMyDataModule::ShowBingLiNeiRongYuSheFrm(QWidget *Owner, const TmyUserSecurityData *usd, const QString &kemu)
{
    const auto &f = DialogLaunchers().bingLiNeiRongYuShe;
    return f ? f(Owner, usd, kemu) : 0;
}
