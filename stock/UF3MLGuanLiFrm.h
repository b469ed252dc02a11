#pragma once
// "三大目录数据管护": the catalogue list with its two editing panels, the drug and material
// panel (right) and the service panel (left). Items are created, changed, withdrawn and
// deleted here; the barcode is kept with the item.

#include "UF3MLGuanLiChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "widgets/UCheckColumnModel.h"
#include "data/UMainDataModule_Records_Catalogue.h"

#include <QDateTime>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TSouSuoKuang;
class TmyUserSecurityData;

class TF3MLGuanLiFrm : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    TF3MLGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd);

    void ShuaXin();                    // reruns the list with the range and search text
    void Button_TianJiaYaoPinClick();  // "添加药品或材料"
    void Button_TianJiaFuWuClick();    // "添加诊疗或服务"
    void Button_XiuGaiClick();         // "修改当前项"
    void Button_ShanChuClick();        // "删除当前"
    void Button_YaoPinCunPanClick();   // "存盘" of the drug panel
    void Button_FuWuCunPanClick();     // "存盘" of the service panel
    // "克隆医保目录": fills the drug panel from a national catalogue entry (nothing is saved)
    void Button_KeLongClick();
    // The sub-category list of either panel: choose, add, rename.
    void XuanXiaoLeiBie(QLineEdit *target, qint64 *tag);

    TFilteredGrid m_list;
    TSouSuoKuang *SouSuo = nullptr;
    QRadioButton *Radio_FanWei[3] = {}; // "未下架", "已下架", "全部"
    QPushButton *Button_TianJiaYaoPin = nullptr, *Button_TianJiaFuWu = nullptr, *Button_XiuGai = nullptr,
                *Button_ShanChu = nullptr, *Button_DaoChu = nullptr;

    // drug and material panel
    QGroupBox *MultiView_DrugItem = nullptr;
    QComboBox *ComboBox_DaLeiBie = nullptr, *ComboBox_JX = nullptr, *ComboBox_PZWH = nullptr,
              *ComboBox_YBLB = nullptr;
    QLineEdit *Edit_MC = nullptr, *Edit_MC_K1 = nullptr, *Edit_GG = nullptr, *Edit_DW = nullptr,
              *Edit_JSM = nullptr, *Edit_XiaoLeiBie = nullptr, *Edit_SCDWDZ = nullptr, *Edit_BAIFANGWEIZHI = nullptr,
              *Edit_YPCFYF1 = nullptr, *Edit_YPCFYF2 = nullptr, *Edit_TiaoMa = nullptr, *Edit_BZXX = nullptr;
    QDoubleSpinBox *SpinBox_JJ = nullptr, *SpinBox_SJ = nullptr;
    QSpinBox *SpinBox_YPSLBJ = nullptr, *SpinBox_MRYL = nullptr, *SpinBox_SaoMa = nullptr;
    QCheckBox *CheckBox_ISLOCKED = nullptr, *CheckBox_YPSFCFY = nullptr, *CheckBox_YPSFJY = nullptr,
              *CheckBox_YPSFJK = nullptr;
    QPushButton *Button_KeLong = nullptr, *Button_YaoPinCunPan = nullptr;

    // service panel
    QGroupBox *MultiView_FeeItem = nullptr;
    QComboBox *ComboBox_FwDaLeiBie = nullptr, *ComboBox_FwYBLB = nullptr;
    QLineEdit *Edit_FwMC = nullptr, *Edit_FwGG = nullptr, *Edit_FwDW = nullptr, *Edit_FwJSM = nullptr,
              *Edit_FwXiaoLeiBie = nullptr, *Edit_FwBZXX = nullptr;
    QDoubleSpinBox *SpinBox_FwSJ = nullptr;
    QSpinBox *SpinBox_FwMRYL = nullptr;
    QCheckBox *CheckBox_FwISLOCKED = nullptr;
    QPushButton *Button_FwCunPan = nullptr;

    // the item in a panel: -1 for a new one
    qint64 YaoPinMLSN() const { return m_mlsn; }
    qint64 FuWuMLSN() const { return m_fwMlsn; }

private:
    void buildUi();
    QWidget *buildDrugPanel();
    QWidget *buildFeePanel();
    void fill(const fb::DataSet &ds);
    void reloadManufacturers();
    int currentRow() const { return m_list.currentRow(); }
    bool refuseSystemItem(int row);
    // The row of the list holding `mlsn`, -1 when it is not listed.
    int rowOf(qint64 mlsn) const;
    bool save(const _T3MLRec &rec, const QDateTime &readAt, const _T3MLTiaoMaRec &tiaoma);
    void refused(QWidget *at, const QString &text);

    const TmyUserSecurityData &m_pUSD;
    qint64 m_mlsn = -1, m_lbsn = -1, m_fwMlsn = -1, m_fwLbsn = -1;
    QString m_yuanTiaoMa;
    int m_yuanShuLiang = 1;
    QDateTime m_duQu, m_fwDuQu;
};
