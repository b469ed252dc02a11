#pragma once
// "医保基金对账与清算申请": once a month the clinic reconciles its totals with the fund (3201,
// stored until the fund's payment is registered), applies for clearing (3203), and, when the
// totals do not agree, reconciles settlement by settlement (the detail tab: the period's file
// uploaded, compared by the platform, its result listed with names from the clinic's records
// or the platform).

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDate;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// Fills a coded combo box: `first` (empty tag), then each code of the "|"-separated `codes` as
// its dictionary label of `type`, two blanks and the code, carrying the code; the first is
// selected.
void TianChongBianMaXiaLa(QComboBox *box, const QString &first, const QString &type, const QString &codes);

class TYiBaoDuiZongZhangHeMingXiZhangFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoDuiZongZhangHeMingXiZhangFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoDuiZongZhangHeMingXiZhangFrm() override;

    // The refusal of a reconciliation or application before anything is sent; empty when it
    // may go. `monthText` is the refusal of two dates in different months.
    static QString JianCha(const QString &insutype, bool needInsutype, const QString &clr_type,
                           const QString &setl_optins, const QDate &d1, const QDate &d2, const QString &monthText);
    // The in-memory table of the detail result, one row per result line.
    static fb::DataSet MingXiBiao(const QList<struct TYiBaoDuiMingXiXianShiHang> &rows);

    void Button_ZongZhang_KaiShiClick();
    void Button_QingSuanShenQingClick();
    void Button_DuiMingXiZhangClick();

    QTabWidget *PageControl = nullptr;
    QDateEdit *DateEdit_ZongZhang_Dt1 = nullptr;
    QDateEdit *DateEdit_ZongZhang_Dt2 = nullptr;
    QComboBox *ComboBox_ZongZhang_INSUTYPE = nullptr;
    QComboBox *ComboBox_ZongZhang_CLR_TYPE = nullptr;
    QLineEdit *Edit_ZongZhang_setl_optins = nullptr;
    QLineEdit *Edit_ZongZhang_medfee_sumamt = nullptr;
    QLineEdit *Edit_ZongZhang_fund_pay_sumamt = nullptr;
    QLineEdit *Edit_ZongZhang_acct_pay = nullptr;
    QLineEdit *Edit_ZongZhang_fixmedins_setl_cnt = nullptr;
    QPushButton *Button_ZongZhang_KaiShi = nullptr;
    QPushButton *Button_QingSuanShenQing = nullptr;
    QPlainTextEdit *Memo_ZongZhangJieGuo = nullptr;

    QDateEdit *DateEdit_MingXiZhang_Dt1 = nullptr;
    QDateEdit *DateEdit_MingXiZhang_Dt2 = nullptr;
    QComboBox *ComboBox_MingXiZhang_CLR_TYPE = nullptr;
    QLineEdit *Edit_MingXiZhang_setl_optins = nullptr;
    QLineEdit *Edit_MingXiZhang_medfee_sumamt = nullptr;
    QLineEdit *Edit_MingXiZhang_fund_pay_sumamt = nullptr;
    QLineEdit *Edit_MingXiZhang_cash_payamt = nullptr;
    QLineEdit *Edit_MingXiZhang_fixmedins_setl_cnt = nullptr;
    QPushButton *Button_DuiMingXiZhang = nullptr;
    TFilteredGrid StringGrid_3202;

private:
    void showResult(const QList<struct TYiBaoDuiMingXiXianShiHang> &shown);
    // Asks the platform for the lines at `unknown` (5203) with a progress box that can stop;
    // returns the failures' texts.
    QStringList enquireUnknown(QList<struct TYiBaoDuiMingXiXianShiHang> &shown, const QList<int> &unknown);
    QWidget *buildZongZhang();
    QWidget *buildMingXiZhang();
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceReconciliation};
};
