#pragma once
// "医保基金清算申请查询及维护": the clearing applications the program made, chosen by when they
// were made; revocation at the platform (3204) and here, and the application's print.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDate;
class QDateEdit;
class QPushButton;

class TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJiJinQingSuanShenQingChaXunJiWeiHuFrm() override;

    // Applications made on the days d1..d2, newest first; cheXiao 0 all, 1 revoked, 2 active.
    static fb::DataSet ChaXun(const QDate &d1, const QDate &d2, int cheXiao);

    void Button_ChaXunClick();
    void Button_QuXiaoShenQingClick();
    void Button_DaYinShenQingDanClick();

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QComboBox *ComboBox_ShiFouCheDan = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_QuXiaoShenQing = nullptr;
    QPushButton *Button_DaYinShenQingDan = nullptr;
    QPushButton *Button_Exit = nullptr;
    TFilteredGrid FDQuery_QingSuanShenQingDan;

private:
    void buildUi();
    int currentRow() const;
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceClearingMaintenance};
};
