/*
 * Lists, totals, books and voids financial journal entries of two kinds, income and expenditure,
 * on two tabs built by the same code. A kind value passed to each handler picks the page state,
 * table, captions and data module call. The query half turns a page's filter into one
 * parameterised statement that serves both the list and its total. The window half fills that
 * filter from the page's controls, and voiding works on a row of the last list, so a list query
 * must succeed on that page first. Booking needs no query and leaves the shown list as it was.
 */
#include "UCaiWuShouZhiLiuShuiDengZhangFrm.h"

#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/URiQiFanWei.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

using Zhang = TCaiWuShouZhiChaXun::Zhang;
using namespace ChaXunGongJu;

namespace {
// Each choice between the journals goes through this test, so a kind other than ShouRu would be
// handled as expenditure.
bool shouRu(Zhang z) { return z == Zhang::ShouRu; }
// The texts of the two journals: income first.
QString t(Zhang z, const char *shouru, const char *zhichu)
{
    // The literals are plain char strings holding Chinese text, so they are decoded as UTF-8 here.
    // Placeholders such as %1 pass through untouched, and callers fill them afterwards.
    return QString::fromUtf8(shouRu(z) ? shouru : zhichu);
}

// Gives the entry panel its starting time from the database server. If that call throws, the
// workstation clock is used, so the panel still opens while the server cannot be asked.
QDateTime serverNow()
{
    try {
        return MyDataModule()->DBExecProc_GetDBServerDateTime();
    } catch (const std::exception &) {
        return QDateTime::currentDateTime();
    }
}
} // namespace

// ---- queries and rules

TChaXunYuJu TCaiWuShouZhiChaXun::YuJu(Zhang z, const GuoLv &g)
{
    // the table name comes from this fixed pair only
    TChaXunYuJu q(QStringLiteral("SELECT A.MINGXIJILUSN, A.CAOZUOYUANSN, A.DENGZHANGSHIJIAN, A.CAIWUSHIJIAN, A.JINE,"
                                 " A.MINGCHENG, A.BZXX, A.YOUXIAOBIAOZHI, A.ZUOFEIZHESN, A.ZUOFEISHIJIAN,"
                                 " B.USERNAME AS CAOZUOYUANMINGCHENG, C.USERNAME AS ZUOFEIZHEMINGCHENG"
                                 " FROM %1 A LEFT JOIN G_AE01_A1 B ON A.CAOZUOYUANSN = B.USERSN"
                                 " LEFT JOIN G_AE01_A1 C ON A.ZUOFEIZHESN = C.USERSN"
                                 " WHERE A.CAIWUSHIJIAN >= :SQLDt1 AND A.CAIWUSHIJIAN <= :SQLDt2")
                      .arg(shouRu(z) ? QStringLiteral("G_AE30") : QStringLiteral("G_AE31")));
    // The second trim matters because deleting keywords can leave only spaces behind. A name that
    // ends up empty adds no condition, so the query then covers all names. What remains travels as
    // the bound value MC, never as part of the SQL text.
    const QString mc = TzqkFunPack::DeleteSQLKeyWords(g.mingcheng.trimmed()).trimmed();
    if (!mc.isEmpty()) {
        q.TianJia(QStringLiteral(" AND ") + TzqkFunPack::LikeCondition(QStringLiteral("A.MINGCHENG"), QStringLiteral("MC")));
        q.BangDing(QStringLiteral("MC"), TzqkFunPack::LikeContainsPattern(mc));
    }
    // 1 keeps valid entries and 2 keeps the others; 0 adds no condition. Both fragments start with
    // a space and AND because they are appended straight after the WHERE clause.
    if (g.youxiao == 1)
        q.TianJia(QStringLiteral(" AND A.YOUXIAOBIAOZHI "));
    else if (g.youxiao == 2)
        q.TianJia(QStringLiteral(" AND (NOT A.YOUXIAOBIAOZHI ) "));
    q.SheRiQi(g.from, g.to);
    return q;
}

// Newest financial time first; the entry id breaks ties, so entries with the same time keep a
// fixed order between queries. The ordering is added here and not in YuJu, because ZongJi wraps
// that same text as a subquery.
fb::DataSet TCaiWuShouZhiChaXun::LieBiao(Zhang z, const GuoLv &g) const
{
    const TChaXunYuJu q = YuJu(z, g);
    return m_dm.Query(q.WenBen() + QStringLiteral(" ORDER BY A.CAIWUSHIJIAN DESC, A.MINGXIJILUSN DESC"), q.CanShu());
}

// Totals exactly the rows LieBiao would list, since both start from YuJu with the same filter.
// With the validity filter at 0, voided entries are therefore counted and summed too.
TCaiWuShouZhiChaXun::HeJi TCaiWuShouZhiChaXun::ZongJi(Zhang z, const GuoLv &g) const
{
    const TChaXunYuJu q = YuJu(z, g);
    const fb::DataSet ds =
        m_dm.Query(QStringLiteral("SELECT COUNT(*) AS SHU, COALESCE(SUM(T.JINE), 0) AS JINE FROM (%1) T").arg(q.WenBen()),
                   q.CanShu());
    // Row 0 can be read without a check: an aggregate without GROUP BY returns one row even when
    // nothing matches. In that case COUNT gives 0 and COALESCE turns the null sum into 0.
    return {ds.value(0, QStringLiteral("SHU")).toLongLong(), ds.tvalue(0, QStringLiteral("JINE")).asDecimal()};
}

QString TCaiWuShouZhiChaXun::ZongJiWenBen(Zhang z, const HeJi &h)
{
    return (shouRu(z) ? QStringLiteral("共查询到 %1 笔收入流水登账,合计收入金额 %2 元")
                      : QStringLiteral("共查询到 %1 笔支出流水登账,合计支出金额 %2 元"))
        .arg(h.shu)
        .arg(moneyText(h.jine));
}

// Feeds both the filter box and the entry box of a page. These are suggestions, not a closed list:
// both boxes are editable and other names are accepted. The lists are function statics, so the
// returned reference stays valid.
const QStringList &TCaiWuShouZhiChaXun::KeMu(Zhang z)
{
    static const QStringList shouru{QStringLiteral("门诊收费"), QStringLiteral("供货商退款"),
                                    QStringLiteral("上级拨付收入"), QStringLiteral("其他收入")};
    static const QStringList zhichu{
        QStringLiteral("纳税"),         QStringLiteral("物业管理费"),     QStringLiteral("医疗管理费"),
        QStringLiteral("消杀检测费"),   QStringLiteral("医疗废弃物处置费"), QStringLiteral("工资福利"),
        QStringLiteral("缴纳罚款"),     QStringLiteral("水费"),           QStringLiteral("电费"),
        QStringLiteral("房租"),         QStringLiteral("网络通讯费"),     QStringLiteral("购入药品"),
        QStringLiteral("购入材料"),     QStringLiteral("购入试剂"),       QStringLiteral("购入设施设备"),
        QStringLiteral("学习培训费"),   QStringLiteral("资料费"),         QStringLiteral("宣传费"),
        QStringLiteral("维保费"),       QStringLiteral("接待费"),         QStringLiteral("其他支出")};
    return shouRu(z) ? shouru : zhichu;
}

// Turns typed text into an amount that may be booked, or nothing when it is not a number, not
// positive or too large to round.
std::optional<Decimal> TCaiWuShouZhiChaXun::JinE(const QString &text)
{
    const std::optional<Decimal> d = Decimal::parse(text.trimmed());
    if (!d)
        return std::nullopt;
    try {
        // Rounding comes before the sign test, so an amount that vanishes at two decimals is
        // refused: 0.004 becomes 0.00 and yields nothing, while 12.345 is booked as 12.35.
        const Decimal c = d->rounded(2);
        return c.sign() > 0 ? std::optional<Decimal>(c) : std::nullopt;
    } catch (const std::overflow_error &) {
        return std::nullopt;
    }
}

// ---- the window

TCaiWuShouZhiLiuShuiDengZhangFrm::TCaiWuShouZhiLiuShuiDengZhangFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("财务收支流水登账管护"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);
    buildPage(Zhang::ShouRu);
    buildPage(Zhang::ZhiChu);
    WanCheng();
}

// Builds one tab, storing its controls in the page state for that kind. It needs Tabs to exist
// already, as the page is created under it and added to it at the end.
void TCaiWuShouZhiLiuShuiDengZhangFrm::buildPage(Zhang z)
{
    Ye &y = ye(z);
    auto *page = new QWidget(Tabs);
    auto *v = new QVBoxLayout(page);
    TChaXunYe &p = y.cha;
    p.build(page, v, &m_pUSD, QStringLiteral("起始财务日期"), QStringLiteral("截至财务日期"),
            t(z, "收入查询", "支出查询"), t(z, "Grid_ShouRu", "Grid_ZhiChu"), QStringLiteral("MINGCHENG"));
    const QDate today = TRiQiFanWei::serverToday();
    p.DateEdit_Dt1->setDate(today);
    p.DateEdit_Dt2->setDate(today);
    // The blank first choice means no name condition, because YuJu skips an empty name.
    QStringList chaXunKeMu{QString()};
    chaXunKeMu << TCaiWuShouZhiChaXun::KeMu(z);
    y.ComboBox_MingCheng = p.TianJiaXuanXiang(t(z, "指定收入项目名称", "指定支出项目名称"), chaXunKeMu, 1);
    y.ComboBox_MingCheng->setEditable(true);
    y.ComboBox_MingCheng->setMinimumWidth(160);
    y.ComboBox_YouXiao = p.TianJiaXuanXiang(QStringLiteral("有效标志"),
                                            {QStringLiteral("(全部)"), QStringLiteral("是"), QStringLiteral("否")}, 1);
    // Starts on 是, so the first query shows valid entries only. The order of these three choices
    // is fixed by ChaXun, which reads the index and not the text.
    y.ComboBox_YouXiao->setCurrentIndex(1);
    y.Button_DengZhang = new QPushButton(t(z, "收入登账", "支出登账"), page);
    y.Button_ZuoFei = new QPushButton(t(z, "收入作废", "支出作废"), page);
    p.TianJiaAnNiu(y.Button_DengZhang, 1);
    p.TianJiaAnNiu(y.Button_ZuoFei, 1);
    p.SheZongJi(TCaiWuShouZhiChaXun::ZongJiWenBen(z, {}));

    // the entry panel, hidden until asked for
    y.Panel_DengZhang = new QGroupBox(t(z, "收入登账", "支出登账"), page);
    auto *pv = new QVBoxLayout(y.Panel_DengZhang);
    auto *form = new QHBoxLayout;
    y.DateTime_CaiWu = new QDateTimeEdit(y.Panel_DengZhang);
    y.DateTime_CaiWu->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    y.DateTime_CaiWu->setCalendarPopup(true);
    y.Edit_JinE = new QLineEdit(y.Panel_DengZhang);
    // This only limits which characters can be typed. Text such as 1.2.3 still gets through, so
    // JinE makes the real decision when the entry is confirmed.
    y.Edit_JinE->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), y.Edit_JinE));
    y.Edit_JinE->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    y.Edit_JinE->setMaximumWidth(120);
    y.ComboBox_XiangMu = new QComboBox(y.Panel_DengZhang);
    y.ComboBox_XiangMu->setEditable(true);
    y.ComboBox_XiangMu->setMinimumWidth(160);
    if (!shouRu(z))
        y.ComboBox_XiangMu->addItem(QString());
    y.ComboBox_XiangMu->addItems(TCaiWuShouZhiChaXun::KeMu(z));
    // lineEdit() is null until the box is made editable, so this has to follow setEditable(true).
    y.ComboBox_XiangMu->lineEdit()->setMaxLength(100);
    y.Edit_BeiZhu = new QLineEdit(y.Panel_DengZhang);
    y.Edit_BeiZhu->setMaxLength(100);
    auto addField = [&](const QString &label, QWidget *w, int stretch = 0) {
        form->addWidget(new QLabel(label, y.Panel_DengZhang));
        form->addWidget(w, stretch);
    };
    addField(QStringLiteral("财务日期"), y.DateTime_CaiWu);
    addField(t(z, "收入金额", "支出金额"), y.Edit_JinE);
    addField(QStringLiteral("项目名称"), y.ComboBox_XiangMu);
    addField(QStringLiteral("备注"), y.Edit_BeiZhu, 1);
    y.Button_QueRen = new QPushButton(QStringLiteral("确认录入"), y.Panel_DengZhang);
    y.Button_GuanBi = new QPushButton(QStringLiteral("关闭录入"), y.Panel_DengZhang);
    form->addWidget(y.Button_QueRen);
    form->addWidget(y.Button_GuanBi);
    pv->addLayout(form);
    pv->addWidget(new QLabel(t(z, "收入流水账录入后，下次即可查询到，也可作废", "支出流水账录入后，下次即可查询到，也可作废"),
                             y.Panel_DengZhang));
    // under the condition box, above the list
    v->insertWidget(v->indexOf(p.box) + 1, y.Panel_DengZhang);
    // QieHuanDengZhang decides by visibility, so a hidden panel is what makes the first click open
    // it.
    y.Panel_DengZhang->hide();

    // The kind is captured by value: the handlers run long after this function has returned, and
    // each button must stay tied to its own page.
    connect(p.Button_ChaXun, &QPushButton::clicked, this, [this, z] { ChaXun(z); });
    connect(y.Button_DengZhang, &QPushButton::clicked, this, [this, z] { QieHuanDengZhang(z); });
    connect(y.Button_ZuoFei, &QPushButton::clicked, this, [this, z] { ZuoFei(z); });
    connect(y.Button_QueRen, &QPushButton::clicked, this, [this, z] { QueRenLuRu(z); });
    connect(y.Button_GuanBi, &QPushButton::clicked, y.Panel_DengZhang, &QWidget::hide);
    Tabs->addTab(page, t(z, "财务收入流水登账", "财务支出流水登账"));
}

// Reads the page's filter, fills the grid, then asks for the total with the same filter. ZuoFei
// also calls it to refresh the list after voiding.
void TCaiWuShouZhiLiuShuiDengZhangFrm::ChaXun(Zhang z)
{
    Ye &y = ye(z);
    TCaiWuShouZhiChaXun::GuoLv g;
    g.from = y.cha.DateEdit_Dt1->date();
    g.to = y.cha.DateEdit_Dt2->date();
    g.mingcheng = y.ComboBox_MingCheng->currentText();
    g.youxiao = y.ComboBox_YouXiao->currentIndex() == 0 ? 0 : (y.ComboBox_YouXiao->currentIndex() == 1 ? 1 : 2);
    const TCaiWuShouZhiChaXun q(*MyDataModule());
    static const TLieDingYi shouru = {
        {"YOUXIAOBIAOZHI", "有效标志"}, {"MINGXIJILUSN", "流水号"},     {"DENGZHANGSHIJIAN", "录入时间"},
        {"CAIWUSHIJIAN", "财务时间"},   {"MINGCHENG", "收入科目名称"}, {"JINE", "收入金额"},
        {"CAOZUOYUANMINGCHENG", "登账者"}, {"BZXX", "备注信息"},      {"ZUOFEISHIJIAN", "作废时间"},
        {"ZUOFEIZHEMINGCHENG", "作废者"}};
    static const TLieDingYi zhichu = {
        {"YOUXIAOBIAOZHI", "有效标志"}, {"MINGXIJILUSN", "流水号"},     {"DENGZHANGSHIJIAN", "录入时间"},
        {"CAIWUSHIJIAN", "财务时间"},   {"MINGCHENG", "支出科目名称"}, {"JINE", "支出金额"},
        {"CAOZUOYUANMINGCHENG", "操作员"}, {"BZXX", "备注信息"},      {"ZUOFEISHIJIAN", "作废时间"},
        {"ZUOFEIZHEMINGCHENG", "作废者"}};
    // When the list query does not succeed, the function leaves here, so the total text and the
    // open flag stay as they were.
    if (!y.cha.ZhiXing([&] { return q.LieBiao(z, g); }, shouRu(z) ? shouru : zhichu,
                       {{QStringLiteral("CAIWUSHIJIAN"), QStringLiteral("yyyy-MM-dd")}}))
        return;
    y.cha.Grid.model->setDecimals(QStringLiteral("JINE"), 2);
    // Set only after a list has been loaded. ZuoFei treats the page as having no selected row
    // until then.
    y.open = true;
    // The total is a separate query, so it can fail after the list has loaded. The list then stays
    // usable, the error is shown and the total text is not updated.
    try {
        y.cha.SheZongJi(TCaiWuShouZhiChaXun::ZongJiWenBen(z, q.ZongJi(z, g)));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + TMyDataModule::UserErrorText(e));
    }
}

// Opens or closes the entry panel. Closing keeps the typed values, but each opening resets them,
// so an entry abandoned earlier never reappears.
void TCaiWuShouZhiLiuShuiDengZhangFrm::QieHuanDengZhang(Zhang z)
{
    Ye &y = ye(z);
    if (y.Panel_DengZhang->isVisible()) {
        y.Panel_DengZhang->hide();
        return;
    }
    y.DateTime_CaiWu->setDateTime(serverNow());
    // JinE refuses zero, so this starting value cannot be booked by accident. It is selected
    // below, so the first key typed replaces it.
    y.Edit_JinE->setText(QStringLiteral("0.0"));
    y.Edit_BeiZhu->clear();
    y.ComboBox_XiangMu->setCurrentIndex(-1);
    y.ComboBox_XiangMu->setEditText(QString());
    y.Panel_DengZhang->show();
    y.Edit_JinE->setFocus();
    y.Edit_JinE->selectAll();
}

// Checks the amount, then the name, and stops at the first failure with the focus on that field.
// Nothing reaches the data module before the user confirms. The remark may be empty.
void TCaiWuShouZhiLiuShuiDengZhangFrm::QueRenLuRu(Zhang z)
{
    Ye &y = ye(z);
    const std::optional<Decimal> jine = TCaiWuShouZhiChaXun::JinE(y.Edit_JinE->text());
    if (!jine) {
        TzqkFunPack::AppendGlowEffect(y.Edit_JinE, 6);
        TzqkFunPack::BaloonPopup(this, y.Edit_JinE, t(z, "收入金额录入错误", "支出金额录入错误"));
        y.Edit_JinE->setFocus();
        return;
    }
    const QString mc = y.ComboBox_XiangMu->currentText().trimmed();
    if (mc.isEmpty()) {
        TzqkFunPack::AppendGlowEffect(y.ComboBox_XiangMu, 6);
        TzqkFunPack::BaloonPopup(this, y.ComboBox_XiangMu, t(z, "必须录入收入科目名称", "必须录入支出科目名称"));
        y.ComboBox_XiangMu->setFocus();
        return;
    }
    const QString bz = y.Edit_BeiZhu->text().trimmed();
    const QDateTime when = y.DateTime_CaiWu->dateTime();
    // The question shows only the day, while the hours and minutes of the chosen time are booked
    // as well. The four values go into a single arg call, so a typed %1 in the name or remark is
    // not taken for a placeholder.
    if (TzqkFunPack::MessageBox_Confirm(
            t(z, "确认存盘该收入流水吗?\r\n\r\n财务时间: %1\r\n收入科目名称: %2\r\n收入金额: %3\r\n备注信息: %4",
              "确认存盘该支出流水吗?\r\n\r\n财务时间: %1\r\n支出科目名称: %2\r\n支出金额: %3\r\n备注信息: %4")
                .arg(when.toString(QStringLiteral("yyyy-MM-dd")), mc, moneyText(*jine), bz)) != TzqkFunPack::mrYes)
        return;
    TMyDataModule &dm = *MyDataModule();
    const qint64 id = shouRu(z) ? dm.CaiWuShouZhi_ShouRuDengZhang(m_pUSD, *jine, when, mc, bz)
                                : dm.CaiWuShouZhi_ZhiChuDengZhang(m_pUSD, *jine, when, mc, bz);
    // An id below 1 means the booking failed. The fields are left filled, so the user can try
    // again without retyping.
    if (id < 1)
        return TzqkFunPack::MessageBox_Error(dm.FailureMessage());
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // the panel stays open for the next entry
    y.Edit_JinE->setText(QStringLiteral("0.0"));
    // The financial date is not reset, so the next entry starts from the date just used.
    y.Edit_BeiZhu->clear();
    y.ComboBox_XiangMu->setCurrentIndex(-1);
    y.ComboBox_XiangMu->setEditText(QString());
}

// Voids the selected entry after checking that the current user booked it and asking for
// confirmation.
void TCaiWuShouZhiLiuShuiDengZhangFrm::ZuoFei(Zhang z)
{
    Ye &y = ye(z);
    const int row = y.open ? y.cha.Grid.currentRow() : -1;
    if (row < 0) {
        TzqkFunPack::AppendGlowEffect(y.cha.Button_ChaXun, 6);
        TzqkFunPack::BaloonPopup(this, y.cha.Button_ChaXun,
                                 t(z, "需要作废一条收入流水，请先查询到这条数据，然后选中该流水数据，再作废。一条流水数据只能作废一次",
                                   "需要作废一条支出流水，请先查询到这条数据，然后选中该流水数据，再作废。一条流水数据只能作废一次"));
        y.cha.Button_ChaXun->setFocus();
        return;
    }
    // The grid's row number is used directly as an index into this data set, so the two must stay
    // in the same order.
    const fb::DataSet &ds = y.cha.ShuJu();
    // an entry is voided by the operator who booked it
    if (ds.value(row, QStringLiteral("CAOZUOYUANSN")).toLongLong() != m_pUSD.UserSN)
        return TzqkFunPack::MessageBox_Error(t(z, "该笔收入流水是 %1 登账，只能是他才能作废该笔流水",
                                               "该笔支出流水是 %1 登账，只能是他才能作废该笔流水")
                                                 .arg(y.cha.Grid.text(row, "CAOZUOYUANMINGCHENG")));
    if (TzqkFunPack::MessageBox_Confirm(
            t(z, "确认作废该收入流水吗?\r\n\r\n财务时间: %1\r\n收入科目名称: %2\r\n收入金额: %3\r\n备注信息: %4",
              "确认作废该支出流水吗?\r\n\r\n财务时间: %1\r\n支出科目名称: %2\r\n支出金额: %3\r\n备注信息: %4")
                .arg(ds.value(row, QStringLiteral("CAIWUSHIJIAN")).toDateTime().toString(QStringLiteral("yyyy-MM-dd")),
                     y.cha.Grid.text(row, "MINGCHENG"), moneyText(ds.tvalue(row, QStringLiteral("JINE")).asDecimal()),
                     y.cha.Grid.text(row, "BZXX"))) != TzqkFunPack::mrYes)
        return;
    // The id is copied before ChaXun loads a new list, because the row number may point at a
    // different entry afterwards.
    const qint64 id = ds.value(row, QStringLiteral("MINGXIJILUSN")).toLongLong();
    TMyDataModule &dm = *MyDataModule();
    const bool ok = shouRu(z) ? dm.CaiWuShouZhi_ShouRuZuoFei(m_pUSD, id) : dm.CaiWuShouZhi_ZhiChuZuoFei(m_pUSD, id);
    if (!ok)
        return TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    // The refresh uses the filter as it stands now. If that filter excludes the voided entry, it
    // is missing from the new list and there is no row for locate to select.
    ChaXun(z);
    y.cha.Grid.locate(QStringLiteral("MINGXIJILUSN"), id);
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
}
