/*
 * Identifies a patient for medical insurance by social security card, electronic credential,
 * identity card or typed number and name, then fetches the person's insurance data. A click on a
 * radio button clears the fields, starts a fresh rec_gerenxinxi, fills it by its own route and on
 * success ends in afterRead, which runs query 1101 and may confirm at once. That record is the
 * shared state: the readers write it, the 1101 request is built from it, and the insured area
 * found is written back. Its mdtrt_cert_type must be non-empty for the query and for OK to go
 * ahead.
 */
#include "UYiBaoDuKaJianQuanDlg.h"

#include "core/UIniCfgDataModule.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TYiBaoDuKaJianQuanDlg::TYiBaoDuKaJianQuanDlg(QWidget *AOwner) : GLO_ChuangKou_DuiHuaKuang(AOwner)
{
    setWindowTitle(QStringLiteral("医保刷卡鉴权"));
    // The controls must exist before the rest of the constructor, which sets the auto-confirm box.
    // A loading failure below is shown as a message and the dialog still opens.
    buildUi();
    try {
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(false);
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // Starts out as not identified, so OK is refused until a route has filled in the type.
    rec_gerenxinxi.mdtrt_cert_type.clear();
    // The box is ticked just for a stored 1; another value, or no settings module, leaves it
    // clear.
    CheckBox_ZiDongQueRen->setChecked(IniCfgDataModule
                                      && IniCfgDataModule->ReadParamEntryInteger(ZiDongQueRenPeiZhi).asInteger() == 1);
}

TYiBaoDuKaJianQuanDlg::~TYiBaoDuKaJianQuanDlg()
{
    // Saved on destruction, so the choice is kept after cancel as well as after OK. The check box
    // is still alive here because QWidget deletes its children in its own destructor, which runs
    // after this body.
    if (IniCfgDataModule)
        IniCfgDataModule->WriteParamEntryInteger(ZiDongQueRenPeiZhi, CheckBox_ZiDongQueRen->isChecked() ? 1 : 0);
}

void TYiBaoDuKaJianQuanDlg::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *ways = new QGroupBox(QStringLiteral("选择刷卡鉴权方式"), this);
    auto *waysRow = new QHBoxLayout(ways);
    RadioButton_SheBaoKa = new QRadioButton(QStringLiteral("社会保障卡"), ways);
    RadioButton_YiBaoDianZiPiengZheng = new QRadioButton(QStringLiteral("医保电子凭证"), ways);
    RadioButton_ShenFenZheng = new QRadioButton(QStringLiteral("身份证"), ways);
    RadioButton_WuKaJiuYi = new QRadioButton(QStringLiteral("无卡查询"), ways);
    for (QRadioButton *r : {RadioButton_SheBaoKa, RadioButton_YiBaoDianZiPiengZheng, RadioButton_ShenFenZheng,
                            RadioButton_WuKaJiuYi})
        waysRow->addWidget(r);
    waysRow->addStretch();
    ways->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    root->addWidget(ways);

    GroupBox_GeRenXinXi = new QGroupBox(QStringLiteral("持卡人基本信息"), this);
    auto *grid = new QGridLayout(GroupBox_GeRenXinXi);
    // Places a label and a read-only field side by side, so one logical column takes two grid
    // columns: edit(3, 1, ...) puts the label in grid column 2 and the field in column 3. The
    // parent must stay GroupBox_GeRenXinXi, because QingKongGeRenXinXi finds the fields through
    // it.
    auto edit = [this, grid](int row, int col, const QString &label, const QString &tip) {
        auto *e = new QLineEdit(GroupBox_GeRenXinXi);
        e->setReadOnly(true);
        e->setPlaceholderText(tip);
        e->setMinimumWidth(190);
        grid->addWidget(new QLabel(label, GroupBox_GeRenXinXi), row, col * 2);
        grid->addWidget(e, row, col * 2 + 1);
        return e;
    };
    Edit_psn_name = edit(0, 0, QStringLiteral("人员姓名"), QStringLiteral("姓名"));
    Edit_psn_no = edit(0, 1, QStringLiteral("人员编号"), QStringLiteral("医保系统人员编号"));
    Edit_certno = edit(1, 0, QStringLiteral("证件号码"), QString());
    Edit_insuplc_admdvs = edit(1, 1, QStringLiteral("参保地区"), QStringLiteral("行政区划"));
    Edit_gend = edit(2, 0, QStringLiteral("性别"), QString());
    Edit_age = edit(2, 1, QStringLiteral("年龄"), QString());
    Edit_emp_name = edit(3, 0, QStringLiteral("参保单位"), QString());
    Edit_balc = edit(3, 1, QStringLiteral("余额"), QStringLiteral("个人账户余额"));
    Edit_balc->setAlignment(Qt::AlignRight);
    root->addWidget(GroupBox_GeRenXinXi);
    root->addStretch();

    auto *bottom = new QHBoxLayout;
    CheckBox_ZiDongQueRen = new QCheckBox(QStringLiteral("刷卡成功后自动确认返回"), this);
    bottom->addWidget(CheckBox_ZiDongQueRen);
    bottom->addStretch();
    Button_QueDing = new QPushButton(QStringLiteral("确定"), this);
    Button_QuXiao = new QPushButton(QStringLiteral("取消"), this);
    Button_QueDing->setDefault(true);
    bottom->addWidget(Button_QueDing);
    bottom->addWidget(Button_QuXiao);
    root->addLayout(bottom);

    // The clicked signal, unlike toggled, fires again when the chosen button is clicked once more,
    // so a read can be repeated without switching to another way first.
    connect(RadioButton_SheBaoKa, &QRadioButton::clicked, this, &TYiBaoDuKaJianQuanDlg::RadioButton_SheBaoKaClick);
    connect(RadioButton_YiBaoDianZiPiengZheng, &QRadioButton::clicked, this,
            &TYiBaoDuKaJianQuanDlg::RadioButton_YiBaoDianZiPiengZhengClick);
    connect(RadioButton_ShenFenZheng, &QRadioButton::clicked, this,
            &TYiBaoDuKaJianQuanDlg::RadioButton_ShenFenZhengClick);
    connect(RadioButton_WuKaJiuYi, &QRadioButton::clicked, this, &TYiBaoDuKaJianQuanDlg::RadioButton_WuKaJiuYiClick);
    connect(Button_QueDing, &QPushButton::clicked, this, &TYiBaoDuKaJianQuanDlg::Button_QueDingClick);
    connect(Button_QuXiao, &QPushButton::clicked, this, &TYiBaoDuKaJianQuanDlg::Button_QuXiaoClick);
    // Changing window flags hides a visible window, so this belongs here, before the dialog is
    // first shown.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(640, 330);
}

void TYiBaoDuKaJianQuanDlg::QingKongGeRenXinXi()
{
    // Searches the group box for its line edits, so a field added there later is cleared without
    // being listed here.
    for (QLineEdit *e : GroupBox_GeRenXinXi->findChildren<QLineEdit *>())
        e->clear();
}

// Common end of the four routes. The query comes before the confirmation because it can change
// insuplc_admdvs in the record, and confirming closes the dialog on the record as it then stands.
void TYiBaoDuKaJianQuanDlg::afterRead()
{
    XianShiGeRenXinXi_1101();
    if (CheckBox_ZiDongQueRen->isChecked())
        Button_QueDingClick();
}

void TYiBaoDuKaJianQuanDlg::duKa(bool sfz)
{
    // Fields and record are reset before the reader is touched, so a failed read does not leave
    // the previous person on display or in the record.
    QingKongGeRenXinXi();
    rec_gerenxinxi = _Rec_DuKaXinXi();
    const _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
    QString error;
    // Initialisation is repeated for each read with the current settings, and a failure ends here
    // before a card call is made.
    if (!m_YiBaoJieKou.DLL_ChuShiHua(c.HuNan_DuKA_ChuShiHuaDongTaiKuDiZhi, c.HuNan_DuKA_ShiYongDiQu,
                                     c.HuNan_DuKA_DLLFullPathName, error)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("初始化DLL读卡库失败\r\n") + error);
        return;
    }
    const bool ok = sfz ? m_YiBaoJieKou.DLL_DuShenFenZheng(rec_gerenxinxi, error)
                        : m_YiBaoJieKou.DLL_DuSheBaoKa(rec_gerenxinxi, error);
    if (!ok) {
        TzqkFunPack::MessageBox_Error((sfz ? QStringLiteral("读取身份证失败\r\n") : QStringLiteral("读取社保卡失败\r\n"))
                                      + error);
        return;
    }
    afterRead();
}

void TYiBaoDuKaJianQuanDlg::RadioButton_SheBaoKaClick()
{
    duKa(false);
}

void TYiBaoDuKaJianQuanDlg::RadioButton_ShenFenZhengClick()
{
    duKa(true);
}

void TYiBaoDuKaJianQuanDlg::RadioButton_YiBaoDianZiPiengZhengClick()
{
    QingKongGeRenXinXi();
    rec_gerenxinxi = _Rec_DuKaXinXi();
    QString error;
    // This route goes straight to its reading call; the library initialisation done in duKa is not
    // part of it.
    if (!m_YiBaoJieKou.DLL_DuYiBaoDianZiPingZheng(rec_gerenxinxi, error)) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("读取医保电子凭证失败\r\n") + error);
        return;
    }
    afterRead();
}

void TYiBaoDuKaJianQuanDlg::RadioButton_WuKaJiuYiClick()
{
    QingKongGeRenXinXi();
    rec_gerenxinxi = _Rec_DuKaXinXi();
    const QStringList prompts{QStringLiteral("身份证号"), QStringLiteral("人员姓名")};
    QStringList values;
    // The callback copies the typed values into the local list for use after the input box closes.
    // On cancel the function returns with the fields and the record already reset.
    if (TzqkFunPack::InputQuery_Multi(QStringLiteral("输入身份证号和姓名"), prompts, prompts,
                                      [&](int, const QStringList &v) { values = v; })
        != TzqkFunPack::mrOk)
        return;
    // The typed number serves twice, as the person's certificate number and as the number of the
    // credential presented. value() gives an empty string when an entry is absent.
    const QString certno = values.value(0).trimmed();
    rec_gerenxinxi.certNo = certno;
    rec_gerenxinxi.psn_name = values.value(1).trimmed();
    rec_gerenxinxi.psn_cert_type = QStringLiteral("01");
    rec_gerenxinxi.mdtrt_cert_no = certno;
    rec_gerenxinxi.mdtrt_cert_type = QStringLiteral("02");
    afterRead();
}

// Picks the insurance entry to show when a person has several. The outer loop ranks the states 1,
// 2, 4, 0 and the inner one takes the first entry with that state, so rank wins over list
// position: states 2, 0, 1, 1 give index 2. An empty list, or one with none of these states, gives
// -1.
int TYiBaoDuKaJianQuanDlg::XuanZeCanBaoXinXi(const QList<_Rec_1101Out_insuinfo_listitem> &list)
{
    for (const char *status : {"1", "2", "4", "0"})
        for (int i = 0; i < list.size(); ++i)
            if (list[i].psn_insu_stas == QLatin1String(status))
                return i;
    return -1;
}

void TYiBaoDuKaJianQuanDlg::XianShiGeRenXinXi_1101()
{
    if (rec_gerenxinxi.mdtrt_cert_type.isEmpty())
        return;
    _Rec_1101In in;
    in.mdtrt_cert_type = rec_gerenxinxi.mdtrt_cert_type;
    in.mdtrt_cert_no = rec_gerenxinxi.mdtrt_cert_no;
    in.card_sn = rec_gerenxinxi.card_sn;
    in.psn_cert_type = rec_gerenxinxi.psn_cert_type;
    in.certno = rec_gerenxinxi.certNo;
    in.psn_name = rec_gerenxinxi.psn_name;
    QString request, answer, error;
    try {
        // One server time serves both the message id and the request time, so the two cannot
        // disagree. Reading it can throw, hence its place inside the try.
        const QDateTime t = dataaccess::serverNow(*MyDataModule());
        request = m_YiBaoJieKou.JSON_1101_InputMakeString(in, m_YiBaoJieKou.Create_msgid(false, t),
                                                          rec_gerenxinxi.insuplc_admdvs,
                                                          TYiBaoJiXianBan::_DateTimeToStr_1(t));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    // Three kinds of failure are told apart in order: the call returns non-zero, the answer cannot
    // be parsed, or the platform answers with an infcode other than 0. Each shows its text and
    // returns, leaving the fields blank as the route cleared them.
    if (m_YiBaoJieKou.Call_InterfaceService(request, answer, error) != 0) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    _Rec_Output_Head head;
    _Rec_1101Out_baseinfo base;
    QList<_Rec_1101Out_insuinfo_listitem> insu;
    if (!m_YiBaoJieKou.JSON_1101_OutputToRec(answer, head, base, insu, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    if (head.infcode != 0) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("【医保接口】调用1101提取人员基础信息返回错误，接口返回的错误信息是:\r\n") + head.err_msg);
        return;
    }
    // Name and certificate number are shown from the record; the other fields come from the
    // answer.
    Edit_psn_name->setText(rec_gerenxinxi.psn_name);
    Edit_certno->setText(rec_gerenxinxi.certNo);
    Edit_psn_no->setText(base.psn_no);
    // The label is looked up by dictionary type and code joined with a bar, so code 1 becomes the
    // key gend|1.
    Edit_gend->setText(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("gend|") + base.gend));
    Edit_age->setText(base.age.toString(1));
    const int chosen = XuanZeCanBaoXinXi(insu);
    // The chosen entry's area replaces the one in the record. Without a usable entry the record
    // keeps the area it had, and area, balance and employer stay blank.
    if (chosen >= 0) {
        const _Rec_1101Out_insuinfo_listitem &e = insu[chosen];
        rec_gerenxinxi.insuplc_admdvs = e.insuplc_admdvs;
        Edit_insuplc_admdvs->setText(e.insuplc_admdvs);
        Edit_balc->setText(e.balc.toString(2));
        Edit_emp_name->setText(e.emp_name);
    }
}

void TYiBaoDuKaJianQuanDlg::Button_QueDingClick()
{
    // Called by the button and by afterRead, so manual and automatic confirmation pass the same
    // test.
    if (rec_gerenxinxi.mdtrt_cert_type.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("还没有任何刷卡鉴权,请选择一个方式刷卡鉴权!"));
        return;
    }
    SetModalResult(mrOk);
}

void TYiBaoDuKaJianQuanDlg::Button_QuXiaoClick()
{
    SetModalResult(mrCancel);
}
