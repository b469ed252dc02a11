/*
 * Runs the window that switches the device bridge on and off and edits its account. The "allow"
 * button, an address change while the bridge runs and a saved account all lead to startServer(),
 * which stops the bridge, reads the stored account again and starts on the address selected in the
 * list. Edits to the account fields therefore reach the bridge only through a save. showState()
 * rebuilds the status label from the container's state and the selected address. Closing or
 * destroying the window stops the bridge.
 */
#include "UAnZhuoLianJieQiaoChengXuFrm.h"

#include "UIndyNetServiceDataModule.h"
#include "core/UGloMessage.h"
#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

quint16 &TAnZhuoLianJieQiaoChengXuFrm::ListenPort()
{
    // Returned by reference so that a caller can change it. startServer() reads the new value at
    // its next run, but Label_APP_ControlInfo keeps the number it was built with.
    static quint16 port = TServerContainer1::DefaultPort;
    return port;
}

std::function<QStringList()> &TAnZhuoLianJieQiaoChengXuFrm::LocalAddresses()
{
    // Replaceable through the returned reference. The constructor calls the list function once, so
    // a replacement must be in place before the window is made.
    static std::function<QStringList()> list = [] {
        QStringList addresses;
        TIndyNetServiceDataModule::_GetLocalIPV4List(&addresses);
        return addresses;
    };
    return list;
}

TAnZhuoLianJieQiaoChengXuFrm::TAnZhuoLianJieQiaoChengXuFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("安卓手机、平板、智能电视设备连接桥程序"));
    setAttribute(Qt::WA_DeleteOnClose);
    // Must exist before the address list is filled: adding the first address moves the combo box
    // from index -1 to 0, and that handler asks m_ServerContainer whether it is running.
    m_ServerContainer = new TServerContainer1(MyDataModule()->FDConnection_MainFireBird().params(), this);
    buildUi();
    const QStringList addresses = LocalAddresses()();
    ComboBox_SelfIPList->addItems(addresses);
    // devices reach the workstation on its network address, never on 127.0.0.1
    const QString lan = TIndyNetServiceDataModule::FirstNonLoopback(addresses);
    // When lan is the second of two addresses, index 1 is selected; an empty lan falls back to
    // index 0. An empty list keeps index -1 and an empty current text.
    if (!addresses.isEmpty())
        ComboBox_SelfIPList->setCurrentIndex(lan.isEmpty() ? 0 : int(addresses.indexOf(lan)));
    if (IniCfgDataModule) {
        const TBridgeAccount a = TServerContainer1::ReadAccount(*IniCfgDataModule);
        Edit_YongHuMing->setText(a.user);
        Edit_MiMa->setText(a.password);
    }
    // Needed although the index handler may have run already: with no address the index does not
    // change, and the label would stay blank.
    showState();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

// Stops again after closeEvent(), because a window deleted by its owner gets no close event.
TAnZhuoLianJieQiaoChengXuFrm::~TAnZhuoLianJieQiaoChengXuFrm()
{
    stopServer();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TAnZhuoLianJieQiaoChengXuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    Label_APP_ControlInfo = new QLabel(QStringLiteral("服务端口: %1\n排队叫号展示屏APP版本 Ver %2 -- Ver %3")
                                           .arg(ListenPort())
                                           .arg(kTvAppVer1)
                                           .arg(kTvAppVer2),
                                       this);
    root->addWidget(Label_APP_ControlInfo);

    auto *addr = new QHBoxLayout;
    addr->addWidget(new QLabel(QStringLiteral("本机IP地址(连接桥只在选定的地址上提供服务):"), this));
    ComboBox_SelfIPList = new QComboBox(this);
    ComboBox_SelfIPList->setMinimumWidth(180);
    ComboBox_SelfIPList->setToolTip(QStringLiteral("一台机器接入多个网络(如同时连接内部网络和医保网络)会有多个IP地址"));
    addr->addWidget(ComboBox_SelfIPList);
    addr->addStretch();
    root->addLayout(addr);

    auto *account = new QGroupBox(QStringLiteral("连接桥账号(安卓设备的APP中设置相同的用户名和密码)"), this);
    auto *form = new QFormLayout(account);
    Edit_YongHuMing = new QLineEdit(account);
    Edit_YongHuMing->setMaxLength(50);
    Edit_MiMa = new QLineEdit(account);
    Edit_MiMa->setEchoMode(QLineEdit::Password);
    Edit_MiMa->setMaxLength(100);
    CheckBox_XianShiMiMa = new QCheckBox(QStringLiteral("显示密码"), account);
    Button_ShengChengMiMa = new QPushButton(QStringLiteral("生成随机密码"), account);
    Button_BaoCunZhangHao = new QPushButton(QStringLiteral("保存账号"), account);
    auto *pw = new QHBoxLayout;
    pw->addWidget(Edit_MiMa, 1);
    pw->addWidget(CheckBox_XianShiMiMa);
    pw->addWidget(Button_ShengChengMiMa);
    form->addRow(QStringLiteral("用户名:"), Edit_YongHuMing);
    form->addRow(QStringLiteral("密码:"), pw);
    auto *save = new QHBoxLayout;
    save->addStretch();
    save->addWidget(Button_BaoCunZhangHao);
    form->addRow(save);
    // the bridge has no encryption: anyone on the network can read the password
    auto *clear = new QLabel(
        QStringLiteral("注意: 连接桥密码在局域网中以明文传输，请使用只用于连接桥的密码，不要与其他系统或账号的密码相同。"),
        this);
    clear->setWordWrap(true);
    root->addWidget(account);
    root->addWidget(clear);

    auto *run = new QHBoxLayout;
    RadioButton_LianJie = new QRadioButton(QStringLiteral("允许安卓设备连接"), this);
    RadioButton_DuanKai = new QRadioButton(QStringLiteral("拒绝安卓设备连接"), this);
    // No button is checked until the operator clicks one or startServer() sets one.
    auto *group = new QButtonGroup(this);
    group->addButton(RadioButton_LianJie);
    group->addButton(RadioButton_DuanKai);
    run->addWidget(RadioButton_LianJie);
    run->addWidget(RadioButton_DuanKai);
    run->addStretch();
    root->addLayout(run);
    Label_ZhuangTai = new QLabel(this);
    root->addWidget(Label_ZhuangTai);

    auto *guide = new QLabel(
        QStringLiteral("说明:\n"
                       "1. 电视机顶盒展示屏APP和手机APP需要本连接桥运行才能读取数据，使用期间请保持本窗口打开。\n"
                       "2. 本机防火墙需要放行连接桥的服务端口。\n"
                       "3. 安卓设备必须与本机处于同一网络(同一WiFi或同一网段)，并连接上面选定的IP地址。"),
        this);
    guide->setWordWrap(true);
    root->addWidget(guide);
    root->addStretch();

    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    Button1 = new QPushButton(QStringLiteral("关闭连接桥"), this);
    bottom->addWidget(Button1);
    root->addLayout(bottom);

    // Uses clicked, which setChecked() does not emit, so startServer() can set the buttons without
    // calling itself again. Clicking an already checked "allow" button does emit it and restarts
    // the bridge.
    connect(RadioButton_LianJie, &QRadioButton::clicked, this, [this] { RadioButton_LianJieChange(); });
    connect(RadioButton_DuanKai, &QRadioButton::clicked, this, [this] { RadioButton_DuanKaiChange(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button_ShengChengMiMa, &QPushButton::clicked, this, [this] { Button_ShengChengMiMaClick(); });
    connect(Button_BaoCunZhangHao, &QPushButton::clicked, this, [this] { Button_BaoCunZhangHaoClick(); });
    connect(CheckBox_XianShiMiMa, &QCheckBox::toggled, this, [this](bool on) {
        Edit_MiMa->setEchoMode(on ? QLineEdit::Normal : QLineEdit::Password);
    });
    // a running bridge follows the chosen address
    connect(ComboBox_SelfIPList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_ServerContainer->IsRunning())
            startServer();
        else
            showState();
    });
    resize(640, 520);
}

void TAnZhuoLianJieQiaoChengXuFrm::RadioButton_LianJieChange()
{
    startServer();
}

void TAnZhuoLianJieQiaoChengXuFrm::RadioButton_DuanKaiChange()
{
    // stopServer() leaves the label alone, so it is refreshed here.
    stopServer();
    showState();
}

void TAnZhuoLianJieQiaoChengXuFrm::Button1Click()
{
    close();
}

// Fills the field only; the apps can log in with the new password once it has been saved and the
// bridge has started with it.
void TAnZhuoLianJieQiaoChengXuFrm::Button_ShengChengMiMaClick()
{
    Edit_MiMa->setText(TServerContainer1::NewPassword());
    CheckBox_XianShiMiMa->setChecked(true); // it must be copied into the apps
}

void TAnZhuoLianJieQiaoChengXuFrm::Button_BaoCunZhangHaoClick()
{
    // Spaces around the user name are dropped, but those in the password are kept and count
    // towards its length: 11 characters are refused, 12 pass.
    const TBridgeAccount a{Edit_YongHuMing->text().trimmed(), Edit_MiMa->text()};
    if (a.user.isEmpty()) {
        TzqkFunPack::BaloonPopup(this, Edit_YongHuMing, QStringLiteral("请输入用户名"));
        return;
    }
    if (a.password.size() < 12) {
        TzqkFunPack::BaloonPopup(this, Edit_MiMa, QStringLiteral("密码至少12个字符，可点击\"生成随机密码\""));
        return;
    }
    if (!IniCfgDataModule) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
        return;
    }
    try {
        // When this throws, the return below skips the restart and a running bridge carries on
        // with its old account.
        TServerContainer1::WriteAccount(*IniCfgDataModule, a);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!\r\n") + QString::fromUtf8(e.what()));
        return;
    }
    // a running bridge takes the new pair at once
    if (m_ServerContainer->IsRunning())
        startServer();
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TAnZhuoLianJieQiaoChengXuFrm::startServer()
{
    // Stopping first makes this a restart as well, which the address and account handlers rely on.
    stopServer();
    TBridgeAccount a;
    if (IniCfgDataModule)
        a = TServerContainer1::ReadAccount(*IniCfgDataModule);
    m_ServerContainer->SetAccount(a);
    QString why;
    if (!m_ServerContainer->Start(ComboBox_SelfIPList->currentText(), ListenPort(), &why)) {
        // Moves the check back from the button just clicked and updates the label before the error
        // is shown.
        RadioButton_DuanKai->setChecked(true);
        showState();
        TzqkFunPack::MessageBox_Error(why);
        return;
    }
    RadioButton_LianJie->setChecked(true);
    showState();
}

// Touches no widget, so the destructor and closeEvent() can use it.
void TAnZhuoLianJieQiaoChengXuFrm::stopServer()
{
    if (m_ServerContainer)
        m_ServerContainer->Stop();
}

void TAnZhuoLianJieQiaoChengXuFrm::showState()
{
    QString text;
    // The address shown comes from the list, not from the container. The two agree because
    // startServer() uses the same text and a changed index restarts a running bridge.
    if (m_ServerContainer->IsRunning())
        text = QStringLiteral("连接桥正在运行: %1 端口 %2")
                   .arg(ComboBox_SelfIPList->currentText())
                   .arg(m_ServerContainer->Port());
    else
        text = QStringLiteral("连接桥已停止，安卓设备不能连接");
    const QString address = ComboBox_SelfIPList->currentText();
    if (address.isEmpty())
        text += QStringLiteral("\n注意: 没有找到本机的IP地址，请检查网络连接");
    else if (TIndyNetServiceDataModule::FirstNonLoopback({address}).isEmpty())
        text += QStringLiteral("\n注意: %1 是本机回环地址，安卓设备不能通过它连接，请选择本机在局域网中的IP地址").arg(address);
    Label_ZhuangTai->setText(text);
}

void TAnZhuoLianJieQiaoChengXuFrm::closeEvent(QCloseEvent *e)
{
    // Comes before the base class handles the event, so the bridge stops whatever the base class
    // decides.
    stopServer();
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}
