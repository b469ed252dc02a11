#pragma once
// "特价品目管护": the special prices in force (register, stop, search) and the history of
// ended ones. Opening the window moves the special prices whose end has passed to the history.

#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TPinMuGuoLv;
class TPinMuJianSuo;
class TSouSuoKuang;
class TmyUserSecurityData;

class TTeJiaPinMuGuanHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TTeJiaPinMuGuanHuFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TTeJiaPinMuGuanHuFrm() override;

    void ShuaXin();                   // the active list with the search text
    void Button_DengJiClick();        // "登记特价"
    void Button_TingZhiClick();       // "停止执行"
    void Button_ChaXunClick();        // "执行查询" of the history

    QTabWidget *Tabs = nullptr;
    TFilteredGrid m_dangqian;
    TFilteredGrid m_lishi;
    TSouSuoKuang *SouSuo = nullptr;
    TPinMuJianSuo *JianSuo = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr,
              *Edit_XianJia = nullptr;
    QLineEdit *Edit_KaiShi = nullptr, *Edit_JieZhi = nullptr, *Edit_TeJia = nullptr, *Edit_BeiZhu = nullptr;
    QPushButton *Button_DengJi = nullptr, *Button_TingZhi = nullptr, *Button_ChaXun = nullptr;
    QDateEdit *DateEdit_1 = nullptr, *DateEdit_2 = nullptr;
    TPinMuGuoLv *LiShiPinMu = nullptr;

private:
    void buildUi();
    void showCurrentItem();
    void refused(QWidget *at, const QString &text);
    const TmyUserSecurityData &m_pUSD;
};
