#pragma once
// "本机构-进销存数据医保传输历史痕迹查询": every report and withdrawal of the inventory upload
// logs within a date range, optionally for one catalogue item, read-only and exportable.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "widgets/UCheckColumnModel.h"

class QDateEdit;
class QPushButton;
class TmyUserSecurityData;
class TPinMuGuoLv;

class TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJinXiaoCunChuanShuLiShiHenJiChaXunFrm() override;

    void Button_ChaXunClick();

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    TPinMuGuoLv *Edit_3ML = nullptr; // "(全部)" or the chosen item
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr;
    QPushButton *Button_Exit = nullptr;
    TFilteredGrid FDQuery_LiShiHenJi;

private:
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou; // for the dictionary of change types
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceInventoryHistoryQuery};
};
