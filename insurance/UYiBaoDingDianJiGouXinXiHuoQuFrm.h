#pragma once
// "医保端-定点医药机构信息获取": what the platform has registered — designated institutions by
// type, name fragment or code (1201), the clinic's own departments (5101) and its practitioners
// of one type (5102) — shown as text. A failed lookup leaves the earlier result on screen.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TmyUserSecurityData;

class TYiBaoDingDianJiGouXinXiHuoQuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoDingDianJiGouXinXiHuoQuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoDingDianJiGouXinXiHuoQuFrm() override;

    void Button_1201Click();
    void Button_5101Click();
    void Button_5102Click();

    QTabWidget *PageControl = nullptr;
    QLineEdit *Edit_JiGouMingCheng = nullptr;
    QLineEdit *Edit_JiGouBianMa = nullptr;
    QComboBox *ComboBox_fixmedins_type = nullptr;
    QPushButton *Button_1201 = nullptr;
    QPlainTextEdit *Memo_1201_JieGuo = nullptr;
    QPushButton *Button_5101 = nullptr;
    QPlainTextEdit *Memo_5101_JieGuo = nullptr;
    QComboBox *ComboBox_prac_psn_type = nullptr;
    QPushButton *Button_5102 = nullptr;
    QPlainTextEdit *Memo_5102_JieGuo = nullptr;
    QPushButton *Button_Close = nullptr;

private:
    void buildUi();
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceInstitutionInfo};
};
