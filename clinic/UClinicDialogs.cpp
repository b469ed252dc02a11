/*
 * Fills the data module's shared table of launchers with functions that open dialogs modally. Most
 * entries come from one template, and dialogs with other arguments get a function of their own.
 * The template's launchers create the dialog when called, so setting them builds no window.
 */
#include "UClinicDialogs.h"
#include "UCaoZuoYuanXuanZeDlg.h"
#include "UF3MLXuanZeDlg.h"
#include "UGongHuoShangXuanZeDlg.h"
#include "UICDBianMaXuanZeDlg.h"
#include "UMenZhenRiZhiMuBanXuanZeDlg.h"
#include "UMenZhenRiZhiXuanZeDlg.h"
#include "UKeShiXuanZeDlg.h"
#include "UShouCangZhengDanYiZhuXuanZeDlg.h"
#include "UYanFangXuanZeDlg.h"
#include "UYiZhuXuanZeDlg.h"

#include "clinic/UBingLiNeiRongYuSheFrm.h"
#include "clinic/UBingRenXuanZeDlg.h"
#include "clinic/UTuPianChaKanFrm.h"
#include "data/UMainDataModule.h"

namespace {
// A launcher that runs chooser D modally on the block it is given.
template <class D>
TDialogLaunchers::Picker chooser()
{
    // D needs a constructor taking owner, usd and ps in this order. The lambda captures nothing,
    // so it can be stored and called at any later time.
    return [](QWidget *owner, const TmyUserSecurityData *usd, TzqkParam &ps) {
        return execModalDialog<D>({}, owner, usd, ps);
    };
}
} // namespace

void InstallClinicDialogs()
{
    // each chooser of this area adds its line here as it is built
    TDialogLaunchers &launchers = TMyDataModule::DialogLaunchers();
    launchers.sanDaMuLu = chooser<TF3MLXuanZeDlg>();
    launchers.gongHuoShang = chooser<TGongHuoShangXuanZeDlg>();
    launchers.caoZuoYuan = chooser<TCaoZuoYuanXuanZeDlg>();
    launchers.keShi = chooser<TKeShiXuanZeDlg>();
    launchers.bingRen = chooser<TBingRenXuanZeDlg>();
    launchers.yanFang = chooser<TYanFangXuanZeDlg>();
    launchers.zhengDanYiZhu = chooser<TShouCangZhengDanYiZhuXuanZeDlg>();
    launchers.yiZhu = &RunYiZhuXuanZeDlg;
    launchers.icdBianMa = chooser<TICDBianMaXuanZeDlg>();
    launchers.menZhenRiZhi = chooser<TMenZhenRiZhiXuanZeDlg>();
    // The extra flag does not fit the Picker signature, so the template cannot be used here.
    launchers.menZhenRiZhiMuBan = [](QWidget *owner, const TmyUserSecurityData *usd, bool shifouzhongyi,
                                     TzqkParam &ps) {
        return execModalDialog<TMenZhenRiZhiMuBanXuanZeDlg>({}, owner, usd, shifouzhongyi, ps);
    };
    // This dialog gets a plain string and no parameter block, so the caller learns only the
    // returned value.
    launchers.bingLiNeiRongYuShe = [](QWidget *owner, const TmyUserSecurityData *usd, const QString &kemu) {
        return execModalDialog<TBingLiNeiRongYuSheFrm>({}, owner, usd, kemu);
    };
    InstallTuPianChaKanFrm();
}
