/*
 * Edits the database connection settings, tests them and helps to find a host on the local
 * network. FormCreate loads the stored settings into the fields, fieldSettings reads them back for
 * both the test and the save, and FormClose writes them when the dialog ends. The test runs on a
 * pool thread while a nested event loop keeps the window alive; m_testing and m_doneWhileTesting
 * hold back a close requested meanwhile. Hosts found by m_finder are offered in a menu whose
 * choice fills the host field.
 */
#include "UDBServerConnectConfigFrm.h"

#include "UDBServerConnectTest.h"
#include "UDBServerFinder.h"
#include "ULoginFrm.h"
#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack.h"

#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// ServerSettingsDialog() hands out an assignable slot of the login window, so this must run before
// that window is asked to open the settings.
void TDBServerConnectConfigFrm::RegisterAsServerSettingsDialog()
{
    TLoginFrm::ServerSettingsDialog() = [](QWidget *owner) { execModalDialog<TDBServerConnectConfigFrm>({}, owner); };
}

// The order matters: FormCreate writes into the widgets that buildUi makes, and the finder is in
// place before any button can use it.
TDBServerConnectConfigFrm::TDBServerConnectConfigFrm(QWidget *AOwner) : GLO_ChuangKou_DuiHuaKuang(AOwner)
{
    setWindowTitle(QStringLiteral("配置到服务器主机的连接"));
    m_finder = new TDBServerFinder(this);
    buildUi();
    FormCreate();
}

// Cancels again for a dialog that is destroyed without passing through done(), where FormClose
// would have done it.
TDBServerConnectConfigFrm::~TDBServerConnectConfigFrm()
{
    m_finder->cancel();
}

void TDBServerConnectConfigFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *form = new QGridLayout;
    int row = 0;
    // Adds one grid line: label in column 0, field in column 1 and an optional button in column 2.
    // `row` is captured by reference, so each call moves on to the next line.
    auto addRow = [&](const QString &label, QWidget *field, QWidget *extra = nullptr) {
        form->addWidget(new QLabel(label, this), row, 0);
        form->addWidget(field, row, 1);
        if (extra)
            form->addWidget(extra, row, 2);
        ++row;
    };

    Edit_ServerIP = new QLineEdit(this);
    Edit_ServerIP->setObjectName(QStringLiteral("Edit_ServerIP"));
    DropDownEditButton_PopServerListMenu = new QToolButton(this);
    DropDownEditButton_PopServerListMenu->setObjectName(QStringLiteral("DropDownEditButton_PopServerListMenu"));
    DropDownEditButton_PopServerListMenu->setArrowType(Qt::DownArrow);
    DropDownEditButton_PopServerListMenu->setToolTip(QStringLiteral("在本机所在网络中查找主机"));
    connect(DropDownEditButton_PopServerListMenu, &QToolButton::clicked, this,
            &TDBServerConnectConfigFrm::DropDownEditButton_PopServerListMenuClick);
    addRow(QStringLiteral("主机名或IP地址:"), Edit_ServerIP, DropDownEditButton_PopServerListMenu);

    Edit_ServerPort = new QLineEdit(this);
    Edit_ServerPort->setObjectName(QStringLiteral("Edit_ServerPort"));
    Edit_ServerPort->setMaxLength(6);
    // Limits typing to at most six digits and also accepts an empty field. It does not check the
    // range: 70000 can be typed here and is turned down only when a host search starts.
    Edit_ServerPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), Edit_ServerPort));
    addRow(QStringLiteral("端口:"), Edit_ServerPort);

    ComboEdit_Protocol = new QComboBox(this);
    ComboEdit_Protocol->setObjectName(QStringLiteral("ComboEdit_Protocol"));
    // Editable, so that a stored protocol outside these four entries can still be shown by
    // setCurrentText and read back unchanged.
    ComboEdit_Protocol->setEditable(true);
    ComboEdit_Protocol->addItems({QStringLiteral("Local"), QStringLiteral("TCP/IP"), QStringLiteral("SPX"),
                                  QStringLiteral("NetBEUI")});
    addRow(QStringLiteral("网络协议:"), ComboEdit_Protocol);

    Edit_DBUser = new QLineEdit(this);
    Edit_DBUser->setObjectName(QStringLiteral("Edit_DBUser"));
    // The user name is masked like the password below.
    Edit_DBUser->setEchoMode(QLineEdit::Password);
    Edit_DBUser->setMaxLength(32);
    addRow(QStringLiteral("数据库用户:"), Edit_DBUser);

    Edit_DBPassword = new QLineEdit(this);
    Edit_DBPassword->setObjectName(QStringLiteral("Edit_DBPassword"));
    Edit_DBPassword->setEchoMode(QLineEdit::Password);
    Edit_DBPassword->setMaxLength(32);
    addRow(QStringLiteral("数据库密码:"), Edit_DBPassword);

    Edit_DBFullPathName = new QLineEdit(this);
    Edit_DBFullPathName->setObjectName(QStringLiteral("Edit_DBFullPathName"));
    Button_SelectDBFileOnServer = new QPushButton(QStringLiteral("选择"), this);
    connect(Button_SelectDBFileOnServer, &QPushButton::clicked, this,
            &TDBServerConnectConfigFrm::Button_SelectDBFileOnServerClick);
    addRow(QStringLiteral("核心数据文件(主机上的位置):"), Edit_DBFullPathName, Button_SelectDBFileOnServer);
    root->addLayout(form);

    auto *note = new QLabel(QStringLiteral("核心数据文件只存放在主机上,这里填写它在主机上的文件夹位置和文件名(或别名)。\n"
                                           "设置在关闭本窗口时保存,重新启动程序后生效。"),
                            this);
    note->setWordWrap(true);
    root->addWidget(note);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("如何手动查找主机名"), this);
    Button_Test = new QPushButton(QStringLiteral("测试连接主机"), this);
    Button_OK = new QPushButton(QStringLiteral("退出"), this);
    connect(Button1, &QPushButton::clicked, this, [this] {
        TabControl_HowToKnowDBServerName->setVisible(!TabControl_HowToKnowDBServerName->isVisible());
    });
    connect(Button_Test, &QPushButton::clicked, this, &TDBServerConnectConfigFrm::Button_TestClick);
    // The result code makes no difference to saving: done() runs FormClose for any code, so
    // leaving the dialog another way stores the fields too.
    connect(Button_OK, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button_Test);
    buttons->addWidget(Button_OK);
    root->addLayout(buttons);

    TabControl_HowToKnowDBServerName = new QTabWidget(this);
    TabControl_HowToKnowDBServerName->setObjectName(QStringLiteral("TabControl_HowToKnowDBServerName"));
    auto addHelpPage = [this](const QString &title, const QString &text) {
        auto *page = new QLabel(text, TabControl_HowToKnowDBServerName);
        page->setWordWrap(true);
        page->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        page->setMargin(8);
        TabControl_HowToKnowDBServerName->addTab(page, title);
    };
    addHelpPage(QStringLiteral("查看主机名称第一步"),
                QStringLiteral("在安装数据库服务的主机上打开命令行窗口(Windows: 按 Win+R,输入 cmd 后回车;"
                               "Linux: 打开终端)。"));
    addHelpPage(QStringLiteral("查看主机名称第二步"),
                QStringLiteral("在命令行窗口输入 hostname 并回车,显示的就是主机名称;"
                               "输入 ipconfig (Linux: ip addr) 并回车,可以看到主机的IP地址。"
                               "把主机名称或IP地址填入上面的\"主机名或IP地址\"。"));
    root->addWidget(TabControl_HowToKnowDBServerName);

    PopupMenu_ServerList = new QMenu(this);
    PopupMenu_ServerList->setObjectName(QStringLiteral("PopupMenu_ServerList"));
    // The menu is connected once as a whole, so the entries can be cleared and rebuilt at each
    // search without connecting them one by one.
    connect(PopupMenu_ServerList, &QMenu::triggered, this, &TDBServerConnectConfigFrm::ServerListMenuItemClick);
}

// Without a configuration module the fields stay empty, and FormClose then saves nothing either.
// ApplyProposals runs between loading and filling the fields, so its changes are what the person
// sees and what is saved on closing.
void TDBServerConnectConfigFrm::FormCreate()
{
    TabControl_HowToKnowDBServerName->hide();
    if (!IniCfgDataModule)
        return;
    TDBServerSettings s = TDBServerSettings::Load(*IniCfgDataModule);
    s.ApplyProposals(*IniCfgDataModule);
    Edit_ServerIP->setText(s.host);
    Edit_ServerPort->setText(s.port);
    ComboEdit_Protocol->setCurrentText(s.protocol);
    Edit_DBUser->setText(s.user);
    Edit_DBPassword->setText(s.password);
    Edit_DBFullPathName->setText(s.database);
}

// Both the test and the save take their values from here, trimmed the same way, so the values
// tested are those that closing would store if nothing is edited in between.
TDBServerSettings TDBServerConnectConfigFrm::fieldSettings() const
{
    TDBServerSettings s;
    s.host = Edit_ServerIP->text();
    s.port = Edit_ServerPort->text();
    s.protocol = ComboEdit_Protocol->currentText();
    s.user = Edit_DBUser->text();
    s.password = Edit_DBPassword->text();
    s.database = Edit_DBFullPathName->text();
    return s.trimmed();
}

// The event loop below keeps delivering clicks, so m_testing stops a second test from starting
// inside the first. The settings are copied into the worker, and edits made during the test do not
// affect it.
void TDBServerConnectConfigFrm::Button_TestClick()
{
    if (m_testing)
        return;
    const TDBServerSettings settings = fieldSettings();
    m_testing = true;
    Button_Test->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);

    // the test can wait seconds on the network: it runs on a worker while the window stays live
    auto result = std::make_shared<TDBServerTestResult>();
    QEventLoop loop;
    QThreadPool::globalInstance()->start([settings, result, &loop] {
        *result = TDBServerConnectTest::Run(settings);
        // The quit is queued to the thread of the loop. If the test ends before exec() has
        // started, the request waits in the event queue, whereas a direct quit() at that moment
        // would be lost.
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();

    QGuiApplication::restoreOverrideCursor();
    Button_Test->setEnabled(true);
    m_testing = false;
    // The optional tells "not closed" apart from a close with result 0. m_testing must already be
    // false here, otherwise done() would only store the code again and the dialog would stay open.
    // The exchange empties the stored value before done() runs.
    if (m_doneWhileTesting) {
        // closed while the test ran: close now, the answer is no longer wanted
        done(*std::exchange(m_doneWhileTesting, std::nullopt));
        return;
    }

    switch (result->outcome) {
    case TDBServerTestResult::Outcome::Connected:
        TzqkFunPack::MessageBox_Information(result->message);
        break;
    // Besides the error box, a balloon points at the path field that has to be filled in.
    case TDBServerTestResult::Outcome::NoDatabasePath:
        TzqkFunPack::MessageBox_Error(result->message);
        TzqkFunPack::BaloonPopup(this, Edit_DBFullPathName, result->message, TPlacement::Top);
        break;
    default:
        TzqkFunPack::MessageBox_Error(result->message);
        break;
    }
}

// Uses m_scanNetwork when it is set and otherwise asks for the local network; with neither, the
// click does nothing. The port has to be a number from 0 to 65535, so an empty field is refused as
// well as 70000.
void TDBServerConnectConfigFrm::DropDownEditButton_PopServerListMenuClick()
{
    const std::optional<QHostAddress> network = m_scanNetwork ? m_scanNetwork : TDBServerFinder::LocalNetworkToScan();
    if (!network)
        return;
    const QString portText = Edit_ServerPort->text().trimmed();
    bool ok = false;
    const int port = portText.toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("\"%1\" 不是有效的端口号").arg(portText));
        return;
    }
    // a sweep still running goes on; the menu shows what the sweeps found so far
    m_finder->startSweep(*network, quint16(port));

    // The menu is rebuilt from the finder at each click, so a host that answers after this point
    // appears the next time the button is pressed.
    PopupMenu_ServerList->clear();
    for (const _ServerListNodeData &e : m_finder->entries()) {
        QAction *byName = PopupMenu_ServerList->addAction(
            QStringLiteral("检测到主机 %1 ( IP地址: %2 )在端口 %3 连接成功. Ping往返时间 %4 毫秒,TTL = %5")
                .arg(e.hostname, e.hostipv4addr)
                .arg(port)
                .arg(e.ping_roundtriptime_ms)
                .arg(e.ping_ttl));
        // Each host gets two entries, and the data of each is what goes into the host field: the
        // name for the first, the address for the second. ServerListMenuItemClick reads the data
        // and not the long caption.
        byName->setData(e.hostname);
        QAction *byAddress = PopupMenu_ServerList->addAction(e.hostipv4addr);
        byAddress->setData(e.hostipv4addr);
        PopupMenu_ServerList->addSeparator();
    }
    if (PopupMenu_ServerList->isEmpty()) {
        TzqkFunPack::BaloonPopup(this, DropDownEditButton_PopServerListMenu,
                                 QStringLiteral("未检测到可连接的服务器主机,请确认主机及网络连接运行正常，或网络延迟,"
                                                "请尝试多次刷新寻找主机!"),
                                 TPlacement::Right);
        return;
    }
    // popup() returns at once; the choice arrives later through the menu's triggered signal.
    PopupMenu_ServerList->popup(TzqkFunPack::GetControlPopupMenu_PopupPointF(Edit_ServerIP));
}

void TDBServerConnectConfigFrm::ServerListMenuItemClick(QAction *item)
{
    // An action without data leaves the host field as it is.
    if (item && item->data().isValid())
        Edit_ServerIP->setText(item->data().toString());
}

void TDBServerConnectConfigFrm::Button_SelectDBFileOnServerClick()
{
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("在主机上选择数据文件"),
                                                      Edit_DBFullPathName->text(),
                                                      QStringLiteral("daro数据文件 (*.FDB *.fdb)"));
    // An empty name means the selection was cancelled, and the path entered before is kept.
    if (!file.isEmpty())
        Edit_DBFullPathName->setText(file);
}

// m_closed makes this run once, even if done() is called again. The finder is cancelled before its
// results are cleared, so that a running sweep does not fill them again.
void TDBServerConnectConfigFrm::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // the finder ends with the dialog: no probe keeps running and nothing found is kept
    m_finder->cancel();
    m_finder->clear();
    PopupMenu_ServerList->clear();
    if (IniCfgDataModule)
        fieldSettings().Save(*IniCfgDataModule);
}

// While a test runs, only the result code is remembered, because Button_TestClick is still on the
// stack and uses the widgets after its loop ends. It calls done() again with the stored code, and
// that second call saves and closes. If several closes are requested during the test, the last
// code counts.
void TDBServerConnectConfigFrm::done(int r)
{
    if (m_testing) {
        m_doneWhileTesting = r;
        return;
    }
    FormClose();
    GLO_ChuangKou_DuiHuaKuang::done(r);
}
