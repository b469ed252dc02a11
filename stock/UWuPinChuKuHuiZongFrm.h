#pragma once
// "出库汇总统计": issued quantity, amount and expected profit per catalogue item over issue
// documents of a date range, with the totals line.

#include "UWuPinChuKuMingXiChaXunFrm.h"

class TWuPinChuKuHuiZongFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinChuKuHuiZongFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinChuKuHuiZongFrm() override;

    void Button_TongJiClick(); // "执行统计"

    TFilteredGrid m_list;
    TWuPinChuKuGuoLvLan m_guoLv;
    QDateTimeEdit *DateEdit_Dt1 = nullptr, *DateEdit_Dt2 = nullptr;
    QPushButton *Button_TongJi = nullptr;
    QLabel *Label_ZongJi = nullptr;

private:
    TRiQiFanWei m_riqi;
    const TmyUserSecurityData &m_pUSD;
};
