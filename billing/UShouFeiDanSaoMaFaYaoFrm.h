#pragma once
// "收费单扫追溯码发药出库": the pharmacist loads a bill charged without stock issue, scans the
// trace code of every pack handed out into its lines and dispenses it; the bill's stock leaves
// the store on one issue document linked to the bill, with its codes.

#include "UShouFeiDanSaoMaFaYao.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;
class TmyUserSecurityData;

class TShouFeiDanSaoMaFaYaoFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TShouFeiDanSaoMaFaYaoFrm(QWidget *Owner, qint64 chushi_danjuhao, const TmyUserSecurityData &usd);
    ~TShouFeiDanSaoMaFaYaoFrm() override;

    void Button1Click();                 // "1.选择收费单(尚未出库)"
    void Edit_SaoMaQuEnter();            // a scan ends with Enter
    void ListBox_ZhuiSuMaLieBiaoDblClick();
    void StringGrid_DanJuMingXiCellDblClick();
    void Button2Click();                 // "3.采集完毕发药出库"

    // Opens the bill picker; tests replace it. The chosen bill, or -1.
    std::function<qint64()> XuanZeShouFeiDan;

    qint64 m_CurrentShouFeiDanJuHao = -1;
    TShouFeiDanSaoMaFaYaoDan m_dan;

    QLineEdit *Edit_DanJuMingXi_ShouFeiDanJuHao = nullptr, *Edit_DanJuMingXi_ShouFeiShiJian = nullptr,
              *Edit_DanJuMingXi_XM = nullptr, *Edit_DanJuMingXi_GeRenYingFu = nullptr,
              *Edit_DanJuMingXi_ShouFeiFangShi = nullptr;
    QTableWidget *StringGrid_DanJuMingXi = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr, *Edit_SCDWDZ = nullptr, *Edit_SL = nullptr,
              *Edit_ZHUISUMA_SL = nullptr, *Edit_SaoMaQu = nullptr;
    QCheckBox *CheckBox_ChaiLing = nullptr;
    QLabel *Label_ZhuiSuMa_WeiCaiJiTiShi = nullptr;
    QListWidget *ListBox_ZhuiSuMaLieBiao = nullptr;
    QPushButton *Button1 = nullptr, *Button2 = nullptr, *Button_Exit = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void ZaiRuShouFeiDan(qint64 djh);
    void showHeader();
    void showLines();
    void showCurrent(); // the current line's fields and codes
    int currentRow() const;
    void selectRow(int row);
    void flashName();
    const TmyUserSecurityData &m_pUSD;
};
