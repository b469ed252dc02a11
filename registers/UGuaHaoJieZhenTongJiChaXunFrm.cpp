/*
 * Queries the tickets that doctors have received and shows them on two tabs. TGuaHaoJieZhenTongJi
 * holds the SQL and the summary texts and touches no widget; the window collects the conditions
 * and passes them on. The detail tab streams a capped list and has the database total it in a
 * second statement, and both share their conditions through tiaoJian(). The statistics tab loads
 * one row per doctor and adds those rows up itself. The chart works on the rows that tab already
 * holds.
 */
#include "UGuaHaoJieZhenTongJiChaXunFrm.h"

#include "core/UzqkFunPack.h"
#include "data/UDataAccess.h"
#include "data/UMainDataModule_Instance.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The keys must equal the column names or aliases of MingXiWenBen(). BH and the names of doctors
// and department exist only as aliases there.
const TLieDingYi kMingXi = {{"DANJUHAO", "单据ID"},   {"CAOZUOSHIJIAN", "办理时间"},
                            {"BINGRENSN", "病人ID"},  {"AAC003", "姓名"},
                            {"XB", "性别"},           {"YUYUESHIJIAN", "预约时间"},
                            {"BH", "挂号单排序号"},   {"MC", "挂号诊查费项目"},
                            {"YINGSHOUJINE", "挂号费"}, {"YUYUEYISHENGXINGMING", "预约医生"},
                            {"YUYUEKESHIMINGCHENG", "预约科室"}, {"JIEZHENSHIJIAN", "接诊时间"},
                            {"JIEZHENYISHENGXINGMING", "接诊医生"}, {"YUYUEBEIZHU", "预约备注"}};
const TLieDingYi kTongJi = {{"JIEZHENYISHENGSN", "接诊医生ID"},
                            {"USERNAME", "医生姓名"},
                            {"JIEZHENRENCI", "接诊人次"},
                            {"GUAHAOFEIZONGJINE", "挂号费合计"}};
} // namespace

// The text ends inside its WHERE clause so that tiaoJian() can add conditions; an ORDER BY here
// would break that. G_AE01_A1 is joined twice, as C for the booked doctor and as F for the
// receiving one. A ticket not yet received has a null reception time and fails the date
// comparison. BH for year 2024, month 3, day 5, period "X", priority 1 and number 12 reads
// "2024-3-5X-1-12"; a null part makes the whole label null.
QString TGuaHaoJieZhenTongJi::MingXiWenBen()
{
    // BH: booked year-month-day without leading zeros, the period right behind the day, then
    // priority and queue number
    return QStringLiteral(
        "SELECT A.DANJUHAO, A.YUYUESHIJIAN, A.YUYUEYISHENGSN, A.YUYUEKESHISN, A.YUYUEBEIZHU, A.DAYINCISHU,"
        " A.ZUIHOUDAYINSHIJIAN, A.BINGRENSN, A.JIUZHENSHUNXUHAO, A.JIUZHENYOUXIANJIBIE, A.JIUZHENSHIJIANDUAN,"
        " A.YINGSHOUJINE, A.CAOZUOSHIJIAN, A.JIEZHENYISHENGSN, A.JIEZHENSHIJIAN, B.AAC003, B.XB,"
        " C.USERNAME AS YUYUEYISHENGXINGMING, D.DEPTNAME AS YUYUEKESHIMINGCHENG, E.MC,"
        " F.USERNAME AS JIEZHENYISHENGXINGMING,"
        " CAST(EXTRACT(YEAR FROM A.YUYUESHIJIAN) || '-' || EXTRACT(MONTH FROM A.YUYUESHIJIAN) || '-' ||"
        " EXTRACT(DAY FROM A.YUYUESHIJIAN) || A.JIUZHENSHIJIANDUAN || '-' || A.JIUZHENYOUXIANJIBIE || '-' ||"
        " A.JIUZHENSHUNXUHAO AS VARCHAR(63)) AS BH"
        " FROM G_GUAHAO_A2 A LEFT JOIN G_JCXXB B ON A.BINGRENSN = B.AAC001"
        " LEFT JOIN G_AE01_A1 C ON A.YUYUEYISHENGSN = C.USERSN"
        " LEFT JOIN G_AE02_A1 D ON A.YUYUEKESHISN = D.DEPTSN"
        " LEFT JOIN G_3MMX E ON A.SHOUFEIXIANGMU_3MLSN = E.MLSN"
        " LEFT JOIN G_AE01_A1 F ON A.JIEZHENYISHENGSN = F.USERSN"
        " WHERE NOT A.SHIFOUTUIHAO AND A.JIEZHENSHIJIAN >= :SQLDt1 AND A.JIEZHENSHIJIAN <= :SQLDt2");
}

QString TGuaHaoJieZhenTongJi::TongJiWenBen()
{
    // Tickets are grouped before the user table is joined, so a doctor without a user row still
    // counts, with an empty name. This text already ends in ORDER BY, so no condition can be
    // appended; only the two dates are set.
    return QStringLiteral(
        "SELECT TEMPLIB.*, B.USERNAME FROM"
        " (SELECT A.JIEZHENYISHENGSN, COUNT(*) AS JIEZHENRENCI, SUM(A.YINGSHOUJINE) AS GUAHAOFEIZONGJINE"
        " FROM G_GUAHAO_A2 A WHERE NOT A.SHIFOUTUIHAO AND A.JIEZHENSHIJIAN >= :SQLDt1"
        " AND A.JIEZHENSHIJIAN <= :SQLDt2 GROUP BY A.JIEZHENYISHENGSN) TEMPLIB"
        " LEFT JOIN G_AE01_A1 B ON TEMPLIB.JIEZHENYISHENGSN = B.USERSN"
        " ORDER BY TEMPLIB.JIEZHENYISHENGSN");
}

namespace {
// The list and its total both take their conditions from here, which keeps them on the same
// tickets. The columns are written with the alias A, so each statement passed in must call the
// ticket table A.
void tiaoJian(TChaXunYuJu &q, const TJieZhenTiaoJian &t)
{
    q.ChongZhi();
    q.TianJiaId(QStringLiteral("A.BINGRENSN"), t.bingren);
    q.TianJiaId(QStringLiteral("A.JIEZHENYISHENGSN"), t.yisheng);
    q.SheRiQi(t.from, t.to);
}
} // namespace

// Order and row limit have to come after the conditions, as SQL allows no further condition behind
// them. Because the order is descending, the cap drops the earliest receptions of the period.
void TGuaHaoJieZhenTongJi::GouZaoMingXi(TChaXunYuJu &q, const TJieZhenTiaoJian &t)
{
    tiaoJian(q, t);
    // the descending index on the reception time gives this order: the first screen comes
    // without reading the whole range
    q.TianJia(QStringLiteral(" ORDER BY A.JIEZHENSHIJIAN DESC FETCH FIRST %1 ROWS ONLY").arg(kShangXian));
}

fb::DataSet TGuaHaoJieZhenTongJi::MingXi(TMyDataModule &dm, const TJieZhenTiaoJian &t)
{
    TChaXunYuJu q(MingXiWenBen());
    GouZaoMingXi(q, t);
    return q.ZhiXing(dm);
}

std::unique_ptr<fb::Statement> TGuaHaoJieZhenTongJi::MingXiLieBiao(TMyDataModule &dm, const TJieZhenTiaoJian &t)
{
    TChaXunYuJu q(MingXiWenBen());
    GouZaoMingXi(q, t);
    return q.prepare(dm);
}

QString TGuaHaoJieZhenTongJi::MingXiHeJi(TMyDataModule &dm, const TJieZhenTiaoJian &t)
{
    // An aggregate without GROUP BY returns one row even when nothing matches, so row 0 can be
    // read unchecked, and COALESCE turns the null sum of that case into 0. The fixed conditions
    // must stay equal to those of MingXiWenBen().
    TChaXunYuJu q(QStringLiteral("SELECT COUNT(*), COALESCE(SUM(A.YINGSHOUJINE), 0) FROM G_GUAHAO_A2 A"
                                 " WHERE NOT A.SHIFOUTUIHAO AND A.JIEZHENSHIJIAN >= :SQLDt1"
                                 " AND A.JIEZHENSHIJIAN <= :SQLDt2"));
    tiaoJian(q, t);
    const fb::DataSet ds = q.ZhiXing(dm);
    const qint64 n = ds.value(0, 0).toLongLong();
    QString text = MingXiZongJiWenBen(n, ds.value(0, 1).value<Decimal>());
    // Exactly 20000 tickets are all listed and get no note; from 20001 on the note appears.
    if (n > kShangXian)
        text += QStringLiteral("（列表只列出最近的 %1 张）").arg(kShangXian);
    return text;
}

fb::DataSet TGuaHaoJieZhenTongJi::TongJi(TMyDataModule &dm, const QDate &from, const QDate &to)
{
    TChaXunYuJu q(TongJiWenBen());
    q.SheRiQi(from, to);
    return q.ZhiXing(dm);
}

// Totals only the rows in ds, so for a capped list it stops at 20000 tickets, whereas MingXiHeJi()
// counts them all. Both use one wording.
QString TGuaHaoJieZhenTongJi::MingXiZongJi(const fb::DataSet &ds)
{
    return MingXiZongJiWenBen(ds.rowCount(), ChaXunGongJu::HeJi(ds, QStringLiteral("YINGSHOUJINE")));
}

QString TGuaHaoJieZhenTongJi::MingXiZongJiWenBen(qint64 tickets, const Decimal &fees)
{
    return QStringLiteral("共接诊 %1 张挂号单,合计挂号费 %2元").arg(tickets).arg(moneyText(fees));
}

// One row is one doctor, so the row count is the number of doctors: rows with 10, 5 and 7 tickets
// give 3 doctors and 22 tickets.
QString TGuaHaoJieZhenTongJi::TongJiZongJi(const fb::DataSet &ds)
{
    return QStringLiteral("共%1 位医生累计接诊 %2 张挂号单,合计挂号费 %3元")
        .arg(ds.rowCount())
        .arg(ChaXunGongJu::HeJiZhengShu(ds, QStringLiteral("JIEZHENRENCI")))
        .arg(moneyText(ChaXunGongJu::HeJi(ds, QStringLiteral("GUAHAOFEIZONGJINE"))));
}

// ---- the window

TGuaHaoJieZhenTongJiChaXunFrm::TGuaHaoJieZhenTongJiChaXunFrm(QWidget *Owner, TmyUserSecurityData &usd)
    : TChaXunChuangKou(Owner, usd, QStringLiteral("挂号接诊统计查询"))
{
    Tabs = new QTabWidget(this);
    ZhuBuJu()->addWidget(Tabs, 1);
    auto tab = [this](TChaXunYe &page, const QString &title, const QString &run, const QString &grid,
                      const QString &filterColumn) {
        auto *w = new QWidget(Tabs);
        auto *v = new QVBoxLayout(w);
        page.build(w, v, &m_pUSD, QStringLiteral("接诊起始日期"), QStringLiteral("接诊截至日期"), run, grid,
                   filterColumn);
        Tabs->addTab(w, title);
    };
    // The order of these two calls fixes the tab indexes: details 0, statistics 1. The window
    // opens on index 1 below.
    tab(MingXiYe, QStringLiteral("挂号接诊明细查询"), QStringLiteral("执行查询"), QStringLiteral("StringGrid_MingXi"),
        QStringLiteral("AAC003"));
    tab(TongJiYe, QStringLiteral("挂号接诊医生统计"), QStringLiteral("执行统计"), QStringLiteral("StringGrid_TongJi"),
        QStringLiteral("USERNAME"));
    Edit_BingRen = MingXiYe.TianJiaXuanZe(QStringLiteral("指定挂号病人"), QStringLiteral("(全部)"), 1);
    ComboBox_YiShengXinXi = MingXiYe.TianJiaXuanXiang(QStringLiteral("指定接诊医生"), {}, 1);
    // If the doctors cannot be read, the box is set up with an empty list and the error is shown,
    // but the window still opens; the statistics do not need this box.
    try {
        ChaXunGongJu::TianCaoZuoYuan(ComboBox_YiShengXinXi,
                                     ChaXunGongJu::CaoZuoYuanLieBiao(*MyDataModule(),
                                                                     ChaXunGongJu::CaoZuoYuanGeShi::MingKuoHaoId));
    } catch (const std::exception &e) {
        ChaXunGongJu::TianCaoZuoYuan(ComboBox_YiShengXinXi, {});
        TzqkFunPack::MessageBox_Error(dataaccess::userErrorText(e));
    }
    MingXiYe.Grid.model->setDecimals(QStringLiteral("YINGSHOUJINE"), 2);
    TongJiYe.Grid.model->setDecimals(QStringLiteral("GUAHAOFEIZONGJINE"), 2);
    Button_ShuJuKeShiHua = new QPushButton(QStringLiteral("数据可视化"), TongJiYe.page);
    Button_ShuJuKeShiHua->setToolTip(QStringLiteral("将当前查询结果以图表方式显示(限Windows系统)"));
    TongJiYe.bar->insertWidget(2, Button_ShuJuKeShiHua);
    Tabs->setCurrentIndex(1);

    connect(MingXiYe.Button_ChaXun, &QPushButton::clicked, this, &TGuaHaoJieZhenTongJiChaXunFrm::Button_ChaXunClick);
    connect(TongJiYe.Button_ChaXun, &QPushButton::clicked, this, &TGuaHaoJieZhenTongJiChaXunFrm::Button_TongJiClick);
    connect(Edit_BingRen->Button, &QPushButton::clicked, this, [this] { Edit_BingRen->XuanBingRen(&m_pUSD); });
    connect(Button_ShuJuKeShiHua, &QPushButton::clicked, this,
            &TGuaHaoJieZhenTongJiChaXunFrm::Button_ShuJuKeShiHuaClick);
    WanCheng();
}

void TGuaHaoJieZhenTongJiChaXunFrm::Button_ChaXunClick()
{
    TJieZhenTiaoJian t;
    t.from = MingXiYe.DateEdit_Dt1->date();
    t.to = MingXiYe.DateEdit_Dt2->date();
    t.bingren = Edit_BingRen->Tag;
    t.yisheng = ChaXunGongJu::XuanZhongId(ComboBox_YiShengXinXi);
    TMyDataModule &dm = *MyDataModule();
    // The total is requested only if the list was started. Its lambda holds its own copy of t and
    // can outlive this method, while the one for Stream() refers to the local t.
    if (MingXiYe.Stream([&] { return TGuaHaoJieZhenTongJi::MingXiLieBiao(dm, t); }, kMingXi,
                        TGuaHaoJieZhenTongJi::kShangXian, {{QStringLiteral("YUYUESHIJIAN"), QStringLiteral("yyyy-MM-dd")}}))
        MingXiYe.Summarize([&dm, t] { return TGuaHaoJieZhenTongJi::MingXiHeJi(dm, t); });
}

void TGuaHaoJieZhenTongJiChaXunFrm::Button_TongJiClick()
{
    const QDate from = TongJiYe.DateEdit_Dt1->date(), to = TongJiYe.DateEdit_Dt2->date();
    // After a failed query the total is not touched.
    if (TongJiYe.ZhiXing([&] { return TGuaHaoJieZhenTongJi::TongJi(*MyDataModule(), from, to); }, kTongJi))
        TongJiYe.SheZongJi(TGuaHaoJieZhenTongJi::TongJiZongJi(TongJiYe.ShuJu()));
}

void TGuaHaoJieZhenTongJiChaXunFrm::Button_ShuJuKeShiHuaClick()
{
    // Draws the rows loaded last; dates changed since then have no effect until the statistics are
    // run again.
    ChaXunGongJu::ShuJuKeShiHua(&m_pUSD, TongJiYe.ShuJu(), QStringLiteral("饼图"), windowTitle(),
                                QStringLiteral("USERNAME"), QStringLiteral("JIEZHENRENCI"),
                                QStringLiteral("GUAHAOFEIZONGJINE"));
}
