#pragma once
// "医保结算单收费项目明细查询": for a period, the items of insurance-settled charge bills as
// the clinic uploaded them and as the platform settled them, in two tabs; narrowed by
// certificate number, catalogue item, insurance type and medical type; each view exported
// through the grid export frame. Reads the clinic database only.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "UYiBaoShouFeiXiangMuMingXiChaXun.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TPinMuGuoLv;
class TmyUserSecurityData;

class TYiBaoShouFeiXiangMuMingXiChaXunFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoShouFeiXiangMuMingXiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoShouFeiXiangMuMingXiChaXunFrm() override;

    void Button_ChaXunClick();  // "执行查询"
    void Button_DaoChuBenDiClick();
    void Button_DaoChu5204Click();
    // The chosen catalogue item, -1 for all.
    qint64 XuanZeMLSN() const;
    // The conditions as the fields hold them.
    TYiBaoShouFeiXiangMuMingXiChaXun::TiaoJian TiaoJian() const;

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QLineEdit *Edit_certno = nullptr;
    TPinMuGuoLv *PinMu = nullptr;         // "指定收费项目" with its "选择"
    QLineEdit *Edit_3ML = nullptr;        // its field
    QPushButton *Button_XuanZe = nullptr; // its button
    QComboBox *ComboBox_INSUTYPE = nullptr;
    QComboBox *ComboBox_YiLiaoLeiBie = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_DaoChuBenDi = nullptr;
    QPushButton *Button_DaoChu5204 = nullptr;
    QPushButton *Button_Close = nullptr;
    QTabWidget *PageControl = nullptr;
    TFilteredGrid m_gridMingXi; // what the clinic uploaded
    TFilteredGrid m_grid5204;   // what the platform settled

private:
    void buildUi();
    void tianChongXuanXiang(QComboBox *c, const QString &codes, const QString &type);
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceSettlementLinesQuery};
    TYiBaoShouFeiXiangMuMingXiChaXun m_query;
};
