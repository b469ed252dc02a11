#pragma once
// "库存有效期到期提醒": batches with stock that expire within the chosen number of days or have
// expired, the most overdue first.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QPushButton;
class QSpinBox;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TKuCunYouXiaoQiDaoQiTiXingFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TKuCunYouXiaoQiDaoQiTiXingFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TKuCunYouXiaoQiDaoQiTiXingFrm() override;

    void Button_TiXingClick(); // "显示提醒"

    TFilteredGrid m_list;
    QSpinBox *SpinBox_TianShu = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QPushButton *Button_TiXing = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
};
