#pragma once
// "医保结算单冲正(结算过程故障,如死机断网断电)": the settlements whose outcome at the
// platform is unknown (a crash, a lost connection or a power cut while settling), listed from
// the pending-reversal rows, and the reversal of a chosen one by hand so that the platform and
// the clinic agree again. Only moves a row from unmarked to reversed, after the platform
// accepted the reversal.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateEdit;
class QPushButton;

class TYiBaoJieSuanDanChongZhengFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJieSuanDanChongZhengFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJieSuanDanChongZhengFrm() override;

    // The rows whose settlement time lies in the days from d1 to d2, oldest first; reversed:
    // 0 all, 1 reversed only, 2 not reversed only. Labels of the insurance and medical types.
    static fb::DataSet ChaXun(const QDate &d1, const QDate &d2, int reversed);

    void Button_ChaXunClick();
    void Button_ChongZhengClick();

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QComboBox *ComboBox_ShiFouChongZheng = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_ChongZheng = nullptr;
    TFilteredGrid m_grid;

private:
    void buildUi();
    // After a refused reversal: offers the removal of the pending row (see
    // THuNanYB::MenZhen_QingChuDaiChongZheng) to an operator with the right.
    void QingChuDaiChongZheng(const QString &omsgid, qint64 bill, const QString &refusal);
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceInterruptedReversal};
};
