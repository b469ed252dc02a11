#pragma once
// The dialogs the data module runs on behalf of any window. The dialogs themselves live in
// libraries above this one (choosers in clinic/, templates in printing/, charts in tools/), so
// each area installs the function that runs its dialog here at start-up
// (RegisterAllModuleWindows in app/). A launcher whose dialog is not installed returns 0 and
// shows nothing; windows test `TMyDataModule::DialogLaunchers()` before offering a picker
// whose dialog belongs to an area not yet in the program.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <functional>

class QWidget;
class TzqkParam;
class TmyUserSecurityData;

struct TDialogLaunchers {
    // A picker run modally on a parameter block; returns its modal result (1 = chosen).
    using Picker = std::function<int(QWidget *owner, const TmyUserSecurityData *usd, TzqkParam &ps)>;

    Picker sanDaMuLu;      // TF3MLXuanZeDlg, catalogue item
    Picker caoZuoYuan;     // TCaoZuoYuanXuanZeDlg, operator
    Picker keShi;          // TKeShiXuanZeDlg, department
    Picker bingRen;        // TBingRenXuanZeDlg, patient
    Picker gongHuoShang;   // TGongHuoShangXuanZeDlg, supplier
    Picker icdBianMa;      // TICDBianMaXuanZeDlg, ICD code
    Picker menZhenRiZhi;   // TMenZhenRiZhiXuanZeDlg, outpatient log
    Picker yanFang;        // TYanFangXuanZeDlg, recipe
    Picker zhengDanYiZhu;  // TShouCangZhengDanYiZhuXuanZeDlg, saved whole order
    std::function<int(QWidget *owner, const TmyUserSecurityData *usd, bool shifouzhongyi, TzqkParam &ps)>
        menZhenRiZhiMuBan; // TMenZhenRiZhiMuBanXuanZeDlg, log template
    std::function<int(QWidget *owner, const TmyUserSecurityData *usd, qint64 bingrensn, TzqkParam &ps,
                      bool bZhiXianShiWeiShouFei)>
        yiZhu;             // TYiZhuXuanZeDlg, the patient's orders
    // TDaYinMuBanXuanZeDlg, print template of a category (the dialog only: the preferred-template
    // rule runs in the launcher before it)
    std::function<int(QWidget *owner, const TmyUserSecurityData *usd, const QString &fenlei, QByteArray &ms,
                      TzqkParam &param)>
        daYinMuBan;
    // TTuPianChaKanFrm, picture viewer (patient mode when bingrensn > 0)
    std::function<int(QWidget *owner, const TmyUserSecurityData *usd, const QImage &tupian, const QString &miaosu,
                      qint64 bingrensn)>
        tuPianChaKan;
    // TBingLiNeiRongYuSheFrm, record-content preset editor of one subject
    std::function<int(QWidget *owner, const TmyUserSecurityData *usd, const QString &kemu)> bingLiNeiRongYuShe;
    // TZiDongHuaZhongYaoTiaoJiXiTong, a new herbal dispensing-machine transfer window on an order
    // (checks its own right; returns at once, the window stays open)
    std::function<void(QWidget *owner, const TmyUserSecurityData *usd, qint64 yizhujilusn)> ziDongHuaZhongYaoTiaoJi;
};
