#pragma once
// "医保对总账历史查询及医保回款登记": the stored reconciliations (chosen by when they were made),
// the settlements of each, the reconciliation sheet's print and template, export, and the
// registration of the fund's payment, which locks the reconciliation's period.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDate;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoDuiZongZhangChaXunJiHuiKuanDengJiFrm() override;

    // Reconciliations made on the days d1..d2, newest first; an empty code, an agency of blanks
    // and huikuan 0 add no condition (1 paid only, 2 open only). Values are bound, never quoted
    // into the text.
    static fb::DataSet ChaXun(const QDate &d1, const QDate &d2, const QString &insutype, const QString &clr_type,
                              const QString &setl_optins, int huikuan);
    // The settlements a reconciliation covered, newest first; a settlement gone from the
    // settlement records still lists its row.
    static fb::DataSet JieSuanDan(qint64 zongzhangdanjuhao);
    // The refusal of a payment before anything is written, and which edit it concerns
    // (1 date, 2 amount, 3 deduction); empty when it may be registered. A deduction of 0 is a
    // payment without deduction.
    static QString HuiKuanJiaoYan(bool paid, const QDate &reconciled, const QDate &paidOn, const QString &amount,
                                  const QString &deduction, int &field);

    void Button_ChaXunClick();
    void Button1Click();
    void Button_ShouRuLuRu_GuanBiClick();
    void Button_HuiKuanLuRuClick();
    void Button_DaYinZongZhangDanClick();
    void Button_SheJiZongZhangDanClick();
    void CornerButton_ExportToXlsClick();

    QDateEdit *DateEdit_ZongZhang_Dt1 = nullptr;
    QDateEdit *DateEdit_ZongZhang_Dt2 = nullptr;
    QComboBox *ComboBox_ZongZhang_INSUTYPE = nullptr;
    QComboBox *ComboBox_ZongZhang_CLR_TYPE = nullptr;
    QLineEdit *Edit_ZongZhang_setl_optins = nullptr;
    QComboBox *ComboBox_ShiFouHuiKuan = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button_DaYinZongZhangDan = nullptr;
    QPushButton *Button_SheJiZongZhangDan = nullptr;
    QPushButton *Button_Exit = nullptr;
    QTabWidget *TabControl = nullptr;
    TFilteredGrid Grid_3201;
    TFilteredGrid Grid_JieSuanDan;

    QGroupBox *Panel_HuiKuan = nullptr;
    QLineEdit *Edit_DuiZhangKaiShi = nullptr;
    QLineEdit *Edit_DuiZhangJieZhi = nullptr;
    QLineEdit *Edit_YiLiaoFeiZongE = nullptr;
    QDateEdit *DateEdit_HuiKuanRiQi = nullptr;
    QLineEdit *Edit_HuiKuan_ZongJinE = nullptr;
    QLineEdit *Edit_HuiKuan_KouKuanJinE = nullptr;
    QLineEdit *Edit_HuiKuan_BZXX = nullptr;
    QPushButton *Button_HuiKuanLuRu = nullptr;
    QPushButton *Button_ShouRuLuRu_GuanBi = nullptr;

private:
    void buildUi();
    void currentChanged();
    int currentRow() const;
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceRepayment};
};
