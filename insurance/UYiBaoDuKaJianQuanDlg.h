#pragma once
// "医保刷卡鉴权": identifies an insured person by social-security card, national e-voucher,
// resident ID card or typed ID number and name, asks the platform about the person (1101)
// and shows who it is; "确定" hands the identification back to the caller.

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TYiBaoDuKaJianQuanDlg : public GLO_ChuangKou_DuiHuaKuang {
    Q_OBJECT
public:
    // Local setting: 1 = close by itself after a successful read.
    static constexpr int ZiDongQueRenPeiZhi = 57100;

    explicit TYiBaoDuKaJianQuanDlg(QWidget *AOwner = nullptr);
    ~TYiBaoDuKaJianQuanDlg() override;
    // Its platform calls continue the flow of `from`, the gateway whose call opens it.
    void continueFlowOf(const THuNanYB &from) { m_flow.emplace(m_YiBaoJieKou, from); }

    void RadioButton_SheBaoKaClick();
    void RadioButton_YiBaoDianZiPiengZhengClick();
    void RadioButton_ShenFenZhengClick();
    void RadioButton_WuKaJiuYiClick();
    void Button_QueDingClick();
    void Button_QuXiaoClick();

    // The enrolment the person is treated under: the first in status "1", else "2", else "4",
    // else "0"; -1 when none.
    static int XuanZeCanBaoXinXi(const QList<_Rec_1101Out_insuinfo_listitem> &list);

    _Rec_DuKaXinXi rec_gerenxinxi; // empty mdtrt_cert_type: nothing identified yet

    QRadioButton *RadioButton_SheBaoKa = nullptr;
    QRadioButton *RadioButton_YiBaoDianZiPiengZheng = nullptr;
    QRadioButton *RadioButton_ShenFenZheng = nullptr;
    QRadioButton *RadioButton_WuKaJiuYi = nullptr;
    QGroupBox *GroupBox_GeRenXinXi = nullptr;
    QLineEdit *Edit_psn_name = nullptr;
    QLineEdit *Edit_psn_no = nullptr;
    QLineEdit *Edit_certno = nullptr;
    QLineEdit *Edit_insuplc_admdvs = nullptr;
    QLineEdit *Edit_gend = nullptr;
    QLineEdit *Edit_age = nullptr;
    QLineEdit *Edit_emp_name = nullptr;
    QLineEdit *Edit_balc = nullptr;
    QCheckBox *CheckBox_ZiDongQueRen = nullptr;
    QPushButton *Button_QueDing = nullptr;
    QPushButton *Button_QuXiao = nullptr;

private:
    void buildUi();
    void QingKongGeRenXinXi();
    void XianShiGeRenXinXi_1101();
    // Reads the card or ID card through the reader; `sfz` the ID card.
    void duKa(bool sfz);
    void afterRead();
    THuNanYB m_YiBaoJieKou;
    std::optional<THuNanYB::OperatorScope> m_flow;
};
