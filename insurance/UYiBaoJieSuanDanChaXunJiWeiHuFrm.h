#pragma once
// "本机构-医保结算单查询及冲正": the institution's own record of its outpatient insurance
// settlements, and what can be done with one: its uploaded lines and the platform's fee
// details, a reprint of its statement, its policy items, its reversal (2601, for settlements
// not yet cleared) and its cancellation (2208, refunded against a later fund payment), and the
// export of the list. Reversal and cancellation ask the platform first; only an accepted one
// changes the record and the bill (UYiBaoJieSuanDanWeiHu.h).

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"
#include "widgets/UCheckColumnModel.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QWidget;
class TYiBaoZiDianLieModel;
struct TJieSuanDanTiaoJian;

class TYiBaoJieSuanDanChaXunJiWeiHuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoJieSuanDanChaXunJiWeiHuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoJieSuanDanChaXunJiWeiHuFrm() override;

    // The conditions as the fields hold them.
    TJieSuanDanTiaoJian TiaoJian() const;

    void Button_ChaXunClick();
    void Edit_JieGuoZhongJianSuoChangeTracking();
    void StringGrid_JieSuanDanCellDblClick();
    void BindSourceDB_JieSuanDanSubDataSourceDataChange();
    void Button2Click();
    void Button_5204Click();
    void Button_ChongXinDaYinClick();
    void Button_SheJiDaYinGeShiClick();
    void Button_ZhengCeChaXunClick();
    void Button_ChongZhengClick();
    void Button_CheXiaoJieSuanDanClick();

    // The source row of the current result row; -1 when the result is empty or none is current.
    int DangQianHang() const;
    const fb::DataSet &JieGuo() const;

    QDateEdit *DateEdit_Dt1 = nullptr;
    QDateEdit *DateEdit_Dt2 = nullptr;
    QLineEdit *Edit_CertNo = nullptr;
    QComboBox *ComboBox_XianZhong = nullptr;
    QComboBox *ComboBox_YiLiaoLeiBie = nullptr;
    QComboBox *ComboBox_CheXiao = nullptr;
    QComboBox *ComboBox_ChongZheng = nullptr;
    QComboBox *ComboBox_CanBaoDi = nullptr;
    QComboBox *ComboBox_FanWei = nullptr;
    QPushButton *Button_ChaXun = nullptr;
    QPushButton *Button_ChongXinDaYin = nullptr;
    QPushButton *Button_SheJiDaYinGeShi = nullptr;
    QPushButton *Button_ZhengCeChaXun = nullptr;
    QPushButton *Button_ChongZheng = nullptr;
    QPushButton *Button_CheXiaoJieSuanDan = nullptr;
    QPushButton *CornerButton_ExportToXls = nullptr;
    QPushButton *Button_Exit = nullptr;
    QLineEdit *Edit_JieGuoZhongJianSuo = nullptr;
    QTableView *StringGrid_JieSuanDan = nullptr;
    TYiBaoZiDianLieModel *m_model = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
    QLabel *Label_HeJi = nullptr;
    // the uploaded-lines panel
    QWidget *Panel_MingXi = nullptr;
    QLabel *Label_MingXiTou = nullptr;
    QTableView *StringGrid_MingXi = nullptr;
    TYiBaoZiDianLieModel *m_mingXiModel = nullptr;
    QPushButton *Button_5204 = nullptr;
    QPushButton *Button2 = nullptr;

private:
    void buildUi();
    void TianChongXuanXiang();
    void ShuaXin(const char *keyField, const QVariant &key);
    // The optional card check before a reversal or cancellation; false ends the action.
    bool DuKaJianCha(int row, const QString &lead);
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceSettlementReversal};
};
