/*
 * Builds a two-tab window over the special-price lists: one tab shows the active list beside a
 * registration form, the other queries the history. Picking an item in the form's search fills the
 * read-only fields; registering checks the entries through TTeJiaPinMuGuanHu, stores them through
 * the data module and reloads the active list. Stopping a price works on the current grid row and
 * reloads the list as well. The history is read only when its query button is pressed.
 */
#include "UTeJiaPinMuGuanHuFrm.h"

#include "widgets/UPinMuGuoLv.h"
#include "UPinMuJianSuo.h"
#include "UTeJiaPinMuGuanHu.h"
#include "core/UGloMessage.h"
#include "core/UGlobalDefine.h"
#include "core/USouSuoKuang.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/UFrame_ShuJuDaoChuXuanZe.h"
#include "widgets/UFormParts.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
using Columns = QVector<QPair<QString, QString>>;
// The record id MINGXIJILUSN is read by the query but left out of these columns; registering and
// stopping still find it in the data set behind the grid.
const Columns kDangQian = {{"MLSN", "目录ID"},          {"LB_3MDLB", "大类别"},      {"MC", "名称"},
                           {"GG", "规格"},              {"YUANJIA", "原价"},         {"TEJIA", "特价"},
                           {"DW", "单位"},              {"KAISHISHIJIAN", "特价开始时间"}, {"JIEZHISHIJIAN", "特价截止时间"},
                           {"DENGJIREN", "登记人"},     {"DENGJISHIJIAN", "登记时间"}, {"SCDWDZ", "生产单位地址"},
                           {"JX", "剂型"},              {"BEIZHUXINXI", "特价备注信息"}};
const Columns kLiShi = {{"DENGJISHIJIAN", "登记时间"}, {"LB_3MDLB", "大类别"},       {"MLSN", "目录ID"},
                        {"MC", "名称"},                {"GG", "规格"},               {"DW", "单位"},
                        {"YUANJIA", "原价"},           {"TEJIA", "特价"},            {"KAISHISHIJIAN", "特价开始时间"},
                        {"JIEZHISHIJIAN", "特价截至时间"}, {"DENGJIREN", "登记人"},   {"BIANGENGSHIJIAN", "变更时间"},
                        {"BIANGENGREN", "变更人"},     {"SCDWDZ", "生产单位地址"},   {"JX", "剂型"},
                        {"BEIZHUXINXI", "特价备注信息"}};
const Columns kPinMu = {{"LB_3MDLB", "大类"},  {"MLSN", "目录ID"},   {"MC", "项目名称"}, {"JX", "剂型"},
                        {"GG", "规格"},        {"KCSL", "库存量"},   {"DW", "单位"},     {"DJ_JJ", "最近进价"},
                        {"DJ_SJ", "当前售价"}, {"YBLB", "医保类别"}, {"SCDWDZ", "生产单位地址"}};

// Both lists are filled here, so the field names cover the two together: BIANGENGSHIJIAN, for one,
// exists only in the history. The number of decimals is the caller's choice.
void fillGrid(TFilteredGrid &g, const fb::DataSet &ds, const Columns &columns, int decimals)
{
    g.model->setDataSet(ds);
    for (const char *f : {"YUANJIA", "TEJIA"})
        g.model->setDecimals(QLatin1String(f), decimals);
    for (const char *f : {"KAISHISHIJIAN", "JIEZHISHIJIAN", "DENGJISHIJIAN", "BIANGENGSHIJIAN"})
        g.model->setDateTimeFormat(QLatin1String(f), QStringLiteral("yyyy-MM-dd HH:mm"));
    g.showColumns(columns);
}

} // namespace

TTeJiaPinMuGuanHuFrm::TTeJiaPinMuGuanHuFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("特价品目管护"));
    // Qt deletes the window once it is closed, so a pointer kept elsewhere is dangling after that.
    setAttribute(Qt::WA_DeleteOnClose);
    // ended special prices leave the active list; those still to begin stay
    MyDataModule()->SanDaMulu_TeJiaTingZhi(m_pUSD, -1);
    // The widgets must exist before ShuaXin, which reads the search box and fills the grid. Both
    // come after the call above because the list query does not look at end dates: an ended price
    // would still be shown if it were moved out later.
    buildUi();
    ShuaXin();
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

// Matches the opening message sent as the last step of the constructor.
TTeJiaPinMuGuanHuFrm::~TTeJiaPinMuGuanHuFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Creates every widget first and connects the signals at the end, when all the pointers the slots
// use are set.
void TTeJiaPinMuGuanHuFrm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    root->addWidget(Tabs, 1);

    // the active list and the registration
    auto *active = new QWidget(Tabs);
    auto *av = new QVBoxLayout(active);
    auto *rules = new QLabel(QStringLiteral(
        "1.特价品目在特价期间前台开医嘱、收费、会员优惠等都不再享受折扣，只执行特价。2.品目调价只调整正常销售价格，不调整特价。"
        "3.同一品目只能有一条有效的特价。4.特价过期后或停止执行,系统自动采用现价"),
                             active);
    rules->setWordWrap(true);
    av->addWidget(rules);
    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *bar = new QHBoxLayout;
    SouSuo = new TSouSuoKuang(active);
    SouSuo->Edit()->setPlaceholderText(QStringLiteral("输入项目名称,检索码,条形码查询"));
    bar->addWidget(new QLabel(QStringLiteral("智能检索"), active));
    bar->addWidget(SouSuo, 1);
    Button_TingZhi = new QPushButton(QStringLiteral("停止执行"), active);
    bar->addWidget(Button_TingZhi);
    // The grid is built before the bar is complete because the export button needs its view;
    // insertLayout(0, ...) then puts the bar above the grid. The grid's own filter is hidden since
    // this list is narrowed by the search box, which runs the query again.
    m_dangqian.build(active, left);
    m_dangqian.filter->hide();
    bar->addWidget(CreateDaoChuExcelButton(active, &m_pUSD, m_dangqian.view));
    left->insertLayout(0, bar);
    body->addLayout(left, 1);

    auto *reg = new QGroupBox(QStringLiteral("特价登记"), active);
    auto *rv = new QVBoxLayout(reg);
    rv->addWidget(new QLabel(QStringLiteral("检索品目"), reg));
    // The search widget gets a function that reads the catalogue rather than a finished data set,
    // so this window does not load the items itself.
    JianSuo = new TPinMuJianSuo(reg, [] { return TTeJiaPinMuGuanHu::PinMu(*MyDataModule()); }, kPinMu);
    rv->addWidget(JianSuo);
    auto *form = new QFormLayout;
    Edit_MC = readOnly(reg);
    Edit_GG = readOnly(reg);
    Edit_DW = readOnly(reg);
    Edit_SCDWDZ = readOnly(reg);
    Edit_XianJia = readOnly(reg);
    form->addRow(QStringLiteral("已选特价品目名称"), Edit_MC);
    form->addRow(QStringLiteral("规格"), Edit_GG);
    form->addRow(QStringLiteral("单位"), Edit_DW);
    form->addRow(QStringLiteral("生产单位"), Edit_SCDWDZ);
    form->addRow(QStringLiteral("现价"), Edit_XianJia);
    Edit_KaiShi = new QLineEdit(reg);
    Edit_JieZhi = new QLineEdit(reg);
    // Eight characters is the one length RiQi accepts, so separators cannot fit beside a full
    // date.
    for (QLineEdit *e : {Edit_KaiShi, Edit_JieZhi}) {
        e->setPlaceholderText(QStringLiteral("年月日,如20260101"));
        e->setMaxLength(8);
    }
    // The starting price is zero, which JiaoYan refuses, so a registration cannot go through until
    // a price is typed.
    Edit_TeJia = new QLineEdit(QStringLiteral("0.0"), reg);
    Edit_TeJia->setAlignment(Qt::AlignRight);
    Edit_BeiZhu = new QLineEdit(reg);
    form->addRow(QStringLiteral("特价开始时间"), Edit_KaiShi);
    form->addRow(QStringLiteral("特价截止时间"), Edit_JieZhi);
    form->addRow(QStringLiteral("特价"), Edit_TeJia);
    form->addRow(QStringLiteral("备注信息"), Edit_BeiZhu);
    rv->addLayout(form);
    Button_DengJi = new QPushButton(QStringLiteral("登记特价"), reg);
    rv->addWidget(Button_DengJi);
    rv->addStretch();
    reg->setFixedWidth(430);
    body->addWidget(reg);
    av->addLayout(body, 1);
    Tabs->addTab(active, QStringLiteral("当前执行特价品目"));

    // the history
    auto *history = new QWidget(Tabs);
    auto *hv = new QVBoxLayout(history);
    auto *hbar = new QHBoxLayout;
    // The server's date is used, not the workstation's, so the preset range fits registration
    // times even when the local clock is wrong.
    const QDate today = MyDataModule()->DBExecProc_GetDBServerDateTime().date();
    DateEdit_1 = new QDateEdit(today, history);
    DateEdit_2 = new QDateEdit(today, history);
    for (QDateEdit *d : {DateEdit_1, DateEdit_2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_1, DateEdit_2);
    LiShiPinMu = new TPinMuGuoLv(history, &m_pUSD, false);
    Button_ChaXun = new QPushButton(QStringLiteral("执行查询"), history);
    hbar->addWidget(new QLabel(QStringLiteral("登记起始日期"), history));
    hbar->addWidget(DateEdit_1);
    hbar->addWidget(new QLabel(QStringLiteral("登记截至日期"), history));
    hbar->addWidget(DateEdit_2);
    hbar->addWidget(new QLabel(QStringLiteral("指定品目"), history));
    hbar->addWidget(LiShiPinMu, 1);
    hbar->addWidget(Button_ChaXun);
    hv->addLayout(hbar);
    m_lishi.build(history, hv);
    m_lishi.filter->setPlaceholderText(QStringLiteral("在查询结果表内筛选"));
    hbar->addWidget(CreateDaoChuExcelButton(history, &m_pUSD, m_lishi.view));
    Tabs->addTab(history, QStringLiteral("历次特价信息查询"));

    auto *exit = new QPushButton(QStringLiteral("退出"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(exit);
    root->addLayout(bottom);

    connect(SouSuo, &TSouSuoKuang::Search, this, &TTeJiaPinMuGuanHuFrm::ShuaXin);
    connect(JianSuo, &TPinMuJianSuo::DangQianBianHua, this, &TTeJiaPinMuGuanHuFrm::showCurrentItem);
    // Confirming an item moves on to the price with its text selected, so typing replaces the
    // preset "0.0".
    connect(JianSuo, &TPinMuJianSuo::XuanDingLe, this, [this] {
        Edit_TeJia->setFocus();
        Edit_TeJia->selectAll();
    });
    // Enter in the entry fields moves on
    for (QLineEdit *e : {Edit_KaiShi, Edit_JieZhi, Edit_TeJia, Edit_BeiZhu})
        connect(e, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    connect(Button_DengJi, &QPushButton::clicked, this, &TTeJiaPinMuGuanHuFrm::Button_DengJiClick);
    connect(Button_TingZhi, &QPushButton::clicked, this, &TTeJiaPinMuGuanHuFrm::Button_TingZhiClick);
    connect(Button_ChaXun, &QPushButton::clicked, this, &TTeJiaPinMuGuanHuFrm::Button_ChaXunClick);
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    resize(1300, 680);
}

// Runs the query again with the present search text on opening, on a search, and after a
// registration or a stop. Prices show three decimals here and two in the history.
void TTeJiaPinMuGuanHuFrm::ShuaXin()
{
    fillGrid(m_dangqian, TTeJiaPinMuGuanHu::DangQian(*MyDataModule(), SouSuo->Edit()->text()), kDangQian, 3);
}

// The range applies to the day of registration, not to the period of the price: one registered on
// 5 January for the whole of March is found under January.
void TTeJiaPinMuGuanHuFrm::Button_ChaXunClick()
{
    fillGrid(m_lishi, TTeJiaPinMuGuanHu::LiShi(*MyDataModule(), DateEdit_1->date(), DateEdit_2->date(),
                                                LiShiPinMu->MLSN()),
             kLiShi, 2);
}

// Copies the current item into the read-only fields whenever the search reports a change. These
// fields are for display only; registering reads the item from JianSuo again.
void TTeJiaPinMuGuanHuFrm::showCurrentItem()
{
    auto t = [this](const char *f) { return JianSuo->ZhiDuan(QLatin1String(f)).toString().trimmed(); };
    Edit_MC->setText(t("MC"));
    Edit_GG->setText(t("GG"));
    Edit_DW->setText(t("DW"));
    Edit_SCDWDZ->setText(t("SCDWDZ"));
    const QVariant price = JianSuo->ZhiDuan(QStringLiteral("DJ_SJ"));
    // A missing price leaves the field empty, so it cannot be mistaken for a price of 0.000.
    Edit_XianJia->setText(price.isValid() ? TValue::fromVariant(price).asDecimal().toString(3) : QString());
}

// Shows the message at the widget concerned and puts the cursor there. It returns nothing, which
// lets the callers write "return refused(...)" and leave in one step.
void TTeJiaPinMuGuanHuFrm::refused(QWidget *at, const QString &text)
{
    TzqkFunPack::BaloonPopup(this, at, text);
    TzqkFunPack::AppendGlowEffect(at);
    at->setFocus();
}

// Runs in a fixed order: an item must be chosen, replacing an active price must be confirmed, the
// entries must pass, and only then is a record id drawn and the price stored. Each exit before the
// store keeps what was typed, so the operator can correct it and press the button again.
void TTeJiaPinMuGuanHuFrm::Button_DengJiClick()
{
    TMyDataModule &dm = *MyDataModule();
    if (!JianSuo->YouDangQian())
        return refused(JianSuo->Edit, QStringLiteral("请先检索一个特价品目,再录入开始和截止时间等信息后登记"));
    const qint64 mlsn = JianSuo->ZhiDuan(QStringLiteral("MLSN")).toLongLong();
    // The normal price is taken from the catalogue row held by the search and stored with the
    // special price as its YUANJIA.
    const Decimal yuanjia = TValue::fromVariant(JianSuo->ZhiDuan(QStringLiteral("DJ_SJ"))).asDecimal();
    // A negative amount stands for "no active special price". Zero or more means there is one, and
    // the operator has to agree that the new registration cancels it.
    if (!dm.SanDaMulu_TeJiaHuoQuJinE(mlsn).isNegative() &&
        TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("你添加的品目有一条有效的特价信息\r\n\r\n名称: %1\r\n\r\n本次特价登记会作废上一条特价信息,确认登记吗?")
                .arg(JianSuo->ZhiDuan(QStringLiteral("MC")).toString().trimmed())) != TzqkFunPack::mrYes)
        return;
    // Read at each click, so the check of the end date follows the server's clock even if the
    // window has been open for days. If the server cannot be reached, the registration ends here
    // with the entries kept.
    QDateTime now;
    try {
        now = dm.DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    const TTeJiaPinMuGuanHu::JieGuo r =
        TTeJiaPinMuGuanHu::JiaoYan({Edit_TeJia->text(), Edit_KaiShi->text(), Edit_JieZhi->text(), now});
    // JiaoYan knows no widgets and names the field by a text; these three tests turn it into the
    // edit to mark. A new field name there needs a branch here, or its refusal would pass as
    // accepted.
    if (r.ziDuan == QLatin1String("TEJIA"))
        return refused(Edit_TeJia, r.wenBen);
    if (r.ziDuan == QLatin1String("KAISHI"))
        return refused(Edit_KaiShi, r.wenBen);
    if (r.ziDuan == QLatin1String("JIEZHI"))
        return refused(Edit_JieZhi, r.wenBen);
    bool ok = false;
    try {
        // The id is drawn before the insert so that the same number can find the new row after the
        // reload.
        const qint64 id = dm.DBExecProc_GetSequenceValue(QStringLiteral("SEQ_KB02"));
        ok = dm.SanDaMulu_TeJiaZengJia(m_pUSD, id, mlsn, r.kaishi, r.jiezhi, yuanjia, r.tejia, Edit_BeiZhu->text());
        if (ok) {
            ShuaXin();
            m_dangqian.locate(QStringLiteral("MINGXIJILUSN"), id);
        }
    } catch (const std::exception &) {
        ok = false;
    }
    // a registration that did not go through is said so; the entries are cleared either way
    if (!ok)
        TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    Edit_KaiShi->clear();
    Edit_JieZhi->clear();
    Edit_BeiZhu->clear();
    Edit_TeJia->setText(QStringLiteral("0.0"));
    // The search text is selected, so typing the next item replaces it and several prices can be
    // registered in a row.
    JianSuo->Edit->selectAll();
    JianSuo->Edit->setFocus();
}

// Stops the price in the current row after a confirmation; with no current row it does nothing.
void TTeJiaPinMuGuanHuFrm::Button_TingZhiClick()
{
    const int row = m_dangqian.currentRow();
    if (row < 0)
        return;
    // This refers to the model's own data, not a copy, so the record id has to be read from it
    // before ShuaXin loads a new set.
    const fb::DataSet &ds = m_dangqian.model->dataSet();
    const int col = ds.fieldIndex(QStringLiteral("TEJIA"));
    // Uses the text as the grid shows it, so the dates in the question have the same yyyy-MM-dd
    // HH:mm form as the row.
    auto shown = [&](const char *f) {
        return m_dangqian.model->displayText(row, ds.fieldIndex(QLatin1String(f)));
    };
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认停止执行该特价吗？如果已经超出执行有效期,特价也不会生效。\r\n\r\n名称: %1\r\n\r\n特价: %2"
                           "\r\n\r\n特价有效期从 %3  到 %4 ")
                .arg(m_dangqian.text(row, "MC"), m_dangqian.model->displayText(row, col), shown("KAISHISHIJIAN"),
                     shown("JIEZHISHIJIAN"))) != TzqkFunPack::mrYes)
        return;
    // A record id limits the stop to this one price; the constructor calls the same routine with
    // -1 to clear out the ended ones.
    if (!MyDataModule()->SanDaMulu_TeJiaTingZhi(m_pUSD, ds.value(row, QStringLiteral("MINGXIJILUSN")).toLongLong()))
        TzqkFunPack::MessageBox_Error(MyDataModule()->FailureMessage());
    // The list is reloaded after a failure too, so a row that has changed on the server meanwhile
    // is shown as it is now.
    ShuaXin();
}
