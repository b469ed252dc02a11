/*
 * Shows the herbal lines of one prescription and sends them to a dispensing system, through an SQL
 * Server intermediate database or an HTTP interface. m_YiZhuJiLuSN is the order chosen and
 * m_ChuFang what was last read of it; loadOrder refills m_ChuFang and the table together. Both
 * transfers begin with refreshBeforeTransfer, so they send freshly read data, and go on only when
 * it returns true. Connection settings are read into the fields by the constructor, used from the
 * fields, and written back when the window closes.
 */
#include "UZiDongHuaZhongYaoTiaoJiXitong.h"

#include "core/UGlobalDefine.h"
#include "core/UGloMessage.h"
#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Launchers.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Entry numbers in the settings store, shared by readSettings and writeSettings; changing one
// loses the value already saved under it.
constexpr int kSetJieKouDiZhi = 50;
constexpr int kSetServer = 55;
constexpr int kSetDatabase = 56;
constexpr int kSetUserName = 57;
constexpr int kSetPassword = 58;
constexpr int kSetPort = 59;

const QString kQingXianXuanZe = QStringLiteral("请先选择一个处方,这个处方中需要包含中药颗粒");
const QString kLianJieShiBai = QStringLiteral("连接MS SQL Server 中间库失败,请检查中间库连接配置信息.返回的错误信息是:\r\n\r\n");

// Override cursors form a stack, so each set needs its restore; tying the pair to a scope keeps
// them matched even when a call throws. The code below ends that scope before it opens a message
// box.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QTableWidgetItem *cell(const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    auto *it = new QTableWidgetItem(text);
    it->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    it->setTextAlignment(align);
    return it;
}

} // namespace

// A number of zero or less means that no order is chosen yet. buildUi must come first, because
// readSettings and loadOrder write into the widgets it creates. The message sent last is paired
// with the one in the destructor.
TZiDongHuaZhongYaoTiaoJiXiTong::TZiDongHuaZhongYaoTiaoJiXiTong(QWidget *Owner, const TmyUserSecurityData &usd,
                                                               qint64 yizhusn)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd), m_YiZhuJiLuSN(yizhusn > 0 ? yizhusn : 0)
{
    setWindowTitle(QStringLiteral("自动化中药调剂系统数据传输"));
    buildUi();
    readSettings();
    loadOrder();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TZiDongHuaZhongYaoTiaoJiXiTong::~TZiDongHuaZhongYaoTiaoJiXiTong()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Checks the operator's right before a window exists and returns null without it. The constructor
// makes no such check, so callers should come through here, as the installed launcher does.
TZiDongHuaZhongYaoTiaoJiXiTong *TZiDongHuaZhongYaoTiaoJiXiTong::Open(QWidget *Owner, const TmyUserSecurityData &usd,
                                                                     qint64 yizhusn)
{
    if (!usd.HasRight(Right::HerbalMachineTransfer)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("您没有\"中药自动化调剂系统数据传输\"的操作权限!"));
        return nullptr;
    }
    return openNewModuleWindow<TZiDongHuaZhongYaoTiaoJiXiTong>(Owner ? Owner : ZhuChuangKou(), usd, yizhusn);
}

// Puts an opener into the data module's launcher table, so that the window can be opened through
// that function object. A call without user data does nothing, since Open needs it for the rights
// check.
void TZiDongHuaZhongYaoTiaoJiXiTong::InstallLauncher()
{
    TMyDataModule::DialogLaunchers().ziDongHuaZhongYaoTiaoJi = [](QWidget *owner, const TmyUserSecurityData *usd,
                                                                  qint64 yizhujilusn) {
        if (usd)
            Open(owner, *usd, yizhujilusn);
    };
}

// Most widgets are created without a parent; the layouts and the tab widget hand them to the
// window, which then deletes them.
void TZiDongHuaZhongYaoTiaoJiXiTong::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral(
        "说明: 这里只显示所选处方中的中药部分。同一张处方的全部颗粒必须来自同一个厂家，且必须是调剂设备调配的散装颗粒"
        "(不能是小包装颗粒，也不能是饮片); 标记为\"自备\"的药品不会传输; 剂量单位必须是克。"));
    note->setWordWrap(true);
    root->addWidget(note);

    auto *top = new QHBoxLayout;
    Button_XuanZe = new QPushButton(QStringLiteral("选处方"));
    Label_ChuFang = new QLabel;
    top->addWidget(Button_XuanZe);
    top->addWidget(Label_ChuFang, 1);
    root->addLayout(top);

    Grid_MingXi = new QTableWidget(0, 9);
    Grid_MingXi->setHorizontalHeaderLabels({QStringLiteral("自备"), QStringLiteral("名称"), QStringLiteral("用量"),
                                            QStringLiteral("单位"), QStringLiteral("规格"), QStringLiteral("单价"),
                                            QStringLiteral("副数"), QStringLiteral("用法"), QStringLiteral("炮制")});
    Grid_MingXi->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_MingXi->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_MingXi->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_MingXi->verticalHeader()->setVisible(false);
    Grid_MingXi->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Grid_MingXi->horizontalHeader()->setStretchLastSection(true);
    // Eight widths for nine columns: the last column stretches to fill the rest.
    const int widths[] = {48, 180, 60, 50, 110, 80, 50, 180};
    for (int c = 0; c < 8; ++c)
        Grid_MingXi->setColumnWidth(c, widths[c]);
    root->addWidget(Grid_MingXi, 1);

    Tabs = new QTabWidget;
    // the SQL Server page is the one in use
    auto *sqlPage = new QWidget;
    auto *sqlForm = new QFormLayout;
    Edit_MSSQL_ServerIP = new QLineEdit;
    Edit_MSSQL_Database = new QLineEdit;
    Edit_MSSQL_UserName = new QLineEdit;
    Edit_MSSQL_UserPassword = new QLineEdit;
    Edit_MSSQL_UserPassword->setEchoMode(QLineEdit::Password);
    Edit_MSSQL_Port = new QLineEdit;
    // The validator only filters typing and lets an empty field stand, so readPort checks again.
    Edit_MSSQL_Port->setValidator(new QIntValidator(0, 65535, Edit_MSSQL_Port));
    Edit_MSSQL_Port->setPlaceholderText(QStringLiteral("使用默认端口，请输入0"));
    Edit_MSSQL_Port->setToolTip(QStringLiteral("使用默认端口，请输入0"));
    sqlForm->addRow(QStringLiteral("MS SQLServer 服务器地址(名称):"), Edit_MSSQL_ServerIP);
    sqlForm->addRow(QStringLiteral("MS SQLServer 数据库名:"), Edit_MSSQL_Database);
    sqlForm->addRow(QStringLiteral("MS SQLServer 数据库用户名:"), Edit_MSSQL_UserName);
    sqlForm->addRow(QStringLiteral("MS SQLServer 数据库用户密码:"), Edit_MSSQL_UserPassword);
    sqlForm->addRow(QStringLiteral("SQLServer 端口:"), Edit_MSSQL_Port);
    auto *sqlButtons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("测试连接"));
    Button_MSSQL_ChuanShu = new QPushButton(QStringLiteral("传输"));
    sqlButtons->addStretch(1);
    sqlButtons->addWidget(Button1);
    sqlButtons->addWidget(Button_MSSQL_ChuanShu);
    auto *sqlLayout = new QVBoxLayout(sqlPage);
    sqlLayout->addLayout(sqlForm);
    sqlLayout->addLayout(sqlButtons);
    Tabs->addTab(sqlPage, QStringLiteral("MS SQLServer中间库推送"));

    auto *httpPage = new QWidget;
    auto *httpForm = new QFormLayout;
    Edit_JieKouDiZhi = new QLineEdit;
    SpinBox_MeiRiJiShu = new QSpinBox;
    SpinBox_MeiRiJiShu->setRange(1, 12);
    SpinBox_MeiRiJiShu->setValue(2);
    CheckBox_YinPianLiang = new QCheckBox(QStringLiteral("是否以饮片量为准"));
    Label_FanKuiJieGuo = new QLabel;
    Label_FanKuiJieGuo->setWordWrap(true);
    Label_FanKuiJieGuo->setTextInteractionFlags(Qt::TextSelectableByMouse);
    httpForm->addRow(QStringLiteral("调剂系统HTTP API接口地址:"), Edit_JieKouDiZhi);
    httpForm->addRow(QStringLiteral("每日剂数:"), SpinBox_MeiRiJiShu);
    httpForm->addRow(QString(), CheckBox_YinPianLiang);
    httpForm->addRow(QStringLiteral("接口传输反馈结果:"), Label_FanKuiJieGuo);
    Button_HTTPAPI_ChuanShu = new QPushButton(QStringLiteral("传输"));
    auto *httpButtons = new QHBoxLayout;
    httpButtons->addStretch(1);
    httpButtons->addWidget(Button_HTTPAPI_ChuanShu);
    auto *httpLayout = new QVBoxLayout(httpPage);
    httpLayout->addLayout(httpForm);
    httpLayout->addLayout(httpButtons);
    Tabs->addTab(httpPage, QStringLiteral("HTTP API接口推送"));
    // The HTTP page cannot be opened, but its widgets must exist all the same: readSettings fills
    // the address field and writeSettings saves it back.
    Tabs->setTabEnabled(1, false);
    Tabs->setCurrentIndex(0);
    root->addWidget(Tabs);

    auto *bottom = new QHBoxLayout;
    Button_Close = new QPushButton(QStringLiteral("退出"));
    bottom->addStretch(1);
    bottom->addWidget(Button_Close);
    root->addLayout(bottom);

    connect(Button_XuanZe, &QPushButton::clicked, this, [this] { Button_XuanZeClick(); });
    connect(Button_MSSQL_ChuanShu, &QPushButton::clicked, this, [this] { Button_MSSQL_ChuanShuClick(); });
    connect(Button_HTTPAPI_ChuanShu, &QPushButton::clicked, this, [this] { Button_HTTPAPI_ChuanShuClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(1000, 680);
}

// Without a settings module the fields keep their initial state. A stored port of 0, meaning the
// default port, is shown as "0", which readPort accepts.
void TZiDongHuaZhongYaoTiaoJiXiTong::readSettings()
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (!ini)
        return;
    Edit_JieKouDiZhi->setText(ini->ReadParamEntryString(kSetJieKouDiZhi).asString().trimmed());
    Edit_MSSQL_ServerIP->setText(ini->ReadParamEntryString(kSetServer).asString().trimmed());
    Edit_MSSQL_Database->setText(ini->ReadParamEntryString(kSetDatabase).asString().trimmed());
    Edit_MSSQL_UserName->setText(ini->ReadParamEntryString(kSetUserName).asString().trimmed());
    Edit_MSSQL_UserPassword->setText(ini->ReadParamEntryString(kSetPassword).asString().trimmed());
    Edit_MSSQL_Port->setText(QString::number(ini->ReadParamEntryInteger(kSetPort).asInteger()));
}

void TZiDongHuaZhongYaoTiaoJiXiTong::writeSettings()
{
    TIniCfgDataModule *ini = IniCfgDataModule;
    if (!ini || m_settingsWritten)
        return;
    // Set before the writing starts, so a failed save is reported once and a further close event
    // does not repeat it.
    m_settingsWritten = true;
    try {
        ini->WriteParamEntryString(kSetJieKouDiZhi, Edit_JieKouDiZhi->text().trimmed());
        ini->WriteParamEntryString(kSetServer, Edit_MSSQL_ServerIP->text().trimmed());
        ini->WriteParamEntryString(kSetDatabase, Edit_MSSQL_Database->text().trimmed());
        ini->WriteParamEntryString(kSetUserName, Edit_MSSQL_UserName->text().trimmed());
        ini->WriteParamEntryString(kSetPassword, Edit_MSSQL_UserPassword->text().trimmed());
        bool ok = false;
        const int port = Edit_MSSQL_Port->text().trimmed().toInt(&ok);
        // Text that is not a number, an empty field included, is saved as 0, the default port.
        ini->WriteParamEntryInteger(kSetPort, ok && port >= 0 ? port : 0);
    } catch (const TIniCfgError &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("保存调剂系统连接设置失败: %1").arg(QString::fromUtf8(e.what())));
    }
}

void TZiDongHuaZhongYaoTiaoJiXiTong::closeEvent(QCloseEvent *e)
{
    writeSettings();
    GLO_ChuangKou_DuoKaiChuangKou::closeEvent(e);
}

// Rebuilds m_ChuFang and the table from m_YiZhuJiLuSN. Both are emptied first, so a failed read
// leaves nothing of the previous order to be sent by mistake.
void TZiDongHuaZhongYaoTiaoJiXiTong::loadOrder()
{
    m_ChuFang = TZhongYaoTiaoJiChuFang();
    Grid_MingXi->setRowCount(0);
    try {
        // A read that returns false also puts back an empty order, in case some fields were
        // already filled.
        if (m_YiZhuJiLuSN > 0 && !ZhongYaoTiaoJi_DuQuChuFang(MyDataModule(), m_YiZhuJiLuSN, m_ChuFang))
            m_ChuFang = TZhongYaoTiaoJiChuFang();
    } catch (const std::exception &e) {
        // a lost connection leaves the window open with nothing to send
        m_ChuFang = TZhongYaoTiaoJiChuFang();
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    if (m_ChuFang.yiZhuJiLuSN <= 0) {
        Label_ChuFang->setText(QStringLiteral("尚未选择处方"));
        return;
    }
    // The number goes in first, then the four texts in one call: the multi-argument arg() does not
    // look for markers inside the texts it inserts, so a name containing "%4" stays as it is.
    Label_ChuFang->setText(QStringLiteral("处方号: %1    患者: %2 %3    医生: %4    %5")
                               .arg(m_ChuFang.yiZhuJiLuSN)
                               .arg(m_ChuFang.xingMing, m_ChuFang.xingBie, m_ChuFang.yiSheng,
                                    m_ChuFang.yiShouFei ? QStringLiteral("已收费") : QStringLiteral("未收费")));
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    Grid_MingXi->setRowCount(m_ChuFang.mingXi.size());
    for (int r = 0; r < m_ChuFang.mingXi.size(); ++r) {
        const TZhongYaoTiaoJiMingXi &m = m_ChuFang.mingXi.at(r);
        auto *zb = cell(QString());
        zb->setCheckState(m.shiFouZiBei ? Qt::Checked : Qt::Unchecked);
        // Without ItemIsUserCheckable the box shows its state, but a click cannot change it.
        zb->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Grid_MingXi->setItem(r, 0, zb);
        Grid_MingXi->setItem(r, 1, cell(m.mc));
        Grid_MingXi->setItem(r, 2, cell(QString::number(m.yongLiang), right));
        Grid_MingXi->setItem(r, 3, cell(m.dw));
        Grid_MingXi->setItem(r, 4, cell(m.gg));
        Grid_MingXi->setItem(r, 5, cell(m.danJia.toString(3), right));
        Grid_MingXi->setItem(r, 6, cell(QString::number(m.tianShu), right));
        Grid_MingXi->setItem(r, 7, cell(m.yongFa));
        Grid_MingXi->setItem(r, 8, cell(m.caoYaoPaoZhi));
    }
    if (!m_ChuFang.mingXi.isEmpty())
        Grid_MingXi->selectRow(0);
}

void TZiDongHuaZhongYaoTiaoJiXiTong::Button_XuanZeClick()
{
    TzqkParam ps;
    // Any result but 1 leaves the present order as it is; on 1 the chosen number is in val1.
    if (TMyDataModule::ShowYiZhuXuanZeFrm(&m_pUSD, 0, ps, false) != 1)
        return;
    m_YiZhuJiLuSN = ps.val1.asInt64();
    loadOrder();
}

// Steps shared by both transfers: an order with herbal lines, the granule figures worked out
// afresh, and a confirmation when the order is not charged (the vendor row says it is paid).
bool TZiDongHuaZhongYaoTiaoJiXiTong::refreshBeforeTransfer()
{
    if (m_ChuFang.yiZhuJiLuSN <= 0 || m_ChuFang.mingXi.isEmpty()) {
        TzqkFunPack::MessageBox_Error(kQingXianXuanZe);
        return false;
    }
    const int row = Grid_MingXi->currentRow();
    // The update must come before loadOrder, otherwise m_ChuFang would hold the figures from
    // before it.
    MyDataModule()->MenZhenYiZhu_GengXinKeLiPeiYaoXinXi(m_pUSD, m_YiZhuJiLuSN);
    loadOrder();
    // loadOrder selects row 0, so the operator's row is put back if it still exists. With row
    // index 4 selected before and only 3 rows left, row 0 stays selected.
    if (row >= 0 && row < Grid_MingXi->rowCount())
        Grid_MingXi->selectRow(row);
    // The order may have changed in the database since it was shown, so the new data is checked
    // again.
    if (m_ChuFang.mingXi.isEmpty()) {
        TzqkFunPack::MessageBox_Error(kQingXianXuanZe);
        return false;
    }
    // Asked after the reload, so the charge state is the one just read; any answer but yes stops
    // the transfer.
    if (!m_ChuFang.yiShouFei
        && TzqkFunPack::MessageBox_Confirm(QStringLiteral("这个处方还没有收费。调剂系统会把传输的处方当作已收费处方处理，"
                                                          "确定要传输吗?"))
            != TzqkFunPack::mrYes)
        return false;
    return true;
}

// Parses the port for connectVendor. Zero is accepted and stands for the default port; an empty
// field is refused because toInt fails, and 70000 because it is out of range.
bool TZiDongHuaZhongYaoTiaoJiXiTong::readPort(int &port)
{
    bool ok = false;
    port = Edit_MSSQL_Port->text().trimmed().toInt(&ok);
    if (!ok || port < 0 || port > 65535) {
        // The page is switched first, so that the balloon and the focus land on a visible field.
        Tabs->setCurrentIndex(0);
        TzqkFunPack::BaloonPopup(this, Edit_MSSQL_Port, QStringLiteral("端口必须是0到65535之间的整数(使用默认端口，请输入0)"));
        Edit_MSSQL_Port->setFocus();
        return false;
    }
    return true;
}

// Connects t with what the fields hold now, saved or not. When it returns false the operator has
// already been told why, by balloon or message box, so callers just stop.
bool TZiDongHuaZhongYaoTiaoJiXiTong::connectVendor(TZhongYaoZiDongTiaoJi_MSSQL &t)
{
    int port = 0;
    if (!readPort(port))
        return false;
    QString err;
    bool ok = false;
    {
        WaitCursor wait;
        ok = t.ConnectToMSSQL(Edit_MSSQL_ServerIP->text().trimmed(), Edit_MSSQL_Database->text().trimmed(),
                              Edit_MSSQL_UserName->text().trimmed(), Edit_MSSQL_UserPassword->text().trimmed(), port,
                              err);
    }
    if (!ok)
        TzqkFunPack::MessageBox_Error(kLianJieShiBai + err);
    return ok;
}

// The order is refresh, connect, push: the server is contacted only after the checks and the
// question have passed. t lives for this click alone, so each transfer makes its own connection.
void TZiDongHuaZhongYaoTiaoJiXiTong::Button_MSSQL_ChuanShuClick()
{
    if (!refreshBeforeTransfer())
        return;
    TZhongYaoZiDongTiaoJi_MSSQL t;
    if (!connectVendor(t))
        return;
    QString err;
    bool ok = false;
    {
        WaitCursor wait;
        ok = t.PushData(m_ChuFang, err);
    }
    if (ok)
        TzqkFunPack::MessageBox_Information(QStringLiteral("推送数据成功"));
    else
        TzqkFunPack::MessageBox_Error(QStringLiteral("传输数据到MS SQL Server 中间库失败.返回的错误信息是:\r\n\r\n") + err);
}

// Tries the connection without refreshing or sending an order, so it also works when none is
// chosen.
void TZiDongHuaZhongYaoTiaoJiXiTong::Button1Click()
{
    TZhongYaoZiDongTiaoJi_MSSQL t;
    if (connectVendor(t))
        TzqkFunPack::MessageBox_Information(QStringLiteral("连接MS SQL Server 中间库成功"));
}

void TZiDongHuaZhongYaoTiaoJiXiTong::Button_HTTPAPI_ChuanShuClick()
{
    if (!refreshBeforeTransfer())
        return;
    const TZhongYaoZiDongTiaoJi_GuiYuanYiSheng t(Edit_JieKouDiZhi->text().trimmed());
    // currentRow() is -1 when no row is current; qMax turns that into row 0, which exists because
    // refreshBeforeTransfer refuses an order without lines.
    const QString doc = t.JSON_InputMakeString(m_ChuFang, qMax(0, Grid_MingXi->currentRow()),
                                               SpinBox_MeiRiJiShu->value(), CheckBox_YinPianLiang->isChecked());
    // Declared before the dialog, so it outlives the connection whose lambda refers to it.
    // Cancelling only sets this flag, whose address goes to Call_InterfaceService.
    std::atomic_bool cancel{false};
    // The range 0 to 0 gives a busy bar without a percentage, and the minimum duration below keeps
    // the dialog from flashing up during a quick call.
    QProgressDialog wait(QStringLiteral("正在传输到中药调剂系统..."), QStringLiteral("取消"), 0, 0, this);
    wait.setWindowModality(Qt::WindowModal);
    wait.setMinimumDuration(300);
    connect(&wait, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
    QString reply, err;
    // Zero means success, with the answer in reply. Otherwise err is shown and the result label
    // keeps its earlier text.
    const int r = t.Call_InterfaceService(doc, reply, err, &cancel);
    wait.reset();
    if (r != 0) {
        TzqkFunPack::MessageBox_Error(err);
        return;
    }
    Label_FanKuiJieGuo->setText(reply);
    TzqkFunPack::MessageBox_Information(reply);
}
