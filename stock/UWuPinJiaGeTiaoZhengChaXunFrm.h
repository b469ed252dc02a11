#pragma once
// "调价查询": the price-change lines of a period (from this window's documents and from goods
// receipts alike), by item or major category, with reprinting of a document.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateEdit;
class QPushButton;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TWuPinJiaGeTiaoZhengChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinJiaGeTiaoZhengChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_ChaXunClick(); // "执行查询"
    void DaYinDangQian();      // "打印当前调价单" of the current row

    TFilteredGrid m_list;
    QDateEdit *DateEdit_1 = nullptr, *DateEdit_2 = nullptr;
    QComboBox *ComboBox_DaLeiBie = nullptr;
    TPinMuGuoLv *PinMu = nullptr;
    QPushButton *Button_ChaXun = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
};
