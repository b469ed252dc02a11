/*
 * Manages prepaid accounts: opening and locking them, paying in or refunding, deducting by hand,
 * and voiding either kind of record. TGeRenYuFuFeiChaXun reads the lists and checks typed amounts,
 * while the window shows the accounts on the left and the current account's payments and
 * deductions on the right. The current row of ZhangHuBiao is the shared state that these handlers
 * work from, apart from opening an account. Bookings go through the data module, and
 * ShuaXinZhangHu then reloads the accounts and, through currentAccountChanged, both detail lists.
 * The balance is therefore read again rather than adjusted in the window.
 */
#include "UGeRenYuFuFeiGuanLiFrm.h"

#include "ChargeDraft.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UChaXunChuangKouJiLei.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

namespace {
const QString kSuoDing = QStringLiteral("这个预付费账户已被锁定,不能操作!");
// YUE is computed in the SQL of ZhangHu and NIANLING is added after the query; the other names are
// selected columns.
const TLieDingYi kZhangHuLie = {{"ISLOCKED", "锁定"},      {"BINGRENSN", "人员ID"},  {"AAC003", "姓名"},
                                {"YUE", "账户余额"},        {"XJ_K1", "预付合计"},    {"XJ_K2", "扣款合计"},
                                {"NIANLING", "年龄"},       {"LXDZ_TXDZ", "通讯地址"}, {"USERNAME", "建账人"},
                                {"CHUANGJIANSHIJIAN", "建账时间"}};
// CAOZUOYUAN and ZUOFEIZHE are aliases from two joins of the user table, one for who booked the
// record and one for who voided it. The same holds for the deduction columns below.
const TLieDingYi kJiaoFeiLie = {{"ZUOFEIBIAOZHI", "作废"},  {"CAOZUOYUAN", "操作员"},    {"JIAOFEISHIJIAN", "预付时间"},
                                {"JINE_K1", "预付金额"},     {"JIAOFEIFANGSHI", "缴费方式"}, {"JIAOFEIBEIZHU", "预付备注"},
                                {"ZUOFEIZHE", "作废者"},     {"ZUOFEISHIJIAN", "作废时间"}};
const TLieDingYi kKouKuanLie = {{"ZUOFEIBIAOZHI", "作废"},  {"CAOZUOYUAN", "操作员"},    {"KOUFEISHIJIAN", "扣费时间"},
                                {"JINE_K2", "扣费金额"},     {"KOUFEIFANGSHI", "扣费方式"}, {"KOUFEIBEIZHU", "扣费备注"},
                                {"ZUOFEIZHE", "作废者"},     {"ZUOFEISHIJIAN", "作废时间"}};

// An amount in cents, or nothing when the text is no number or too large for a money column.
std::optional<Decimal> centsOf(const QString &text)
{
    // Parsing and rounding fail in different ways, an empty result and an exception. Both end as
    // nullopt here, so the callers have one case to test.
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    if (!d)
        return std::nullopt;
    try {
        // Rounding comes before the callers' tests for zero and sign, so 0.004 becomes 0.00 and is
        // refused as zero instead of being booked as an empty amount.
        return d->rounded(2);
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
}

// Used for all three grids. An empty data set clears the grid, which is how failed reads and a
// missing account are shown. The data set is taken by value so that callers can move it in.
void showList(TFilteredGrid &g, fb::DataSet ds, const TLieDingYi &columns, const QString &timeField)
{
    g.model->setDataSet(std::move(ds));
    g.model->setDateTimeFormat(timeField, QStringLiteral("yyyy-MM-dd HH:mm"));
    // Set for each grid, although the account list does not select this field. The same goes for
    // the money fields below, of which a grid has only some.
    g.model->setDateTimeFormat(QStringLiteral("ZUOFEISHIJIAN"), QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const char *f : {"YUE", "XJ_K1", "XJ_K2", "JINE_K1", "JINE_K2"})
        g.model->setDecimals(QLatin1String(f), 2);
    g.showColumns(columns);
}
} // namespace

// ---- reads and rules

fb::DataSet TGeRenYuFuFeiChaXun::ZhangHu(const QString &jianSuo) const
{
    // The balance is derived on each read: 500 paid in and 120 deducted give a YUE of 380. The
    // left joins keep an account in the unfiltered list even if its person or its creator is not
    // found.
    QString sql = QStringLiteral(
        "SELECT A.BINGRENSN, A.XJ_K1, A.XJ_K2, A.XJ_K1 - A.XJ_K2 AS YUE, A.CHUANGJIANSHIJIAN, A.ISLOCKED, A.USERSN,"
        " B.AAC001, B.AAC002, B.AAC003, B.XB, B.CSRQ, B.LXDZ_TXDZ, B.LXDH, B.JSM, C.USERNAME"
        " FROM G_AE22_A1 A LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001"
        " LEFT JOIN G_AE01_A1 C ON A.USERSN = C.USERSN");
    fb::Params p;
    // Trimmed again after the keyword removal, which can leave blanks at the ends. If nothing
    // remains, no WHERE is added and all accounts are listed.
    const QString t = TzqkFunPack::DeleteSQLKeyWords(jianSuo.trimmed()).trimmed();
    if (!t.isEmpty()) {
        sql += QStringLiteral(" WHERE %1 OR %2 OR %3")
                   .arg(TzqkFunPack::LikeCondition(QStringLiteral("B.AAC002"), QStringLiteral("T1")),
                        TzqkFunPack::LikeCondition(QStringLiteral("B.AAC003"), QStringLiteral("T2")),
                        TzqkFunPack::LikeCondition(QStringLiteral("UPPER(B.JSM)"), QStringLiteral("T3")));
        // One search text is bound three times, once for each column. The pattern for JSM is
        // upper-cased to match UPPER() on the column, so that search ignores case.
        p.insert(QStringLiteral("T1"), TzqkFunPack::LikeContainsPattern(t));
        p.insert(QStringLiteral("T2"), TzqkFunPack::LikeContainsPattern(t));
        p.insert(QStringLiteral("T3"), TzqkFunPack::LikeContainsPattern(t.toUpper()));
    }
    sql += QStringLiteral(" ORDER BY B.AAC003, A.BINGRENSN");
    fb::DataSet ds = m_dm.Query(sql, p);
    // The age is worked out from the birth date at each read, so it does not go stale. Without a
    // birth date the cell is empty.
    ChaXunGongJu::TianXianShiLie(ds, QStringLiteral("NIANLING"), [&ds](int r) {
        const QVariant csrq = ds.value(r, QStringLiteral("CSRQ"));
        return csrq.isValid() && !csrq.isNull() ? TzqkFunPack::zqkConvertBirthdayToAge(csrq.toDate()) : QString();
    });
    return ds;
}

// Voided payments are listed too, as nothing filters on ZUOFEIBIAOZHI. A.* brings along USERSN and
// MINGXIJILUHAO, which are not shown but are needed to void a record. The record number orders
// entries with the same time, newest first.
fb::DataSet TGeRenYuFuFeiChaXun::JiaoFei(qint64 bingrensn) const
{
    return m_dm.Query(QStringLiteral("SELECT A.*, B.USERNAME AS CAOZUOYUAN, C.USERNAME AS ZUOFEIZHE FROM G_AE22_A2 A"
                                     " LEFT JOIN G_AE01_A1 B ON A.USERSN = B.USERSN"
                                     " LEFT JOIN G_AE01_A1 C ON A.ZUOFEIZHESN = C.USERSN"
                                     " WHERE A.BINGRENSN = :SQLBINGRENSN"
                                     " ORDER BY A.JIAOFEISHIJIAN DESC, A.MINGXIJILUHAO DESC"),
                      {{"SQLBINGRENSN", bingrensn}});
}

// Same shape as JiaoFei, but on the deduction table G_AE22_A3 and sorted by the deduction time.
fb::DataSet TGeRenYuFuFeiChaXun::KouKuan(qint64 bingrensn) const
{
    return m_dm.Query(QStringLiteral("SELECT A.*, B.USERNAME AS CAOZUOYUAN, C.USERNAME AS ZUOFEIZHE FROM G_AE22_A3 A"
                                     " LEFT JOIN G_AE01_A1 B ON A.USERSN = B.USERSN"
                                     " LEFT JOIN G_AE01_A1 C ON A.ZUOFEIZHESN = C.USERSN"
                                     " WHERE A.BINGRENSN = :SQLBINGRENSN"
                                     " ORDER BY A.KOUFEISHIJIAN DESC, A.MINGXIJILUHAO DESC"),
                      {{"SQLBINGRENSN", bingrensn}});
}

// COUNT gives exactly one row, so value(0, 0) can be read unchecked. A database error is not
// handled here; the caller has to catch it.
bool TGeRenYuFuFeiChaXun::YouZhangHu(qint64 bingrensn) const
{
    return m_dm.Query(QStringLiteral("SELECT COUNT(*) FROM G_AE22_A1 WHERE BINGRENSN = :B"), {{"B", bingrensn}})
               .value(0, 0)
               .toLongLong() > 0;
}

// Refuses only zero and text without a usable amount. A negative one is valid and means a refund:
// "-50" gives -50.00.
std::optional<Decimal> TGeRenYuFuFeiChaXun::JiaoFeiJinE(const QString &text)
{
    const std::optional<Decimal> c = centsOf(text);
    return c && !c->isZero() ? c : std::nullopt;
}

// Must be above 0 after rounding, so both "0" and "0.004" give nothing.
std::optional<Decimal> TGeRenYuFuFeiChaXun::KouKuanJinE(const QString &text)
{
    const std::optional<Decimal> c = centsOf(text);
    return c && c->sign() > 0 ? c : std::nullopt;
}

// The personal methods of the charge window less one entry. removeAll on a missing entry changes
// nothing, so this also holds if that list no longer contains it.
QStringList TGeRenYuFuFeiChaXun::JiaoFeiFangShi()
{
    QStringList l = ChargeDraft::PersonalMethods();
    l.removeAll(ShouFeiText::YuFuFeiDiKou);
    return l;
}

// ---- the window

TGeRenYuFuFeiGuanLiFrm::TGeRenYuFuFeiGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("个人预付费管护"));
    // Held in a member that Button_KaiHuClick calls, so the way a person is picked can be replaced
    // without touching the handler. A result of 1 means that a person was chosen.
    XuanBingRen = [this](TzqkParam &ps) { return TMyDataModule::ShowCaseListBox(this, &m_pUSD, ps); };
    auto *root = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    // Both sides must be built before the first refresh, because filling the account list on the
    // left writes into the fields and grids on the right.
    body->addWidget(buildLeft(), 11);
    body->addWidget(buildRight(), 9);
    root->addLayout(body, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    bottom->addWidget(Button_TuiChu);
    root->addLayout(bottom);
    connect(Button_TuiChu, &QPushButton::clicked, this, &QDialog::reject);
    resize(1340, 700);
    // The payment page is the first tab added and so already current; this call only sets the two
    // toggle buttons.
    showPage(true);
    ShuaXinZhangHu();
    Edit_JianSuo->setFocus();
}

QWidget *TGeRenYuFuFeiGuanLiFrm::buildLeft()
{
    auto *box = new QGroupBox(QStringLiteral("个人预付费开户表:"), this);
    auto *v = new QVBoxLayout(box);
    auto *bar = new QHBoxLayout;
    Button_KaiHu = new QPushButton(QStringLiteral("个人建账开户"), box);
    Button_SuoDing = new QPushButton(QStringLiteral("锁定/解锁账户"), box);
    Edit_JianSuo = new QLineEdit(box);
    Edit_JianSuo->setPlaceholderText(QStringLiteral("智能检索: 姓名、身份证号或检索码"));
    Edit_JianSuo->setClearButtonEnabled(true);
    bar->addWidget(Button_KaiHu);
    bar->addWidget(Button_SuoDing);
    bar->addWidget(new QLabel(QStringLiteral("智能检索"), box));
    bar->addWidget(Edit_JianSuo, 1);
    v->addLayout(bar);
    ZhangHuBiao.build(box, v);
    // The grid's own filter is hidden, since searching goes through Edit_JianSuo to the database.
    ZhangHuBiao.filter->hide();
    ZhangHuBiao.view->setObjectName(QStringLiteral("Grid_ZhangHu"));
    ZhangHuBiao.view->setAlternatingRowColors(true);
    connect(Button_KaiHu, &QPushButton::clicked, this, &TGeRenYuFuFeiGuanLiFrm::Button_KaiHuClick);
    connect(Button_SuoDing, &QPushButton::clicked, this, &TGeRenYuFuFeiGuanLiFrm::Button_SuoDingClick);
    // Each change of the text runs a new query, including a clear() made in code unless the signal
    // is blocked.
    connect(Edit_JianSuo, &QLineEdit::textChanged, this, &TGeRenYuFuFeiGuanLiFrm::SouSuo);
    // The connection belongs to the view's present selection model. It lasts because showList
    // changes the data inside the model; giving the view another model would create a new
    // selection model and lose it.
    connect(ZhangHuBiao.view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { currentAccountChanged(); });
    return box;
}

QWidget *TGeRenYuFuFeiGuanLiFrm::buildRight()
{
    auto *box = new QGroupBox(QStringLiteral("当前人员预付费账户缴纳及扣款处理"), this);
    auto *v = new QVBoxLayout(box);
    auto *form = new QGridLayout;
    // Takes the member pointer by reference, so one call creates the read-only field, stores it in
    // the member and returns it for the layout.
    auto field = [box](QLineEdit *&e) {
        e = new QLineEdit(box);
        e->setReadOnly(true);
        return e;
    };
    form->addWidget(new QLabel(QStringLiteral("姓名"), box), 0, 0);
    form->addWidget(field(Edit_XM), 0, 1);
    form->addWidget(new QLabel(QStringLiteral("性别"), box), 0, 2);
    form->addWidget(field(Edit_XB), 0, 3);
    form->addWidget(new QLabel(QStringLiteral("年龄"), box), 0, 4);
    form->addWidget(field(Edit_NianLing), 0, 5);
    form->addWidget(new QLabel(QStringLiteral("地址"), box), 1, 0);
    form->addWidget(field(Edit_DiZhi), 1, 1, 1, 3);
    form->addWidget(new QLabel(QStringLiteral("余额"), box), 1, 4);
    form->addWidget(field(Edit_YuE), 1, 5);
    Edit_YuE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    v->addLayout(form);
    auto *toggles = new QHBoxLayout;
    Button_BanLiYuFu = new QPushButton(QStringLiteral("办理预付"), box);
    Button_BanLiKouKuan = new QPushButton(QStringLiteral("办理扣款"), box);
    for (QPushButton *b : {Button_BanLiYuFu, Button_BanLiKouKuan}) {
        b->setCheckable(true);
        toggles->addWidget(b);
    }
    toggles->addStretch();
    v->addLayout(toggles);
    Tab_YeMian = new QTabWidget(box);
    // With the tab bar hidden, the two toggle buttons are the way to change pages, and showPage
    // keeps buttons and page in step.
    Tab_YeMian->tabBar()->hide();
    Page_JiaoNa = buildPage(true);
    Page_KouKuan = buildPage(false);
    Tab_YeMian->addTab(Page_JiaoNa, QStringLiteral("预付费缴纳"));
    Tab_YeMian->addTab(Page_KouKuan, QStringLiteral("预付费扣款"));
    v->addWidget(Tab_YeMian, 1);
    connect(Button_BanLiYuFu, &QPushButton::clicked, this, [this] { showPage(true); });
    connect(Button_BanLiKouKuan, &QPushButton::clicked, this, [this] { showPage(false); });
    return box;
}

// Builds either page from the same parts. The widgets are made as locals and stored in the members
// of the payment or the deduction side only in the branch below, where the handlers are connected
// too.
QWidget *TGeRenYuFuFeiGuanLiFrm::buildPage(bool jiaoNa)
{
    auto *page = new QWidget(this);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    auto *head = new QHBoxLayout;
    head->addWidget(new QLabel(jiaoNa ? QStringLiteral("账户预付明细:") : QStringLiteral("账户扣款明细:"), page));
    head->addStretch();
    QPushButton *zuoFei = new QPushButton(jiaoNa ? QStringLiteral("作废缴费") : QStringLiteral("作废扣款"), page);
    head->addWidget(zuoFei);
    v->addLayout(head);
    TFilteredGrid &grid = jiaoNa ? JiaoFeiBiao : KouKuanBiao;
    grid.build(page, v);
    grid.filter->hide();
    grid.view->setObjectName(jiaoNa ? QStringLiteral("Grid_JiaoFei") : QStringLiteral("Grid_KouKuan"));

    auto *entry = new QGroupBox(page);
    auto *form = new QFormLayout(entry);
    auto *jine = new QLineEdit(entry);
    jine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *fangshi = new QComboBox(entry);
    auto *beizhu = new QLineEdit(entry);
    beizhu->setMaxLength(50);
    auto *queRen = new QPushButton(jiaoNa ? QStringLiteral("确认缴入") : QStringLiteral("确认扣款"), entry);
    if (jiaoNa) {
        // Limits the characters only, so "1-2" can still be typed; the click handler decides
        // whether the text is an amount. The minus sign is allowed here because a refund is
        // entered as a negative payment.
        jine->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), jine));
        jine->setPlaceholderText(QStringLiteral("输入正数表示预付费；输入负数表示退还预付费"));
        jine->setToolTip(jine->placeholderText());
        fangshi->addItems(TGeRenYuFuFeiChaXun::JiaoFeiFangShi());
        // In a box that cannot be edited, this selects an existing entry. If the text is not among
        // the methods, the first one stays selected.
        fangshi->setCurrentText(QStringLiteral("现金"));
        form->addRow(QStringLiteral("预付金额"), jine);
        form->addRow(QStringLiteral("个人付款方式"), fangshi);
        form->addRow(QStringLiteral("预付备注"), beizhu);
        Edit_YuFuJinE = jine;
        ComboBox_FuKuanFangShi = fangshi;
        Edit_YuFuBeiZhu = beizhu;
        Button_ZuoFeiJiaoFei = zuoFei;
        Button_JiaoRu = queRen;
        connect(zuoFei, &QPushButton::clicked, this, &TGeRenYuFuFeiGuanLiFrm::Button_ZuoFeiJiaoFeiClick);
        connect(queRen, &QPushButton::clicked, this, &TGeRenYuFuFeiGuanLiFrm::Button_JiaoRuClick);
    } else {
        // No minus sign here, since a deduction has to be above 0.
        jine->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), jine));
        // The only choice, and the text that Button_ZuoFeiKouKuanClick looks for when it decides
        // whether a deduction may be voided here.
        fangshi->addItem(ShouFeiText::ShouGongKouKuan);
        form->addRow(QStringLiteral("扣款金额"), jine);
        form->addRow(QStringLiteral("账户扣款方式"), fangshi);
        form->addRow(QStringLiteral("扣款备注"), beizhu);
        Edit_KouKuanJinE = jine;
        ComboBox_KouKuanFangShi = fangshi;
        Edit_KouKuanBeiZhu = beizhu;
        Button_ZuoFeiKouKuan = zuoFei;
        Button_KouKuan = queRen;
        connect(zuoFei, &QPushButton::clicked, this, &TGeRenYuFuFeiGuanLiFrm::Button_ZuoFeiKouKuanClick);
        connect(queRen, &QPushButton::clicked, this, &TGeRenYuFuFeiGuanLiFrm::Button_KouKuanClick);
    }
    form->addRow(QString(), queRen);
    v->addWidget(entry);
    return page;
}

void TGeRenYuFuFeiGuanLiFrm::showPage(bool jiaoNa)
{
    // A click on a checkable button flips it, so clicking the active one would switch it off.
    // Setting both states again corrects that, and setChecked does not emit clicked, so there is
    // no loop.
    Button_BanLiYuFu->setChecked(jiaoNa);
    Button_BanLiKouKuan->setChecked(!jiaoNa);
    QWidget *page = jiaoNa ? Page_JiaoNa : Page_KouKuan;
    // Skips the transition when the page is already shown.
    if (Tab_YeMian->currentWidget() != page)
        TzqkFunPack::SwitchToTabWithTransition(Tab_YeMian, page);
}

void TGeRenYuFuFeiGuanLiFrm::SouSuo(const QString &text)
{
    // Kept in a member so that refreshes after a booking use the same search and the list does not
    // jump back to all accounts.
    m_jianSuo = text;
    ShuaXinZhangHu();
}

void TGeRenYuFuFeiGuanLiFrm::ShuaXinZhangHu(qint64 select)
{
    // With no account given, the current one is remembered by its number before the reload,
    // because its row can change with the new list.
    if (select <= 0) {
        const int row = currentAccount();
        select = row >= 0 ? bingRenSN(row) : -1;
    }
    fb::DataSet ds;
    try {
        // If this throws, ds stays empty, so the list and the details are cleared after the
        // message rather than left with old values.
        ds = TGeRenYuFuFeiChaXun(*MyDataModule()).ZhangHu(m_jianSuo);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    showList(ZhangHuBiao, std::move(ds), kZhangHuLie, QStringLiteral("CHUANGJIANSHIJIAN"));
    // Falls back to the first row when the wanted account is not in the list, for example because
    // the search text excludes it.
    if (select <= 0 || !ZhangHuBiao.locate(QStringLiteral("BINGRENSN"), select))
        if (ZhangHuBiao.model->rowCount() > 0)
            ZhangHuBiao.view->selectRow(0);
    // Called directly because the signal fires only when the current row changes. After a payment
    // the same row is often current again, yet its balance and records are new.
    currentAccountChanged();
}

void TGeRenYuFuFeiGuanLiFrm::currentAccountChanged()
{
    // A negative row means no account. The fields are then emptied and both detail queries
    // skipped, so nothing of the previous person remains.
    const int row = currentAccount();
    const fb::DataSet &ds = ZhangHuBiao.model->dataSet();
    Edit_XM->setText(row >= 0 ? ZhangHuBiao.text(row, "AAC003") : QString());
    Edit_XB->setText(row >= 0 ? ZhangHuBiao.text(row, "XB") : QString());
    Edit_NianLing->setText(row >= 0 ? ZhangHuBiao.text(row, "NIANLING") : QString());
    Edit_DiZhi->setText(row >= 0 ? ZhangHuBiao.text(row, "LXDZ_TXDZ") : QString());
    Edit_YuE->setText(row >= 0 ? ZhangHuBiao.model->displayText(row, ds.fieldIndex(QStringLiteral("YUE"))) : QString());
    fb::DataSet jiaofei, koukuan;
    if (row >= 0) {
        // The two reads share one handler: if the second fails, the payments already read are
        // still shown and the deductions are empty.
        try {
            const TGeRenYuFuFeiChaXun q(*MyDataModule());
            jiaofei = q.JiaoFei(bingRenSN(row));
            koukuan = q.KouKuan(bingRenSN(row));
        } catch (const std::exception &e) {
            TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        }
    }
    showList(JiaoFeiBiao, std::move(jiaofei), kJiaoFeiLie, QStringLiteral("JIAOFEISHIJIAN"));
    showList(KouKuanBiao, std::move(koukuan), kKouKuanLie, QStringLiteral("KOUFEISHIJIAN"));
}

int TGeRenYuFuFeiGuanLiFrm::currentAccount() const
{
    return ZhangHuBiao.currentRow();
}

// Tells the user and returns true when the account is locked. It reads the loaded list and needs a
// valid row, so callers test row < 0 first and rely on || to stop there.
bool TGeRenYuFuFeiGuanLiFrm::refuseLocked(int row) const
{
    if (!ZhangHuBiao.model->dataSet().value(row, QStringLiteral("ISLOCKED")).toBool())
        return false;
    TzqkFunPack::MessageBox_Error(kSuoDing);
    return true;
}

qint64 TGeRenYuFuFeiGuanLiFrm::bingRenSN(int row) const
{
    return ZhangHuBiao.model->dataSet().value(row, QStringLiteral("BINGRENSN")).toLongLong();
}

QString TGeRenYuFuFeiGuanLiFrm::xingMing(int row) const
{
    return ZhangHuBiao.text(row, "AAC003");
}

// Shows the data module's own reason. The handlers call it straight after the failed call, before
// anything else runs on the module.
void TGeRenYuFuFeiGuanLiFrm::reportFailure() const
{
    TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
}

void TGeRenYuFuFeiGuanLiFrm::Button_KaiHuClick()
{
    // This parameter object is shared, so values from an earlier dialog are cleared first. val2
    // has two uses: a flag on the way in, the person's name on the way out.
    TzqkParam &ps = GlobalZqkParam();
    ps.EmptyValue();
    ps.val2 = false; // sealed archives are not offered
    if (!XuanBingRen || XuanBingRen(ps) != 1)
        return;
    // Copied out at once, since ps refers to the shared object and later dialogs may use it.
    const qint64 bingrensn = ps.val1.asInt64();
    const QString xm = ps.val2.asString().trimmed();
    TMyDataModule &dm = *MyDataModule();
    try {
        // Asked before the confirmation, so a person who already has an account gets a clear
        // message and no pointless question. A failed check also stops here.
        if (TGeRenYuFuFeiChaXun(dm).YouZhangHu(bingrensn)) {
            TzqkFunPack::MessageBox_Error(QStringLiteral("%1 已经有预付费账户,不能重复建立账户!").arg(xm));
            return;
        }
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
        return;
    }
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要为以下人员建立门诊个人预付费账户吗?\r\n\r\n人员姓名: %1 ").arg(xm)) !=
        TzqkFunPack::mrYes)
        return;
    if (!dm.YuFuKuanZhangHu_KaiHu(m_pUSD, bingrensn))
        return reportFailure();
    // the new account shows among all accounts
    const QSignalBlocker block(Edit_JianSuo);
    Edit_JianSuo->clear();
    m_jianSuo.clear();
    ShuaXinZhangHu(bingrensn);
}

void TGeRenYuFuFeiGuanLiFrm::Button_SuoDingClick()
{
    // refuseLocked is left out here on purpose: a locked account has to stay reachable for
    // unlocking.
    const int row = currentAccount();
    if (row < 0)
        return;
    const int answer = TzqkFunPack::MessageBox_Confirm(
        QStringLiteral("确认设置以下人员预付费账户锁定状态吗?\r\n\r\n人员姓名: %1 \r\n\r\n锁定的账户将不能用于支付缴费,"
                       "解锁的账户可以正常支付缴费!\r\n\r\n 选择 <是>   锁定当前账户\r\n\r\n 选择 <否>   解锁当前账户")
            .arg(xingMing(row)));
    MyDataModule()->YuFuKuanZhangHu_SuoDingHuoJieSuo(m_pUSD, bingRenSN(row), answer == TzqkFunPack::mrYes);
    // refuseLocked reads ISLOCKED from the loaded list, so the new state counts in this window
    // only after the reload.
    ShuaXinZhangHu();
}

void TGeRenYuFuFeiGuanLiFrm::Button_JiaoRuClick()
{
    // The account and its lock are checked before the amount, so a locked account is reported even
    // when the amount field is empty.
    const int row = currentAccount();
    if (row < 0 || refuseLocked(row))
        return;
    const std::optional<Decimal> jine = TGeRenYuFuFeiChaXun::JiaoFeiJinE(Edit_YuFuJinE->text());
    if (!jine) {
        TzqkFunPack::BaloonPopup(this, Edit_YuFuJinE,
                                 QStringLiteral("缴纳的金额不能为0。大于零表示预缴费，小于零表示退还预付费"),
                                 TPlacement::Bottom);
        TzqkFunPack::AppendGlowEffect(Edit_YuFuJinE, 3);
        Edit_YuFuJinE->setFocus();
        return;
    }
    const QString fangshi = ComboBox_FuKuanFangShi->currentText();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要为当前人员账户缴入资金吗?\r\n\r\n人员姓名: %1 \r\n\r\n缴费方式: %2\r\n\r\n缴费金额: %3")
                .arg(xingMing(row), fangshi, moneyText(*jine))) != TzqkFunPack::mrYes)
        return;
    // A refund takes the same route with a negative amount. On failure the handler returns before
    // the fields are cleared, so the entry can be tried again.
    if (!MyDataModule()->YuFuKuanZhangHu_YuFuFeiJiaoKuan(m_pUSD, bingRenSN(row), *jine, fangshi,
                                                         Edit_YuFuBeiZhu->text().trimmed()))
        return reportFailure();
    ShuaXinZhangHu();
    Edit_YuFuJinE->clear();
    Edit_YuFuBeiZhu->clear();
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TGeRenYuFuFeiGuanLiFrm::Button_ZuoFeiJiaoFeiClick()
{
    // Needs both an account and one of its payment records; d is a row of the payment grid, row
    // one of the account grid.
    const int row = currentAccount();
    const int d = JiaoFeiBiao.currentRow();
    if (row < 0 || d < 0 || refuseLocked(row))
        return;
    const fb::DataSet &ds = JiaoFeiBiao.model->dataSet();
    // A record that is already void is left alone without a message.
    if (ds.value(d, QStringLiteral("ZUOFEIBIAOZHI")).toBool())
        return;
    if (!m_pUSD.HasRight(Right::Prepayment))
        return TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::Prepayment));
    // Compares user numbers, not names, since two users can share a name. The name is used only in
    // the message.
    if (ds.value(d, QStringLiteral("USERSN")).toLongLong() != m_pUSD.UserSN)
        return TzqkFunPack::MessageBox_Error(QStringLiteral("该笔缴费是 %1 录入，只能是他才能作废该笔缴费记录")
                                                 .arg(JiaoFeiBiao.text(d, "CAOZUOYUAN")));
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要作废该笔缴入资金吗?\r\n\r\n人员姓名: %1 \r\n\r\n缴费时间 %2\r\n\r\n缴费金额: %3")
                .arg(xingMing(row),
                     JiaoFeiBiao.model->displayText(d, ds.fieldIndex(QStringLiteral("JIAOFEISHIJIAN"))),
                     moneyText(ds.tvalue(d, QStringLiteral("JINE_K1")).asDecimal()))) != TzqkFunPack::mrYes)
        return;
    // ds refers to the grid's data, which ShuaXinZhangHu replaces, so the record number has to be
    // read before the refresh.
    if (!MyDataModule()->YuFuKuanZhangHu_ZuoFeiYuFuFeiJiaoKuan(m_pUSD, bingRenSN(row),
                                                               ds.value(d, QStringLiteral("MINGXIJILUHAO")).toLongLong()))
        return reportFailure();
    ShuaXinZhangHu();
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TGeRenYuFuFeiGuanLiFrm::Button_KouKuanClick()
{
    const int row = currentAccount();
    if (row < 0 || refuseLocked(row))
        return;
    const std::optional<Decimal> jine = TGeRenYuFuFeiChaXun::KouKuanJinE(Edit_KouKuanJinE->text());
    if (!jine) {
        TzqkFunPack::BaloonPopup(this, Edit_KouKuanJinE, QStringLiteral("扣费的金额必须大于0"), TPlacement::Bottom);
        TzqkFunPack::AppendGlowEffect(Edit_KouKuanJinE, 3);
        Edit_KouKuanJinE->setFocus();
        return;
    }
    const QString fangshi = ComboBox_KouKuanFangShi->currentText();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要从当前人员预付费账户扣款吗?\r\n\r\n人员姓名: %1 \r\n\r\n扣款方式: %2\r\n\r\n扣款金额: %3")
                .arg(xingMing(row), fangshi, moneyText(*jine))) != TzqkFunPack::mrYes)
        return;
    // a manual deduction may overdraw the account
    if (MyDataModule()->YuFuKuanZhangHu_KouYuFuFei(m_pUSD, bingRenSN(row), *jine, fangshi,
                                                   Edit_KouKuanBeiZhu->text().trimmed(), true) < 1) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("预付费账户扣费失败,可能是没有预付费账户,或余额不足!"));
        return;
    }
    ShuaXinZhangHu();
    Edit_KouKuanJinE->clear();
    Edit_KouKuanBeiZhu->clear();
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}

void TGeRenYuFuFeiGuanLiFrm::Button_ZuoFeiKouKuanClick()
{
    // Follows the same steps as voiding a payment, with one more condition on how the deduction
    // was made.
    const int row = currentAccount();
    const int d = KouKuanBiao.currentRow();
    if (row < 0 || d < 0 || refuseLocked(row))
        return;
    const fb::DataSet &ds = KouKuanBiao.model->dataSet();
    if (ds.value(d, QStringLiteral("ZUOFEIBIAOZHI")).toBool())
        return;
    // Deductions with another method belong to a business record and are voided when that record
    // is undone. Voiding one here would return the money while the record still counts as paid.
    if (KouKuanBiao.text(d, "KOUFEIFANGSHI") != ShouFeiText::ShouGongKouKuan)
        return TzqkFunPack::MessageBox_Error(
            QStringLiteral("只能作废手工扣款,其他方式的扣款在对应业务撤销时自动作废扣款数据"));
    if (!m_pUSD.HasRight(Right::Prepayment))
        return TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::Prepayment));
    if (ds.value(d, QStringLiteral("USERSN")).toLongLong() != m_pUSD.UserSN)
        return TzqkFunPack::MessageBox_Error(QStringLiteral("该笔扣费是 %1 录入，只能是他才能作废该笔扣费记录")
                                                 .arg(KouKuanBiao.text(d, "CAOZUOYUAN")));
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要作废该笔扣费资金吗?\r\n\r\n人员姓名: %1 \r\n\r\n扣费时间 %2\r\n\r\n扣费金额: %3")
                .arg(xingMing(row),
                     KouKuanBiao.model->displayText(d, ds.fieldIndex(QStringLiteral("KOUFEISHIJIAN"))),
                     moneyText(ds.tvalue(d, QStringLiteral("JINE_K2")).asDecimal()))) != TzqkFunPack::mrYes)
        return;
    // The deduction is identified by its record number alone; the account number is not passed,
    // unlike when a payment is voided.
    if (!MyDataModule()->YuFuKuanZhangHu_CheXiaoYuFuFeiKouKuan(m_pUSD,
                                                               ds.value(d, QStringLiteral("MINGXIJILUHAO")).toLongLong(),
                                                               false))
        return reportFailure();
    // Brings back the balance and the void mark from the database: with 500 paid in, voiding the
    // only deduction of 120 should show 500 again instead of 380.
    ShuaXinZhangHu();
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}
