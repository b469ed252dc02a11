#pragma once
// "会员信息管护": the memberships of the unsealed patients, active ones first. A membership is
// stopped (its points of the period carried into the earlier points), restarted (a new period
// begins) or given another type; the whole list can be exported.

#include "UDangAnHuiYuanChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QPushButton;
class TSouSuoKuang;
class TmyUserSecurityData;

class THuiYuanXinXiGuanHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    static constexpr int SouSuoChangDu = 10; // longest search text

    THuiYuanXinXiGuanHuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~THuiYuanXinXiGuanHuFrm() override;

    void Button_TingZhiClick();   // "停止会员"
    void Button_KaiQiClick();     // "开启会员"
    void Button_XiuGaiLeiXingClick(); // "修改类型"
    void Button_DaoChuClick();    // "导出Excel表": every member, whatever was searched
    // Reloads the list for the search box's current text, capped.
    void ShuaXin();

    TFilteredGrid m_list;
    TSouSuoKuang *SouSuoKuang = nullptr;
    QPushButton *Button_TingZhi = nullptr;
    QPushButton *Button_KaiQi = nullptr;
    QPushButton *Button_XiuGaiLeiXing = nullptr;
    QPushButton *Button_DaoChu = nullptr;

private:
    void buildUi();
    void load(const QString &text, int cap);
    // Reloads and selects the member again; reports a failed operation.
    void afterOperation(bool ok, const QVariant &aac001);
    TmyUserSecurityData &m_pUSD;
    TDangAnHuiYuanChaXun m_query;
};
