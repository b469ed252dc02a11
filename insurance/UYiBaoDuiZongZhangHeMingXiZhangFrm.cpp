/*
 * Runs the operator's window for checking settlements against the insurance platform, with one
 * page for the period's totals and the clearing application and another for the line-by-line
 * check. The constructor builds both pages, then loads the gateway settings and the code
 * dictionary that the lists depend on. Each button reads its page's inputs, has them checked by
 * JianCha and hands them to the gateway object m_YiBaoJieKou, which returns its answers through
 * reference arguments. The detail check goes further: the returned lines are matched with local
 * data, shown, completed by asking the platform about the unmatched ones, and shown again. The
 * work runs in the button handlers themselves, so the window waits for each call.
 */
#include "UYiBaoDuiZongZhangHeMingXiZhangFrm.h"

#include "insurance/gateway/UYBJK_HuNan_DuiZhang.h"
#include "UYiBaoRenYuanChaXun.h"
#include "core/UGloMessage.h"
#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

const QString kPeriodHint = QStringLiteral("以医保系统发生时间为准");
const QString kMonthly = QStringLiteral("***请按自然月度对账***");

// The first of each pair is a field name and has to match one added in MingXiBiao; the second is
// the heading. Fields left out here, such as the raw stmt_rslt code, stay in the data set while
// the grid is given only their label column.
const QVector<QPair<QString, QString>> kResultColumns = {
    {"RecNumber", "序号"},          {"setl_id", "结算ID"},           {"psn_name", "姓名"},
    {"certno", "证件号码"},         {"setl_time", "结算时间"},       {"medfee_sumamt", "医疗费总额"},
    {"stmt_rslt_label", "对账结果"}, {"refd_setl_flag_label", "退费结算标志"}, {"memo", "备注"},
    {"psn_no", "人员编号"},         {"mdtrt_id", "就诊ID"},          {"msgid", "报文ID"}};

// Does no formatting of its own: callers set amounts with toString(2), and the settlement count,
// which uses the same kind of edit, as a plain number.
QLineEdit *readOnlyMoney(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// Both ends of a period start as today, so an untouched pair covers a single day and lies within
// one month.
QDateEdit *dateEdit(QWidget *parent)
{
    auto *e = new QDateEdit(QDate::currentDate(), parent);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setCalendarPopup(true);
    e->setToolTip(kPeriodHint);
    return e;
}

// Gives the code stored with the chosen entry, not its visible text. It is empty for the first
// entry and also for a list that was never filled, and JianCha relies on that to refuse a missing
// choice.
QString tag(const QComboBox *box)
{
    return box->currentData().toString();
}

} // namespace

// Refills a list from codes separated by '|', after a first entry whose code is empty. For type
// "clr_type" and codes "11| 21" the dictionary is asked for "clr_type|11" and "clr_type|21"; each
// entry shows the label, two blanks and the code, and carries the trimmed code as its data. The
// dictionary has to be loaded before the call, as the labels are looked up here and not later.
void TianChongBianMaXiaLa(QComboBox *box, const QString &first, const QString &type, const QString &codes)
{
    box->clear();
    box->addItem(first, QString());
    for (const QString &c : codes.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const QString code = c.trimmed();
        box->addItem(TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(type + u'|' + code) + QStringLiteral("  ") + code, code);
    }
    box->setCurrentIndex(0);
}

// Returns the text of the first condition that fails, or a null string when the request may go
// out. Callers pass their own monthText because the wording differs between reconciling and
// applying for clearing. It reads no widgets, so the values have to be fetched by the caller.
QString TYiBaoDuiZongZhangHeMingXiZhangFrm::JianCha(const QString &insutype, bool needInsutype,
                                                    const QString &clr_type, const QString &setl_optins,
                                                    const QDate &d1, const QDate &d2, const QString &monthText)
{
    // The detail page has no list of insurance types; it passes an empty insutype with
    // needInsutype false, which skips this condition.
    if (needInsutype && insutype.isEmpty())
        return QStringLiteral("请先选择医保险种");
    if (clr_type.isEmpty())
        return QStringLiteral("请先选择清算类别");
    // Trimming here only serves the test. The handlers trim the agency themselves before they pass
    // it on to the gateway.
    if (setl_optins.trimmed().isEmpty())
        return QStringLiteral("请输入结算经办机构");
    if (!yibaoduizhang::TongYiYueDu(d1, d2))
        return monthText;
    return QString();
}

// Turns the result lines into the table the grid displays. An empty list still yields a table with
// its fields but no rows, which Button_DuiMingXiZhangClick uses to empty the grid.
fb::DataSet TYiBaoDuiZongZhangHeMingXiZhangFrm::MingXiBiao(const QList<TYiBaoDuiMingXiXianShiHang> &rows)
{
    fb::DataSet t;
    // The order of the add calls is the column order that appendRow below fills by position: seven
    // strings, the amount, four strings, the time and the number, 14 in all. A field added or
    // moved here needs the same change there, or values land in the wrong columns.
    const auto add = [&t](const char *name, fb::FieldType type, int scale = 0) {
        fb::Field f;
        f.name = QString::fromLatin1(name);
        f.type = type;
        f.scale = scale;
        f.length = 50;
        t.addField(f);
    };
    for (const char *n : {"psn_no", "mdtrt_id", "setl_id", "msgid", "stmt_rslt", "refd_setl_flag", "memo"})
        add(n, fb::FieldType::String);
    add("medfee_sumamt", fb::FieldType::Decimal, 2);
    for (const char *n : {"certno", "psn_name", "stmt_rslt_label", "refd_setl_flag_label"})
        add(n, fb::FieldType::String);
    add("setl_time", fb::FieldType::Timestamp);
    add("RecNumber", fb::FieldType::Integer);
    // A settlement time that is not valid goes in as a null value, so the row is kept without a
    // time.
    for (const TYiBaoDuiMingXiXianShiHang &x : rows)
        t.appendRow({x.h.psn_no, x.h.mdtrt_id, x.h.setl_id, x.h.msgid, x.h.stmt_rslt, x.h.refd_setl_flag, x.h.memo,
                     QVariant::fromValue(x.medfee_sumamt), x.certno, x.psn_name, x.stmt_rslt_label,
                     x.refd_setl_flag_label, x.setl_time.isValid() ? QVariant(x.setl_time) : QVariant(),
                     x.RecNumber});
    return t;
}

// The pages are built first because the filling below writes into their widgets. With
// WA_DeleteOnClose Qt deletes the window when it is closed, so no pointer to it may be used after
// that.
TYiBaoDuiZongZhangHeMingXiZhangFrm::TYiBaoDuiZongZhangHeMingXiZhangFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuoKaiChuangKou(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("医保基金对账与清算申请"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *root = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->addTab(buildZongZhang(), QStringLiteral("医保费用对总账及清算申请"));
    PageControl->addTab(buildMingXiZhang(), QStringLiteral("医保费用结算对明细账"));
    root->addWidget(PageControl);
    // A failure while loading is reported and the window still opens. Lists not reached by then
    // stay empty, tag returns an empty code for them, and JianCha refuses the request.
    try {
        m_YiBaoJieKou.JiaZaiJieKouPeiZhi();
        TYiBaoJiXianBan::JiaZaiYiBaoZiDian(true);
        TianChongBianMaXiaLa(ComboBox_ZongZhang_INSUTYPE, QStringLiteral("(全部)"), QStringLiteral("insutype"),
                             m_YiBaoJieKou.HuoQuMenZhenJiuZhenKeXuanXianZhong());
        // The clearing categories are fetched once and given to both pages, so the two lists offer
        // the same codes.
        const QString clr = m_YiBaoJieKou.HuoQuMenZhenQingSuanKeXuanLeiBie();
        TianChongBianMaXiaLa(ComboBox_ZongZhang_CLR_TYPE, QStringLiteral("(无)"), QStringLiteral("clr_type"), clr);
        TianChongBianMaXiaLa(ComboBox_MingXiZhang_CLR_TYPE, QStringLiteral("(无)"), QStringLiteral("clr_type"), clr);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    // Only a starting value: the agency can be edited on each page separately. It is read after
    // the settings have been loaded above.
    const QString area = THuNanYB::PeiZhi().YBJK_JIUYIDIYIBAOQUHUA;
    Edit_ZongZhang_setl_optins->setText(area);
    Edit_MingXiZhang_setl_optins->setText(area);
    DateEdit_ZongZhang_Dt1->setFocus();
    resize(1200, 680);
    // Reports the opening to the main window's thumbnails; the destructor sends the matching close
    // message, so the two have to stay paired.
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_DaKai);
}

TYiBaoDuiZongZhangHeMingXiZhangFrm::~TYiBaoDuiZongZhangHeMingXiZhangFrm()
{
    TUserWM_ZhuChuangKou_SuoLueTu::FaSongXiaoXi(this, cSuoLueTu_GuanBi);
}

// Builds the totals page and sets the member pointers that the constructor and two of the button
// handlers use later. The widgets belong to the page through their Qt parents, so nothing here is
// deleted by hand.
QWidget *TYiBaoDuiZongZhangHeMingXiZhangFrm::buildZongZhang()
{
    auto *page = new QWidget(PageControl);
    auto *v = new QVBoxLayout(page);
    auto *intro = new QLabel(QStringLiteral("申请医保清算前，应先进行对总账。总账对平，就可以申请资金清算。对账时间按医保要求设置，"
                                            "一般按月对账。若总账对不平，则需要对明细账，查找有问题的结算单进行处理。"),
                             page);
    intro->setWordWrap(true);
    v->addWidget(intro);
    auto *box = new QGroupBox(QStringLiteral("对账条件"), page);
    auto *g = new QGridLayout(box);
    DateEdit_ZongZhang_Dt1 = dateEdit(box);
    DateEdit_ZongZhang_Dt2 = dateEdit(box);
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_ZongZhang_Dt1, DateEdit_ZongZhang_Dt2);
    ComboBox_ZongZhang_INSUTYPE = new QComboBox(box);
    ComboBox_ZongZhang_CLR_TYPE = new QComboBox(box);
    Edit_ZongZhang_setl_optins = new QLineEdit(box);
    Edit_ZongZhang_setl_optins->setMaxLength(50);
    g->addWidget(new QLabel(QStringLiteral("对账起始日期"), box), 0, 0);
    g->addWidget(DateEdit_ZongZhang_Dt1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("对账截至日期"), box), 0, 2);
    g->addWidget(DateEdit_ZongZhang_Dt2, 0, 3);
    auto *monthly = new QLabel(kMonthly, box);
    monthly->setStyleSheet(QStringLiteral("color:#c00000;"));
    g->addWidget(monthly, 0, 4);
    g->addWidget(new QLabel(QStringLiteral("医保险种"), box), 1, 0);
    g->addWidget(ComboBox_ZongZhang_INSUTYPE, 1, 1);
    g->addWidget(new QLabel(QStringLiteral("清算类别"), box), 1, 2);
    g->addWidget(ComboBox_ZongZhang_CLR_TYPE, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("结算经办机构"), box), 1, 4);
    g->addWidget(Edit_ZongZhang_setl_optins, 1, 5);
    // The empty column 6 takes the spare width, which keeps the inputs together on the left.
    g->setColumnStretch(6, 1);
    v->addWidget(box);

    auto *sums = new QGroupBox(QStringLiteral("本地结算汇总(发送给医保的数据)"), page);
    auto *s = new QGridLayout(sums);
    Edit_ZongZhang_medfee_sumamt = readOnlyMoney(sums);
    Edit_ZongZhang_fund_pay_sumamt = readOnlyMoney(sums);
    Edit_ZongZhang_acct_pay = readOnlyMoney(sums);
    Edit_ZongZhang_fixmedins_setl_cnt = readOnlyMoney(sums);
    const QList<QPair<QString, QLineEdit *>> edits = {{QStringLiteral("医疗费总额"), Edit_ZongZhang_medfee_sumamt},
                                                      {QStringLiteral("基金支付总额"), Edit_ZongZhang_fund_pay_sumamt},
                                                      {QStringLiteral("个人账户支付"), Edit_ZongZhang_acct_pay},
                                                      {QStringLiteral("结算笔数"), Edit_ZongZhang_fixmedins_setl_cnt}};
    // Label and edit of pair i take columns 2i and 2i + 1, so the fourth pair (i = 3) sits in
    // columns 6 and 7.
    for (int i = 0; i < edits.size(); ++i) {
        s->addWidget(new QLabel(edits[i].first, sums), 0, i * 2);
        s->addWidget(edits[i].second, 0, i * 2 + 1);
    }
    v->addWidget(sums);

    auto *bar = new QHBoxLayout;
    Button_ZongZhang_KaiShi = new QPushButton(QStringLiteral("发起对总账"), page);
    Button_QingSuanShenQing = new QPushButton(QStringLiteral("清算申请"), page);
    Button_QingSuanShenQing->setToolTip(QStringLiteral("部分省区要求从两定平台进行清算申请,不允许通过接口进行清算申请"));
    bar->addWidget(Button_ZongZhang_KaiShi);
    bar->addWidget(Button_QingSuanShenQing);
    bar->addStretch();
    v->addLayout(bar);
    Memo_ZongZhangJieGuo = new QPlainTextEdit(page);
    Memo_ZongZhangJieGuo->setReadOnly(true);
    v->addWidget(Memo_ZongZhangJieGuo, 1);
    connect(Button_ZongZhang_KaiShi, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangHeMingXiZhangFrm::Button_ZongZhang_KaiShiClick);
    connect(Button_QingSuanShenQing, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangHeMingXiZhangFrm::Button_QingSuanShenQingClick);
    return page;
}

// Builds the detail page with its own dates, category and agency, independent of those on the
// totals page. Its third sum is the patients' cash payment, where the totals page shows the
// personal account payment.
QWidget *TYiBaoDuiZongZhangHeMingXiZhangFrm::buildMingXiZhang()
{
    auto *page = new QWidget(PageControl);
    auto *v = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("对账条件"), page);
    auto *g = new QGridLayout(box);
    DateEdit_MingXiZhang_Dt1 = dateEdit(box);
    DateEdit_MingXiZhang_Dt2 = dateEdit(box);
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_MingXiZhang_Dt1, DateEdit_MingXiZhang_Dt2);
    ComboBox_MingXiZhang_CLR_TYPE = new QComboBox(box);
    Edit_MingXiZhang_setl_optins = new QLineEdit(box);
    Edit_MingXiZhang_setl_optins->setMaxLength(50);
    Button_DuiMingXiZhang = new QPushButton(QStringLiteral("发起对明细"), box);
    g->addWidget(new QLabel(QStringLiteral("对账起始日期"), box), 0, 0);
    g->addWidget(DateEdit_MingXiZhang_Dt1, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("对账截至日期"), box), 0, 2);
    g->addWidget(DateEdit_MingXiZhang_Dt2, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("清算类别"), box), 0, 4);
    g->addWidget(ComboBox_MingXiZhang_CLR_TYPE, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("结算经办机构"), box), 0, 6);
    g->addWidget(Edit_MingXiZhang_setl_optins, 0, 7);
    g->addWidget(Button_DuiMingXiZhang, 0, 8);
    Edit_MingXiZhang_medfee_sumamt = readOnlyMoney(box);
    Edit_MingXiZhang_fund_pay_sumamt = readOnlyMoney(box);
    Edit_MingXiZhang_cash_payamt = readOnlyMoney(box);
    Edit_MingXiZhang_fixmedins_setl_cnt = readOnlyMoney(box);
    const QList<QPair<QString, QLineEdit *>> edits = {{QStringLiteral("医疗费总额"), Edit_MingXiZhang_medfee_sumamt},
                                                      {QStringLiteral("基金支付总额"), Edit_MingXiZhang_fund_pay_sumamt},
                                                      {QStringLiteral("个人现金支付"), Edit_MingXiZhang_cash_payamt},
                                                      {QStringLiteral("结算笔数"), Edit_MingXiZhang_fixmedins_setl_cnt}};
    // The four pairs fill columns 0 to 7 of the second row, which leaves column 8, below the start
    // button, for the monthly reminder.
    for (int i = 0; i < edits.size(); ++i) {
        g->addWidget(new QLabel(edits[i].first, box), 1, i * 2);
        g->addWidget(edits[i].second, 1, i * 2 + 1);
    }
    auto *monthly = new QLabel(kMonthly, box);
    monthly->setStyleSheet(QStringLiteral("color:#c00000;"));
    g->addWidget(monthly, 1, 8);
    g->setColumnStretch(9, 1);
    v->addWidget(box);
    v->addWidget(new QLabel(QStringLiteral("医保端返回对明细账的结果:"), page));
    // build has to come before the next line, which already uses the grid's view.
    StringGrid_3202.build(page, v);
    StringGrid_3202.view->setObjectName(QStringLiteral("StringGrid_3202"));
    connect(Button_DuiMingXiZhang, &QPushButton::clicked, this,
            &TYiBaoDuiZongZhangHeMingXiZhangFrm::Button_DuiMingXiZhangClick);
    return page;
}

// Sends the local totals of the period for comparison. The gateway call fills the sums, the count,
// the result code and its explanation; a non-empty error is the sign of failure, and then only the
// memo is written.
void TYiBaoDuiZongZhangHeMingXiZhangFrm::Button_ZongZhang_KaiShiClick()
{
    const QString insutype = tag(ComboBox_ZongZhang_INSUTYPE), clr_type = tag(ComboBox_ZongZhang_CLR_TYPE);
    const QString optins = Edit_ZongZhang_setl_optins->text().trimmed();
    const QDate d1 = DateEdit_ZongZhang_Dt1->date(), d2 = DateEdit_ZongZhang_Dt2->date();
    const QString refusal = JianCha(insutype, true, clr_type, optins, d1, d2,
                                    QStringLiteral("只能对账同一个月度内数据,最好是从1号开始到月末!"));
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    // cash is needed as an argument of the call but has no edit on this page.
    Decimal med, fund, acct, cash;
    int cnt = 0;
    QString rslt, dscr, error;
    m_YiBaoJieKou.DuiZongZhang(QDateTime(d1, QTime(0, 0)), QDateTime(d2, QTime(0, 0)), insutype, clr_type, optins,
                               med, fund, acct, cash, m_pUSD, cnt, rslt, dscr, error);
    Memo_ZongZhangJieGuo->clear();
    if (!error.isEmpty()) {
        Memo_ZongZhangJieGuo->setPlainText(QStringLiteral("====发起对总账，返回错误信息====\n")
                                           + TYiBaoChaXunWenBen::XianShi(error));
        return;
    }
    Edit_ZongZhang_acct_pay->setText(acct.toString(2));
    Edit_ZongZhang_fund_pay_sumamt->setText(fund.toString(2));
    Edit_ZongZhang_medfee_sumamt->setText(med.toString(2));
    Edit_ZongZhang_fixmedins_setl_cnt->setText(QString::number(cnt));
    // The result code is turned into words through the dictionary: a code of 0 is looked up as
    // "stmt_rslt|0". The explanation from the call is appended unchanged.
    Memo_ZongZhangJieGuo->setPlainText(
        QStringLiteral("====对总账结果====\n") + TYiBaoJiXianBan::HuoQuYiBaoZiDianBiaoQian(QStringLiteral("stmt_rslt|") + rslt)
        + QStringLiteral("\n\n\n====对总账结果说明====\n") + dscr);
}

// Applies for clearing with the same inputs as the totals check, read again from the widgets at
// the moment of the click.
void TYiBaoDuiZongZhangHeMingXiZhangFrm::Button_QingSuanShenQingClick()
{
    const QString insutype = tag(ComboBox_ZongZhang_INSUTYPE), clr_type = tag(ComboBox_ZongZhang_CLR_TYPE);
    const QString optins = Edit_ZongZhang_setl_optins->text().trimmed();
    const QDate d1 = DateEdit_ZongZhang_Dt1->date(), d2 = DateEdit_ZongZhang_Dt2->date();
    const QString refusal = JianCha(insutype, true, clr_type, optins, d1, d2,
                                    QStringLiteral("只能申请清算同一个月度内数据,最好是从1号开始到月末!"));
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    QString evt, msg;
    // The clearing month is taken from the start date, for example 2024-03-01 gives "202403". One
    // month can stand for the whole period because JianCha has already refused dates that fail its
    // month test.
    m_YiBaoJieKou.QingSuanShenQing(m_pUSD, d1, d2, clr_type, insutype, d1.toString(QStringLiteral("yyyyMM")),
                                   optins, evt, msg);
    TzqkFunPack::MessageBox_Information(msg);
}

// Runs the detail check in stages: request, sums, matching, first display, enquiry about unmatched
// lines, second display. The sums are written before the outcome is looked at, and an error
// message does not end the method, because lines may have arrived all the same.
void TYiBaoDuiZongZhangHeMingXiZhangFrm::Button_DuiMingXiZhangClick()
{
    const QString clr_type = tag(ComboBox_MingXiZhang_CLR_TYPE);
    const QString optins = Edit_MingXiZhang_setl_optins->text().trimmed();
    const QDate d1 = DateEdit_MingXiZhang_Dt1->date(), d2 = DateEdit_MingXiZhang_Dt2->date();
    const QString refusal = JianCha(QString(), false, clr_type, optins, d1, d2,
                                    QStringLiteral("只能对账同一个月度内数据,最好是从1号开始到月末!"));
    if (!refusal.isEmpty()) {
        TzqkFunPack::MessageBox_Error(refusal);
        return;
    }
    // Empties the grid before the request, so lines of an earlier period cannot be taken for the
    // answer if the new request brings none.
    StringGrid_3202.model->setDataSet(MingXiBiao({}));
    TYiBaoQiJianHeJi heji;
    QList<TYiBaoDuiMingXiJieGuoHang> rows;
    QString error;
    const bool ok = m_YiBaoJieKou.DuiMingXiZhang(d1, d2, clr_type, optins, heji, rows, error);
    Edit_MingXiZhang_cash_payamt->setText(heji.psn_cash_pay.toString(2));
    Edit_MingXiZhang_medfee_sumamt->setText(heji.medfee_sumamt.toString(2));
    Edit_MingXiZhang_fund_pay_sumamt->setText(heji.fund_pay_sumamt.toString(2));
    Edit_MingXiZhang_fixmedins_setl_cnt->setText(QString::number(heji.fixmedins_setl_cnt));
    if (!ok)
        TzqkFunPack::MessageBox_Error(error);
    // a malformed result line keeps the lines read before it
    if (rows.isEmpty())
        return;
    // the lines the clinic holds are shown at once; those it does not are asked of the platform
    // afterwards, one by one with their progress, and the list is shown again with the answers
    QStringList errors;
    QList<TYiBaoDuiMingXiXianShiHang> shown;
    // Holds positions in shown, not settlement numbers. The order of shown must therefore not
    // change between the matching and enquireUnknown.
    QList<int> unknown;
    try {
        // If the matching throws, the method ends here with the grid still empty, while the sums
        // from the request remain visible.
        shown = yibaoduizhang::PiPeiJieGuo(*MyDataModule(), d1, d2, rows, unknown);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
        return;
    }
    showResult(shown);
    if (!unknown.isEmpty())
        errors = enquireUnknown(shown, unknown);
    for (const QString &e : std::as_const(errors))
        TzqkFunPack::MessageBox_Error(e);
    if (!unknown.isEmpty())
        showResult(shown);
}

// Can be called repeatedly, as it replaces the grid's whole content. The grid works on a table
// built from shown, so later changes to the list become visible only through another call.
void TYiBaoDuiZongZhangHeMingXiZhangFrm::showResult(const QList<TYiBaoDuiMingXiXianShiHang> &shown)
{
    StringGrid_3202.model->setDataSet(MingXiBiao(shown));
    StringGrid_3202.model->setDecimals(QStringLiteral("medfee_sumamt"), 2);
    StringGrid_3202.model->setDateTimeFormat(QStringLiteral("setl_time"), QStringLiteral("yyyy-MM-dd HH:mm"));
    StringGrid_3202.showColumns(kResultColumns);
}

// Asks the platform about the lines named in unknown and completes them in place in shown.
// Failures are collected and returned, so the caller can report them once the progress dialog is
// closed.
QStringList TYiBaoDuiZongZhangHeMingXiZhangFrm::enquireUnknown(QList<TYiBaoDuiMingXiXianShiHang> &shown,
                                                               const QList<int> &unknown)
{
    QStringList errors;
    const int n = int(unknown.size());
    QProgressDialog box(QStringLiteral("正在向医保平台查询本机软件无的结算..."), QStringLiteral("停止"), 0, n, this);
    box.setWindowTitle(windowTitle());
    box.setWindowModality(Qt::WindowModal);
    // With several lines the dialog appears without delay; a single line gets 800 ms, so a quick
    // answer passes without a dialog flashing up.
    box.setMinimumDuration(n > 1 ? 0 : 800);
    // The dialog is ended by box.close() below and not by its own count, as the value set in the
    // loop goes no higher than n - 1.
    box.setAutoClose(false);
    box.setAutoReset(false);
    // The grid is locked while the loop processes events and is released after the catch block, so
    // a caught exception does not leave it disabled.
    StringGrid_3202.view->setEnabled(false);
    try {
        // The server time is read once and used for all the lines. If that fails, no line is asked
        // and the caller gets just this one error.
        const QDateTime t = dataaccess::serverNow(*MyDataModule());
        // Stop is noticed between two lines: an enquiry already under way is finished first, and
        // the lines answered up to then keep their data.
        for (int k = 0; k < n && !box.wasCanceled(); ++k) {
            box.setLabelText(QStringLiteral("正在向医保平台查询本机软件无的结算: 第 %1 条, 共 %2 条").arg(k + 1).arg(n));
            box.setValue(k);
            // Lets the dialog repaint and a click on Stop arrive, since the enquiry below runs in
            // this same thread.
            QApplication::processEvents();
            const QString why = yibaoduizhang::BuQuanWeiZhiHang(m_YiBaoJieKou, shown[unknown.at(k)], t);
            // A null string means there is nothing to report for the line. The test is on null and
            // not on empty, so a reason that is merely empty would still be added.
            if (!why.isNull())
                errors << why;
        }
    } catch (const std::exception &e) {
        // An exception ends the loop, unlike a returned reason, after which the next line is
        // asked. Lines completed earlier stay in shown and appear in the caller's second display.
        errors << dataaccess::userErrorText(e);
    }
    StringGrid_3202.view->setEnabled(true);
    box.close();
    return errors;
}
