#pragma once
// "病人档案封存/解封存管理": the sealed patient archives. A sealed archive can no longer be
// booked, treated or charged, but its past visits still count in the statistics; unsealing
// gives the patient back to the daily work.

#include "UDangAnHuiYuanChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QPushButton;
class TSouSuoKuang;
class TmyUserSecurityData;

class TBingRenDangAnFengCunGuanLiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TBingRenDangAnFengCunGuanLiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TBingRenDangAnFengCunGuanLiFrm() override;

    void Button_FengCunClick();   // "选择封存"
    void Button_JieFengCunClick(); // "解除封存"
    // Reloads the sealed list for the search box's current text.
    void ShuaXin();

    TFilteredGrid m_list;
    TSouSuoKuang *SouSuoKuang = nullptr;
    QPushButton *Button_FengCun = nullptr;
    QPushButton *Button_JieFengCun = nullptr;

private:
    void buildUi();
    TmyUserSecurityData &m_pUSD;
    TDangAnHuiYuanChaXun m_query;
};
