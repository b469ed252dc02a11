/*
 * Drives the settlement of one outpatient charge bill against the medical insurance platform. The
 * steps run in order: a bill is chosen, the card is read and the person fetched with 1101, a
 * pre-settlement opens a visit and returns amounts, an audit may follow, then the formal
 * settlement is sent and its slip printed. The steps share the bill number, the person record, the
 * visit in m_2201Outrec and the choices saved at pre-settlement; an empty mdtrt_id means that no
 * pre-settled visit is pending. A visit left unsettled is cancelled before the next card read or
 * pre-settlement and when the dialog is destroyed.
 */
#include "UYiBaoMenZhenJieSuan.h"
#include "UYiBaoMingXiShenHe.h"

#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "data/UMainDataModule_Records_Stock.h"
#include "widgets/UFormParts.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Two wordings of one refusal that differ by the final mark: the card step shows this one, the
// choice of a bill and the pre-settlement show kSettled.
const QString kSettledNoExclamation = QStringLiteral("本笔已成功办理医保结算，不能再操作");
const QString kSettled = QStringLiteral("本笔已成功办理医保结算，不能再操作!");
const QString kNoBill = QStringLiteral("还没有选择收费单,请先选择收费单!");
const QString kNoPerson = QStringLiteral("请先医保刷卡鉴权，再操作!");
// the item data of the insurance-type choice that holds its enrolment's place in the 1101 answer
constexpr int kEnrolmentRole = Qt::UserRole + 1;

// Turns a platform code into its dictionary text. The lookup key is type and code joined by a bar,
// so type "med_type" with code " 11 " asks for "med_type|11".
QString label(const QString &type, const QString &code)
{
    return TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(type + u'|' + code.trimmed());
}

} // namespace

// Holds the callable that opens the bill chooser, shared by every instance of this dialog. It is
// returned by reference so that other code can install one; callers here test it before calling,
// because it may be empty.
TYiBaoMenZhenJieSuan::TShouFeiDanXuanZe &TYiBaoMenZhenJieSuan::ShouFeiDanXuanZeLauncher()
{
    static TShouFeiDanXuanZe launcher;
    return launcher;
}

// Tells whether an insurance type is in a bar-separated list. Whole codes are compared, trimmed
// and without regard to case: with "310| 390" the type "390" is accepted and "39" is not.
bool TYiBaoMenZhenJieSuan::XianZhongYunXu(const QString &allowed, const QString &insutype)
{
    const QString t = insutype.trimmed();
    // An empty type has to be refused before the split, since a list such as "310||390" yields an
    // empty part that would match it.
    if (t.isEmpty())
        return false;
    const QStringList codes = allowed.split(u'|');
    return std::any_of(codes.begin(), codes.end(),
                       [&](const QString &c) { return c.trimmed().compare(t, Qt::CaseInsensitive) == 0; });
}

// Builds the warning about a clock difference, or an empty string when there is nothing to warn
// about. The result is text only; the caller decides whether to show it and carries on either way.
QString TYiBaoMenZhenJieSuan::ShiZhongJingGao(const QDateTime &dbTime, const QDateTime &platformTime)
{
    // Without two valid times no difference can be computed, so no warning is given.
    if (!dbTime.isValid() || !platformTime.isValid())
        return QString();
    // Whole minutes, with the rest cut off: database 10:00:00 and platform 10:25:30 give 1530 / 60
    // = 25, reported as 25 minutes early. A gap of 10 minutes 59 seconds counts as 10 and stays
    // silent.
    const qint64 d = dbTime.secsTo(platformTime) / 60; // positive: the database is earlier
    const qint64 a = d < 0 ? -d : d;
    // Warns from 11 to 43199 minutes. Differences of 43200 minutes, which is 30 days, or more are
    // left out as well.
    if (a <= 10 || a >= 43200)
        return QString();
    return QStringLiteral("本地电脑的时间同医保服务端时间相差较多！\r\n\r\n") +
           (d > 0 ? QStringLiteral("早于医保服务端时间 ") : QStringLiteral("晚于医保服务端时间 ")) + QString::number(a) +
           QStringLiteral(" 分钟\r\n\r\n建议校正本地电脑时间,尽可能同医保端时间保持一致");
}

// Builds the controls first because the loading below fills them. A bill number above zero is
// loaded at once and locks the bill button; otherwise the operator picks a bill in the dialog. A
// loading error is reported and the dialog still opens, with the lists it could not fill left
// empty.
TYiBaoMenZhenJieSuan::TYiBaoMenZhenJieSuan(QWidget *Owner, const TmyUserSecurityData &usd, qint64 shoufeidanjuhao)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd), m_CurrentShouFeiDanJuHao(shoufeidanjuhao)
{
    buildUi();
    Button_XuanShouFeiDan->setEnabled(shoufeidanjuhao < 1);
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        // Must come before the lists below, whose texts are looked up in this dictionary.
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        if (shoufeidanjuhao > 0)
            TianChongDanJu();
        for (const QString &code : m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanYiLiaoLeiBie().split(u'|', Qt::SkipEmptyParts))
            ComboBox_med_type->addItem(label(QStringLiteral("med_type"), code) + QStringLiteral("  ") + code, code);
        // A single medical category is preselected. With several, or none, nothing is selected,
        // and the pre-settlement refuses until the operator has made a choice.
        ComboBox_med_type->setCurrentIndex(ComboBox_med_type->count() == 1 ? 0 : -1);
        // Both lists take code and text straight from the dictionary and start on their first
        // entry; the code travels as item data, which is what tag() reads later.
        for (auto *c : {ComboBox_psn_setlway, ComboBox_acct_used_flag}) {
            const QString type = c == ComboBox_psn_setlway ? QStringLiteral("psn_setlway") : QStringLiteral("acct_used_flag");
            for (const _Rec_ZiDianBiao &e : TYiBaoJiXianBan::HuoQuYiBaoZiDianLieBiao(type, true))
                c->addItem(e.f_lable + QStringLiteral("  ") + e.f_value, e.f_value);
            c->setCurrentIndex(c->count() > 0 ? 0 : -1);
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Filled outside the try block, so these two fixed choices are there even when loading the
    // configuration or the dictionary failed.
    ComboBox_hosp_appr_flag->addItem(QStringLiteral("是"), QStringLiteral("1"));
    ComboBox_hosp_appr_flag->addItem(QStringLiteral("否"), QStringLiteral("2"));
    ComboBox_hosp_appr_flag->setCurrentIndex(0);
}

// Closing the dialog after a pre-settlement alone withdraws the visit. Once the platform has
// settled, the visit must stay, so the test uses the platform flag and not m_bJieSuanChengGong,
// which stays false when the settlement came back with a record error.
TYiBaoMenZhenJieSuan::~TYiBaoMenZhenJieSuan()
{
    if (!m_bPingTaiYiJieSuan)
        CheXiaoJiuZhen();
}

// Creates the widgets and connects them; no data is loaded here. The constructor relies on every
// control existing when this returns.
void TYiBaoMenZhenJieSuan::buildUi()
{
    setWindowTitle(QStringLiteral("医保门诊结算"));
    resize(1180, 700);
    auto *root = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("医保门诊结算"), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    title->setFont(f);
    root->addWidget(title);

    auto *buttons = new QHBoxLayout;
    Button_XuanShouFeiDan = new QPushButton(QStringLiteral("选收费单"), this);
    Button_ShuaKa = new QPushButton(QStringLiteral("1.医保刷卡鉴权"), this);
    Button_Exit = new QPushButton(QStringLiteral("退出"), this);
    buttons->addWidget(Button_XuanShouFeiDan);
    buttons->addWidget(Button_ShuaKa);
    buttons->addStretch();
    buttons->addWidget(Button_Exit);
    root->addLayout(buttons);

    auto *bill = new QGroupBox(QStringLiteral("收费单"), this);
    auto *bg = new QGridLayout(bill);
    Edit_ShouFeiDan_JiaoFeiRen = readOnly(bill);
    Edit_ShouFeiDan_JiaoFeiShiJian = readOnly(bill);
    Edit_ShouFeiDan_DanJuZongE = readOnly(bill);
    Edit_ShouFeiDan_DanJuZongE->setAlignment(Qt::AlignRight);
    Edit_ShouFeiDan_KaiDanRen = readOnly(bill);
    const std::pair<const char *, QLineEdit *> billFields[] = {{"缴费人:", Edit_ShouFeiDan_JiaoFeiRen},
                                                               {"缴费时间", Edit_ShouFeiDan_JiaoFeiShiJian},
                                                               {"单据总额", Edit_ShouFeiDan_DanJuZongE},
                                                               {"开单人:", Edit_ShouFeiDan_KaiDanRen}};
    int col = 0;
    // Captions and fields alternate along one row, so the four pairs take up columns 0 to 7.
    for (const auto &p : billFields) {
        bg->addWidget(new QLabel(QString::fromUtf8(p.first), bill), 0, col++);
        bg->addWidget(p.second, 0, col++);
    }
    // The bill is for display only; the group stays disabled for the life of the dialog.
    bill->setEnabled(false);
    root->addWidget(bill);

    Layout_JieSuanMianBan = new QGroupBox(QStringLiteral("医保结算"), this);
    auto *panel = new QVBoxLayout(Layout_JieSuanMianBan);
    auto *person = new QGridLayout;
    QWidget *pw = Layout_JieSuanMianBan;
    Edit_psn_name = readOnly(pw);
    Edit_certno = readOnly(pw);
    Edit_insuplc_admdvs = readOnly(pw);
    Edit_psn_no = readOnly(pw);
    Edit_psn_cert_type = readOnly(pw);
    Edit_brdy = readOnly(pw);
    Edit_age = readOnly(pw);
    ComboBox_insutype = new QComboBox(pw);
    Edit_psn_insu_stas = readOnly(pw);
    Edit_1101_balc = readOnly(pw);
    Edit_1101_balc->setAlignment(Qt::AlignRight);
    Edit_emp_name = readOnly(pw);
    ComboBox_med_type = new QComboBox(pw);
    ComboBox_dise_codg = new QComboBox(pw);
    ComboBox_psn_setlway = new QComboBox(pw);
    ComboBox_hosp_appr_flag = new QComboBox(pw);
    ComboBox_acct_used_flag = new QComboBox(pw);
    const std::pair<const char *, QWidget *> personFields[] = {
        {"医保人员姓名", Edit_psn_name},        {"证件号码", Edit_certno},
        {"参保地区", Edit_insuplc_admdvs},      {"医保人员编号", Edit_psn_no},
        {"证件类型", Edit_psn_cert_type},       {"出生日期", Edit_brdy},
        {"年龄", Edit_age},                     {"选择参保险种", ComboBox_insutype},
        {"参保状态", Edit_psn_insu_stas},       {"账户余额", Edit_1101_balc},
        {"单位", Edit_emp_name},                {"选择医疗类别", ComboBox_med_type},
        {"慢特病种", ComboBox_dise_codg},       {"个人结算方式", ComboBox_psn_setlway},
        {"使用统筹基金", ComboBox_hosp_appr_flag}, {"使用个账", ComboBox_acct_used_flag}};
    int i = 0;
    // Lays out three caption and field pairs per row. Index 7 goes to row 7 / 3 = 2, with its
    // caption in column (7 % 3) * 2 = 2 and its field in column 3. The order of the table is
    // therefore the order on screen.
    for (const auto &p : personFields) {
        person->addWidget(new QLabel(QString::fromUtf8(p.first), pw), i / 3, (i % 3) * 2);
        person->addWidget(p.second, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    // Columns 1, 3 and 5 hold the fields; only they widen with the window while the captions keep
    // their size.
    for (int c = 1; c < 6; c += 2)
        person->setColumnStretch(c, 1);
    panel->addLayout(person);

    auto *steps = new QHBoxLayout;
    Button_YuJieSuan = new QPushButton(QStringLiteral("2.展示预结算"), pw);
    CornerButton_3102 = new QPushButton(QStringLiteral("明细审核分析"), pw);
    Button_ZhengShiJieSuan = new QPushButton(QStringLiteral("3.正式结算"), pw);
    Button_DaYinJieSuanDan = new QPushButton(QStringLiteral("4.打医保结算单"), pw);
    for (auto *b : {Button_YuJieSuan, CornerButton_3102, Button_ZhengShiJieSuan, Button_DaYinJieSuanDan})
        steps->addWidget(b);
    steps->addStretch();
    panel->addLayout(steps);
    Label_XM_Error = new QLabel(pw);
    Label_XM_Error->setStyleSheet(QStringLiteral("color: #c00000;"));
    Label_XM_Error->setWordWrap(true);
    Label_XM_Error->hide();
    panel->addWidget(Label_XM_Error);

    auto *result = new QGridLayout;
    Edit_fund_pay_sumamt = readOnly(pw);
    Edit_medfee_sumamt = readOnly(pw);
    Edit_psn_part_amt = readOnly(pw);
    Edit_acct_pay = readOnly(pw);
    Edit_psn_cash_pay = readOnly(pw);
    Edit_balc = readOnly(pw);
    Edit_hosp_part_amt = readOnly(pw);
    const std::pair<const char *, QLineEdit *> amounts[] = {
        {"医疗费总额", Edit_medfee_sumamt},          {"基金支付总额", Edit_fund_pay_sumamt},
        {"个人负担总金额", Edit_psn_part_amt},       {"(账户支出)=个账+共济账", Edit_acct_pay},
        {"(个人现金支出)", Edit_psn_cash_pay},       {"(个人账户余额)", Edit_balc},
        {"医院负担金额", Edit_hosp_part_amt}};
    i = 0;
    for (const auto &p : amounts) {
        p.second->setAlignment(Qt::AlignRight);
        p.second->setText(QStringLiteral("0.0"));
        result->addWidget(new QLabel(QString::fromUtf8(p.first), pw), i / 3, (i % 3) * 2);
        result->addWidget(p.second, i / 3, (i % 3) * 2 + 1);
        ++i;
    }
    ComboBox_5206_cum_type_code = new QComboBox(pw);
    Edit_5206_insutype = readOnly(pw);
    Edit_5206_cum = readOnly(pw);
    Edit_5206_cum->setAlignment(Qt::AlignRight);
    Edit_5206_insutype->setPlaceholderText(QStringLiteral("基金累计速览"));
    Edit_5206_cum->setPlaceholderText(QStringLiteral("基金累计速览"));
    // Row 3 is free because the seven amounts above fill rows 0 to 2. A further row of amounts
    // would collide with this one.
    result->addWidget(new QLabel(QStringLiteral("基金累计速览"), pw), 3, 0);
    result->addWidget(ComboBox_5206_cum_type_code, 3, 1, 1, 3);
    result->addWidget(Edit_5206_insutype, 3, 4);
    result->addWidget(Edit_5206_cum, 3, 5);
    for (int c = 1; c < 6; c += 2)
        result->setColumnStretch(c, 1);
    panel->addLayout(result);
    panel->addStretch(1); // the rows stay together at the top of a tall window
    // Stays disabled until Button_ShuaKaClick has a person from the 1101 answer, so no settlement
    // step can be clicked before that.
    Layout_JieSuanMianBan->setEnabled(false);
    root->addWidget(Layout_JieSuanMianBan, 1);

    connect(Button_XuanShouFeiDan, &QPushButton::clicked, this, &TYiBaoMenZhenJieSuan::Button_XuanShouFeiDanClick);
    connect(Button_ShuaKa, &QPushButton::clicked, this, &TYiBaoMenZhenJieSuan::Button_ShuaKaClick);
    // Leaving gives mrOk whether or not the bill was settled, so the dialog result says nothing
    // about the outcome.
    connect(Button_Exit, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(Button_YuJieSuan, &QPushButton::clicked, this, &TYiBaoMenZhenJieSuan::Button_YuJieSuanClick);
    connect(CornerButton_3102, &QPushButton::clicked, this, &TYiBaoMenZhenJieSuan::CornerButton_3102Click);
    connect(Button_ZhengShiJieSuan, &QPushButton::clicked, this, &TYiBaoMenZhenJieSuan::Button_ZhengShiJieSuanClick);
    connect(Button_DaYinJieSuanDan, &QPushButton::clicked, this, &TYiBaoMenZhenJieSuan::Button_DaYinJieSuanDanClick);
    connect(ComboBox_insutype, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TYiBaoMenZhenJieSuan::ComboBox_insutypeChange);
    connect(ComboBox_5206_cum_type_code, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &TYiBaoMenZhenJieSuan::ComboBox_5206_cum_type_codeChange);
    Button_ShuaKa->setFocus();
}

// Returns the code behind the selected item, or an empty string when nothing is selected. The
// prompt at the top of the disease list also holds an empty code, so both cases read as no choice.
QString TYiBaoMenZhenJieSuan::tag(const QComboBox *c)
{
    return c->currentIndex() < 0 ? QString() : c->currentData().toString();
}

// Reads the bill from the database into the screen and the patient members that the settlement
// uses later. It also decides whether the bill may be settled: the number becomes -1 when the bill
// is not found or already has a settlement id, so callers must test the number again afterwards.
void TYiBaoMenZhenJieSuan::TianChongDanJu()
{
    const fb::DataSet ds = THuNanYB::MenZhen_DanJuChaXun(m_CurrentShouFeiDanJuHao);
    if (ds.isEmpty()) {
        m_CurrentShouFeiDanJuHao = -1;
        return;
    }
    // The bill is still shown, but the later steps refuse it because they require a number of at
    // least 1.
    if (!ds.value(0, QStringLiteral("YBJK_SETL_ID")).toString().trimmed().isEmpty())
        m_CurrentShouFeiDanJuHao = -1;
    Edit_ShouFeiDan_JiaoFeiRen->setText(ds.value(0, QStringLiteral("XM")).toString().trimmed());
    Edit_ShouFeiDan_JiaoFeiShiJian->setText(
        ds.value(0, QStringLiteral("SHOUFEISHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    Edit_ShouFeiDan_DanJuZongE->setText(
        ds.tvalue(0, QStringLiteral("XJ_A2K2")).asDecimal().toString(2));
    Edit_ShouFeiDan_KaiDanRen->setText(ds.value(0, QStringLiteral("YISHENGMINGCHENG")).toString().trimmed());
    m_BingRenSN = ds.value(0, QStringLiteral("BINGRENSN")).toLongLong();
    m_XM = ds.value(0, QStringLiteral("XM")).toString().trimmed();
    m_XB = ds.value(0, QStringLiteral("XB")).toString().trimmed();
}

// Warns when goods on the bill are short in stock. It only informs: a shortage does not clear the
// bill or block the settlement.
void TYiBaoMenZhenJieSuan::KuCunJianCha()
{
    // The check applies to bills recorded as charged without issuing goods. With no such record
    // there is nothing to warn about and the detail lines are not read.
    TMyDataModule &dm = *MyDataModule();
    if (dm.DBExecProc_LookupSingleton(QStringLiteral("SELECT COUNT(*) FROM G_AE23_A1 WHERE YAOPINCAILIAOCHUKU = "
                                                     "'仅收费不出库' AND SHOUFEIDANJUHAO = :B"),
                                      QStringLiteral("INTEGER"), {{QStringLiteral("B"), m_CurrentShouFeiDanJuHao}})
            .asInteger()
        <= 0)
        return;
    // The left join keeps lines whose item has no row in G_3MMX; their LB_3MDLB is null and
    // becomes an empty string below.
    const fb::DataSet ds = dm.Query(
        QStringLiteral("SELECT A.MINGXIJILUSN, A.MLSN, A.MC, A.GG, A.DW, A.SL, A.DJ_K2, A.YPSFJY, A.YBLB, B.LB_3MDLB "
                       "FROM G_AE23_A2 A LEFT JOIN G_3MMX B ON A.MLSN = B.MLSN WHERE A.SHOUFEIDANJUHAO = :B"),
        {{QStringLiteral("B"), m_CurrentShouFeiDanJuHao}});
    TWuPinChuKuDict dict;
    for (int r = 0; r < ds.rowCount(); ++r) {
        _TWuPinChuKuTempRec q;
        q.MLSN = ds.value(r, QStringLiteral("MLSN")).toLongLong();
        q.MC = ds.value(r, QStringLiteral("MC")).toString().trimmed();
        q.GG = ds.value(r, QStringLiteral("GG")).toString().trimmed();
        q.DW = ds.value(r, QStringLiteral("DW")).toString().trimmed();
        q.SL = ds.value(r, QStringLiteral("SL")).toLongLong();
        q.JJ = Decimal::fromInt(0);
        q.SJ = ds.tvalue(r, QStringLiteral("DJ_K2")).asDecimal();
        q.LB_3MDLB = ds.value(r, QStringLiteral("LB_3MDLB")).toString().trimmed();
        q.YPSFJY = ds.value(r, QStringLiteral("YPSFJY")).toBool();
        q.YBLB = ds.value(r, QStringLiteral("YBLB")).toString().trimmed();
        // Keyed by the detail record and not by the item, so two lines with the same MLSN both
        // reach the stock check instead of one replacing the other.
        dict.insert(ds.value(r, QStringLiteral("MINGXIJILUSN")).toLongLong(), q);
    }
    const QString result = dm.WuPinChuKu_KuCunBuZuJianShi(m_pUSD, dict);
    // Any answer other than OK, in either case, is the text of the shortages and is shown as it
    // came.
    if (result.toUpper() != QLatin1String("OK"))
        TzqkFunPack::MessageBox_Information(QStringLiteral("请注意本收费单以下品目库存不足！\r\n") + result);
}

// Lets the operator choose a bill, loads it and checks its stock. A result of zero or less from
// the chooser keeps the bill that was there before.
void TYiBaoMenZhenJieSuan::Button_XuanShouFeiDanClick()
{
    if (YiJieSuan()) {
        TzqkFunPack::MessageBox_Error(kSettled);
        return;
    }
    try {
        if (ShouFeiDanXuanZeLauncher()) {
            const qint64 chosen = ShouFeiDanXuanZeLauncher()(this, &m_pUSD);
            if (chosen > 0) {
                m_CurrentShouFeiDanJuHao = chosen;
                TianChongDanJu();
                // TianChongDanJu has just replaced the number by -1 if the bill cannot be settled,
                // so the test has to follow it.
                if (m_CurrentShouFeiDanJuHao < 1)
                    TzqkFunPack::MessageBox_Error(QStringLiteral("这张收费单已成功办理医保结算，不能再操作!"));
            }
        }
        // Also runs when the chooser returned nothing but an earlier bill is still held; its
        // shortage warning is then shown again.
        if (m_CurrentShouFeiDanJuHao > 0)
            KuCunJianCha();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Withdraws the last pre-settlement and marks it as gone. Clearing mdtrt_id makes the audit and
// the formal settlement refuse until a new pre-settlement has succeeded. The region is read from
// the screen, so this must run before the fields are cleared.
void TYiBaoMenZhenJieSuan::CheXiaoJiuZhen()
{
    m_YiBaoJieKou.MenZhen_CheXiaoZuiJinYuJieSuan(int(m_CurrentShouFeiDanJuHao), Edit_insuplc_admdvs->text(),
                                                 m_2201Outrec);
    m_2201Outrec.mdtrt_id.clear();
}

// Empties the person, the amounts and the choices ahead of a new card. Setting the choices to -1
// makes the operator decide again for the new person, since the pre-settlement refuses an unset
// category, settlement method or account flag.
void TYiBaoMenZhenJieSuan::QingKongJieMian()
{
    for (QLineEdit *e : {Edit_psn_name, Edit_certno, Edit_insuplc_admdvs, Edit_psn_no, Edit_psn_cert_type, Edit_brdy,
                         Edit_age, Edit_psn_insu_stas, Edit_1101_balc, Edit_emp_name})
        e->clear();
    for (QLineEdit *e : {Edit_fund_pay_sumamt, Edit_medfee_sumamt, Edit_psn_part_amt, Edit_acct_pay, Edit_psn_cash_pay,
                         Edit_balc, Edit_hosp_part_amt})
        e->setText(QStringLiteral("0.0"));
    for (QComboBox *c : {ComboBox_med_type, ComboBox_psn_setlway, ComboBox_hosp_appr_flag, ComboBox_acct_used_flag})
        c->setCurrentIndex(-1);
    {
        // Clearing the list would otherwise signal a changed index and run ComboBox_insutypeChange
        // in the middle of the reset.
        const QSignalBlocker block(ComboBox_insutype);
        ComboBox_insutype->clear();
    }
    ComboBox_dise_codg->clear();
}

// Reads the card and fetches the person. The old visit and person are dropped before the new card
// is read, so a failure on the way leaves psn_no empty, and the pre-settlement, audit and
// settlement then refuse instead of working with the previous person.
void TYiBaoMenZhenJieSuan::Button_ShuaKaClick()
{
    if (YiJieSuan()) {
        TzqkFunPack::MessageBox_Error(kSettledNoExclamation);
        return;
    }
    if (m_CurrentShouFeiDanJuHao < 1) {
        TzqkFunPack::MessageBox_Error(kNoBill);
        return;
    }
    try {
        QString error;
        // The bill is checked before the interface is started or the card read, so an unfit bill
        // changes nothing on screen.
        if (!m_YiBaoJieKou.ShouFeiDanShangChuanQianJiaoYan(int(m_CurrentShouFeiDanJuHao), error)) {
            TzqkFunPack::MessageBox_Error(error);
            return;
        }
        // Initialises only when the interface is not usable yet; the second call is skipped
        // otherwise. After a failure it is shut down again, and the error of that step is dropped
        // because the operator has already seen the cause.
        if (!m_YiBaoJieKou.JieKou_ShiFouKeYong() && m_YiBaoJieKou.JieKou_ChuShiHua(error) != 0) {
            TzqkFunPack::MessageBox_Error(error);
            QString ignored;
            m_YiBaoJieKou.JieKou_FanChuShiHua(ignored);
            return;
        }
        // The comparison uses the two times kept from the sign-in, so it is made when no new
        // sign-in is due. A warning does not stop the card reading.
        if (!m_YiBaoJieKou.JieKou_ShiFouXuYaoQianDao()) {
            const QString warning =
                ShiZhongJingGao(TYiBaoJiXianBan::QianDao_ShuJuKuShiJian(), TYiBaoJiXianBan::QianDao_respond_time());
            if (!warning.isEmpty())
                TzqkFunPack::MessageBox_Error(warning);
        }
        // The order matters: the cancellation takes the region from a field that QingKongJieMian
        // empties.
        CheXiaoJiuZhen();
        QingKongJieMian();
        // QingKongJieMian has just unset this choice too; it goes back to its first entry, as when
        // the dialog opened.
        ComboBox_hosp_appr_flag->setCurrentIndex(0);
        {
            const QSignalBlocker block(ComboBox_5206_cum_type_code);
            ComboBox_5206_cum_type_code->clear();
        }
        Edit_5206_insutype->clear();
        Edit_5206_cum->clear();
        m_PersonCardInFo = _Rec_DuKaXinXi();
        m_1101rec_baseinfo_currnet = _Rec_1101Out_baseinfo();
        m_insutype_currentlist.clear();

        _Rec_DuKaXinXi card;
        if (!m_YiBaoJieKou.JieKou_DuKaJianQuan(MyDataModule()->DBExecProc_GetDBServerDateTime(), &card, error))
            return;
        m_PersonCardInFo = card;
        Edit_psn_name->setText(card.psn_name);
        Edit_certno->setText(card.certNo);
        Edit_insuplc_admdvs->setText(card.insuplc_admdvs);
        Edit_psn_cert_type->setText(label(QStringLiteral("psn_cert_type"), card.psn_cert_type));

        // One server time serves both the message id and the time stamp of the request, so the two
        // agree.
        const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
        _Rec_1101In in{card.mdtrt_cert_type, card.mdtrt_cert_no, card.card_sn, QDateTime(), card.psn_cert_type,
                       card.certNo, card.psn_name};
        const QString request = m_YiBaoJieKou.JSON_1101_InputMakeString(
            in, m_YiBaoJieKou.Create_msgid(false, t), card.insuplc_admdvs, TYiBaoJiXianBan::_DateTimeToStr_1(t));
        QString answer;
        // There are three separate ways to fail: the call itself, an answer that cannot be parsed,
        // and an answer in which the platform reports an error through infcode. The person is
        // stored only when all three are passed.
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
        m_1101rec_baseinfo_currnet = base;
        m_insutype_currentlist = insu;
        Edit_psn_no->setText(base.psn_no);
        Edit_brdy->setText(base.brdy.toString(QStringLiteral("yyyy-MM-dd")));
        Edit_age->setText(base.age.toString(1));
        Layout_JieSuanMianBan->setEnabled(true);
        // From here on the bill is fixed, because the visit, the pre-settlement and the amounts
        // that follow belong to it.
        Button_XuanShouFeiDan->setEnabled(false);
        Label_XM_Error->hide();
        // Reads the bill again, as it may have been settled since it was chosen, and refreshes
        // m_XM for the comparison of names below.
        TianChongDanJu();
        // A different name only shows a notice; the operator judges it under the local policy and
        // can still settle.
        if (m_XM != Edit_psn_name->text().trimmed()) {
            Label_XM_Error->setText(QStringLiteral("缴费人同医保划卡人姓名不一致,请依政策核查.缴费人:[") + m_XM +
                                    QStringLiteral("]    医保划卡人:[") + Edit_psn_name->text().trimmed() +
                                    QStringLiteral("]"));
            Label_XM_Error->show();
        }
        // insurance types the clinic settles, chosen by the best enrolment status
        const QString allowed = m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanXianZhong();
        // Runs parallel to the list box: a status is added together with its item, so a position
        // in one is the same position in the other.
        QStringList statuses;
        {
            const QSignalBlocker block(ComboBox_insutype);
            ComboBox_insutype->clear();
            for (int i = 0; i < m_insutype_currentlist.size(); ++i) {
                const auto &e = m_insutype_currentlist[i];
                if (XianZhongYunXu(allowed, e.insutype)) {
                    ComboBox_insutype->addItem(label(QStringLiteral("insutype"), e.insutype), e.insutype);
                    // one person may hold several enrolments of a type: each item is its own
                    ComboBox_insutype->setItemData(ComboBox_insutype->count() - 1, i, kEnrolmentRole);
                    statuses << e.psn_insu_stas.trimmed();
                }
            }
        }
        // Looks for the statuses 1, 2, 4 and 0 in that order and takes the first enrolment that
        // has the one found. With "2", "4", "1" the third item is picked; with just "3" nothing
        // matches and the first item is used; with no permitted enrolment it stays -1.
        int pick = -1;
        for (const char *want : {"1", "2", "4", "0"}) {
            pick = int(statuses.indexOf(QString::fromLatin1(want)));
            if (pick >= 0)
                break;
        }
        if (pick < 0 && !statuses.isEmpty())
            pick = 0;
        ComboBox_insutype->setCurrentIndex(pick);
        // With an empty list the index does not change and no signal comes, so the handler is
        // called directly. It clears the region taken from the card together with the enrolment
        // fields.
        if (pick < 0)
            ComboBox_insutypeChange();
        // Both queries need the person number stored above, and _DiaoYong_5206 also filters by the
        // chosen insurance type, so they come last.
        _DiaoYong_5301();
        _DiaoYong_5206();
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Shows balance, status, employer and region of the chosen enrolment. The region replaces the one
// read from the card, and the pre-settlement, audit and settlement take it from this field.
void TYiBaoMenZhenJieSuan::ComboBox_insutypeChange()
{
    Edit_1101_balc->clear();
    Edit_psn_insu_stas->clear();
    Edit_emp_name->clear();
    Edit_insuplc_admdvs->clear();
    if (ComboBox_insutype->currentIndex() < 0)
        return;
    // the enrolment the operator chose, not the first one of its type
    bool ok = false;
    // The item holds the place in m_insutype_currentlist, which can differ from its row: if the
    // second of three enrolments is not permitted, row 1 holds place 2. The range check guards
    // against an index that no longer fits the list.
    const int i = ComboBox_insutype->currentData(kEnrolmentRole).toInt(&ok);
    if (!ok || i < 0 || i >= m_insutype_currentlist.size())
        return;
    const auto &e = m_insutype_currentlist[i];
    Edit_1101_balc->setText(e.balc.toString(2));
    Edit_psn_insu_stas->setText(label(QStringLiteral("psn_insu_stas"), e.psn_insu_stas));
    Edit_insuplc_admdvs->setText(e.insuplc_admdvs);
    Edit_emp_name->setText(e.emp_name);
}

// Loads the person's registered chronic diseases. The prompt with an empty code is put in first,
// so after any failure the list still offers "no disease" and an ordinary settlement remains
// possible.
void TYiBaoMenZhenJieSuan::_DiaoYong_5301()
{
    ComboBox_dise_codg->clear();
    ComboBox_dise_codg->addItem(QStringLiteral("若慢特病报账请选择病种"), QString());
    ComboBox_dise_codg->setCurrentIndex(0);
    const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    const QString request =
        m_YiBaoJieKou.JSON_5301_InputMakeString(m_1101rec_baseinfo_currnet.psn_no, m_YiBaoJieKou.Create_msgid(false, t),
                                                m_PersonCardInFo.insuplc_admdvs, TYiBaoJiXianBan::_DateTimeToStr_1(t));
    QString answer, error;
    if (m_YiBaoJieKou.Call_InterfaceService(request, answer, error) != 0) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    _Rec_Output_Head head;
    QList<_Rec_5301_Out_item> list;
    if (!m_YiBaoJieKou.JSON_5301_Output(answer, head, list, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    if (head.infcode != 0) {
        TzqkFunPack::MessageBox_Error(
            QStringLiteral("【医保接口】调用5301 获取人员慢特病备案信息返回错误，接口返回的错误信息是:\r\n") + head.err_msg);
        return;
    }
    for (const auto &i : list)
        ComboBox_dise_codg->addItem(i.opsp_dise_name, i.opsp_dise_code);
    ComboBox_dise_codg->setCurrentIndex(0);
}

// Loads the fund totals for the quick view. They are for information only and do not enter the
// settlement. Each item carries a pair, insurance type and amount, that
// ComboBox_5206_cum_type_codeChange displays.
void TYiBaoMenZhenJieSuan::_DiaoYong_5206()
{
    {
        const QSignalBlocker block(ComboBox_5206_cum_type_code);
        ComboBox_5206_cum_type_code->clear();
        ComboBox_5206_cum_type_code->addItem(QStringLiteral("(无)"), QVariantList{QString(), QString()});
    }
    const QDateTime t = MyDataModule()->DBExecProc_GetDBServerDateTime();
    const QString request = m_YiBaoJieKou.JSON_5206_InputMakeString(
        m_1101rec_baseinfo_currnet.psn_no, QString(), m_YiBaoJieKou.Create_msgid(false, t),
        TYiBaoJiXianBan::_DateTimeToStr_1(t));
    QString answer, error;
    if (m_YiBaoJieKou.Call_InterfaceService(request, answer, error) != 0) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    _Rec_Output_Head head;
    QList<_Rec5206Out_item> list;
    if (!m_YiBaoJieKou.JSON_5206_Output(answer, head, list, error)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    if (head.infcode != 0) {
        TzqkFunPack::MessageBox_Error(head.err_msg);
        return;
    }
    // Newest year first and by type code within a year: 2024 B, 2025 C, 2025 A becomes 2025 A,
    // 2025 C, 2024 B. Equal entries keep the order of the answer.
    std::stable_sort(list.begin(), list.end(), [](const _Rec5206Out_item &a, const _Rec5206Out_item &b) {
        if (a.year != b.year)
            return a.year > b.year;
        return QString::compare(a.cum_type_code, b.cum_type_code, Qt::CaseSensitive) < 0;
    });
    QStringList allowed;
    // The permitted codes are trimmed and put in upper case, and the answer's codes are treated
    // the same way below, so " a1" and "A1" match.
    for (const QString &c : m_YiBaoJieKou.HuoQu5206KeXuanRenYuanLeiJi().split(u'|'))
        allowed << c.trimmed().toUpper();
    const QString insutype = tag(ComboBox_insutype);
    {
        const QSignalBlocker block(ComboBox_5206_cum_type_code);
        for (const auto &i : list) {
            if (!allowed.contains(i.cum_type_code.trimmed().toUpper()))
                continue;
            // Without a chosen insurance type the totals of all types are kept.
            if (!insutype.isEmpty() && i.insutype != insutype)
                continue;
            ComboBox_5206_cum_type_code->addItem(i.year + QStringLiteral(" - ") +
                                                     label(QStringLiteral("cum_type_code"), i.cum_type_code) +
                                                     QStringLiteral(" - ") + i.cum_type_code,
                                                 QVariantList{i.insutype, i.cum.toString(2)});
        }
    }
    // The items were added with signals blocked, so the index may already be 0. Going through -1
    // makes the next line a real change and runs the handler, which clears the two fields.
    ComboBox_5206_cum_type_code->setCurrentIndex(-1);
    ComboBox_5206_cum_type_code->setCurrentIndex(0);
}

void TYiBaoMenZhenJieSuan::ComboBox_5206_cum_type_codeChange()
{
    Edit_5206_insutype->clear();
    Edit_5206_cum->clear();
    // Covers both no selection and row 0, the "(无)" entry, which has no total to show.
    if (ComboBox_5206_cum_type_code->currentIndex() <= 0)
        return;
    const QVariantList v = ComboBox_5206_cum_type_code->currentData().toList();
    Edit_5206_insutype->setText(label(QStringLiteral("insutype"), v.value(0).toString()));
    Edit_5206_cum->setText(v.value(1).toString());
}

// Collects the choices that a settlement depends on. The pre-settlement keeps a copy and the
// formal settlement compares with it, so a new choice that affects the result has to be added
// here. The region is included because two enrolments of the same type can differ in it.
QStringList TYiBaoMenZhenJieSuan::XuanZe() const
{
    return {tag(ComboBox_insutype),      tag(ComboBox_med_type),          tag(ComboBox_dise_codg),
            tag(ComboBox_psn_setlway),   tag(ComboBox_acct_used_flag),    tag(ComboBox_hosp_appr_flag),
            Edit_insuplc_admdvs->text()};
}

// Used for both results. The settlement's answer is passed here too, so its final amounts replace
// those of the pre-settlement.
void TYiBaoMenZhenJieSuan::XianShiJinE(const _Rec_2206_Out &r)
{
    Edit_medfee_sumamt->setText(r.medfee_sumamt.toString(2));
    Edit_fund_pay_sumamt->setText(r.fund_pay_sumamt.toString(2));
    Edit_psn_part_amt->setText(r.psn_part_amt.toString(2));
    Edit_acct_pay->setText(r.acct_pay.toString(2));
    Edit_balc->setText(r.balc.toString(2));
    Edit_psn_cash_pay->setText(r.psn_cash_pay.toString(2));
    Edit_hosp_part_amt->setText(r.hosp_part_amt.toString(2));
}

// Opens a visit on the platform and computes the amounts without settling. Any earlier visit is
// cancelled first, and on success the visit, the result and the choices are kept together for the
// audit and the formal settlement.
void TYiBaoMenZhenJieSuan::Button_YuJieSuanClick()
{
    // All conditions are evaluated when the table is built, and the first true one gives the
    // message. Their order is therefore the order of the messages, and a condition added here must
    // be harmless to evaluate even when an earlier one holds.
    const std::pair<bool, QString> refusals[] = {
        {m_CurrentShouFeiDanJuHao < 1, kNoBill},
        {YiJieSuan(), kSettled},
        {m_1101rec_baseinfo_currnet.psn_no.isEmpty(), kNoPerson},
        {ComboBox_insutype->currentIndex() < 0, QStringLiteral("当前人员未参加任何医保险种，不享受医保待遇!")},
        {ComboBox_med_type->currentIndex() < 0, QStringLiteral("没有开通医疗类别，不能办理结算!")},
        {ComboBox_psn_setlway->currentIndex() < 0, QStringLiteral("没有选择个人结算方式，不能办理结算!")},
        {ComboBox_acct_used_flag->currentIndex() < 0, QStringLiteral("没有选择个人账户使用标志，不能办理结算!")}};
    for (const auto &r : refusals)
        if (r.first) {
            TzqkFunPack::MessageBox_Error(r.second);
            return;
        }
    CheXiaoJiuZhen();
    // Emptied before the call, so that a failed attempt leaves no saved choices behind.
    m_YuJieSuanXuanZe.clear();
    const QString diseCode = tag(ComboBox_dise_codg);
    // Row 0 shows a prompt and not a disease, so its text must not go out as a disease name.
    const QString diseName = diseCode.isEmpty() ? QString() : ComboBox_dise_codg->currentText();
    fb::DataSet danJu, mingXi;
    _Rec_2206_Out pre;
    QList<_Rec_2206_Out_setldetail> detail;
    QString error;
    const QStringList choices = XuanZe();
    if (!m_YiBaoJieKou.MenZhen_YuJieSuan(danJu, mingXi, int(m_CurrentShouFeiDanJuHao),
                                         m_1101rec_baseinfo_currnet.psn_no, Edit_insuplc_admdvs->text(),
                                         m_PersonCardInFo.mdtrt_cert_type, m_PersonCardInFo.mdtrt_cert_no,
                                         tag(ComboBox_insutype), tag(ComboBox_med_type), diseCode, diseName,
                                         tag(ComboBox_psn_setlway), tag(ComboBox_acct_used_flag),
                                         tag(ComboBox_hosp_appr_flag), m_2201Outrec, pre, detail, error)) {
        // The call may have filled in the visit before it failed; without this the later steps
        // would take it for a valid pre-settlement.
        m_2201Outrec.mdtrt_id.clear();
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    m_Last2206Rec = pre;
    m_YuJieSuanXuanZe = choices;
    XianShiJinE(pre);
}

// Runs the audit service 3101 on the pre-settled bill. True means nothing was reported; otherwise
// text holds what is shown to the operator. MingXiShenHe_3102 differs just in the service number.
bool TYiBaoMenZhenJieSuan::MingXiShenHe_3101(qint64 shoufeidanjuhao, const _Rec_2206_Out &pre, QString &text)
{
    return TYiBaoMingXiShenHe::ShenHe(m_YiBaoJieKou, QStringLiteral("3101"), shoufeidanjuhao, pre,
                                      Edit_insuplc_admdvs->text(), text);
}

bool TYiBaoMenZhenJieSuan::MingXiShenHe_3102(qint64 shoufeidanjuhao, const _Rec_2206_Out &pre, QString &text)
{
    return TYiBaoMingXiShenHe::ShenHe(m_YiBaoJieKou, QStringLiteral("3102"), shoufeidanjuhao, pre,
                                      Edit_insuplc_admdvs->text(), text);
}

// Audits the detail lines on request. It needs a pre-settlement because m_Last2206Rec is part of
// what is audited. The findings are only shown; they do not prevent the formal settlement.
void TYiBaoMenZhenJieSuan::CornerButton_3102Click()
{
    const std::pair<bool, QString> refusals[] = {
        {YiJieSuan(), QStringLiteral("本笔已成功办理医保结算，不再做明细审核!")},
        {m_1101rec_baseinfo_currnet.psn_no.isEmpty(), kNoPerson},
        {m_2201Outrec.mdtrt_id.isEmpty(), QStringLiteral("请先做预结算，再做明细审核!")}};
    for (const auto &r : refusals)
        if (r.first) {
            TzqkFunPack::MessageBox_Error(r.second);
            return;
        }
    try {
        // the audit during the event only makes sense when the one before found nothing
        QString text;
        // The second audit is skipped when the first returns false, so text then holds the
        // findings of the audit that stopped the chain.
        if (MingXiShenHe_3101(m_CurrentShouFeiDanJuHao, m_Last2206Rec, text) &&
            MingXiShenHe_3102(m_CurrentShouFeiDanJuHao, m_Last2206Rec, text)) {
            TzqkFunPack::MessageBox_Information(QStringLiteral("明细审核分析服务未反馈违规信息!"));
            return;
        }
        TzqkFunPack::MessageBox_Error(QStringLiteral("明细审核分析服务返回结果:\r\n") + text);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}

// Sends the formal settlement for the pre-settled visit. There are three outcomes: a refusal
// leaves the state as it was and can be tried again; a settlement with a record error marks the
// platform side only; a full success also runs the follow-up work.
void TYiBaoMenZhenJieSuan::Button_ZhengShiJieSuanClick()
{
    if (YiJieSuan()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本笔已成功办理医保结算，不能重复结算!"));
        return;
    }
    if (m_1101rec_baseinfo_currnet.psn_no.isEmpty()) {
        TzqkFunPack::MessageBox_Error(kNoPerson);
        return;
    }
    if (m_2201Outrec.mdtrt_id.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("请先做预结算，再操作正式结算!"));
        return;
    }
    // the settlement goes out with what was pre-settled, never with choices made afterwards
    if (XuanZe() != m_YuJieSuanXuanZe) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("预结算后结算选项已更改，请重新点击\"2.展示预结算\"后再正式结算!"));
        return;
    }
    TMenZhenJieSuanCanShu p;
    p.shoufeidanjuhao = m_CurrentShouFeiDanJuHao;
    p.usersn = m_pUSD.UserSN;
    p.bingrensn = m_BingRenSN;
    // The total is the one returned by the pre-settlement, not the bill total on screen.
    p.zje = m_Last2206Rec.medfee_sumamt;
    p.psn_no = m_1101rec_baseinfo_currnet.psn_no;
    p.insuplc_admdvs = Edit_insuplc_admdvs->text();
    p.mdtrt_cert_type = m_PersonCardInFo.mdtrt_cert_type;
    p.mdtrt_cert_no = m_PersonCardInFo.mdtrt_cert_no;
    p.xianzhong = tag(ComboBox_insutype);
    p.yiliaoleibie = tag(ComboBox_med_type);
    p.mantebingbianma = tag(ComboBox_dise_codg);
    p.mantebingmingcheng = p.mantebingbianma.isEmpty() ? QString() : ComboBox_dise_codg->currentText();
    p.gerenjiesuanfangshi = tag(ComboBox_psn_setlway);
    p.gerenzhanghushiyongbiaozhi = tag(ComboBox_acct_used_flag);
    p.yiyuanshenpibiaozhi = tag(ComboBox_hosp_appr_flag);
    // Ties the settlement to the visit opened by the pre-settlement; another card read or
    // pre-settlement would have replaced it.
    p.mdtrt_id = m_2201Outrec.mdtrt_id;
    p.ipt_otp_no = m_2201Outrec.ipt_otp_no;
    p.xm = m_XM;
    p.xb = m_XB;
    p.exp_content = THuNanYB::JiuZhenKuoZhanXinXi();
    p.emp_name = Edit_emp_name->text();
    _Rec_2207_Out out;
    QList<_Rec_2207_Out_setldetail> detail;
    QString msgid, error, jilu;
    if (!m_YiBaoJieKou.MenZhen_JieSuan(m_pUSD, p, out, detail, msgid, error, jilu)) {
        TzqkFunPack::MessageBox_Error(error);
        return;
    }
    // Set before the record error is looked at: the platform has settled by now, and without the
    // flag closing the dialog would try to cancel the visit.
    m_bPingTaiYiJieSuan = true;
    m_setlId = out.setl_id;
    XianShiJinE(out);
    // The platform has settled but a record error came back. The operator sees it,
    // m_bJieSuanChengGong stays false and the follow-up is not run.
    if (!jilu.isEmpty()) {
        TzqkFunPack::MessageBox_Error(jilu);
        return;
    }
    m_bJieSuanChengGong = true;
    TzqkFunPack::MessageBox_Information(QStringLiteral("办理医保结算成功,下一步写入本地结算数据供查询及对账使用!"));
    // Receives the same parameters as the settlement together with its answer, so both work on
    // identical data.
    m_YiBaoJieKou.MenZhen_JieSuanHouXu(m_pUSD, p, out);
}

// Prints the slip of the settlement made in this dialog. It needs the settlement id from the 2207
// answer and the visit in m_2201Outrec, which the settlement leaves in place.
void TYiBaoMenZhenJieSuan::Button_DaYinJieSuanDanClick()
{
    if (!YiJieSuan() || m_setlId.isEmpty()) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("本笔尚未结算，不能打印结算单!"));
        return;
    }
    try {
        m_YiBaoJieKou.MenZhen_JieSuanDanDaYin(m_2201Outrec.psn_no, m_setlId, m_2201Outrec.mdtrt_id, false, m_pUSD);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
}
