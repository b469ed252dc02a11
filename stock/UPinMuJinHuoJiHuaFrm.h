#pragma once
// "品目进货计划生成": the items at or below their low-stock level that moved recently, with
// their stock, receipt prices and quantities and issued quantities of a reference period, for
// the person to decide what to order.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QPushButton;
class QSpinBox;
class TmyUserSecurityData;

class TPinMuJinHuoJiHuaFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TPinMuJinHuoJiHuaFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_ShengChengClick(); // "生成计划"

    TFilteredGrid m_list; // the plan (FDMemTable_JinHuoJiHua)
    QSpinBox *SpinBox_N1 = nullptr, *SpinBox_N2 = nullptr;
    QPushButton *Button_ShengCheng = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
};
