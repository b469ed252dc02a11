#pragma once
// "品目出库登记": issues stock by hand from the receipt batches the operator chooses (supplier
// return, write-off, transfer), with the trace codes of the packs, and prints the "出库单". One
// window serves one document: after saving it takes no more lines; it is opened again for the
// next one.

#include "UWuPinChuKu.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TPinMuJianSuo;
class TmyUserSecurityData;

class TWuPinChuKuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TWuPinChuKuFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TWuPinChuKuFrm() override;

    void Edit_ZhuiSuMaDblClick();        // capture the codes of the line being entered
    void Button_NaRuDengJiClick();       // "纳入登记"
    void StringGridCellDblClick();       // the codes of the document's lines
    void Button_TiChuTiaoMuClick();      // "剔除品目"
    void Button_DanJuCunPanClick();      // "本单存盘"
    void MenuItem_DaYinChuKuDanClick();  // "打印当前出库单"
    void MenuItem_SheJiMuBanClick();     // "设计我的出库单打印格式模板"

    TWuPinChuKuDan m_doc;
    // Opens the capture dialog in issue mode; tests replace it.
    std::function<bool(TZhuiSuMaCaiJiList &lst, const QString &initKey)> CaiJi;

    QComboBox *ComboBox_ChuKuDanLeiXing = nullptr;
    QLineEdit *Edit_KeHuMingCheng = nullptr;
    TPinMuJianSuo *Edit_3MLJianSuo = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr,
              *Edit_SHENGYUSHULIANG = nullptr, *Edit_RUKUSHIJIAN = nullptr, *Edit_GongHuoShang = nullptr,
              *Edit_CHANPINPIHAO = nullptr, *Edit_YOUXIAORIQI = nullptr;
    QLineEdit *Edit_SL = nullptr, *Edit_ZhuiSuMa = nullptr;
    QPushButton *Button_NaRuDengJi = nullptr, *Button_TiChuTiaoMu = nullptr, *Button_DanJuCunPan = nullptr,
                *Button_DaYinGuanLi = nullptr, *Button_Exit = nullptr;
    QTableWidget *StringGrid = nullptr;
    QLabel *Label_ZongJi = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void XuanDingPiCi();
    void showCurrentBatch();
    void ShuaXinZongJi();
    bool currentBatch(TWuPinChuKuDan::PiCi &p) const;
    void refused(QWidget *at, const QString &text);
    QWidget *refusalAt(TWuPinChuKuDan::ZiDuan z, QWidget *button) const;
    const TmyUserSecurityData &m_pUSD;
    QString m_codes; // the codes captured for the line being entered, list-encoded
};
