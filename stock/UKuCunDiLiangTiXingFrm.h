#pragma once
// "库存低量提醒": items not withdrawn whose stock is at or below their positive low-stock level.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QPushButton;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TKuCunDiLiangTiXingFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TKuCunDiLiangTiXingFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_TiXingClick(); // "显示提醒"

    TFilteredGrid m_list;
    TPinMuGuoLv *PinMu = nullptr;
    QComboBox *ComboBox_DaLeiBie = nullptr;
    QPushButton *Button_TiXing = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
};
