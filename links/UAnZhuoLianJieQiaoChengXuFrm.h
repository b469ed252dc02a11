#pragma once
// "安卓手机、平板、智能电视设备连接桥程序": runs the device bridge while the operator allows device
// connections, on the one workstation address chosen, and keeps the bridge account (user
// name and a long random password, stored sealed) that the TV and phone apps log in with.
// Closing the window stops the bridge.

#include "ServerContainerUnit1.h"
#include "core/UGlo_ChuangKouJiLei.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class TmyUserSecurityData;

class TAnZhuoLianJieQiaoChengXuFrm : public GLO_ChuangKou_DuoKaiChuangKou {
    Q_OBJECT
public:
    // The release's display-app version numbers, written with every settings save.
    static constexpr int kTvAppVer1 = 523;
    static constexpr int kTvAppVer2 = 523;

    TAnZhuoLianJieQiaoChengXuFrm(QWidget *Owner, TmyUserSecurityData &usd);
    ~TAnZhuoLianJieQiaoChengXuFrm() override;

    // The port the bridge listens on; tests use 0 (any free port).
    static quint16 &ListenPort();
    // The workstation's IPv4 addresses offered in the list (tests give their own).
    static std::function<QStringList()> &LocalAddresses();

    void RadioButton_LianJieChange();  // "允许安卓设备连接"
    void RadioButton_DuanKaiChange();  // "拒绝安卓设备连接"
    void Button1Click();               // "关闭连接桥"
    void Button_ShengChengMiMaClick(); // "生成随机密码"
    void Button_BaoCunZhangHaoClick(); // "保存账号"

    TServerContainer1 *m_ServerContainer = nullptr;
    QLabel *Label_APP_ControlInfo = nullptr;
    QLabel *Label_ZhuangTai = nullptr;
    QComboBox *ComboBox_SelfIPList = nullptr;
    QRadioButton *RadioButton_LianJie = nullptr;
    QRadioButton *RadioButton_DuanKai = nullptr;
    QLineEdit *Edit_YongHuMing = nullptr;
    QLineEdit *Edit_MiMa = nullptr;
    QCheckBox *CheckBox_XianShiMiMa = nullptr;
    QPushButton *Button_ShengChengMiMa = nullptr;
    QPushButton *Button_BaoCunZhangHao = nullptr;
    QPushButton *Button1 = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void buildUi();
    void startServer();
    void stopServer();
    void showState();
    TmyUserSecurityData &m_pUSD;
};
