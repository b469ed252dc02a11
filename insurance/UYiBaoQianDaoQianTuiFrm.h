#pragma once
// "医保签到签退": the clinic's insurance operator and the day's sign-in, with sign-in and
// sign-out by hand (the program also signs in by itself before the first transaction of a day).

#include "insurance/gateway/UYBJK_HuNan.h"
#include "core/UGlo_ChuangKouJiLei.h"
#include "core/URightsCatalogue.h"

class QLineEdit;
class QPushButton;
class TmyUserSecurityData;

class TYiBaoQianDaoQianTuiFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    TYiBaoQianDaoQianTuiFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TYiBaoQianDaoQianTuiFrm() override;

    // The operator from the configuration and today's sign-in, or "未签到".
    void ShuaXinQianDaoXinXi();
    void Button_9001_SignInClick();
    void Button_9001_SignOutClick();

    // The confirmation asked before a sign-out.
    static QString QianTuiQueRenWenBen();

    QLineEdit *Edit_YBJK_JingBanRenBianHao = nullptr;
    QLineEdit *Edit_YBJK_JingBanRenXingMing = nullptr;
    QLineEdit *Edit_9001_Sign_No = nullptr;
    QLineEdit *Edit_9001_Sign_Time = nullptr;
    QPushButton *Button_9001_SignIn = nullptr;
    QPushButton *Button_9001_SignOut = nullptr;
    QPushButton *Button_Close = nullptr;

private:
    void buildUi();
    TmyUserSecurityData &m_pUSD;
    THuNanYB m_YiBaoJieKou;
    // its gateway calls sign in by themselves for the window's operator under its right
    const THuNanYB::OperatorScope m_flow{m_YiBaoJieKou, m_pUSD, Right::InsuranceSignIn};
};
