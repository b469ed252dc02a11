#pragma once
// "当前库存查询": stock per item (tab "库存总量查询", in front) and per batch (tab
// "库存明细查询"), by item, major category and supplier, with the totals of the rows. Purchase
// prices and values show only with right 10372.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TKuCunChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TKuCunChaXunFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TKuCunChaXunFrm() override;

    void Button_ChaXunClick(); // "执行查询" of the tab in front
    void XuanGongHuoShang();   // the supplier filter's "选择"

    QTabWidget *Tabs = nullptr;
    TFilteredGrid m_zongliang; // tab 0
    TFilteredGrid m_mingxi;    // tab 1
    QLabel *Label_HeJi[2] = {};
    TPinMuGuoLv *PinMu = nullptr;
    QComboBox *ComboBox_DaLeiBie = nullptr;
    QLineEdit *Edit_GongHuoShang = nullptr;
    QPushButton *Button_ChaXun = nullptr;

private:
    const TmyUserSecurityData &m_pUSD;
    qint64 m_gongHuoShang = -1;
};
