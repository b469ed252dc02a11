#pragma once
// "药品养护登记": registers one round of drug maintenance: each inspected drug with where it is
// kept, the room's temperature and humidity, its appearance, packing and storage, and the
// conclusion; saved as one document and printed as "药品养护登记表".

#include "UYaoPinYangHuDengJi.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TPinMuJianSuo;
class TmyUserSecurityData;

class TYaoPinYangHuDengJiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYaoPinYangHuDengJiFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void Button_AppendClick();  // "加入登记表"
    void Button_ShanChuClick(); // "剔除条目"
    void Button_CunPanClick();  // "本单存盘"
    void Button_DaYinClick();   // "打印登记表"

    TYaoPinYangHuDan m_doc;
    TPinMuJianSuo *JianSuo = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr, *Edit_JX = nullptr;
    QComboBox *ComboEdit_CunFangWeiZhi = nullptr, *ComboEdit_WaiGuanQingKuang = nullptr,
              *ComboEdit_BaoZhuangQingKuang = nullptr, *ComboEdit_ChuCunQingKuang = nullptr,
              *ComboEdit_YangHuJieLun = nullptr;
    QLineEdit *Edit_WenDu = nullptr, *Edit_ShiDu = nullptr;
    QPushButton *Button_Append = nullptr, *Button_ShanChu = nullptr, *Button_CunPan = nullptr,
                *Button_DaYin = nullptr, *Button_Cancle = nullptr;
    QTableWidget *Grid = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void showCurrentDrug();
    void showLines();
    void refused(QWidget *at, const QString &text);
    const TmyUserSecurityData &m_pUSD;
};
