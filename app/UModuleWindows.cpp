/*
 * Connects action names to the code that builds their windows, and joins modules to each other
 * through function hooks. RegisterAllModuleWindows fills a shared table with a factory for each
 * name; later a caller fetches one with ModuleWindowFactory and calls it with an owner widget and
 * the user data, and the window is built at that moment. The same pass sets launchers in static
 * hooks of the login, order, charging, insurance and backlog classes, so it has to run before
 * those hooks are used. The patient window has a separate slot because its factory also takes a
 * patient number.
 */
#include "UModuleWindows.h"
#include "billing/UJiDaFaPiaoTaoDaGeShiFrm.h"
#include "clinic/UYiZhuShuXieFrm.h"
#include "links/UAnZhuoLianJieQiaoChengXuFrm.h"
#include "links/UAnZhuoTVZhanShiPingGuanHuFrm.h"
#include "links/URenGongZhiNengHuiHuaFrm.h"
#include "links/UZiDongHuaZhongYaoTiaoJiXitong.h"
#include "links/URenGongZhiNengJieKouSheZhi.h"
#include "core/UzqkFunPack.h"
#include "core/UmyUserSecurityData.h"
#include "UBacklogProcessDlg.h"
#include "UDeptManageFrm.h"
#include "UUserManageFrm.h"
#include "UWoDeCaiDanGuanHuFrm.h"
#include "UDBServerConnectConfigFrm.h"
#include "printing/UDaYinMuBanGuanLiFrm.h"
#include "printing/UFrame_PRN.h"
#include "clinic/UBingRenDangAnFengCunGuanLiFrm.h"
#include "clinic/UBingLiNeiRongYuSheFrm.h"
#include "clinic/UClinicDialogs.h"
#include "billing/UCaiWuShouZhiLiuShuiDengZhangFrm.h"
#include "billing/UGeRenQianFeiGuanLiFrm.h"
#include "billing/UGeRenYuFuFeiGuanLiFrm.h"
#include "billing/UShouRuZhiChuHuiZongFrm.h"
#include "billing/UHuaJiaShouFeiFrm.h"
#include "billing/UShouFeiDanSaoMaFaYaoFrm.h"
#include "billing/UMenZhenShouFeiDanXuanZeDlg.h"
#include "billing/UShouFeiDanJuChaXunFrm.h"
#include "billing/UYiZhuShouFei.h"
#include "clinic/UFrame_YiZhu.h"
#include "clinic/UGuaHaoDanGuanHuFrm.h"
#include "clinic/UGuaHaoDengJiGuanLiFrm.h"
#include "clinic/UHuiYuanXinXiGuanHuFrm.h"
#include "clinic/UMenZhenJiuZhenFrm.h"
#include "clinic/UMenZhenRiZhiMuBanGuanHu.h"
#include "clinic/UMenZhenRiZhiShuXieFrm.h"
#include "clinic/UMenZhenSuiFangYuYueFrm.h"
#include "clinic/UMenZhenSuiFangZhiXingFrm.h"
#include "clinic/UYanFangHeQiTaYiZhuFrm.h"
#include "insurance/UYiBaoDingDianJiGouXinXiHuoQuFrm.h"
#include "insurance/UYiBaoJieKouDiaoYongRiZhiChaXunFrm.h"
#include "insurance/UFrame_PRN_YBJK_JieSuanDan.h"
#include "insurance/UYiBaoJieSuanDanChaXunJiWeiHuFrm.h"
#include "insurance/UYiBaoJieSuanDanChongZhengFrm.h"
#include "insurance/UYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm.h"
#include "insurance/UYiBaoDuiZongZhangHeMingXiZhangFrm.h"
#include "insurance/UYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm.h"
#include "insurance/UYiBaoMenZhenJieSuan.h"
#include "insurance/UYiBaoDingDianJiGouFuMa.h"
#include "insurance/UYiBaoJu_YiBaoMuLuChaXun.h"
#include "insurance/UYiBaoJinXiaoCunShuJuShangChuanFrm.h"
#include "insurance/UYiBaoMuLuFuMaFrm.h"
#include "insurance/UYiBaoMuLuXiaZaiFrm.h"
#include "insurance/UYiBaoQianDaoQianTuiFrm.h"
#include "insurance/UYiBaoRenYuanDaiYuXiangShouJianChaFrm.h"
#include "insurance/UYiBaoRenYuanDingDianXinXiChaXunFrm.h"
#include "insurance/UYiBaoRenYuanManBingBeiAnChaXunFrm.h"
#include "insurance/UYiBaoRenYuanManBingYongYaoChaXunFrm.h"
#include "insurance/UYiBaoShouFeiXiangMuMingXiChaXunFrm.h"
#include "insurance/UYiBaoXuanZeDlg.h"
#include "insurance/UYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm.h"
#include "insurance/UYiBaoJinXiaoCunDaiChuanShuChaXunFrm.h"
#include "insurance/UYiBaoYiChuanShuZhuiSuMaChaXunFrm.h"
#include "registers/UBingRenJiChuXinXiChaXunFrm.h"
#include "registers/UChuanRanBingBaoGaoKaFrm.h"
#include "registers/UJiBingICDShouShuCaoZuoBianMaFrm.h"
#include "registers/UGuaHaoJieZhenTongJiChaXunFrm.h"
#include "registers/UMenZhenDengJiRiZhiChaXun.h"
#include "registers/UChangDiWenShiDuJainCe.h"
#include "registers/UXiaoDuMieJunDengJi.h"
#include "registers/UYiXueZhengMingWenShuGuanLiFrm.h"
#include "registers/UYiLiaoYongPinHuiSunDengJiFrm.h"
#include "registers/UYiCheXiaoMenZhenDengJiRiZhiChaXun.h"
#include "registers/UYiCheXiaoShouFeiDanJuChaXunFrm.h"
#include "registers/UYiCheXiaoYiZhuDanChaXun.h"
#include "registers/UYiZhuDanChaXunTongJiFrm.h"
#include "registers/UYaoPinBuLiangFanYingJiShiJianBaoGaoFrm.h"
#include "tools/UShuJuBeiFenYuHuiFuFrm.h"
#include "stock/UF3MLGuanLiFrm.h"
#include "stock/UGongHuoShangGuanLiFrm.h"
#include "stock/UKuCunChaXunFrm.h"
#include "stock/UKuCunDiLiangTiXingFrm.h"
#include "stock/UKuCunYouXiaoQiDaoQiTiXingFrm.h"
#include "stock/UPinMuJinHuoJiHuaFrm.h"
#include "stock/UTeJiaPinMuGuanHuFrm.h"
#include "stock/UWuPinJiaGeTiaoZhengChaXunFrm.h"
#include "stock/UWuPinShouJiaTiaoZhengFrm.h"
#include "stock/UWuPinChuKuFrm.h"
#include "stock/UWuPinChuKuHuiZongFrm.h"
#include "stock/UWuPinRuKuDengJiFrm.h"
#include "stock/UYaoPinYangHuDengJiChaXunFrm.h"
#include "stock/UYaoPinYangHuDengJiFrm.h"
#include "stock/UKuCunPanDianDengJiFrm.h"
#include "stock/UKuCunPanDianChaXunFrm.h"
#include "stock/UWuPinRuKuMingXiChaXunFrm.h"
#include "stock/UYaoCaiZhangBuFrm.h"
#include "tools/UHouTaiShuJuChaXunDaoChuFrm.h"
#include "tools/UHouTaiShuJuGuanHuFrm.h"
#include "tools/ULianXiZuoZhe.h"
#include "tools/UShuJuKeShiHua.h"
#include "tools/UWoDeGongZuoBiJiFrm.h"
#include "tools/UXueXiYuanDiFrm.h"
#include "tools/UWanNengChaXunFrm.h"
#include "tools/UXiTongGuiZeCanShuFrm.h"
#include "UMainFrm.h"
#include "ULoginFrm.h"
#include "UMain3DFrame.h"
#include "data/UMainDataModule.h"

#include <QHash>

// The table is a function-local static, so it is built on the first call and exists even if
// something registers while other static objects are still being set up. Registration and lookup
// both go through this function and share the one hash. No lock guards it, so both belong on the
// same thread.
static QHash<QString, TWindowFactory> &registry()
{
    static QHash<QString, TWindowFactory> r;
    // Returned by reference: with a copy, RegisterModuleWindow would insert into a temporary and
    // the entry would be lost.
    return r;
}

// Puts a factory under the exact text of an action name. Nothing is built here; the factory waits
// in the table until someone looks it up and calls it.
void RegisterModuleWindow(const QString &actionName, TWindowFactory factory)
{
    // QHash::insert replaces the value of a key that is already there, so of two registrations
    // under one name the later one counts and no error is raised. Check for an existing entry
    // before reusing a name.
    registry().insert(actionName, std::move(factory));
}

// Gives back a copy of the factory stored under the name. An unknown name, or a call made before
// RegisterAllModuleWindows, yields an empty factory, so the caller has to test the result before
// calling it.
TWindowFactory ModuleWindowFactory(const QString &actionName)
{
    // value() leaves the table as it is when the key is missing, while operator[] on this
    // non-const hash would add an empty entry for every unknown name asked for.
    return registry().value(actionName);
}

// Fills the table and the hooks in one pass. The factories capture nothing: owner and user data
// arrive as arguments when a window is opened, so this can run without a main window or a
// signed-in user in hand. A factory decides how its window is built; whether a second execution
// shows the old window or makes another is the matter of the pattern in TActionDef.
void RegisterAllModuleWindows()
{
    // each area adds its windows here as it is built
    RegisterModuleWindow(QStringLiteral("Action_RenGongZhiNengSheZhi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // The usual shape of an entry: the window is made on the heap and handed back as a bare
        // pointer. The table keeps no record of it, so tracking the open window, as m_singletons
        // does in the main window, is left to the caller.
        return new TRenGongZhiNengJieKouSheZhi(mw, usd);
    });
    // the chat window keeps its one instance itself; the action only opens or raises it
    RegisterModuleWindow(QStringLiteral("Action_DiaoYongRenGongZhiNengHuiHua"),
                         [](QWidget *, TmyUserSecurityData &usd) -> QWidget * {
                             // Calls the chat class's own static function in place of new.
                             // Creating the window here would get round the single instance that
                             // the class keeps for itself.
                             TRenGongZhiNengHuiHuaFrm::FaSongXiaoXi(usd, QString(), QString());
                             // Null is a normal result here and not a failure: the window is
                             // already dealt with, and there is nothing for the caller to show or
                             // remember. Code that calls a factory must therefore check the
                             // pointer before using it.
                             return nullptr;
                         });
    // one instance from the main window (the shell keeps it); the charging window opens new ones
    RegisterModuleWindow(QStringLiteral("Action_ZhongYaoZiDongHuaTiaoJiChuanShu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TZiDongHuaZhongYaoTiaoJiXiTong(mw, usd, 0);
                         });
    // Runs now, during registration, and not when the action above is executed. The action has its
    // own factory, so the two ways to this window are set up independently of each other.
    TZiDongHuaZhongYaoTiaoJiXiTong::InstallLauncher();
    RegisterModuleWindow(QStringLiteral("Action_YuanGongJiShouQuanGuanHu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * { return new TUserManageFrm(mw, usd); });
    RegisterModuleWindow(QStringLiteral("Action_KeShiXinXiGuanHu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * { return new TDeptManageFrm(mw, usd); });
    RegisterModuleWindow(QStringLiteral("Action_WoDeGongNengCaiDanGuanHu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // The list of actions is taken from mw each time the factory runs. It could not be
        // gathered at registration, since the main window is known only through the argument
        // passed at opening.
        return new TWoDeCaiDanGuanHuFrm(mw, usd, TWoDeCaiDanGuanHuFrm::MainWindowActions(mw));
    });
    RegisterModuleWindow(QStringLiteral("Action_XiTongGuiZeCanShu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * { return new TXiTongGuiZeCanShuFrm(mw, usd); });
    // a restore ends the program: the running windows hold data of the replaced database
    RegisterModuleWindow(QStringLiteral("Action_ShuJuBeiFenYuHuiFu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // The callback runs after a restore and tries two ways to end. With a main window it calls
        // EndProgram; without one it falls back to the application-wide hook.
        // TerminateApplication() returns a reference to a std::function, so the first call tests
        // whether one is set and the second pair of parentheses runs it. With no main window and
        // an empty hook, the callback does nothing.
        return new TShuJuBeiFenYuHuiFuFrm(mw, usd, kProgramDataV1, kProgramDataV2, [] {
            // the restore already said the program ends: no second question on the way out
            if (TMainFrm *main = MainFrm())
                main->EndProgram();
            else if (TMainFrm::TerminateApplication())
                TMainFrm::TerminateApplication()();
        });
    });
    // a setting of this workstation only, open to everyone who prints invoices here
    RegisterModuleWindow(QStringLiteral("Action_JiDaFaPiaoTaoDaGeShi"), [](QWidget *mw, TmyUserSecurityData &) -> QWidget * {
        // The user data parameter stays in the signature because all factories in the table share
        // one type, but it has no name since this window does not take it.
        return new TJiDaFaPiaoTaoDaGeShiFrm(mw);
    });
    // This window takes the user data by address where most others take a reference. In both forms
    // the object belongs to the caller and the factory makes no copy of it.
    RegisterModuleWindow(QStringLiteral("Action_DaYinMuBanGuanLi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * { return new TDaYinMuBanGuanLiFrm(mw, &usd); });
    RegisterModuleWindow(QStringLiteral("Action_AnZhuoSheBeiLianJieQiao"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TAnZhuoLianJieQiaoChengXuFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_AnZhuoTVAPPZhanShiPingGuanHu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TAnZhuoTVZhanShiPingGuanHuFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_GuaHaoDengJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TGuaHaoDengJiGuanLiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_GuaHaoDanGuanHu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TGuaHaoDanGuanHuFrm(mw, usd);
    });
    // The charging window reaches the insurance code through the two functions of
    // YiBaoJieSuanLauncher, which are set further down in this same pass. Both are in place by the
    // time RegisterAllModuleWindows returns, so the order of the two blocks does not matter.
    RegisterModuleWindow(QStringLiteral("Action_HuaJiaShouFei"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new THuaJiaShouFeiFrm(mw, usd);
    });
    // the main window opens it without a bill; the pharmacist picks one
    RegisterModuleWindow(QStringLiteral("Action_ShouFeiDanSaoMaChuKu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TShouFeiDanSaoMaFaYaoFrm(mw, -1, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_ShouFeiDanJuChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TShouFeiDanJuChaXunFrm(mw, usd);
                         });
    // The key is compared letter by letter, capitals included, so the unusual "JIu" belongs to the
    // name. Changing the spelling here alone would make a lookup under the old name return an
    // empty factory; change it wherever the name is used or not at all.
    RegisterModuleWindow(QStringLiteral("Action_ShouFeiDanJIuCuoJieGuoChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TShouFeiDanJiuCuoJIeGuoChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_GeRenYuFuFeiGuanLi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TGeRenYuFuFeiGuanLiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_GeRenQianFeiGuanLi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TGeRenQianFeiGuanLiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_CaiWuShouZhiLiuShuiDengZhang"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TCaiWuShouZhiLiuShuiDengZhangFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_ShouRuZhiChuHuiZong"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TShouRuZhiChuHuiZongFrm(mw, usd);
    });
    // the order list charges through this launcher; the clinical side does not link charging
    TFrame_YiZhu::ShouFeiLauncher() = [](QWidget *owner, const TmyUserSecurityData *usd,
                                                       const TPatientData &pd, qint64 yizhujilusn, int mingling) {
        // The hook receives the user data as a pointer, while Run wants a reference, so null has
        // to be stopped here. In that case nothing opens and the caller is not told. Otherwise the
        // patient, the order number and the command go through unchanged.
        if (usd)
            YiZhuShouFei::Run(owner, *usd, pd, yizhujilusn, mingling);
    };
    RegisterModuleWindow(QStringLiteral("Action_MenZhenJiuZhen"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // Uses the same window class as the patient workbench registered next, but the action has
        // no patient to offer and passes -1 in that place.
        return new TMenZhenJiuZhenFrm(mw, usd, -1);
    });
    // Lets other windows open the consultation window for a given patient. It cannot go into the
    // table by action name, because its factory has a third argument, the patient number. It is
    // kept in the slot behind workbench() and fetched with PatientWorkbenchFactory.
    RegisterPatientWorkbench([](QWidget *mw, TmyUserSecurityData &usd, qint64 patient) -> QWidget * {
        return new TMenZhenJiuZhenFrm(mw, usd, patient);
    });
    RegisterModuleWindow(QStringLiteral("Action_YanFangHeChangYongYao"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYanFangHeQiTaYiZhuFrm(mw, usd);
    });
    // the presets of every subject, starting on the address texts
    RegisterModuleWindow(QStringLiteral("Action_GeRenDingZhi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TBingLiNeiRongYuSheFrm(mw, &usd, QStringLiteral("人员地址"));
    });
    // one window, shared with the log writers' "管理我的门诊日志模板"
    RegisterModuleWindow(QStringLiteral("Action_WoDeMenZhenRiZhiMuBanGuanHu"),
                         [](QWidget *, TmyUserSecurityData &usd) -> QWidget * {
                             // Open is a static function that decides for itself which window to
                             // return, so the result may be one that is already on the screen. The
                             // caller cannot assume a fresh window here, and the owner it offers
                             // is not used.
                             return TMenZhenRiZhiMuBanGuanHu::Open(&usd, false);
                         });
    RegisterModuleWindow(QStringLiteral("Action_MenZhenSuiFangYuYue"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TMenZhenSuiFangYuYueFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_MenZhenSuiFangZhiXing"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TMenZhenSuiFangZhiXingFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_BingRenDangAnFengCun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TBingRenDangAnFengCunGuanLiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_HuiYuanXinXiGuanLi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new THuiYuanXinXiGuanHuFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoQianDaoQianTui"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiBaoQianDaoQianTuiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoMuLuXiaZaiGuanHu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiBaoMuLuXiaZaiFrm(mw, usd);
    });
    // the cashier's settlement: from the main window (the bill chosen inside) and from the
    // charging window's insurance button
    RegisterModuleWindow(QStringLiteral("Action_YiBaoShuaKaJieSuan"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // Made on the heap because the window lives on after the factory returns. The launcher for
        // the charging window, below, creates the same class as a local object and waits for it to
        // close.
        return new TYiBaoMenZhenJieSuan(mw, usd, -1);
    });
    // Gives the insurance settlement its bill chooser, which belongs to billing. The settlement
    // window calls the hook and gets back whatever XuanZe returns, so it need not name the billing
    // class itself.
    TYiBaoMenZhenJieSuan::ShouFeiDanXuanZeLauncher() = [](QWidget *owner, const TmyUserSecurityData *usd) {
        return TMenZhenShouFeiDanXuanZeDlg::XuanZe(owner, usd);
    };
    // The check that the charging window can run on a bill through the insurance interface. The
    // return value is the interface's own answer, and the error text comes back through the
    // reference argument, so the caller has to pass a string and read it after the call.
    THuaJiaShouFeiFrm::YiBaoJieSuanLauncher().jiaoYan = [](qint64 bill, QString &error) {
        // A new interface object for each check: it lives for this one call, so its members carry
        // nothing over from the bill checked before.
        THuNanYB yb;
        // The configuration is loaded before the check because yb was created a moment ago and has
        // not been given any settings here. Loading on every call also means that the check does
        // not work from a copy held since the program started.
        yb.JiaZaiJieKouPeiZhi();
        return yb.ShouFeiDanShangChuanQianJiaoYan(int(bill), error);
    };
    // Runs the settlement of one given bill and reports whether it succeeded. The call does not
    // come back until the dialog is closed, so the charging window can act on the result straight
    // away.
    THuaJiaShouFeiFrm::YiBaoJieSuanLauncher().jieSuan = [](QWidget *owner, const TmyUserSecurityData &usd, qint64 bill) {
        TYiBaoMenZhenJieSuan dlg(owner, usd, bill);
        dlg.ShowModal();
        // Success is read from the dialog's own flag and not from the result of ShowModal, so
        // closing the window does not by itself count as a settlement. The flag is a member of dlg
        // and has to be read here, before the local object is destroyed at the end of the
        // function.
        return dlg.m_bJieSuanChengGong;
    };
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJieSuanDanChongZheng"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJieSuanDanChongZhengFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJieSuanDanChaXunJiWeiHu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJieSuanDanChaXunJiWeiHuFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoDuiZongZhangHeMingXiZhang"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoDuiZongZhangHeMingXiZhangFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoDuiZongZhangChaXunJiHuiKuanDengJi"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJiJinQingSuanShenQingChaXunJiWeiHu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoMuLuFuMaGuanHu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiBaoMuLuFuMaFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJinXiaoCunShuJuShangChang"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJinXiaoCunShuJuShangChuanFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJuMuLuChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiBaoJu_YiBaoMuLuChaXun(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJiKouFuMa"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiBaoDingDianJiGouFuMa(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJieKouDiaoYongRiZhiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJieKouDiaoYongRiZhiChaXunFrm(mw, usd);
                         });
    // the inventory reporting seen from the clinic's side and the platform's trace codes
    RegisterModuleWindow(QStringLiteral("Action_YiBaoDaiChuanShuJinXiaoCunChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJinXiaoCunDaiChuanShuChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJinXiaoCunChuanShuLiShiHenJiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoYiChuanShuZhuiSuMaChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoYiChuanShuZhuiSuMaChaXunFrm(mw, usd);
                         });
    // the enquiries about one insured person and about the institution
    RegisterModuleWindow(QStringLiteral("Action_YiBaoDaiYuXiangShouJianCha"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoRenYuanDaiYuXiangShouJianChaFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoRenYuanManBingYongYaoChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoRenYuanManBingYongYaoChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoRenYuanManBingBeiAnChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoRenYuanManBingBeiAnChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoRenYuanDingDianXinXiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoRenYuanDingDianXinXiChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiBaoJiGouXinXiHuoQu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoDingDianJiGouXinXiHuoQuFrm(mw, usd);
                         });
    // the items of settled bills, as uploaded and as the platform settled them
    RegisterModuleWindow(QStringLiteral("Action_YiBaoShouFeiXiangMuMingXiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiBaoShouFeiXiangMuMingXiChaXunFrm(mw, usd);
                         });
    // a new universal query window on every use
    RegisterModuleWindow(QStringLiteral("Action_JiBingICDShouShuCaoZuoBianMa"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TJiBingICDShouShuCaoZuoBianMaFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_BingRenDangAnChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TBingRenJiChuXinXiChaXunFrm(mw, usd);
    });
    // The action name and the class name differ a little, and nothing ties them together: the key
    // finds the factory and the factory names the class. Renaming a class needs a change inside
    // the lambda only; the key has to stay as the action spells it.
    RegisterModuleWindow(QStringLiteral("Action_JiaTingDangChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TJiaTingDangAnChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WoDeGongZuoBiJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWoDeGongZuoBiJiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_XueXiYuanDi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TXueXiYuanDiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_LianXiZuoZhe"), [](QWidget *mw, TmyUserSecurityData &) -> QWidget * {
        // Whether 3D can be shown is asked of the main window's 3D frame at the moment of opening
        // and handed over as a plain argument. The user data is left out, as this window does not
        // take it.
        return new TLianXiZuoZheFrm(mw, TFrame_Main3D::PlatformCan3D());
    });
    RegisterModuleWindow(QStringLiteral("Action_HouTaiShuJuChaXunDaoChu"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new THouTaiShuJuChaXunDaoChuFrm(mw, usd);
                         });
    // Lets the login window open the database console. It is a hook and not a table entry, so no
    // action name leads to this console from here. The user data comes from whoever calls the
    // hook.
    TLoginFrm::DatabaseConsole() = [](QWidget *owner, const TmyUserSecurityData &usd) {
        THouTaiShuJuGuanHuFrm console(owner, usd);
        // exec() blocks until the console is closed, which is why a local object is enough: it is
        // destroyed as the function returns. The dialog's result is not passed on.
        console.exec();
    };
    RegisterModuleWindow(QStringLiteral("Action_WanNengChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWanNengChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_ChuLiDaiBan"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // The backlog dialog's static hooks, DocumentOpenerTypes and DocumentOpener, are filled at
        // the end of this function. A dialog opened after the whole pass therefore finds both of
        // them set.
        return new TBacklogProcessDlg(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_ChuanRanBingBaoGaoKa"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TChuanRanBingBaoGaoKaFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YaoPinBuLiangFanYingJiShiJianBaoGao"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYaoPinBuLiangFanYingJiShiJianBaoGaoFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiLiaoYongPinHuiSunDengJi"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiLiaoYongPinHuiSunDengJiFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_ChangDiWenShiDuJianCeDengJi"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TChangDiWenShiDuJainCe(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiXueZhengMingWenShuGuanLi"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiXueZhengMingWenShuGuanLiFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_XiaoDuMieJunDengJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TXiaoDuMieJunDengJi(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_SanDaMuLuGuanHu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TF3MLGuanLiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_MenZhenDengJiRiZhiMingXiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TMenZhenDengJiRiZhiChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiZhuChaXunTongJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiZhuDanChaXunTongJiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_GongHuoShangGuanLi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TGongHuoShangGuanLiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_TeJiaPinMuGuanHu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TTeJiaPinMuGuanHuFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinShouJiaTiaoZheng"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinShouJiaTiaoZhengFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinJiaGeTiaoZhengChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinJiaGeTiaoZhengChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_DangQianKuCunChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TKuCunChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_KuCunYouXiaoQiDaoQiTiXing"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TKuCunYouXiaoQiDaoQiTiXingFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_KuCunDiLiangTiXing"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TKuCunDiLiangTiXingFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinRuKuDengJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinRuKuDengJiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YaoPinYangHuDengJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYaoPinYangHuDengJiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YaoPinYangHuDengJiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYaoPinYangHuDengJiChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_KuCunPanDianDengJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TKuCunPanDianDengJiFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_KuCunPanDianMingXiChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TKuCunPanDianChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinRuKuMingXiChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinRuKuMingXiChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinRuKuMingXiJiuCuoChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinRuKuMingXiJiuCuoChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinRuKuHuiZongTongJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinRuKuHuiZongFrm(mw, usd);
    });
    // goods issue by hand, the issue ledger with its cancellation, the summary, cancelled documents
    RegisterModuleWindow(QStringLiteral("Action_WuPinChuKu"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinChuKuFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinChuKuMingXiChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinChuKuMingXiChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_WuPinChuKuHuiZongTongJi"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TWuPinChuKuHuiZongFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YiCheXiaoChuKuDanJuChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYiCheXiaoChuKuDanJuChaXun(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YaoCaiRuKuChuKuChunLiangChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TYaoCaiRuKuChuKuZongHeChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_YaoCaiRuKuChuKuMingXiChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        // This constructor takes four more values between the owner and the user data. A default
        // QDate is an invalid date, for which isValid() is false, and not today's date, so the
        // action hands over no period.
        return new TYaoCaiRuKuChuKuMingXiChaXunFrm(mw, -1, QString(), QDate(), QDate(), usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_PinMuZhuiSuMaHenJiChaXun"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TPinMuZhuiSuMaHenJiChaXunFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_PinMuJinHuoJiHua"), [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
        return new TPinMuJinHuoJiHuaFrm(mw, usd);
    });
    RegisterModuleWindow(QStringLiteral("Action_GuaHaoJieZhenTongJiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TGuaHaoJieZhenTongJiChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiCheXiaoShouFeiDanJuChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiCheXiaoShouFeiDanJuChaXunFrm(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiCheXiaoMenZhenRiZhiChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiCheXiaoMenZhenDengJiRiZhiChaXun(mw, usd);
                         });
    RegisterModuleWindow(QStringLiteral("Action_YiCheXiaoYiZhuDanChaXun"),
                         [](QWidget *mw, TmyUserSecurityData &usd) -> QWidget * {
                             return new TYiCheXiaoYiZhuDanChaXunFrm(mw, usd);
                         });
    // From here on the calls run at once instead of waiting for an action, and they take nothing
    // from this function. They sit in the same pass so that one call to RegisterAllModuleWindows
    // sets up the table and these modules together.
    TDBServerConnectConfigFrm::RegisterAsServerSettingsDialog();
    InstallDaYinMuBanXuanZeDlg();
    RegisterAllPrintFrames();
    ZhuCeYiBaoDaYinKuangJia();
    InstallClinicDialogs();
    InstallYiBaoXuanZeLaunchers();
    // the backlog reopens an order or a log in its writing window, editable
    TBacklogProcessDlg::DocumentOpenerTypes() = {QStringLiteral("门诊医嘱"), QStringLiteral("西医门诊日志"),
                                                 QStringLiteral("中医门诊日志")};
    // Opens a document by its type, its number and the patient's number. The types handled here
    // and those in DocumentOpenerTypes above have to be kept in step: a type that is listed but
    // has no branch would load the patient and then open nothing, without a message. Main window
    // and user are asked for when the hook runs, not when it is installed.
    TBacklogProcessDlg::DocumentOpener() = [](const QString &leixing, qint64 sn, qint64 bingrensn) {
        try {
            // The patient's record is read first because both writing windows need it. This
            // happens before the type is looked at, so a failed read is reported for any type and
            // no window is opened without a patient.
            const TPatientData pd = MyDataModule()->RenYuan_DuQuDangAn(bingrensn, UserSecurityData());
            // The three types lead to two windows. Both kinds of log share one, and the last
            // argument tells them apart: "中医门诊日志" makes the comparison true, "西医门诊日志" makes it
            // false. The texts must match exactly.
            if (leixing == QStringLiteral("门诊医嘱"))
                TYiZhuShuXieFrm::Open(MainFrm(), UserSecurityData(), pd, sn, false);
            else if (leixing == QStringLiteral("西医门诊日志") || leixing == QStringLiteral("中医门诊日志"))
                TMenZhenRiZhiShuXieFrm::Open(&UserSecurityData(), pd, sn, leixing == QStringLiteral("中医门诊日志"));
        } catch (const std::exception &e) {
            // Exceptions are stopped here because the hook is called from a dialog, and Qt does
            // not support letting them pass through its event handling. A failed read or a failed
            // opening ends in a message, with the text prepared by UserErrorText. The catch covers
            // types derived from std::exception.
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        }
    };
    // the chart window the statistics windows open: over the main window, modeless
    TMyDataModule::SetShuJuKeShiHuaLauncher([](const TmyUserSecurityData *usd, const QString &strLeiXing,
                                               const QString &strTitle, const QString &strMemo,
                                               const TShuJuKeShiHuaList &shuju1, const TShuJuKeShiHuaList *shuju2) {
        // Created with new because the chart stays open after this function has returned; a local
        // object would vanish at once. The main window is looked up at each launch, as it need not
        // exist yet when the launcher is installed.
        auto *w = new TShuJuKeShiHua(MainFrm(), usd, strLeiXing, strTitle, strMemo, shuju1, shuju2);
        // show() returns immediately, so the statistics window that asked for the chart stays
        // usable. No pointer is kept here, and a further launch makes another chart beside the
        // first.
        w->show();
    });
}

// Holds the one patient window factory in the same way as registry() holds the table: built on
// first use and returned by reference so that it can be assigned. It is empty until
// RegisterPatientWorkbench has been called.
static TPatientWindowFactory &workbench()
{
    static TPatientWindowFactory f;
    return f;
}

// Sets the factory that opens the consultation window for a patient number. There is a single
// slot, so a later call replaces the earlier factory without notice.
void RegisterPatientWorkbench(TPatientWindowFactory factory)
{
    workbench() = std::move(factory);
}

// Returns a copy, so a factory fetched earlier does not change when another is registered
// afterwards. Before registration the copy is empty, and callers have to test it before passing a
// patient to it.
TPatientWindowFactory PatientWorkbenchFactory()
{
    return workbench();
}
