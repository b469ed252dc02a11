/*
 * Signs an operator in and fills the caller's TmyUserSecurityData. The window either reads its
 * data in the constructor or, through XianXianShi, is drawn first and waits for DuQuShuJu;
 * m_loaded keeps sign-in and console shut until then. Choosing a portrait puts the operator's
 * number in the hidden m_Edit_UserSN, which Button_LoginClick passes to HeYanMiMa together with
 * the password. That check also serves the console, and it feeds the throttle whose remaining
 * seconds RefreshSignInWait shows on the button. Operator data, rights and rule parameters are
 * loaded before the window closes with mrOk.
 */
#include "ULoginFrm.h"

#include "core/SingleInstanceGuard.h"
#include "core/UIniCfgDataModule.h"
#include "core/UStyleDataModule.h"
#include "core/USignInThrottle.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QSysInfo>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Entry numbers in the configuration store. The first three are both read and written by the
// rendering panel, so load and store must use the same ones; the server and database entries are
// read for the system information text.
constexpr int KeyRenderer = 20;
constexpr int KeyDX9 = 21;
constexpr int KeySoftwareDX = 22;
constexpr int KeyServer = 200;
constexpr int KeyDatabase = 203;
// The right an operator needs to open the back-office console.
constexpr int PortraitSize = 96;

// Tries the stored picture, then the default for the sex, then a plain grey square. Bytes that
// cannot be decoded give a null image, so a damaged picture falls through just like a missing one.
// Scaling keeps the proportions: 200 x 100 becomes 96 x 48.
QPixmap portraitFor(const QVariant &picture, const QString &sex)
{
    QImage img;
    if (picture.isValid())
        img = QImage::fromData(picture.toByteArray());
    if (img.isNull() && StyleDataModule())
        img = StyleDataModule()->DefaultPortrait(sex).toImage();
    if (img.isNull()) {
        img = QImage(PortraitSize, PortraitSize, QImage::Format_ARGB32);
        img.fill(Qt::lightGray);
    }
    return QPixmap::fromImage(img.scaled(PortraitSize, PortraitSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
} // namespace

// Returns a reference to a function-local static, so other code can assign the dialog without this
// window depending on it. It is empty until assigned, and calling an empty std::function throws,
// hence the tests before use.
std::function<void(QWidget *)> &TLoginFrm::ServerSettingsDialog()
{
    static std::function<void(QWidget *)> f;
    return f;
}

// Works like ServerSettingsDialog, but the function also receives the data of the operator who
// passed the console check.
std::function<void(QWidget *, const TmyUserSecurityData &)> &TLoginFrm::DatabaseConsole()
{
    static std::function<void(QWidget *, const TmyUserSecurityData &)> f;
    return f;
}

TLoginFrm::TLoginFrm(QWidget *AOwner, TmyUserSecurityData &usd) : TLoginFrm(AOwner, usd, TKaiShi::LiJiDuQu) {}

TLoginFrm::TLoginFrm(QWidget *AOwner, TmyUserSecurityData &usd, TKaiShi how)
    : GLO_ChuangKou_DuiHuaKuang(AOwner), m_usd(usd)
{
    // The widgets and then the timer must exist before DuQuShuJu, which writes to the labels and
    // ends in RefreshSignInWait, where the timer is started or stopped.
    buildUi();
    m_waitTimer = new QTimer(this);
    m_waitTimer->setInterval(1000);
    connect(m_waitTimer, &QTimer::timeout, this, &TLoginFrm::RefreshSignInWait);
    CalloutRectangle_XuanRanFangShi->hide();
    loadRenderingPanel();
    setWindowTitle(QString::fromUtf8(kApplicationTitle));
    Label_AppVersion->setText(QStringLiteral("%1.%2").arg(kProgramDataV1).arg(kProgramDataV2));
    Label_RightsEnabled->hide();
    refreshServerLinks();
    if (how == TKaiShi::LiJiDuQu) {
        DuQuShuJu();
    } else {
        // Stays disabled until DuQuShuJu reaches RefreshSignInWait, which sets the button's state
        // again.
        Button_Login->setEnabled(false);
        Label_SystemInfomation->setText(QStringLiteral("正在打开数据库..."));
    }
}

// The dialog has no parent, so the caller owns the returned pointer. DuQuShuJu has to be called on
// it before anyone can sign in.
TLoginFrm *TLoginFrm::XianXianShi(TmyUserSecurityData &usd)
{
    auto *dlg = new TLoginFrm(nullptr, usd, TKaiShi::XianXianShi);
    // modal from the start: the window is only run (exec) once the data is read
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
    // back once the window is drawn, so that nothing loaded after it leaves it blank
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(1000);
    // WaitForMoreEvents blocks until something arrives, so the timer also serves to wake the loop:
    // if no paint comes, the wait ends after about one second. User input is held back meanwhile
    // and stays queued.
    while (!dlg->m_painted && limit.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::ExcludeUserInputEvents);
    return dlg;
}

void TLoginFrm::paintEvent(QPaintEvent *event)
{
    m_painted = true;
    GLO_ChuangKou_DuiHuaKuang::paintEvent(event);
}

void TLoginFrm::refreshServerLinks()
{
    // An open connection decides by its actual mode; before that the configuration decides, and
    // without either the installation counts as single-machine. The link and the panel button are
    // shown by opposite conditions, so one of the two is offered at a time.
    const bool network = MyDataModule() && MyDataModule()->IsConnected()
        ? MyDataModule()->mode() == TMyDataModule::ConnectMode::Network
        : IniCfgDataModule && TMyDataModule::installationMode(*IniCfgDataModule) == TMyDataModule::ConnectMode::Network;
    Label_WangLuoBanSheZhi->setVisible(network);
    Label_WangLuoBanSheZhi->setEnabled(network && static_cast<bool>(ServerSettingsDialog()));
    Button_FuWuQiSheZhi->setVisible(!network);
    Button_FuWuQiSheZhi->setEnabled(static_cast<bool>(ServerSettingsDialog()));
}

void TLoginFrm::DuQuShuJu()
{
    // Asked again here because the connection may have opened since the constructor ran, and its
    // mode then takes the place of the configured one.
    refreshServerLinks();
    JiaZaiYuanGongLieBiao();
    fillSystemInformation();
    const TValue rights = MyDataModule()->DBExecProc_LookupSingleton(
        QStringLiteral("SELECT QIYONGQUANXIANKONGZHI FROM G_AC01 FETCH FIRST 1 ROWS ONLY "), QStringLiteral("BOOLEAN"));
    Label_RightsEnabled->setVisible(!rights.asBoolean());
    // Set after the queries, so an exception from one of them leaves sign-in and console closed.
    m_loaded = true;
    RefreshSignInWait();
}

TLoginFrm::~TLoginFrm() = default;

void TLoginFrm::buildUi()
{
    // the workstation panel opens beside the sign-in, not below it: below, it would push the
    // window past the bottom of a 768-line screen
    auto *outer = new QHBoxLayout(this);
    auto *root = new QVBoxLayout;
    outer->addLayout(root, 1);
    auto *title = new QLabel(QString::fromUtf8(kApplicationTitle), this);
    title->setObjectName(QStringLiteral("Text3D_ProductName"));
    QFont f = title->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    root->addWidget(title);

    m_ListBox_User = new QListWidget(this);
    m_ListBox_User->setObjectName(QStringLiteral("m_ListBox_User"));
    m_ListBox_User->setViewMode(QListView::IconMode);
    m_ListBox_User->setIconSize(QSize(PortraitSize, PortraitSize));
    // A cell is 156 x 130 pixels. The minimum size two lines below comes to 480 x 272, room for
    // three cells across (468) and two down (260).
    m_ListBox_User->setGridSize(QSize(PortraitSize + 60, PortraitSize + 14 + 20));
    m_ListBox_User->setMovement(QListView::Static);
    m_ListBox_User->setResizeMode(QListView::Adjust);
    m_ListBox_User->setMinimumSize(3 * (PortraitSize + 64), 2 * (PortraitSize + 40));
    connect(m_ListBox_User, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { ChooseOperator(item->data(Qt::UserRole).toLongLong()); });
    root->addWidget(m_ListBox_User, 1);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("操作员:"), this), 0, 0);
    m_Edit_Name = new QLineEdit(this);
    m_Edit_Name->setReadOnly(true);
    form->addWidget(m_Edit_Name, 0, 1);
    // Holds the chosen operator's number as text, with -1 for nobody chosen. ChooseOperator writes
    // it; Button_LoginClick and RefreshSignInWait read it.
    m_Edit_UserSN = new QLineEdit(QStringLiteral("-1"), this);
    m_Edit_UserSN->hide();
    form->addWidget(new QLabel(QStringLiteral("密码:"), this), 1, 0);
    m_Edit_Password = new QLineEdit(this);
    m_Edit_Password->setObjectName(QStringLiteral("m_Edit_Password"));
    m_Edit_Password->setEchoMode(QLineEdit::Password);
    m_Edit_Password->setMaxLength(8);
    connect(m_Edit_Password, &QLineEdit::returnPressed, this, &TLoginFrm::Button_LoginClick);
    form->addWidget(m_Edit_Password, 1, 1);
    root->addLayout(form);

    auto *buttons = new QHBoxLayout;
    Label3 = new QLabel(QStringLiteral("版本号:"), this);
    // A QLabel has no clicked signal, so mouse releases on this label and on the version number
    // are picked up in eventFilter.
    Label3->installEventFilter(this);
    Label_AppVersion = new QLabel(this);
    Label_AppVersion->installEventFilter(this);
    Label_WangLuoBanSheZhi = new QLabel(QStringLiteral("<a href=\"#\">网络版连接设置</a>"), this);
    connect(Label_WangLuoBanSheZhi, &QLabel::linkActivated, this, &TLoginFrm::openServerSettings);
    buttons->addWidget(Label3);
    buttons->addWidget(Label_AppVersion);
    buttons->addWidget(Label_WangLuoBanSheZhi);
    buttons->addStretch();
    Button_Login = new QPushButton(QStringLiteral("登录"), this);
    Button_Login->setDefault(true);
    Button_Cancel = new QPushButton(QStringLiteral("取消"), this);
    connect(Button_Login, &QPushButton::clicked, this, &TLoginFrm::Button_LoginClick);
    connect(Button_Cancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    buttons->addWidget(Button_Login);
    buttons->addWidget(Button_Cancel);
    root->addLayout(buttons);

    Label_RightsEnabled = new QLabel(QStringLiteral("业务操作权限控制功能处于关闭状态!"), this);
    Label_RightsEnabled->setStyleSheet(QStringLiteral("color: #c0392b;"));
    root->addWidget(Label_RightsEnabled);
    Label_SystemInfomation = new QLabel(this);
    Label_SystemInfomation->setWordWrap(true);
    root->addWidget(Label_SystemInfomation);

    CalloutRectangle_XuanRanFangShi = new QFrame(this);
    CalloutRectangle_XuanRanFangShi->setFrameShape(QFrame::StyledPanel);
    auto *panel = new QVBoxLayout(CalloutRectangle_XuanRanFangShi);
    const QString names[3] = {QStringLiteral("1.使用DirectX渲染(部分驱动程序不兼容)"),
                              QStringLiteral("2.使用GDIPlus渲染(降低界面画质)"),
                              QStringLiteral("3.使用GPU渲染(降低界面画质)")};
    // The position in this array is the value stored under KeyRenderer, so reordering the names
    // changes the meaning of saved settings. Radio buttons with the same parent exclude one
    // another.
    for (int i = 0; i < 3; ++i) {
        m_Renderer[i] = new QRadioButton(names[i], CalloutRectangle_XuanRanFangShi);
        panel->addWidget(m_Renderer[i]);
    }
    // Remains the choice when there is no configuration or the stored value is outside 0 to 2.
    m_Renderer[0]->setChecked(true);
    m_CheckBox_DX9 = new QCheckBox(QStringLiteral("强制DX9模式"), CalloutRectangle_XuanRanFangShi);
    m_CheckBox_SoftwareDX = new QCheckBox(QStringLiteral("软件DirectX"), CalloutRectangle_XuanRanFangShi);
    panel->addWidget(m_CheckBox_DX9);
    panel->addWidget(m_CheckBox_SoftwareDX);
    auto *note = new QLabel(QStringLiteral("设置界面渲染方式后，应当退出软件，重新打开软件以使设置生效。"),
                            CalloutRectangle_XuanRanFangShi);
    note->setWordWrap(true);
    panel->addWidget(note);
    // a single-machine installation moves onto a clinic server from here: the link of the
    // login window is only offered once the installation already works with a server
    Button_FuWuQiSheZhi = new QPushButton(QStringLiteral("网络版连接设置(改用服务器主机上的数据)..."),
                                          CalloutRectangle_XuanRanFangShi);
    Button_FuWuQiSheZhi->setToolTip(
        QStringLiteral("设置服务器主机、端口和核心数据文件位置，退出软件；再次打开软件时连接到服务器主机。"));
    connect(Button_FuWuQiSheZhi, &QPushButton::clicked, this, &TLoginFrm::openServerSettings);
    panel->addWidget(Button_FuWuQiSheZhi);
    auto *close = new QPushButton(QStringLiteral("关闭显示"), CalloutRectangle_XuanRanFangShi);
    connect(close, &QPushButton::clicked, CalloutRectangle_XuanRanFangShi, &QWidget::hide);
    panel->addWidget(close);
    outer->addWidget(CalloutRectangle_XuanRanFangShi, 0, Qt::AlignTop);
}

// Reached from the link and from the panel button. The dialog reports nothing back, so the
// connection is closed and the window ends however the dialog was left.
void TLoginFrm::openServerSettings()
{
    // the new settings take effect at the next start: the program ends after the dialog
    if (ServerSettingsDialog())
        ServerSettingsDialog()(this);
    MyDataModule()->Disconnect();
    SetModalResult(mrCancel);
}

void TLoginFrm::loadRenderingPanel()
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (!ini)
        return;
    const int r = ini->ReadParamEntryInteger(KeyRenderer).asInteger();
    // The value is used as an array index, so anything outside 0 to 2 is ignored.
    if (r >= 0 && r <= 2)
        m_Renderer[r]->setChecked(true);
    m_CheckBox_DX9->setChecked(ini->ReadParamEntryInteger(KeyDX9).asInteger() != 0);
    m_CheckBox_SoftwareDX->setChecked(ini->ReadParamEntryInteger(KeySoftwareDX).asInteger() != 0);
}

void TLoginFrm::storeRenderingPanel()
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (!ini)
        return;
    // One button of the group is checked, so a single value is written: 0, 1 or 2.
    for (int i = 0; i < 3; ++i)
        if (m_Renderer[i]->isChecked())
            ini->WriteParamEntryInteger(KeyRenderer, i);
    ini->WriteParamEntryInteger(KeyDX9, m_CheckBox_DX9->isChecked() ? 1 : 0);
    ini->WriteParamEntryInteger(KeySoftwareDX, m_CheckBox_SoftwareDX->isChecked() ? 1 : 0);
    ini->FlushAndClose();
}

void TLoginFrm::JiaZaiYuanGongLieBiao()
{
    m_ListBox_User->clear();
    // Leaves out locked accounts and those without the operator role, the same conditions
    // HeYanMiMa applies again at sign-in, since an account may be locked after the list was read.
    const fb::DataSet ds = MyDataModule()->Query(
        QStringLiteral("SELECT USERSN,USERNAME,USERSEX,USERPICTURE FROM G_AE01_A1 WHERE (NOT ISLOCKED) AND ISOPERATORROLE "));
    for (int r = 0; r < ds.rowCount(); ++r) {
        const qint64 sn = ds.value(r, "USERSN").toLongLong();
        const QString name = ds.value(r, "USERNAME").toString().trimmed();
        // Passing the list to the constructor adds the item and hands it over to the list. The
        // number in the caption tells operators of the same name apart.
        auto *item = new QListWidgetItem(portraitFor(ds.value(r, "USERPICTURE"), ds.value(r, "USERSEX").toString()),
                                         QStringLiteral("%1(%2)").arg(name).arg(sn), m_ListBox_User);
        // ChooseOperator searches by the number in this role and takes the bare name from the next
        // one, so the caption never has to be parsed.
        item->setData(Qt::UserRole, sn);
        item->setData(Qt::UserRole + 1, name);
    }
}

void TLoginFrm::fillSystemInformation()
{
    TMyDataModule *dm = MyDataModule();
    QStringList lines;
    lines << QStringLiteral("运行平台: %1").arg(QSysInfo::prettyProductName());
    const TValue engine = dm->DBExecProc_LookupSingleton(
        QStringLiteral("SELECT RDB$GET_CONTEXT('SYSTEM', 'ENGINE_VERSION') FROM RDB$DATABASE"), QStringLiteral("VARCHAR"));
    lines << QStringLiteral("数据库引擎组件版本: FireBird %1 ").arg(engine.asString());
    // With a server, the host and just the file name of the database come from the configuration;
    // otherwise the engine is asked for the name of the database it has open.
    if (dm->mode() == TMyDataModule::ConnectMode::Network && IniCfgDataModule) {
        lines << QStringLiteral("服务器主机地址(名称): %1 核心数据文件: %2")
                     .arg(IniCfgDataModule->ReadParamEntryString(KeyServer).asString(),
                          QFileInfo(IniCfgDataModule->ReadParamEntryString(KeyDatabase).asString()).fileName());
    } else {
        const TValue file = dm->DBExecProc_LookupSingleton(
            QStringLiteral("SELECT MON$DATABASE_NAME AS DBFULLNAME FROM MON$DATABASE"), QStringLiteral("VARCHAR"));
        lines << QStringLiteral("数据文件: %1").arg(file.asString());
    }
    Label_SystemInfomation->setText(lines.join(QLatin1Char('\n')));
}

void TLoginFrm::setChosen(bool chosen)
{
    m_chosen = chosen;
    // the list shrinks to a strip while an operator is chosen, and grows back on a click
    const int full = m_ListBox_User->minimumWidth() > 0 ? 3 * (PortraitSize + 64) : width();
    auto *anim = new QPropertyAnimation(m_ListBox_User, "maximumWidth", m_ListBox_User);
    anim->setDuration(500);
    anim->setEasingCurve(QEasingCurve::InOutBack);
    anim->setStartValue(chosen ? full : full / 5);
    anim->setEndValue(chosen ? full / 5 : QWIDGETSIZE_MAX);
    // The animation deletes itself when it ends; as a child of the list it also goes if the list
    // is destroyed first.
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void TLoginFrm::ChooseOperator(qint64 usersn)
{
    // While an operator is chosen, a click on any portrait undoes the choice and does not switch
    // to the one clicked. Moving from one operator to another therefore takes two clicks.
    if (m_chosen) {
        m_Edit_Name->clear();
        m_Edit_UserSN->setText(QStringLiteral("-1"));
        m_Edit_Password->clear();
        setChosen(false);
        RefreshSignInWait();
        return;
    }
    // A number that is not in the list changes nothing.
    for (int i = 0; i < m_ListBox_User->count(); ++i) {
        QListWidgetItem *item = m_ListBox_User->item(i);
        if (item->data(Qt::UserRole).toLongLong() == usersn) {
            m_Edit_Name->setText(item->data(Qt::UserRole + 1).toString());
            m_Edit_UserSN->setText(QString::number(usersn));
            m_Edit_Password->clear();
            m_Edit_Password->setFocus();
            setChosen(true);
            // The wait is counted per operator, so the button has to be brought up to date
            // whenever the choice changes.
            RefreshSignInWait();
            return;
        }
    }
}

void TLoginFrm::Button_LoginClick()
{
    // Enter in the password field is connected straight to this method, so the disabled button
    // alone would not hold back an early attempt.
    if (!m_loaded)
        return;
    TMyDataModule *dm = MyDataModule();
    const int v1 = dm->DBExecProc_LookupSingleton(QStringLiteral("SELECT V1 FROM G_AC01 FETCH FIRST 1 ROWS ONLY "),
                                                  QStringLiteral("INTEGER"))
                       .asInteger();
    const int v2 = dm->DBExecProc_LookupSingleton(QStringLiteral("SELECT V2 FROM G_AC01 FETCH FIRST 1 ROWS ONLY "),
                                                  QStringLiteral("INTEGER"))
                       .asInteger();
    // Both parts must be equal, not merely high enough: a database at 4.1 refuses a program at 4.2
    // and the reverse. The test comes before the password check, so a mismatch is not counted as a
    // failed sign-in.
    if (v1 != kProgramDataV1 || v2 != kProgramDataV2) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("程序版本和数据库版本不一致,无法登录软件\r\n数据库版本: %1\r\n程序版本:%2")
                .arg(QStringLiteral("%1.%2").arg(v1).arg(v2), QStringLiteral("%1.%2").arg(kProgramDataV1).arg(kProgramDataV2)));
        return;
    }
    const qint64 usersn = m_Edit_UserSN->text().toLongLong();
    if (usersn == -1) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请在上面先选择一个登录操作员账号,再输入密码，点击登录"));
        return;
    }
    QString stored;
    int wait = 0;
    const THeYan check = HeYanMiMa(usersn, m_Edit_Password->text().trimmed(), stored, wait);
    // The password was not looked at in this case, so the message gives just the seconds left.
    if (check == THeYan::DengDai) {
        TzqkFunPack::BaloonPopup(this, m_Edit_Password, QStringLiteral("登录失败次数过多,请%1秒后再试").arg(wait),
                                 TPlacement::Right);
        RefreshSignInWait();
        return;
    }
    if (check == THeYan::ShiBai) {
        TzqkFunPack::BaloonPopup(this, m_Edit_Password, QStringLiteral("登录失败,可能输入密码错误或账号登录权限被关闭!"),
                                 TPlacement::Right);
        TzqkFunPack::AppendGlowEffect(m_Edit_Password);
        m_Edit_Password->setFocus();
        RefreshSignInWait();
        return;
    }
    const QString typed = m_Edit_Password->text().trimmed();

    // Must come before the password update below, which is passed m_usd as filled here.
    dm->CaoZuoYuan_TiQuXinXi(usersn, m_usd);
    // a password in the older reversible form, or hashed with fewer rounds than today's, is
    // replaced by a fresh hash at this sign-in
    if (TmyUserSecurityData::MiMa_XuYaoGengXin(stored)) {
        const QString upgraded = TmyUserSecurityData::MiMa_BianMa(typed);
        const TValue E;
        // The copy in m_usd follows only if the update succeeded, so it keeps matching the
        // database. A failed update does not stop the sign-in; the old form still works and is
        // tried again next time.
        if (dm->CaoZuoYuan_XiuGai(m_usd, usersn, E, E, upgraded, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E, E))
            m_usd.PassWord = upgraded;
    }
    // m_usd belongs to the caller and may still hold the rights of an earlier operator; appending
    // without clearing would mix the two.
    m_usd.ClearRightList();
    // The left join keeps a right whose name is missing from G_AC03_A1; its name is then empty.
    // Rows that are not granted are loaded too, so SHIFOUSHOUQUAN decides, not the presence of an
    // entry.
    const fb::DataSet rights = dm->Query(
        QStringLiteral("SELECT A.QUANXIANSN,A.SHIFOUSHOUQUAN,B.QUANXIANMINGCHENG "
                       "FROM G_AC03_A2 A LEFT JOIN G_AC03_A1 B ON A.QUANXIANSN = B.QUANXIANSN WHERE A.USERSN = :USERSN"),
        {{"USERSN", usersn}});
    for (int r = 0; r < rights.rowCount(); ++r) {
        TmyUserSecurityData::_TQuanXianRecord rec;
        rec.QUANXIANSN = rights.value(r, "QUANXIANSN").toInt();
        rec.QUANXIANMINGCHENG = rights.value(r, "QUANXIANMINGCHENG").toString().trimmed();
        rec.SHIFOUSHOUQUAN = rights.value(r, "SHIFOUSHOUQUAN").toBool();
        m_usd.AppendRightItem(rec.QUANXIANSN, rec);
    }
    dm->DuXieGuiZeCanShuPeiZhi(m_usd, true, m_usd.XiTongGuiZeCanShuRec);
    // the pinyin table (some 17,000 rows) is read at its first use, not at every sign-in
    SetModalResult(mrOk);
}

// Runs once a second through the timer while a wait lasts, and directly after a choice or a failed
// attempt. With 5 seconds left the button is disabled and shows the 5; at 0 it is enabled again
// and the timer stops.
void TLoginFrm::RefreshSignInWait()
{
    const qint64 usersn = m_Edit_UserSN->text().toLongLong();
    const int wait = usersn == -1 ? 0 : SignInThrottle().SecondsToWait(usersn);
    Button_Login->setEnabled(wait == 0);
    Button_Login->setText(wait == 0 ? QStringLiteral("登录") : QStringLiteral("登录(%1秒)").arg(wait));
    if (wait > 0)
        m_waitTimer->start();
    else
        m_waitTimer->stop();
}

void TLoginFrm::done(int r)
{
    // Done for every result code, so rendering choices are kept even when the sign-in is
    // cancelled.
    storeRenderingPanel();
    GLO_ChuangKou_DuiHuaKuang::done(r);
}

bool TLoginFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release, so the label does not handle it as well.
    if (watched == Label3 && event->type() == QEvent::MouseButtonRelease) {
        CalloutRectangle_XuanRanFangShi->setVisible(!CalloutRectangle_XuanRanFangShi->isVisible());
        return true;
    }
    if (watched == Label_AppVersion && event->type() == QEvent::MouseButtonRelease) {
        auto *me = static_cast<QMouseEvent *>(event);
        // openConsole queries the database, so it has to wait for m_loaded. The right button must
        // be released with both Ctrl and Alt held; other releases on this label are swallowed
        // without effect.
        if (m_loaded && me->button() == Qt::RightButton && (me->modifiers() & Qt::ControlModifier)
            && (me->modifiers() & Qt::AltModifier))
            openConsole();
        return true;
    }
    return GLO_ChuangKou_DuiHuaKuang::eventFilter(watched, event);
}

// Checks one operator's password under the throttle. `stored` returns the saved form so that the
// caller can decide on renewing it, and `wait` the seconds left when the answer is DengDai.
TLoginFrm::THeYan TLoginFrm::HeYanMiMa(qint64 usersn, const QString &typed, QString &stored, int &wait)
{
    // Tested before the query, so an attempt during the wait neither reads the password nor counts
    // as another failure.
    wait = SignInThrottle().SecondsToWait(usersn);
    if (wait > 0)
        return THeYan::DengDai;
    const fb::DataSet ds = MyDataModule()->Query(QStringLiteral("SELECT USERPASSWORD FROM G_AE01_A1 "
                                                                "WHERE USERSN = :USERSN AND NOT ISLOCKED AND ISOPERATORROLE"),
                                                 {{"USERSN", usersn}});
    stored = ds.rowCount() == 1 ? ds.value(0, 0).toString().trimmed() : QString();
    // A missing, locked or non-operator account ends the same way as a wrong password, and is
    // counted the same way, so the caller cannot tell these cases apart.
    if (ds.rowCount() != 1 || !TmyUserSecurityData::MiMa_HeYan(typed, stored)) {
        SignInThrottle().RecordFailure(usersn);
        return THeYan::ShiBai;
    }
    // Recorded before the caller does anything else, so a later refusal, such as a missing console
    // right, does not count as a failed password.
    SignInThrottle().RecordSuccess(usersn);
    return THeYan::TongGuo;
}

void TLoginFrm::openConsole()
{
    TMyDataModule *dm = MyDataModule();
    if (!dm || !DatabaseConsole())
        return;
    QStringList values;
    if (TzqkFunPack::InputQuery_Multi(QStringLiteral("DBA"), {QStringLiteral("操作员姓名"), QStringLiteral("\x01") + QStringLiteral("登录密码")},
                                      {QString(), QString()}, [&](int, const QStringList &v) { values = v; })
        != TzqkFunPack::mrOk)
        return;
    // QStringList::value gives an empty string for a missing position, so a short answer list
    // cannot run out of range.
    const QString name = values.value(0).trimmed();
    const QString typed = values.value(1).trimmed();
    const QString refused = QStringLiteral("后台数据运维登录失败,可能输入的姓名或密码错误,或账号登录权限被关闭!");
    qint64 usersn = -1;
    try {
        const fb::DataSet ops = dm->Query(QStringLiteral("SELECT USERSN FROM G_AE01_A1 WHERE USERNAME = :N "
                                                         "AND NOT ISLOCKED AND ISOPERATORROLE ORDER BY USERSN"),
                                          {{"N", name}});
        // Names can repeat, so candidates are tried in USERSN order until one passes. If operators
        // 3 and 8 share a name, a password that fits 8 is tested against 3 first.
        for (int r = 0; r < ops.rowCount() && usersn < 0; ++r) {
            QString stored;
            int wait = 0;
            const qint64 candidate = ops.value(r, 0).toLongLong();
            const THeYan check = HeYanMiMa(candidate, typed, stored, wait);
            if (check == THeYan::DengDai) {
                TzqkFunPack::MessageBox_Error(QStringLiteral("登录失败次数过多,请%1秒后再试").arg(wait));
                return;
            }
            if (check == THeYan::TongGuo)
                usersn = candidate;
        }
        // Still -1 both when the name is unknown and when no password matched, and both get the
        // same message.
        if (usersn < 0) {
            TzqkFunPack::MessageBox_Error(refused);
            return;
        }
        // the console right is checked for itself, whether or not rights are switched on
        const bool granted = dm->DBExecProc_LookupSingleton(
                                   QStringLiteral("SELECT COUNT(*) FROM G_AC03_A2 WHERE USERSN = :U AND QUANXIANSN = :Q "
                                                  "AND SHIFOUSHOUQUAN"),
                                   QStringLiteral("INTEGER"), {{"U", usersn}, {"Q", Right::DatabaseConsole}})
                                 .asInteger() > 0;
        if (!granted) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("操作员 <%1> 没有后台数据库运维控制台的权限,不能打开!").arg(name));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    // A separate record keeps the console operator apart from m_usd. The login window stays open
    // behind the console, and nobody is signed in to the program by this.
    TmyUserSecurityData console;
    dm->CaoZuoYuan_TiQuXinXi(usersn, console);
    DatabaseConsole()(this, console);
}
