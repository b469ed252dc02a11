#pragma once
// "品目售价调整": assembles one price-change document, saves it (the new prices hold for the
// whole clinic from then on) and prints it. After saving, the document takes no more changes.

#include "UWuPinShouJiaTiaoZheng.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QLineEdit;
class QPushButton;
class QTableWidget;
class TPinMuJianSuo;
class TmyUserSecurityData;

class TWuPinShouJiaTiaoZhengFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinShouJiaTiaoZhengFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_DengJiClick();  // "调价登记"
    void Button_TiChuClick();   // "剔除品目"
    void Button_CunPanClick();  // "本单存盘"
    void DaYinDangQian();       // "打印当前调价单"
    void SheJiMuBan();          // "设计我的调价单打印格式模板"

    TWuPinShouJiaTiaoZheng m_doc;
    TPinMuJianSuo *JianSuo = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr,
              *Edit_YuanJia = nullptr, *Edit_XinJia = nullptr, *Edit_HangBeiZhu = nullptr, *Edit_DanJuBeiZhu = nullptr;
    QPushButton *Button_DengJi = nullptr, *Button_TiChu = nullptr, *Button_CunPan = nullptr,
                *Button_DaYin = nullptr;
    QTableWidget *Grid = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void showCurrentItem();
    void showLines();
    void refused(QWidget *at, const QString &text);
    const TmyUserSecurityData &m_pUSD;
};
