#pragma once
// "医保门诊结算": the cashier settles one saved outpatient charge bill of an insured patient
// with the platform, in numbered steps: choose the bill (when opened without one), "1.医保刷卡
// 鉴权" (bill check, card, person, insurance types, chronic diseases, year totals at a
// glance), "2.展示预结算" and "3.正式结算" (settled and recorded locally at once). Modal; the
// opener reads m_bJieSuanChengGong afterwards. A visit left open at the platform is undone
// when the window closes unsettled.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"
#include "core/UmyUserSecurityData.h"

#include <functional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TYiBaoMenZhenJieSuan : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // shoufeidanjuhao below 1: the bill is chosen in the window.
    TYiBaoMenZhenJieSuan(QWidget *Owner, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao);
    ~TYiBaoMenZhenJieSuan() override;

    // The charge-bill chooser of the charging area (installed at start-up): the chosen bill or
    // -1.
    using TShouFeiDanXuanZe = std::function<qint64(QWidget *owner, const TmyUserSecurityData *usd)>;
    static TShouFeiDanXuanZe &ShouFeiDanXuanZeLauncher();

    // Whether `insutype` is one of the codes of the "|"-separated allowed list (exact, any case).
    static bool XianZhongYunXu(const QString &allowed, const QString &insutype);
    // The warning about the workstation's clock against the platform's at sign-in, or empty
    // when they differ by 10 minutes or less (or by a month or more: a missing time).
    static QString ShiZhongJingGao(const QDateTime &dbTime, const QDateTime &platformTime);

    bool m_bJieSuanChengGong = false; // settled and recorded in this window

    void Button_XuanShouFeiDanClick();
    void Button_ShuaKaClick();
    void Button_YuJieSuanClick();
    void CornerButton_3102Click(); // "明细审核分析": advisory, the settlement does not wait for it
    void Button_ZhengShiJieSuanClick();
    // "4.打医保结算单": the statement of the settlement made in this window.
    void Button_DaYinJieSuanDanClick();
    void ComboBox_insutypeChange();
    void ComboBox_5206_cum_type_codeChange();

    QPushButton *Button_XuanShouFeiDan = nullptr;
    QPushButton *Button_ShuaKa = nullptr;
    QPushButton *Button_Exit = nullptr;
    QLineEdit *Edit_ShouFeiDan_JiaoFeiRen = nullptr;
    QLineEdit *Edit_ShouFeiDan_JiaoFeiShiJian = nullptr;
    QLineEdit *Edit_ShouFeiDan_DanJuZongE = nullptr;
    QLineEdit *Edit_ShouFeiDan_KaiDanRen = nullptr;
    QGroupBox *Layout_JieSuanMianBan = nullptr;
    QLineEdit *Edit_psn_name = nullptr;
    QLineEdit *Edit_certno = nullptr;
    QLineEdit *Edit_insuplc_admdvs = nullptr;
    QLineEdit *Edit_psn_no = nullptr;
    QLineEdit *Edit_psn_cert_type = nullptr;
    QLineEdit *Edit_brdy = nullptr;
    QLineEdit *Edit_age = nullptr;
    QComboBox *ComboBox_insutype = nullptr;
    QLineEdit *Edit_psn_insu_stas = nullptr;
    QLineEdit *Edit_1101_balc = nullptr;
    QLineEdit *Edit_emp_name = nullptr;
    QComboBox *ComboBox_med_type = nullptr;
    QComboBox *ComboBox_dise_codg = nullptr;
    QComboBox *ComboBox_psn_setlway = nullptr;
    QComboBox *ComboBox_hosp_appr_flag = nullptr;
    QComboBox *ComboBox_acct_used_flag = nullptr;
    QPushButton *Button_YuJieSuan = nullptr;
    QPushButton *CornerButton_3102 = nullptr;
    QPushButton *Button_ZhengShiJieSuan = nullptr;
    QPushButton *Button_DaYinJieSuanDan = nullptr;
    QLabel *Label_XM_Error = nullptr;
    QLineEdit *Edit_fund_pay_sumamt = nullptr;
    QLineEdit *Edit_medfee_sumamt = nullptr;
    QLineEdit *Edit_psn_part_amt = nullptr;
    QLineEdit *Edit_acct_pay = nullptr;
    QLineEdit *Edit_psn_cash_pay = nullptr;
    QLineEdit *Edit_balc = nullptr;
    QLineEdit *Edit_hosp_part_amt = nullptr;
    QComboBox *ComboBox_5206_cum_type_code = nullptr;
    QLineEdit *Edit_5206_insutype = nullptr;
    QLineEdit *Edit_5206_cum = nullptr;

private:
    void buildUi();
    void TianChongDanJu();  // the bill panel
    void QingKongJieMian(); // reset of the person part
    void XianShiJinE(const _Rec_2206_Out &r);
    // The detail audits of the bill: true when the platform found no violation.
    bool MingXiShenHe_3101(qint64 shoufeidanjuhao, const _Rec_2206_Out &pre, QString &text);
    bool MingXiShenHe_3102(qint64 shoufeidanjuhao, const _Rec_2206_Out &pre, QString &text);
    void CheXiaoJiuZhen();  // undo the open visit
    void _DiaoYong_5301();
    void _DiaoYong_5206();
    void KuCunJianCha();
    QStringList XuanZe() const; // the choices a pre-settlement is made with
    bool YiJieSuan() const { return m_bPingTaiYiJieSuan; }
    static QString tag(const QComboBox *c);

    TmyUserSecurityData m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceSettlement};
    _Rec_DuKaXinXi m_PersonCardInFo;
    _Rec_1101Out_baseinfo m_1101rec_baseinfo_currnet;
    QList<_Rec_1101Out_insuinfo_listitem> m_insutype_currentlist;
    _Rec_2201Out m_2201Outrec;
    QString m_setlId;
    _Rec_2206_Out m_Last2206Rec;
    QStringList m_YuJieSuanXuanZe;
    qint64 m_CurrentShouFeiDanJuHao = -1;
    qint64 m_BingRenSN = 0;
    QString m_XM, m_XB;
    bool m_bPingTaiYiJieSuan = false; // the platform settled the bill (even if recording failed)
};
