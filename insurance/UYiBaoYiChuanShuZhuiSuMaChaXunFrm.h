#pragma once
// "医保端-已上传进销存追溯码信息查询": asks the platform which drug trace codes it holds for the
// clinic, of goods received (3512, first tab) and of goods sold (3513, second tab), and shows
// them in two grids. Nothing is stored in the clinic database.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoYiChuanShuZhuiSuMaChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

class QDateEdit;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class TmyUserSecurityData;
class TPinMuGuoLv;

class TYiBaoYiChuanShuZhuiSuMaChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoYiChuanShuZhuiSuMaChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoYiChuanShuZhuiSuMaChaXunFrm() override;

    void Button_3512_ChaXunClick(); // "医保查询" of the receipt tab
    void Button_3513_ChaXunClick(); // "医保查询" of the sales tab

    QTabWidget *TabControl1 = nullptr;
    QDateEdit *DateEdit_3512_Dt1 = nullptr;
    QDateEdit *DateEdit_3512_Dt2 = nullptr;
    QLineEdit *Edit_3512_drug_trac_codg = nullptr;
    TPinMuGuoLv *Edit_3512_medins_list_codg = nullptr;
    QLineEdit *Edit_3512_med_list_codg = nullptr;
    QPushButton *CornerButton1 = nullptr; // national code picker of the receipt tab
    QPushButton *Button_3512_ChaXun = nullptr;
    QTableView *Grid_3512 = nullptr;
    QStandardItemModel *FDMemTable_3512 = nullptr;

    QDateEdit *DateEdit_3513_Dt1 = nullptr;
    QDateEdit *DateEdit_3513_Dt2 = nullptr;
    QLineEdit *Edit_3513_drug_trac_codg = nullptr;
    TPinMuGuoLv *Edit_3513_medins_list_codg = nullptr;
    QLineEdit *Edit_3513_med_list_codg = nullptr;
    QPushButton *CornerButton3 = nullptr; // national code picker of the sales tab
    QLineEdit *Edit_3513_mdtrt_id = nullptr;
    QLineEdit *Edit_3513_certno = nullptr;
    QPushButton *Button_3513_ChaXun = nullptr;
    QTableView *Grid_3513 = nullptr;
    QStandardItemModel *FDMemTable_3513 = nullptr;

private:
    QWidget *buildTab(bool sales);
    void pickNationalCode(QLineEdit *edit);
    TZhuiSuMaTiaoJian conditions(bool sales) const;
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceTraceCodeQuery};
};
