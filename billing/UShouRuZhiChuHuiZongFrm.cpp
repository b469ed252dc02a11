/*
 * Adds up income, spending and cost of goods sold between two dates and shows each block as a
 * two-column grid with its total, followed by a gross profit line. A block is one value of the
 * enum: blockSql gives its statement, blockParams the matching values, BiaoTi and Lie its title
 * and headings. HuiZong runs the blocks one after another and totals the JINE column of each. The
 * window builds its grids first; a click on the button calls HuiZong and then fills grids, totals
 * and profit from that one result.
 */
#include "UShouRuZhiChuHuiZongFrm.h"

#include "core/UzqkFunPack.h"
#include "core/UzqkFunPack_Text.h"
#include "data/LineSums.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"
#include "data/UMainDataModule_Records_Charging.h"
#include "widgets/URiQiFanWei.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using K = TShouRuZhiChuHuiZong::Kuai;

namespace {
// Each block: two columns, MINGCHENG (the group) and JINE (its sum), over :SQLDt1 .. :SQLDt2.
QString blockSql(K k)
{
    switch (k) {
    // Both journals share one statement and differ only in the table put in for %1; a table name
    // cannot be a bound value.
    case K::ShouRuLiuShui:
    case K::ZhiChuLiuShui:
        return QStringLiteral("SELECT MINGCHENG, SUM(JINE) AS JINE FROM %1 WHERE YOUXIAOBIAOZHI"
                              " AND CAIWUSHIJIAN >= :SQLDt1 AND CAIWUSHIJIAN <= :SQLDt2 GROUP BY MINGCHENG ORDER BY 1")
            .arg(k == K::ShouRuLiuShui ? QStringLiteral("G_AE30") : QStringLiteral("G_AE31"));
    // UNION ALL keeps equal rows, so two bills of 50 paid the same way count as 100. A bill of 100
    // with account deductions of 30 and 20 gives the rows 100, -30 and -20, hence 50; joining the
    // deductions straight onto the bills would count the 100 twice. COALESCE keeps bills with a
    // null method, which a plain <> would drop. A bill without an amount is left out of the second
    // half too, or its deductions would stand alone as a negative sum.
    case K::MenZhenShouFei:
        // what was paid at the counter less what the account paid for the bill: the bills and
        // their account deductions summed side by side, not one sub-query per bill
        return QStringLiteral(
            "SELECT MINGCHENG, SUM(JINE) AS JINE FROM (SELECT A.FUKUAN_A2 AS MINGCHENG, A.XJ_A2K3_INIT AS JINE"
            " FROM G_AE23_A1 A WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2"
            " AND COALESCE(A.FUKUAN_A2, '') <> :SQLFUKUAN_A2"
            " UNION ALL SELECT A.FUKUAN_A2, -K.JINE_K2 FROM G_AE23_A1 A"
            " JOIN G_AE22_A3 K ON K.GUANLIANDANJUHAO = A.SHOUFEIDANJUHAO"
            " WHERE A.SHOUFEISHIJIAN >= :SQLDt1 AND A.SHOUFEISHIJIAN <= :SQLDt2"
            " AND COALESCE(A.FUKUAN_A2, '') <> :SQLFUKUAN_A2 AND A.XJ_A2K3_INIT IS NOT NULL"
            " AND K.KOUFEIFANGSHI = :SQLKOUFEIFANGSHI AND NOT K.ZUOFEIBIAOZHI AND K.JINE_K2 IS NOT NULL) X"
            " GROUP BY MINGCHENG ORDER BY 1");
    case K::YuFuFei:
        return QStringLiteral("SELECT JIAOFEIFANGSHI AS MINGCHENG, SUM(JINE_K1) AS JINE FROM G_AE22_A2"
                              " WHERE NOT ZUOFEIBIAOZHI AND JIAOFEISHIJIAN >= :SQLDt1 AND JIAOFEISHIJIAN <= :SQLDt2"
                              " GROUP BY JIAOFEIFANGSHI ORDER BY 1");
    case K::QianFeiHuiKuan:
        return QStringLiteral("SELECT FUKUAN_A2 AS MINGCHENG, SUM(A2K3) AS JINE FROM G_AE23_GR_HK"
                              " WHERE HUIKUANSHIJIAN >= :SQLDt1 AND HUIKUANSHIJIAN <= :SQLDt2"
                              " AND COALESCE(FUKUAN_A2, '') <> :SQLFUKUAN_A2 GROUP BY FUKUAN_A2 ORDER BY 1");
    case K::GouRuYaoCai:
        return QStringLiteral("SELECT A.RUKUDANLEIXING AS MINGCHENG, SUM(B.RUKUSHULIANG * B.JJ) AS JINE"
                              " FROM G_KC_R1 A INNER JOIN G_KC_R2 B ON A.RUKUDANJUHAO = B.RUKUDANJUHAO"
                              " WHERE A.RUKUSHIJIAN >= :SQLDt1 AND A.RUKUSHIJIAN <= :SQLDt2"
                              " AND A.RUKUDANLEIXING = :SQLRUKUDANLEIXING GROUP BY A.RUKUDANLEIXING");
    // The inner aggregate has no GROUP BY, so S is one row holding the sums and line counts of
    // both kinds. T numbers the kinds, and the outer IIF picks J1 for 1 and J2 for 2. Testing N1
    // and N2 instead of the amounts lets a kind whose lines add up to 0 keep its row, while a kind
    // without lines gets none.
    case K::ShouChuChengBen:
        // the two kinds summed side by side over the issue lines' kept sums (whole months, and
        // days at the range's ends), then a row for each kind that has lines
        return QStringLiteral(
                   "SELECT T.MINGCHENG, IIF(T.I = 1, S.J1, S.J2) AS JINE FROM"
                   " (SELECT SUM(IIF(B.CHUKUDANLEIXING = :SQLCHUKUDANLEIXING1, B.JJJE, NULL)) AS J1,"
                   " SUM(IIF(B.CHUKUDANLEIXING = :SQLCHUKUDANLEIXING1, B.HANGSHU, 0)) AS N1,"
                   " SUM(IIF(B.CHUKUDANLEIXING = :SQLCHUKUDANLEIXING2, B.JJJE, NULL)) AS J2,"
                   " SUM(IIF(B.CHUKUDANLEIXING = :SQLCHUKUDANLEIXING2, B.HANGSHU, 0)) AS N2 FROM %1) S"
                   " LEFT JOIN (SELECT 1 AS I, CAST(:SQLCHUKUDANLEIXING1 AS VARCHAR(50)) AS MINGCHENG FROM RDB$DATABASE"
                   " UNION ALL SELECT 2, CAST(:SQLCHUKUDANLEIXING2 AS VARCHAR(50)) FROM RDB$DATABASE) T ON TRUE"
                   " WHERE IIF(T.I = 1, S.N1, S.N2) > 0 ORDER BY 1")
            .arg(linesums::over(linesums::kIssues, QStringLiteral("B.CHUKUDANLEIXING, B.HANGSHU, B.JJJE"),
                                linesums::dayOf(QStringLiteral(":SQLDt1")), linesums::dayOf(QStringLiteral(":SQLDt2")),
                                QStringLiteral(" AND B.CHUKUDANLEIXING IN (:SQLCHUKUDANLEIXING1, :SQLCHUKUDANLEIXING2)")));
    // The count is not a block and yields an empty statement. Naming it instead of writing a
    // default label lets the compiler warn about a new block that has no case.
    case K::KuaiShu:
        break;
    }
    return QString();
}

// Values are bound by name, and the extra ones go in only for the blocks whose statement names
// them, so this must change together with blockSql. The dates are widened to whole days: with from
// and to both on 1 May, that entire day counts.
fb::Params blockParams(K k, const QDate &from, const QDate &to)
{
    fb::Params p{{"SQLDt1", TzqkFunPack_Text::SkipDateTimeToBeginOfDay(QDateTime(from, QTime(0, 0)))},
                 {"SQLDt2", TzqkFunPack_Text::SkipDateTimeToEndOfDay(QDateTime(to, QTime(0, 0)))}};
    if (k == K::MenZhenShouFei)
        p.insert(QStringLiteral("SQLKOUFEIFANGSHI"), ShouFeiText::QianTaiShouFeiDiKou);
    if (k == K::MenZhenShouFei || k == K::QianFeiHuiKuan)
        p.insert(QStringLiteral("SQLFUKUAN_A2"), ShouFeiText::YuFuFeiDiKou);
    if (k == K::GouRuYaoCai)
        p.insert(QStringLiteral("SQLRUKUDANLEIXING"), QStringLiteral("普通进货入库"));
    if (k == K::ShouChuChengBen) {
        p.insert(QStringLiteral("SQLCHUKUDANLEIXING1"), QStringLiteral("前台划价销售"));
        p.insert(QStringLiteral("SQLCHUKUDANLEIXING2"), QStringLiteral("医嘱划价出库"));
    }
    return p;
}
} // namespace

// An exception in one block leaves the function, so the caller gets either all the blocks or
// nothing.
TShouRuZhiChuHuiZong::JieGuo TShouRuZhiChuHuiZong::HuiZong(const QDate &from, const QDate &to) const
{
    JieGuo r;
    for (int i = 0; i < KuaiShu; ++i) {
        const K k = static_cast<K>(i);
        r.rows[i] = dataaccess::query(m_dm, WenBen(k), CanShu(k, from, to));
        // The total is taken from the rows just read, so it agrees with what the grid shows. It
        // relies on each statement naming its amount JINE.
        r.heji[i] = ChaXunGongJu::HeJi(r.rows[i], QStringLiteral("JINE"));
    }
    return r;
}

QString TShouRuZhiChuHuiZong::WenBen(Kuai k)
{
    return blockSql(k);
}

fb::Params TShouRuZhiChuHuiZong::CanShu(Kuai k, const QDate &from, const QDate &to)
{
    return blockParams(k, from, to);
}

// Indexed by enum value, so the titles must stay in enum order. KuaiShu must not be passed: it
// lies one past the last title.
QString TShouRuZhiChuHuiZong::BiaoTi(Kuai k)
{
    static const char *const t[] = {"当期财务收入流水登账:", "当期财务支出流水登账:", "当期门诊收费收入:",
                                    "当期个人预付费收入:",   "当期欠费回款收入:",     "当期新购入药材开支:",
                                    "当期售出药材成本:"};
    return QString::fromUtf8(t[k]);
}

// The lists are static, so the reference stays valid after the call. They follow the enum order,
// and their keys must match the two column names of the statements.
const TLieDingYi &TShouRuZhiChuHuiZong::Lie(Kuai k)
{
    static const TLieDingYi lie[] = {{{"MINGCHENG", "收入流水名称"}, {"JINE", "登账金额"}},
                                     {{"MINGCHENG", "支出流水名称"}, {"JINE", "登账金额"}},
                                     {{"MINGCHENG", "个人付款方式"}, {"JINE", "缴费金额"}},
                                     {{"MINGCHENG", "个人付款方式"}, {"JINE", "预付金额"}},
                                     {{"MINGCHENG", "个人付款方式"}, {"JINE", "回款金额"}},
                                     {{"MINGCHENG", "入库类型"}, {"JINE", "进价金额"}},
                                     {{"MINGCHENG", "药材出库类型"}, {"JINE", "售药成本"}}};
    return lie[k];
}

// ---- the window

TShouRuZhiChuHuiZongFrm::TShouRuZhiChuHuiZongFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("收入支出汇总一览"))
{
    auto *bar = new QHBoxLayout;
    const QDate today = TRiQiFanWei::serverToday();
    for (QDateEdit **e : {&DateEdit_Dt1, &DateEdit_Dt2}) {
        *e = new QDateEdit(today, this);
        (*e)->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        (*e)->setCalendarPopup(true);
    }
    TzqkFunPack::CreateContextMenu_ForDateRangePair(this, DateEdit_Dt1, DateEdit_Dt2);
    Button_HuiZong = new QPushButton(QStringLiteral("汇总查询"), this);
    Button_HuiZong->setDefault(true);
    bar->addWidget(new QLabel(QStringLiteral("起始日期"), this));
    bar->addWidget(DateEdit_Dt1);
    bar->addWidget(new QLabel(QStringLiteral("截至日期"), this));
    bar->addWidget(DateEdit_Dt2);
    bar->addWidget(Button_HuiZong);
    bar->addStretch();
    ZhuBuJu()->addLayout(bar);

    // income blocks on the first row, the others below
    auto *grid = new QGridLayout;
    // Screen order only: n picks the cell, while k stays the index into Grid and Label_HeJi. Each
    // block must appear here once, because the button handler fills the grids of all blocks and
    // needs them built.
    static const K order[] = {K::MenZhenShouFei, K::YuFuFei, K::QianFeiHuiKuan, K::ShouRuLiuShui,
                              K::ZhiChuLiuShui,  K::GouRuYaoCai, K::ShouChuChengBen};
    for (int n = 0; n < TShouRuZhiChuHuiZong::KuaiShu; ++n) {
        const K k = order[n];
        auto *box = new QGroupBox(TShouRuZhiChuHuiZong::BiaoTi(k), this);
        auto *v = new QVBoxLayout(box);
        Grid[k].build(box, v, 160);
        Grid[k].filter->hide();
        Grid[k].view->setObjectName(QStringLiteral("Grid_HuiZong%1").arg(int(k)));
        Grid[k].view->horizontalHeader()->setStretchLastSection(true);
        Label_HeJi[k] = new QLabel(QStringLiteral("合计: 0.00"), box);
        Label_HeJi[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        v->addWidget(Label_HeJi[k]);
        grid->addWidget(box, n < 4 ? 0 : 1, n < 4 ? n : n - 4);
    }
    ZhuBuJu()->addLayout(grid, 1);
    Label_MaoLiRun = new QLabel(this);
    QFont f = Label_MaoLiRun->font();
    f.setBold(true);
    Label_MaoLiRun->setFont(f);
    ZhuBuJu()->addWidget(Label_MaoLiRun);
    auto *rules = new QLabel(
        QStringLiteral("1.门诊收费收入不包含预付款抵扣的收费单，预付款缴纳的资金收入单独统计。2.门诊收费欠费金额后期回款金额不纳入收费总额统计，"
                       "回款收入单独统计。\r\n3.门诊欠费回款收入统计不包含预付款抵扣的回款，预付款缴纳的资金收入单独统计。"
                       "4.药材入库成本只统计普通入库，调拨入库和盘点纠错入库不纳入统计。"),
        this);
    rules->setWordWrap(true);
    ZhuBuJu()->addWidget(rules);
    Label_MaoLiRun->setText(QStringLiteral("毛利润=收费收入 + 预付费收入 + 欠费回款收入 - 售出药材成本 = 0.00"));
    connect(Button_HuiZong, &QPushButton::clicked, this, &TShouRuZhiChuHuiZongFrm::Button_HuiZongClick);
    WanCheng();
}

void TShouRuZhiChuHuiZongFrm::Button_HuiZongClick()
{
    // The result is fetched completely before a widget changes, so after an error the window still
    // shows the previous figures.
    TShouRuZhiChuHuiZong::JieGuo r;
    try {
        r = TShouRuZhiChuHuiZong(*MyDataModule()).HuiZong(DateEdit_Dt1->date(), DateEdit_Dt2->date());
    } catch (const std::exception &e) {
        return TzqkFunPack::MessageBox_Error(QStringLiteral("查询失败!\r\n") + dataaccess::userErrorText(e));
    }
    for (int i = 0; i < TShouRuZhiChuHuiZong::KuaiShu; ++i) {
        const K k = static_cast<K>(i);
        Grid[i].model->setDataSet(r.rows[i]);
        Grid[i].model->setDecimals(QStringLiteral("JINE"), 2);
        Grid[i].showColumns(TShouRuZhiChuHuiZong::Lie(k));
        Label_HeJi[i]->setText(QStringLiteral("合计: %1").arg(r.heji[i].toString(2)));
    }
    // Four totals enter the profit: with 100 from the counter, 50 deposited, 20 repaid and a cost
    // of 60 it is 110. Goods bought and both journals are shown but not included.
    Label_MaoLiRun->setText(QStringLiteral("毛利润=收费收入 + 预付费收入 + 欠费回款收入 - 售出药材成本 = %1")
                                .arg(r.maoLiRun().toString(2)));
}
