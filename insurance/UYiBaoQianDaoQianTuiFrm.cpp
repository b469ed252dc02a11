/*
 * Shows the configured insurance operator and the latest sign-in, and lets the user sign in or out
 * by hand. The constructor builds the controls, then loads the interface configuration and the
 * dictionary, then fills the fields; the refresh writes into edits that must exist and reads the
 * configuration the load puts in place. Both click handlers ask the gateway object to act and, on
 * success, run that same refresh, so the fields show what the gateway reports and not what the
 * click assumed. On failure they show the error text and leave the fields alone.
 */
#include "UYiBaoQianDaoQianTuiFrm.h"

#include "core/UGloMessage.h"
#include "core/URightsCatalogue.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLineEdit *readOnlyEdit(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setMinimumWidth(260);
    return e;
}

QLabel *note(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #8a4b00;"));
    return l;
}
} // namespace

TYiBaoQianDaoQianTuiFrm::TYiBaoQianDaoQianTuiFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保签到签退"));
    // Qt deletes the window once it is closed, so it has to be created on the heap and a pointer
    // kept by the caller dangles after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();
    // A failed load is reported but does not stop the window: the refresh below still runs, with
    // whatever configuration PeiZhi() then holds.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    ShuaXinQianDaoXinXi();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoQianDaoQianTuiFrm::~TYiBaoQianDaoQianTuiFrm()
{
    // Counterpart of the open message at the end of the constructor; sending it from the
    // destructor covers deletion by the owner as well as a close.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

void TYiBaoQianDaoQianTuiFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    auto *op = new QGroupBox(QStringLiteral("医保签到签退操作员信息(医保接口配置)"), this);
    auto *opForm = new QFormLayout(op);
    Edit_YBJK_JingBanRenBianHao = readOnlyEdit(op);
    Edit_YBJK_JingBanRenXingMing = readOnlyEdit(op);
    opForm->addRow(QStringLiteral("医保经办人编号(医保核准)"), Edit_YBJK_JingBanRenBianHao);
    opForm->addRow(QStringLiteral("医保经办人姓名(医保核准)"), Edit_YBJK_JingBanRenXingMing);
    root->addWidget(op);

    auto *last = new QGroupBox(QStringLiteral("最近一次签到信息"), this);
    auto *lastForm = new QFormLayout(last);
    Edit_9001_Sign_No = readOnlyEdit(last);
    Edit_9001_Sign_Time = readOnlyEdit(last);
    lastForm->addRow(QStringLiteral("签到号"), Edit_9001_Sign_No);
    lastForm->addRow(QStringLiteral("签到时间"), Edit_9001_Sign_Time);
    root->addWidget(last);

    root->addWidget(note(QStringLiteral("软件会在你首次调用医保接口功能时自动签到。你可以按医保局政策要求，进行签到、签退操作。"), this));
    root->addWidget(note(QStringLiteral("按医保接口规则,当日签退后就不能再办理医保业务,需第二日才能签到办理医保业务."), this));

    auto *buttons = new QHBoxLayout;
    Button_9001_SignIn = new QPushButton(QStringLiteral("签到"), this);
    Button_9001_SignOut = new QPushButton(QStringLiteral("签退"), this);
    Button_Close = new QPushButton(QStringLiteral("退出"), this);
    buttons->addStretch();
    for (QPushButton *b : {Button_9001_SignIn, Button_9001_SignOut, Button_Close}) {
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    root->addLayout(buttons);
    root->addStretch();
    Button_9001_SignIn->setDefault(true);
    connect(Button_9001_SignIn, &QPushButton::clicked, this, &TYiBaoQianDaoQianTuiFrm::Button_9001_SignInClick);
    connect(Button_9001_SignOut, &QPushButton::clicked, this, &TYiBaoQianDaoQianTuiFrm::Button_9001_SignOutClick);
    connect(Button_Close, &QPushButton::clicked, this, &QWidget::close);
    resize(560, 400);
}

void TYiBaoQianDaoQianTuiFrm::ShuaXinQianDaoXinXi()
{
    // The operator fields come from the configuration alone, so they are filled even when the
    // sign-in check below fails.
    const _Rec_JieKouPeiZhi &c = TYiBaoJiXianBan::PeiZhi();
    Edit_YBJK_JingBanRenBianHao->setText(c.YBJK_YIBAOJINGBANRENBIANHAO);
    Edit_YBJK_JingBanRenXingMing->setText(c.YBJK_YIBAOJINGBANRENXINGMING);
    // Starts as true so that an exception in the check counts as not signed in: the error is
    // shown, both fields read "未签到" and no sign-in details are fetched.
    bool due = true;
    try {
        due = m_YiBaoJieKou.JieKou_ShiFouXuYaoQianDao();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    if (due) {
        Edit_9001_Sign_No->setText(QStringLiteral("未签到"));
        Edit_9001_Sign_Time->setText(QStringLiteral("未签到"));
        return;
    }
    QString no;
    QDateTime time;
    m_YiBaoJieKou.JieKou_HuoQuQianDaoXinXi(no, time);
    Edit_9001_Sign_No->setText(no);
    // Seconds are dropped, so 08:05:59 shows as 08:05.
    Edit_9001_Sign_Time->setText(time.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
}

void TYiBaoQianDaoQianTuiFrm::Button_9001_SignInClick()
{
    QString error;
    if (m_YiBaoJieKou.JieKou_QianDao(m_pUSD, Right::InsuranceSignIn, error))
        ShuaXinQianDaoXinXi();
    else
        TzqkFunPack::MessageBox_Error(error);
}

QString TYiBaoQianDaoQianTuiFrm::QianTuiQueRenWenBen()
{
    return QStringLiteral("根据医保接口规则要求，每个操作员一天只能签退一次，当日签退后，当日就不能再签到办理医保业务。")
        + QStringLiteral("\r\n\r\n") + QStringLiteral("确认签退吗？") + QStringLiteral("\r\n\r\n\r\n")
        + QStringLiteral("签退后，如果确需签到医保办理医保业务,必须更换医保操作员编号才能签到");
}

void TYiBaoQianDaoQianTuiFrm::Button_9001_SignOutClick()
{
    // Asked first because, as the text says, a sign-out blocks insurance work for the rest of the
    // day; any answer but Yes leaves the gateway untouched.
    if (TzqkFunPack::MessageBox_Confirm(QianTuiQueRenWenBen()) != TzqkFunPack::mrYes)
        return;
    QString error;
    if (m_YiBaoJieKou.JieKou_QianTui(m_pUSD, error))
        ShuaXinQianDaoXinXi();
    else
        TzqkFunPack::MessageBox_Error(error);
}
