#pragma once
// "库存盘点登记": counts one stock-take document (batches entered one by one or generated for
// all batches with stock), saves it, which books the differences, and prints it. After saving
// the window is opened again for the next document.

#include "UKuCunPanDianDengJi.h"
#include "core/UGlo_ChuangKouJiLei.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSortFilterProxyModel;
class QTableView;
class TPinMuJianSuo;
class TPanDianHangModel;
class TmyUserSecurityData;

class TKuCunPanDianDengJiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TKuCunPanDianDengJiFrm(QWidget *Owner, const TmyUserSecurityData &usd);
    ~TKuCunPanDianDengJiFrm() override;

    void Button_NaRuDengJiClick();       // "登入盘点"
    void Button_PiLiangShengChengClick(); // "批量生成"
    void Button_TiChuTiaoMuClick();       // "剔除品目"
    void Button_DanJuCunPanClick();       // "本单存盘"
    void Button_DaYinGuanLiClick();       // "打盘点单"
    void Edit_ZhuiSuMa_AfterDblClick();   // capture the codes of the batch being entered
    void StringGridCellDblClick();        // recapture the codes of the lines
    // The row of the lines table the grid shows as current, -1 for none.
    int DangQianHang() const;

    TKuCunPanDianDan m_doc;
    // Opens the capture dialog; tests replace it.
    std::function<bool(TZhuiSuMaCaiJiList &lst, const QString &initKey)> CaiJi;

    TPinMuJianSuo *JianSuo = nullptr;
    QRadioButton *RadioButton_YouYuLiang = nullptr, *RadioButton_1Nian = nullptr, *RadioButton_3Nian = nullptr,
                 *RadioButton_5Nian = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr,
              *Edit_SL_ZhangMian = nullptr, *Edit_SL_ShiJi = nullptr, *Edit_BeiZhu = nullptr,
              *Edit_ZhuiSuMa_After = nullptr, *Edit_ShaiXuan = nullptr, *Edit_DanJuBeiZhu = nullptr;
    QComboBox *ComboEdit_YingKuiYuanYin = nullptr;
    QPushButton *Button_NaRuDengJi = nullptr, *Button_PiLiangShengCheng = nullptr, *Button_TiChuTiaoMu = nullptr,
                *Button_DanJuCunPan = nullptr, *Button_DaYinGuanLi = nullptr;
    QTableView *StringGrid = nullptr;
    QLabel *Label_TongJi = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void TianChongPiCiZhuiSuMa(); // takes the chosen batch into the entry fields
    void showCurrentBatch();
    void showLines();
    void clearEntry();
    void refused(QWidget *at, const QString &text);
    TKuCunPanDianDan::FanWei fanWei() const;
    const TmyUserSecurityData &m_pUSD;
    // the batch being entered: its codes now and as counted, its book read when it was chosen
    qint64 m_piCi = -1;
    qint64 m_zhangMian = 0, m_zongKuCun = 0;
    QString m_maBefore, m_maAfter;
    TPanDianHangModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
};
