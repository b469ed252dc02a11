/*
 * Lists bills whose personal share is not fully paid, books repayments and write-offs on them, and
 * looks up past repayments and write-offs. Each page is one enum value, and index() turns it into
 * the position used in the parallel arrays, so their entries must stay in enum order. YuJu builds
 * one statement per page, and both the list and its totals are made from it, so they follow the
 * same conditions. ChaXun runs guoLv, LieBiao and ZongJi in turn. The two booking buttons take the
 * current bill of the arrears page, pass it to the data module and query that page again.
 */
#include "UGeRenQianFeiGuanLiFrm.h"

#include "ChargeDraft.h"
#include "data/ChargeRules.h"
#include "core/UGlobalDefine.h"
#include "core/UmyUserSecurityData.h"
#include "core/UzqkFunPack.h"
#include "data/UMainDataModule.h"
#include "widgets/URiQiFanWei.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using Ye = TGeRenQianFeiChaXun::Ye;
using namespace ChaXunGongJu;

namespace {
// Bill total as the sum of two shares, e.g. 300 + 100 = 400. The alias A must stand for G_AE23_A1
// in a statement that uses it.
const QString kZJE = QStringLiteral("A.XJ_A1K2 + A.XJ_A2K2");
// Personal share due, less what was paid, less what was written off: 100 - 60 - 10 leaves 30. It
// is computed on each read, so a settled bill comes out as 0.
const QString kQianFei = QStringLiteral("A.XJ_A2K2 - A.XJ_A2K3 - A.XJ_A2K4");

// Relies on the enum starting at 0 and running in page order: QianFei 0, HuiKuan 1, HeXiao 2.
int index(Ye ye) { return static_cast<int>(ye); }
} // namespace

// ---- queries

TChaXunYuJu TGeRenQianFeiChaXun::YuJu(Ye ye, const GuoLv &g)
{
    // Sorting is left to LieBiao, because ZongJi puts this same text inside a subquery. Each base
    // text ends with its WHERE clause, so the filters below can be appended to it.
    QString base;
    switch (ye) {
    case Ye::QianFei:
        // The arrears expression is written out again in WHERE, since a column alias of the same
        // SELECT cannot be used there. The user table is joined twice, once for the doctor and
        // once for the cashier.
        base = QStringLiteral(
                   "SELECT A.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, %1 AS ZJE, A.XJ_A2K2, A.XJ_A2K3,"
                   " %2 AS QIANFEIJINE, B.USERNAME AS YISHENGMINGCHENG, D.DEPTNAME AS KESHIMINGCHENG,"
                   " C.USERNAME AS SHOUFEIYUANMINGCHENG, A.FUKUAN_A2, A.SHOUFEIFANGSHI"
                   " FROM G_AE23_A1 A LEFT JOIN G_AE01_A1 B ON A.YISHENGSN = B.USERSN"
                   " LEFT JOIN G_AE01_A1 C ON A.SHOUFEIYUANSN = C.USERSN LEFT JOIN G_AE02_A1 D ON A.KESHISN = D.DEPTSN"
                   " WHERE %2 > 0 AND A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2")
                   .arg(kZJE, kQianFei);
        break;
    // The seconds are divided as integers, so part days are dropped: 36 hours are 129600 seconds,
    // and 129600 / 86400 gives 1. COALESCE gives 0 days to a repayment whose bill is not found.
    // SHENGYUQIANFEI comes from the bill, so it is what is owed now, not what was left right after
    // that repayment.
    case Ye::HuiKuan:
        // whole 24-hour periods from the charge to the repayment
        base = QStringLiteral(
                   "SELECT M.MINGXIJILUSN, M.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, %1 AS ZJE,"
                   " %2 AS SHENGYUQIANFEI, M.A2K3, B.USERNAME AS CAOZUOYUANMINGCHENG, M.HUIKUANSHIJIAN, M.FUKUAN_A2,"
                   " COALESCE(DATEDIFF(SECOND FROM A.SHOUFEISHIJIAN TO M.HUIKUANSHIJIAN) / 86400, 0) AS HUIKUANTIANSHU"
                   " FROM G_AE23_GR_HK M LEFT JOIN G_AE23_A1 A ON M.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO"
                   " LEFT JOIN G_AE01_A1 B ON M.CAOZUOYUANSN = B.USERSN"
                   " WHERE M.HUIKUANSHIJIAN >= :SQLDt1 AND M.HUIKUANSHIJIAN <= :SQLDt2")
                   .arg(kZJE, kQianFei);
        break;
    case Ye::HeXiao:
        base = QStringLiteral("SELECT M.SHOUFEIDANJUHAO, A.SHOUFEISHIJIAN, A.BINGRENSN, A.XM, A.XB, %1 AS ZJE, M.A2K4,"
                              " M.HEXIAOSHIJIAN, B.USERNAME AS CAOZUOYUANMINGCHENG"
                              " FROM G_AE23_GR_HX M LEFT JOIN G_AE23_A1 A ON M.SHOUFEIDANJUHAO = A.SHOUFEIDANJUHAO"
                              " LEFT JOIN G_AE01_A1 B ON M.CAOZUOYUANSN = B.USERSN"
                              " WHERE M.HEXIAOSHIJIAN >= :SQLDt1 AND M.HEXIAOSHIJIAN <= :SQLDt2")
                   .arg(kZJE);
        break;
    }
    TChaXunYuJu q(base);
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), g.bingrensn);
    // Alias M exists only in the repayment and write-off statements, so the operator is matched on
    // the bill here and on the M record below. The doctor filter is ignored outside the arrears
    // list.
    if (ye == Ye::QianFei) {
        q.TianJiaId(QStringLiteral("A.SHOUFEIYUANSN"), g.caozuoyuan);
        q.TianJiaId(QStringLiteral("A.YISHENGSN"), g.yisheng);
    } else {
        q.TianJiaId(QStringLiteral("M.CAOZUOYUANSN"), g.caozuoyuan);
    }
    // All three base texts contain :SQLDt1 and :SQLDt2; a new page needs both as well.
    q.SheRiQi(g.from, g.to);
    return q;
}

fb::DataSet TGeRenQianFeiChaXun::LieBiao(Ye ye, const GuoLv &g) const
{
    const TChaXunYuJu q = YuJu(ye, g);
    // In enum order. MINGXIJILUSN keeps repayments with the same time and patient in a fixed
    // order.
    static const QString order[] = {QStringLiteral(" ORDER BY A.SHOUFEISHIJIAN, A.SHOUFEIDANJUHAO"),
                                    QStringLiteral(" ORDER BY M.HUIKUANSHIJIAN, A.BINGRENSN, M.MINGXIJILUSN"),
                                    QStringLiteral(" ORDER BY M.HEXIAOSHIJIAN, A.BINGRENSN")};
    fb::DataSet ds = m_dm.Query(q.WenBen() + order[index(ye)], q.CanShu());
    // a bill charged to no registered patient shows "--" as its patient
    TianXianShiLie(ds, QStringLiteral("RENYUANID"), [&ds](int r) {
        // A null number converts to 0, so a repayment or write-off whose bill is not found shows
        // "--" too.
        const qint64 id = ds.value(r, QStringLiteral("BINGRENSN")).toLongLong();
        return id > 0 ? QString::number(id) : QStringLiteral("--");
    });
    return ds;
}

// Sums over the list's own statement, used as the derived table T with the same bound values. An
// aggregate without GROUP BY gives one row even when nothing matches, so row 0 can be read without
// a check, and COALESCE turns the null sum into 0.
TGeRenQianFeiChaXun::HeJi TGeRenQianFeiChaXun::ZongJi(Ye ye, const GuoLv &g) const
{
    const TChaXunYuJu q = YuJu(ye, g);
    // Each name must be a column alias in that page's statement, in enum order. HUIKUANTIANSHU
    // exists only for repayments, so the other pages select a constant 0 as their days.
    static const QString amount[] = {QStringLiteral("QIANFEIJINE"), QStringLiteral("A2K3"), QStringLiteral("A2K4")};
    const QString days = ye == Ye::HuiKuan ? QStringLiteral("COALESCE(SUM(T.HUIKUANTIANSHU), 0)") : QStringLiteral("0");
    const fb::DataSet ds = m_dm.Query(QStringLiteral("SELECT COUNT(*) AS SHU, COALESCE(SUM(T.%1), 0) AS JINE, %2 AS TIANSHU"
                                                     " FROM (%3) T")
                                          .arg(amount[index(ye)], days, q.WenBen()),
                                      q.CanShu());
    HeJi h;
    h.shu = ds.value(0, QStringLiteral("SHU")).toLongLong();
    h.jine = ds.tvalue(0, QStringLiteral("JINE")).asDecimal();
    h.tianshu = ds.value(0, QStringLiteral("TIANSHU")).toLongLong();
    return h;
}

QString TGeRenQianFeiChaXun::ZongJiWenBen(Ye ye, const HeJi &h)
{
    switch (ye) {
    case Ye::QianFei:
        return QStringLiteral("共 %1 张单据合计欠费 %2 元").arg(h.shu).arg(moneyText(h.jine));
    // The average is in whole days, cut off: 3 repayments with 10 days in all show 3. With no
    // repayments it shows 0 instead of dividing by zero.
    case Ye::HuiKuan:
        return QStringLiteral("共 %1 笔 合计回款 %2 元, 平均回款周期%3 天")
            .arg(h.shu)
            .arg(moneyText(h.jine))
            .arg(h.pingJunTianShu());
    case Ye::HeXiao:
        break;
    }
    return QStringLiteral("共 %1 笔 合计核销 %2 元").arg(h.shu).arg(moneyText(h.jine));
}

// The field names must match the aliases in YuJu, except RENYUANID, which LieBiao adds after the
// query. The table is static, so the returned reference stays valid.
const TLieDingYi &TGeRenQianFeiChaXun::Lie(Ye ye)
{
    static const TLieDingYi lie[] = {
        {{"SHOUFEIDANJUHAO", "收费单据号"}, {"SHOUFEISHIJIAN", "收费时间"}, {"RENYUANID", "人员ID"},
         {"XM", "姓名"}, {"XB", "性别"}, {"ZJE", "单据总额"}, {"XJ_A2K2", "个人应缴"}, {"XJ_A2K3", "个人实缴"},
         {"QIANFEIJINE", "个人欠费额"}, {"YISHENGMINGCHENG", "开单医生"}, {"KESHIMINGCHENG", "开单科室"},
         {"SHOUFEIYUANMINGCHENG", "收费员"}, {"FUKUAN_A2", "个人付款方式"}, {"SHOUFEIFANGSHI", "收费方式"}},
        {{"SHOUFEIDANJUHAO", "收费单据号"}, {"SHOUFEISHIJIAN", "收费单时间"}, {"RENYUANID", "人员ID"},
         {"XM", "缴费人"}, {"XB", "性别"}, {"ZJE", "单据总金额"}, {"SHENGYUQIANFEI", "剩余欠费"},
         {"A2K3", "本笔回款金额"}, {"CAOZUOYUANMINGCHENG", "回款操作员"}, {"HUIKUANSHIJIAN", "本笔回款时间"},
         {"FUKUAN_A2", "回款付款方式"}},
        {{"SHOUFEIDANJUHAO", "收费单据号"}, {"SHOUFEISHIJIAN", "收费单时间"}, {"RENYUANID", "人员ID"},
         {"XM", "缴费人"}, {"XB", "性别"}, {"ZJE", "单据总金额"}, {"A2K4", "欠费核销金额"},
         {"HEXIAOSHIJIAN", "核销时间"}, {"CAOZUOYUANMINGCHENG", "核销操作员"}}};
    return lie[index(ye)];
}

// ---- the window

TGeRenQianFeiGuanLiFrm::TGeRenQianFeiGuanLiFrm(QWidget *Owner, const TmyUserSecurityData &usd)
    : GLO_ChuangKou_DuiHuaKuang(Owner), m_pUSD(usd)
{
    setWindowTitle(QStringLiteral("个人欠费管护"));
    auto *root = new QVBoxLayout(this);
    Tabs = new QTabWidget(this);
    root->addWidget(Tabs, 1);
    // Read once and used to fill the operator and doctor boxes of all pages. If the read fails,
    // ops stays empty and the window still opens.
    fb::DataSet ops;
    try {
        ops = CaoZuoYuanLieBiao(*MyDataModule(), CaoZuoYuanGeShi::MingBuDaiId);
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(TMyDataModule::UserErrorText(e));
    }
    // Needs Tabs, which is the parent of the pages. The loop order is also the tab order.
    for (Ye ye : {Ye::QianFei, Ye::HuiKuan, Ye::HeXiao})
        buildPage(ye, ops);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    Button_TuiChu = new QPushButton(QStringLiteral("退出"), this);
    bottom->addWidget(Button_TuiChu);
    root->addLayout(bottom);
    connect(Button_TuiChu, &QPushButton::clicked, this, &QDialog::reject);
    resize(1340, 700);
}

void TGeRenQianFeiGuanLiFrm::buildPage(Ye ye, const fb::DataSet &ops)
{
    static const char *const tab[] = {"个人欠费处置", "欠费回款明细查询", "欠费核销明细查询"};
    static const char *const riqi[][2] = {
        {"收费起始日期", "收费截至日期"}, {"回款起始日期", "回款截至日期"}, {"核销起始日期", "核销截至日期"}};
    static const char *const caozuoyuan[] = {"指定单据收费员", "指定回款收费员", "指定核销操作员"};
    static const char *const grid[] = {"Grid_QianFei", "Grid_HuiKuan", "Grid_HeXiao"};
    const int i = index(ye);
    auto *page = new QWidget(Tabs);
    auto *v = new QVBoxLayout(page);
    TChaXunYe &p = YeMian[i];
    p.build(page, v, &m_pUSD, QString::fromUtf8(riqi[i][0]), QString::fromUtf8(riqi[i][1]),
            QStringLiteral("执行查询"), QString::fromLatin1(grid[i]), QStringLiteral("XM"));
    // the period starts at the database server's today
    const QDate today = TRiQiFanWei::serverToday();
    p.DateEdit_Dt1->setDate(today);
    p.DateEdit_Dt2->setDate(today);
    BingRen[i] = p.TianJiaXuanZe(QStringLiteral("指定缴费人"), QStringLiteral("(全部)"), 1);
    CaoZuoYuan[i] = p.TianJiaXuanXiang(QString::fromUtf8(caozuoyuan[i]), {}, 1);
    TianCaoZuoYuan(CaoZuoYuan[i], ops);
    // The lambda copies i, because the local is gone by the time of the click. guoLv later takes
    // the patient from this control's Tag.
    connect(BingRen[i]->Button, &QPushButton::clicked, this,
            [this, i] { BingRen[i]->XuanBingRen(&m_pUSD, QStringLiteral("(无)")); });
    // ComboBox_YiSheng and the two booking buttons exist on the arrears page only.
    if (ye == Ye::QianFei) {
        ComboBox_YiSheng = p.TianJiaXuanXiang(QStringLiteral("指定开单医生"), {}, 1);
        TianCaoZuoYuan(ComboBox_YiSheng, ops);
        Button_HuiKuan = new QPushButton(QStringLiteral("单据欠费回款"), page);
        Button_HeXiao = new QPushButton(QStringLiteral("单据欠费核销"), page);
        p.bar->addWidget(Button_HuiKuan);
        p.bar->addWidget(Button_HeXiao);
        connect(Button_HuiKuan, &QPushButton::clicked, this, &TGeRenQianFeiGuanLiFrm::Button_HuiKuanClick);
        connect(Button_HeXiao, &QPushButton::clicked, this, &TGeRenQianFeiGuanLiFrm::Button_HeXiaoClick);
    }
    // A default HeJi puts a line of zeros there until the first query.
    p.SheZongJi(TGeRenQianFeiChaXun::ZongJiWenBen(ye, {}));
    connect(p.Button_ChaXun, &QPushButton::clicked, this, [this, ye] { ChaXun(ye); });
    Tabs->addTab(page, QString::fromUtf8(tab[i]));
}

TGeRenQianFeiChaXun::GuoLv TGeRenQianFeiGuanLiFrm::guoLv(Ye ye) const
{
    const int i = index(ye);
    TGeRenQianFeiChaXun::GuoLv g;
    g.from = YeMian[i].DateEdit_Dt1->date();
    g.to = YeMian[i].DateEdit_Dt2->date();
    g.bingrensn = BingRen[i]->Tag;
    g.caozuoyuan = XuanZhongId(CaoZuoYuan[i]);
    if (ye == Ye::QianFei)
        g.yisheng = XuanZhongId(ComboBox_YiSheng);
    return g;
}

void TGeRenQianFeiGuanLiFrm::ChaXun(Ye ye)
{
    const int i = index(ye);
    const TGeRenQianFeiChaXun q(*MyDataModule());
    // Taken once, so the list and the totals use the same filters although they are two queries.
    const TGeRenQianFeiChaXun::GuoLv g = guoLv(ye);
    TChaXunYe &p = YeMian[i];
    // A failed query leaves before m_open is set, so currentBill does not treat a page without a
    // result as open.
    if (!p.ZhiXing([&] { return q.LieBiao(ye, g); }, TGeRenQianFeiChaXun::Lie(ye)))
        return;
    m_open[i] = true;
    // One list serves all pages, so it also names fields the current page does not select, such as
    // A2K4 on the arrears page.
    for (const char *f : {"ZJE", "XJ_A2K2", "XJ_A2K3", "QIANFEIJINE", "SHENGYUQIANFEI", "A2K3", "A2K4"})
        p.Grid.model->setDecimals(QLatin1String(f), 2);
    // Caught separately, so the list already loaded stays when only the totals fail.
    try {
        p.SheZongJi(TGeRenQianFeiChaXun::ZongJiWenBen(ye, q.ZongJi(ye, g)));
    } catch (const std::exception &e) {
        TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + TMyDataModule::UserErrorText(e));
    }
}

// Tests m_open first, so the data is looked at only after a successful arrears query. Both booking
// handlers stop quietly on a negative row.
int TGeRenQianFeiGuanLiFrm::currentBill() const
{
    if (!m_open[0] || YeMian[0].ShuJu().isEmpty())
        return -1;
    return YeMian[0].Grid.currentRow();
}

void TGeRenQianFeiGuanLiFrm::Button_HuiKuanClick()
{
    if (!m_pUSD.HasRight(Right::ArrearsRepayment))
        return TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::ArrearsRepayment));
    const int row = currentBill();
    if (row < 0)
        return;
    // Refers to the data behind the grid, which the ChaXun below loads anew. Whatever is needed
    // after that, here djh, must be copied out first.
    const fb::DataSet &ds = YeMian[0].ShuJu();
    // The arrears as listed, not read afresh. They are the upper limit for the entry and also go
    // to the data module next to the amount.
    const Decimal qianfei = ds.tvalue(row, QStringLiteral("QIANFEIJINE")).asDecimal();
    const qint64 djh = ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong();
    TzqkParam ps;
    if (TzqkFunPack::DoInputBox(eIT_Float, TValue(qianfei), TValue(),
                                QStringLiteral("输入回款金额,当前欠费 %1元").arg(moneyText(qianfei)), ps) != TzqkFunPack::mrOk)
        return;
    // ok catches an entry that does not convert. The amount must then be above 0 and at most the
    // arrears: with 40 owed, 40 is accepted and 40.01 refused.
    bool ok = false;
    const Decimal jine = ps.val1.asDecimal(&ok);
    if (!ok || !HuiKuanJinEHeFa(jine, qianfei))
        return TzqkFunPack::MessageBox_Error(QStringLiteral("输入回款金额错误，必须大于0，但不能高于欠费金额"));
    const QStringList fangshi = ChargeDraft::PersonalMethods();
    TzqkParam fs;
    if (TzqkFunPack::DoInputBox(eIT_SingleList, TValue(fangshi.join(QLatin1Char('\n'))), TValue(0),
                                QStringLiteral("选择本笔回款的缴费方式"), fs) != TzqkFunPack::mrOk)
        return;
    // The dialog gives back a position in fangshi, not the text, so the range is checked before
    // at() is used.
    const int at = fs.val1.asInteger();
    if (at < 0 || at >= fangshi.size())
        return;
    if (!MyDataModule()->ShouFeiDan_GeRenQianFeiHuiKuan(m_pUSD, ds.value(row, QStringLiteral("BINGRENSN")).toLongLong(),
                                                        djh, qianfei, jine, fangshi.at(at)))
        return TzqkFunPack::MessageBox_Error(QStringLiteral("回款登记失败,原欠费保持不变,请重试!"));
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    ChaXun(Ye::QianFei);
    // Returns to the same bill if it still has arrears. One repaid in full no longer meets the > 0
    // condition and is not in the new list.
    YeMian[0].Grid.locate(QStringLiteral("SHOUFEIDANJUHAO"), djh);
}

void TGeRenQianFeiGuanLiFrm::Button_HeXiaoClick()
{
    if (!m_pUSD.HasRight(Right::ArrearsWriteOff))
        return TzqkFunPack::MessageBox_Error(m_pUSD.NoPermitWarning(Right::ArrearsWriteOff));
    const int row = currentBill();
    if (row < 0)
        return;
    const fb::DataSet &ds = YeMian[0].ShuJu();
    // No amount is asked for: the whole listed arrears are written off, so a share of 100 with 70
    // paid is written off with 30.
    const Decimal qianfei = ds.tvalue(row, QStringLiteral("QIANFEIJINE")).asDecimal();
    if (TzqkFunPack::MessageBox_Confirm(
            QStringLiteral("确认要核销这笔欠费吗?\r\n\r\n缴费人:%1\r\n单据时间:%2\r\n\r\n核销欠费金额:%3")
                .arg(YeMian[0].Grid.text(row, "XM"),
                     YeMian[0].Grid.model->displayText(row, ds.fieldIndex(QStringLiteral("SHOUFEISHIJIAN"))),
                     moneyText(qianfei))) != TzqkFunPack::mrYes)
        return;
    if (!MyDataModule()->ShouFeiDan_GeRenQianFeiHeXiao(m_pUSD, ds.value(row, QStringLiteral("SHOUFEIDANJUHAO")).toLongLong(),
                                                       qianfei))
        return TzqkFunPack::MessageBox_Error(QStringLiteral("操作失败!"));
    TzqkFunPack::MessageBox_Information(QStringLiteral("操作成功!"));
    // No bill is located afterwards, because one written off in full has 0 arrears and leaves the
    // list.
    ChaXun(Ye::QianFei);
}
