#pragma once
// "本机构-等待传输的进销存数据查询": what the clinic still has to report to the insurance platform
// and what it has to take back, read-only. The list fills on "刷新数据".

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "widgets/UCheckColumnModel.h"

class QPushButton;
class TmyUserSecurityData;

class TYiBaoJinXiaoCunDaiChuanShuChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJinXiaoCunDaiChuanShuChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJinXiaoCunDaiChuanShuChaXunFrm() override;

    void Button_ShuaXinShuJuClick();

    QPushButton *Button_ShuaXinShuJu = nullptr;
    QPushButton *Button_DaoChu = nullptr;
    QPushButton *Button_Exit = nullptr;
    TFilteredGrid FDQuery_DaiChuanShu;

private:
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou; // for the configuration's reporting start
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceInventoryPendingQuery};
};
