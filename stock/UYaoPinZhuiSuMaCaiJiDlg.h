#pragma once
// "药品追溯码和药械耗材UDI码采集": the modal dialog over TZhuiSuMaCaiJiMoXing. How callers use it
// and the rules of a scan are described at the top of UYaoPinZhuiSuMaCaiJi.h.

#include "UYaoPinZhuiSuMaCaiJi.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTableWidget;
class TmyUserSecurityData;

class TYaoPinZhuiSuMaCaiJiDlg : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // `lst` stays the caller's; it is rewritten only when the dialog ends with mrOk. Without a
    // `chaZhao` the dialog looks codes up in the clinic database (TZhuiSuMaCaiJiMoXing::ShuJuKuChaZhao).
    TYaoPinZhuiSuMaCaiJiDlg(QWidget *Owner, const TmyUserSecurityData &usd, bool bShiFouRuKuCaiJi,
                            TZhuiSuMaCaiJiList &lst, const QString &init_weiyijiluhao);
    TYaoPinZhuiSuMaCaiJiDlg(QWidget *Owner, const TmyUserSecurityData &usd, bool bShiFouRuKuCaiJi,
                            TZhuiSuMaCaiJiList &lst, const QString &init_weiyijiluhao,
                            TZhuiSuMaCaiJiMoXing::ChaZhao chaZhao);

    void Edit_SaoMaQuEnter();             // Enter in the scan box
    void ShanChuMa(QListWidgetItem *item); // double-click on a code
    void Button2Click();                  // "确定"
    void reject() override;               // "取消", Esc and the close box

    TZhuiSuMaCaiJiMoXing m_moXing;
    QTableWidget *Grid = nullptr;
    QLineEdit *Edit_SaoMaQu = nullptr;
    QListWidget *ListBox_ZhuiSuMaLieBiao = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr,
              *Edit_YiCaiJi = nullptr, *Edit_SL = nullptr, *Edit_PiHao = nullptr, *Edit_JX = nullptr;
    QPushButton *Button2 = nullptr, *Button_QuXiao = nullptr;

private:
    void buildUi();
    void showLines();
    void showCurrent();
    const TmyUserSecurityData &m_pUSD;
    TZhuiSuMaCaiJiList &m_pList;
};
